#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/play_queue.h"
#include "platform/media/media_element.h"

namespace platform::desktop {

using namespace platform::foundation;

// The player's queue at work: it opens its entries one after the other, each as if typed into the
// address box and entered (so the page's switches, messages and the component's checks apply as
// to anything typed), and goes on at the end of each. The bar, the pane, the keys and MPRIS all
// act on this one queue and are told when it changes.
class queue_playback {
public:
    static queue_playback& get();

    play_queue const& queue() const noexcept { return queue_; }

    // Addresses as the command line or a drop gives them; a folder or a local playlist stands for
    // its entries. play_now makes them the queue and opens its first entry; enqueue adds them at
    // the end and opens the first only when nothing was queued or the queue had played to its end.
    void play_now(std::vector<std::string> const& addresses);
    void enqueue(std::vector<std::string> const& addresses);
    // A pick of several files: the page opens the first itself; it and the rest come after the
    // current entry, the first of them current.
    void picked(std::vector<std::string> const& addresses);
    // An address the user typed, pasted or picked alone, which the page opens outside the queue (told
    // as it begins to open, or just before). An enqueue into an empty queue while it plays puts it
    // first, so that what is added plays after it instead of in its place.
    void opened_by_hand(std::string const& address);

    // Next and previous as the user asks. Previous in the first seconds of an entry goes to the
    // one before; later it starts the entry again. False when there is nowhere to go.
    bool next();
    bool previous();
    void play(std::size_t index);
    void remove(std::size_t index);
    void move(std::size_t from, std::size_t to);
    void repeat(repeat_mode mode);
    repeat_mode repeat() const noexcept { return queue_.repeat(); }

    // Told of each address the queue entered, as addresses typed are (the recent addresses).
    void on_entered(std::function<void(std::string const&)> entered) { entered_ = std::move(entered); }

    // Follows the page's media element: the end of what the queue opened moves the queue on, and a
    // web page's playlist the element opened, typed or queued, becomes entries of the queue.
    void follow(com_ptr<media::MediaElement> const& element);
    // Lets go of the page's media element, as the window closes.
    void let_go() noexcept;

    // Called whenever the entries, the current one or the repeat mode change; answers a token for
    // unwatch.
    std::size_t watch(std::function<void()> changed);
    void unwatch(std::size_t token) noexcept;

    // Previous within this long of an entry's start goes to the entry before, in microseconds.
    static constexpr std::int64_t previous_goes_back_within = 3'000'000;

private:
    queue_playback() = default;
    std::vector<std::string> expanded(std::vector<std::string> const& addresses);
    void open(std::optional<std::string> const& entry);
    void take_page_playlist(media::MediaElement& element);
    bool playing_by_hand() const;
    void on_ended();
    void on_failed();
    void tell();

    play_queue queue_;
    std::function<void(std::string const&)> entered_;
    com_ptr<media::MediaElement> element_;
    event_token ended_{}, failed_{};
    // The element plays what the queue opened: its end moves the queue on. Media opened another
    // way (typed, picked alone) does not.
    bool playingQueued_ = false;
    bool opening_ = false;      // the queue is entering an address
    bool opened_ = false;       // and the element began to open it
    bool pickPending_ = false;  // the page opens a file picked with others: it is the queue's
    bool finished_ = false;     // the last entry played to its end
    bool pageAsked_ = false;    // the element's source was asked for a web page's playlist
    // What plays outside the queue, by its address and the source the element opened for it, until
    // it ends; and an address told before its open began.
    std::string byHand_, nextByHand_;
    void const* byHandSource_ = nullptr;
    std::size_t failedInARow_ = 0;  // entries that could not be opened since the last that played
    std::map<std::size_t, std::function<void()>> watchers_;
    std::size_t nextToken_ = 1;
    std::shared_ptr<queue_playback*> alive_ = std::make_shared<queue_playback*>(this);
};

}  // namespace platform::desktop
