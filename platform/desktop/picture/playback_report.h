#pragma once

// An opt-in report of how playback went, for benchmarks: when TAVOLINQUESTER_PLAYBACK_REPORT names a
// file, a line is appended to it each time a media ends and once when the window goes:
//
//   ended shown=598 dropped=2 painted=597
//   exit shown=598 dropped=2 painted=597
//
// shown and dropped are the playback engine's counts for the window's media element; painted counts
// the window's frames that drew a new picture of it. Without the variable nothing is watched.
namespace platform::desktop {

// Called once the application's window exists.
void start_playback_report();

}  // namespace platform::desktop
