#pragma once

#include <optional>
#include <string>

#include "platform/desktop/glib_timeout.h"
#include "platform/desktop/session/player_state.h"

namespace platform::desktop {

// The player's state for this run of the desktop: read from its file when first asked for, written
// back a moment after it changes (changes come in bursts: a volume slider dragged) and when the
// player ends.
class state_store {
public:
    static state_store& get();

    player_state& state();
    // Something in the state changed: it is written within a second.
    void changed();
    // Writes what changed now; the desktop calls it as the player ends.
    void flush();

private:
    std::optional<player_state> state_;
    // The address last entered and the source it started, until that source opens or another
    // address is entered.
    std::string entered_;
    void const* enteredSource_ = nullptr;
    friend void remember_entered(std::string const&);
    friend void remember_opened(void const*);
    friend void forget_recent();
    glib_timeout writeTimer_;
    bool dirty_ = false;
};

// An address entered (typed and Enter, or handed over by the command line, a drop or MPRIS), once
// the page has taken it: kept first among those offered next time when the media it started opens
// (remember_opened). One that fails to open is not kept; one that opened and fails later stays.
void remember_entered(std::string const& address);
// The addresses entered before are forgotten, in the state file too, at once.
void forget_recent();
// The window's media element opened this source: the address entered for it, if any, is kept.
void remember_opened(void const* source);

}  // namespace platform::desktop
