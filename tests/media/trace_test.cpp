/*
 * Checks how a list of trace kinds is read: commas separate the names, spaces around a name are
 * ignored, and only a whole name counts, so neither "engines" nor "eng" turns on engine.
 */
#include <gtest/gtest.h>

#include "platform/media/trace.h"

namespace {

using namespace platform::media;

TEST(Trace, AKindIsOnOnlyWhenTheListNamesIt) {
    struct Case {
        char const* list;
        bool engine;
    };
    for (auto const& [list, engine] : std::vector<Case>{
             {"", false},
             {"engine", true},
             {"frames,engine", true},
             {"engine, frames", true},
             {" engine ", true},
             {"frames", false},
             {"engines", false},
             {"eng", false},
             {",,", false},
         }) {
        EXPECT_EQ(trace::lists(list, trace::kind::engine), engine) << '"' << list << '"';
    }
}

}  // namespace
