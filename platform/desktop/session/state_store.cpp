#include "platform/desktop/session/state_store.h"

#include "platform/media/media_element.h"
#include "platform/xaml/element_tree.h"
#include "platform/xaml/window.h"

namespace platform::desktop {

namespace {

constexpr guint write_delay_ms = 1000;

}  // namespace

state_store& state_store::get() {
    static state_store store;
    return store;
}

player_state& state_store::state() {
    if (!state_) state_ = player_state::read(player_state::default_file());
    return *state_;
}

void state_store::changed() {
    dirty_ = true;
    if (!writeTimer_.pending()) writeTimer_.once_after_ms(write_delay_ms, [this] { flush(); });
}

void state_store::flush() {
    writeTimer_.stop();
    if (!dirty_ || !state_) return;
    dirty_ = false;
    // A state that cannot be written is a nicety lost, not a failure of the player.
    (void)state_->write(player_state::default_file());
}

void remember_entered(std::string const& address) {
    auto& store = state_store::get();
    store.entered_.clear();
    store.enteredSource_ = nullptr;
    // The page sets a source for an address it could start opening; one that failed at once left
    // the element without one, stopped or closed.
    auto element = xaml::first_element<media::MediaElement>(xaml::Window::Current()->Content());
    if (!element || element->CurrentState() != media::MediaElementState::Opening || !element->source()) return;
    store.entered_ = address;
    store.enteredSource_ = element->source().get();
}

void forget_recent() {
    auto& store = state_store::get();
    store.state().recent.clear();
    store.entered_.clear();
    store.enteredSource_ = nullptr;
    store.changed();
    store.flush();
}

void remember_opened(void const* source) {
    auto& store = state_store::get();
    if (!source || source != store.enteredSource_) return;
    store.state().entered(store.entered_);
    store.entered_.clear();
    store.enteredSource_ = nullptr;
    store.changed();
}

}  // namespace platform::desktop
