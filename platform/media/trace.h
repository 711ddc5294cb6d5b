#pragma once

#include <string_view>

// What playback logs to stderr, one short line a change, when TAVOLINQUESTER_TRACE lists it: a
// comma-separated list of kinds read once, such as "engine". Whoever logs asks once and keeps the
// answer, so that tracing off costs a bool.
namespace platform::media::trace {

enum class kind {
    engine,  // the playback engine's phases and its streams' statuses, with the clock
};

std::string_view name(kind what) noexcept;
// Whether TAVOLINQUESTER_TRACE lists the kind.
bool on(kind what) noexcept;
// Whether a comma-separated list names the kind; blanks around a name do not count.
bool lists(std::string_view list, kind what) noexcept;

}  // namespace platform::media::trace
