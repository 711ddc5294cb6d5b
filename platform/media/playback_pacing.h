#pragma once

namespace platform::media {

// How the playback engine paces itself. In real time it follows its clock, and its outputs hold what
// it passes on until that is due. As fast as decoding allows (`media_output::fast()`: tests and
// benchmarks), the output's sink takes sound at once and its pictures are taken as they are pushed,
// so there is no time to follow and nothing held to look at; the answers below are the only places
// where the two differ. A time source that jumps to each wake-up cannot stand in for them: it would
// run out the buffering patience at once on any short stall of the data, which is then told.
class playback_pacing {
public:
    explicit playback_pacing(bool asFastAsDecoding) noexcept : fast_{asFastAsDecoding} {}

    // Samples are placed on the clock: sound where its time falls (a short gap filled, what is past
    // cut off), pictures whose time has passed dropped unseen, the end once the last picture's time
    // is over, wake-ups at the times things fall due, and the position is the clock's. Buffering is
    // watched while the clock runs. Otherwise samples go on as they are read, playback ends once all
    // is passed on, and the position is the end of what was.
    bool follows_clock() const noexcept { return !fast_; }
    // What the outputs hold tells whether a stream flows: sound starves once the sink ran dry and is
    // back once it holds enough, and a start waits for sound to be buffered. Otherwise only whether
    // the source's reads wait tells.
    bool outputs_hold() const noexcept { return !fast_; }
    // Sound and pictures pass on one sample each a round, and a round that passed something on is
    // followed at once by the next, so that neither runs ahead of the other.
    bool takes_turns() const noexcept { return fast_; }
    // While paused nothing is read ahead: it would all be shown at once.
    bool rests_while_paused() const noexcept { return fast_; }

private:
    bool fast_;
};

}  // namespace platform::media
