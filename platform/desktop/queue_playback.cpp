#include "platform/desktop/queue_playback.h"

#include <filesystem>
#include <utility>

#include "platform/desktop/queue_entries.h"
#include "platform/foundation/translation.h"
#include "platform/media/media_stream_source.h"
#include "platform/popups/message_dialog.h"
#include "platform/xaml/address_entry.h"
#include "platform/xaml/element_tree.h"
#include "platform/xaml/window.h"

namespace platform::desktop {

namespace {

com_ptr<media::MediaElement> page_media() {
    auto window = xaml::Window::Current();
    if (!window) return nullptr;
    return xaml::first_element<media::MediaElement>(window->Content());
}

std::string shown_name(std::string const& address) {
    std::string name = std::filesystem::path{address}.filename().string();
    return name.empty() ? address : name;
}

void say(std::string const& text) {
    auto dialog = make<popups::MessageDialog>(hstring::from_utf8(text));
    dialog->ShowAsync();  // returns at once; the queue goes on behind it
}

}  // namespace

queue_playback& queue_playback::get() {
    static queue_playback playback;
    return playback;
}

// Folders and playlists opened into their entries. What names nothing is said once for each
// folder or playlist, never entry by entry.
std::vector<std::string> queue_playback::expanded(std::vector<std::string> const& addresses) {
    std::vector<std::string> entries;
    for (auto const& address : addresses) {
        auto found = queue_entries(address);
        if (!found.broken.empty()) {
            std::string lines;
            for (auto const& line : found.broken) lines += "\n" + line;
            say(translated_with("These lines of the playlist %s name nothing the player can open; they were "
                                "skipped:%s",
                                {shown_name(address), lines}));
        } else if (found.entries.empty()) {
            say(translated_with("%s holds no media files the player can open.", {shown_name(address)}));
        }
        entries.insert(entries.end(), found.entries.begin(), found.entries.end());
    }
    return entries;
}

void queue_playback::play_now(std::vector<std::string> const& addresses) {
    auto entries = expanded(addresses);
    if (entries.empty()) return;
    failedInARow_ = 0;
    auto first = queue_.replace(std::move(entries));
    tell();
    open(first);
}

void queue_playback::enqueue(std::vector<std::string> const& addresses) {
    auto entries = expanded(addresses);
    if (entries.empty()) return;
    // What the user opened by hand goes first: the added entries follow it.
    if (queue_.empty() && playing_by_hand()) {
        entries.insert(entries.begin(), byHand_);
        queue_.replace(std::move(entries));
        playingQueued_ = true;
        finished_ = false;
        byHandSource_ = nullptr;
        tell();
        return;
    }
    std::size_t added = queue_.size();
    auto first = queue_.append(entries);
    // A queue played to its end goes on with what is added, as an empty one starts with it.
    if (!first && finished_) first = queue_.play(added);
    tell();
    open(first);
}

void queue_playback::picked(std::vector<std::string> const& addresses) {
    if (addresses.empty()) return;
    bool was_empty = queue_.empty();
    queue_.insert_after_current(addresses);
    if (!was_empty) queue_.next();  // the first picked, which the page is opening
    follow(page_media());
    pickPending_ = true;
    tell();
}

void queue_playback::opened_by_hand(std::string const& address) {
    // The element began to open it already when the source it opens by hand is there.
    if (element_ && byHandSource_ && element_->source().get() == byHandSource_)
        byHand_ = address;
    else
        nextByHand_ = address;
}

bool queue_playback::playing_by_hand() const {
    if (!element_ || playingQueued_ || byHand_.empty() || element_->source().get() != byHandSource_) return false;
    auto state = element_->CurrentState();
    return state != media::MediaElementState::Closed && state != media::MediaElementState::Stopped;
}

bool queue_playback::next() {
    auto entry = queue_.next();
    if (!entry) return false;
    tell();
    open(entry);
    return true;
}

bool queue_playback::previous() {
    if (element_ && playingQueued_ && element_->Position() > previous_goes_back_within) {
        if (element_->description().canSeek) {
            element_->Position(0);
            element_->Play();
        } else {
            open(*queue_.current_entry());
        }
        return true;
    }
    auto entry = queue_.previous();
    if (!entry) return false;
    tell();
    open(entry);
    return true;
}

void queue_playback::play(std::size_t index) {
    auto entry = queue_.play(index);
    if (!entry) return;
    tell();
    open(entry);
}

void queue_playback::remove(std::size_t index) {
    bool current = queue_.current() == index;
    auto entry = queue_.remove(index);
    tell();
    // The removed entry was playing: the one now current takes its place, as mpv does.
    if (current && playingQueued_) open(entry);
}

void queue_playback::move(std::size_t from, std::size_t to) {
    if (queue_.move(from, to)) tell();
}

void queue_playback::repeat(repeat_mode mode) {
    queue_.repeat(mode);
    tell();
}

std::size_t queue_playback::watch(std::function<void()> changed) {
    watchers_.emplace(nextToken_, std::move(changed));
    return nextToken_++;
}

void queue_playback::unwatch(std::size_t token) noexcept { watchers_.erase(token); }

void queue_playback::tell() {
    auto watchers = watchers_;  // a watcher may unwatch while it is told
    for (auto const& [token, changed] : watchers) changed();
}

void queue_playback::let_go() noexcept {
    if (!element_) return;
    element_->MediaEnded(ended_);
    element_->MediaFailed(failed_);
    element_ = nullptr;
    playingQueued_ = false;
}

void queue_playback::follow(com_ptr<media::MediaElement> const& element) {
    if (!element || element.get() == element_.get()) return;
    let_go();
    element_ = element;
    ended_ = element_->MediaEnded(make_delegate<xaml::RoutedEventHandler>(
        [alive = std::weak_ptr<queue_playback*>{alive_}](IInspectable*, xaml::RoutedEventArgs*) {
            if (auto self = alive.lock()) (*self)->on_ended();
        }));
    failed_ = element_->MediaFailed(make_delegate<xaml::ExceptionRoutedEventHandler>(
        [alive = std::weak_ptr<queue_playback*>{alive_}](IInspectable*, xaml::ExceptionRoutedEventArgs*) {
            if (auto self = alive.lock()) (*self)->on_failed();
        }));
    element_->observe_properties([alive = std::weak_ptr<queue_playback*>{alive_}, element = element_.get()](
                                     std::u16string_view property) {
        auto self = alive.lock();
        if (!self || property != u"CurrentState" || (*self)->element_.get() != element) return;
        auto state = element->CurrentState();
        if (state == media::MediaElementState::Opening) {
            (*self)->playingQueued_ = (*self)->opening_ || std::exchange((*self)->pickPending_, false);
            (*self)->opened_ = true;
            (*self)->pageAsked_ = false;
            // Opened outside the queue: by the address told just before, if one was.
            (*self)->byHand_ = (*self)->playingQueued_ ? std::string{} : std::exchange((*self)->nextByHand_, {});
            (*self)->byHandSource_ = (*self)->playingQueued_ ? nullptr : element->source().get();
        } else if (state == media::MediaElementState::Playing || state == media::MediaElementState::Paused) {
            (*self)->failedInARow_ = 0;
            if (!std::exchange((*self)->pageAsked_, true)) (*self)->take_page_playlist(*element);
        }
    });
}

// A web page that holds a playlist plays its first entry; the entries join the queue in the page's
// place, so that next goes on with the second. A page typed rather than queued starts a new queue.
void queue_playback::take_page_playlist(media::MediaElement& element) {
    auto pages = element.source().try_as<media::IMediaSourceWebPage>();
    if (!pages) return;
    media::WebPageInfo page;
    hresult code = pages->GetWebPage(&page);
    if (failed(code)) (void)GetRestrictedErrorInfo();  // not known: nothing to take
    if (code != S_OK || page.entries.size() < 2) return;
    std::vector<std::string> entries;
    for (auto const& entry : page.entries) entries.push_back(entry.to_utf8());
    if (playingQueued_) {
        queue_.expand_current(entries);
    } else {
        queue_.replace(std::move(entries));
        playingQueued_ = true;
        failedInARow_ = 0;
    }
    tell();
}

// An entry opens as if typed. When the page could not even start to open it (its message says
// why), the queue goes on as after a failed open.
void queue_playback::open(std::optional<std::string> const& entry) {
    if (!entry) return;
    follow(page_media());
    finished_ = false;
    nextByHand_.clear();
    opening_ = true;
    opened_ = false;
    bool entered = xaml::enter_address(hstring::from_utf8(*entry));
    opening_ = false;
    if (!entered) return;
    if (entered_) entered_(*entry);
    if (!opened_) {
        playingQueued_ = true;
        on_failed();
    }
}

void queue_playback::on_ended() {
    byHandSource_ = nullptr;  // what played by hand is over: an enqueue now plays what it adds
    if (!playingQueued_) return;
    // After the element has finished telling of its end: opening from inside it would replace the
    // source under its feet.
    ui_dispatcher::main().post([alive = std::weak_ptr<queue_playback*>{alive_}] {
        auto self = alive.lock();
        if (!self || !(*self)->playingQueued_) return;
        auto entry = (*self)->queue_.after_end();
        if (!entry) {
            (*self)->finished_ = true;
            return;
        }
        (*self)->tell();
        (*self)->open(entry);
    });
}

// An entry that cannot be played is skipped, as mpv does: its message is up, and the queue goes
// on to the next entry (repeat-this does not retry it). Once every entry failed in a row, the
// queue stops rather than showing the same messages round and round.
void queue_playback::on_failed() {
    if (!playingQueued_) return;
    playingQueued_ = false;
    if (++failedInARow_ >= queue_.size()) {
        failedInARow_ = 0;
        return;
    }
    ui_dispatcher::main().post([alive = std::weak_ptr<queue_playback*>{alive_}] {
        auto self = alive.lock();
        if (!self) return;
        auto entry = (*self)->queue_.next();
        if (!entry) {
            (*self)->failedInARow_ = 0;
            return;
        }
        (*self)->tell();
        (*self)->open(entry);
    });
}

}  // namespace platform::desktop
