#include "platform/desktop/session/state_store.h"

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
    store.state().entered(address);
    store.changed();
}

}  // namespace platform::desktop
