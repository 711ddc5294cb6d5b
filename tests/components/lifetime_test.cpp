#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "clips.h"
#include "component_fixture.h"
#include "tests/support/loopback_http_server.h"

namespace quillmark_test {
namespace {

using test_support::loopback_http_server;
using behaviour = loopback_http_server::behaviour;

// A server that sends the first part of av.mp4 and then goes silent, with a deadline far beyond the
// tests' bounds: a read that waits on it ends only because the source is closed or released.
struct stalled_server {
    loopback_http_server server{clips::folder()};

    stalled_server() {
        server.set_behaviour(behaviour::stall_after, std::filesystem::file_size(clips::path("av.mp4")) / 2);
    }
    opened open() {
        auto set = options({{u"timeout", box_value(std::int64_t{120'000'000})}});
        return open_address(server.url("av.mp4"), {}, set.get());
    }
};

TEST(QuillmarkClose, WakesABlockedReaderWhichThenSeesTheEnd) {
    stalled_server stalled;
    opened media = stalled.open();
    ASSERT_FALSE(media.error) << media.error->message;
    IMediaStreamSource* source = media.source.get();
    ASSERT_TRUE(source);

    std::atomic<int> pictures{0};
    std::promise<std::optional<failure>> finished;
    std::thread reader{[&] {
        std::optional<failure> error;
        for (;;) {
            com_ptr<IMediaStreamSample> sample;
            hresult code = source->ReadSample(SampleKind::Video, sample.put());
            if (failed(code)) {
                error = failure{code, hresult_error{code, GetRestrictedErrorInfo()}.message().to_utf8()};
                break;
            }
            if (!sample) break;
            ++pictures;
        }
        finished.set_value(error);
    }};
    // The reader plays what arrived, then waits for the rest that never comes.
    auto until = std::chrono::steady_clock::now() + 10s;
    while (pictures < 5 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    auto result = finished.get_future();
    ASSERT_EQ(result.wait_for(0s), std::future_status::timeout) << "the reader did not wait";

    EXPECT_EQ(source->Close(), S_OK);
    bool woke = result.wait_for(20s) == std::future_status::ready;
    EXPECT_TRUE(woke) << "Close did not wake the reader";
    if (!woke) std::abort();  // a reader stuck on the stack cannot be left behind
    reader.join();
    std::optional<failure> error = result.get();
    EXPECT_FALSE(error) << error->message;
    EXPECT_GT(pictures, 0);
    EXPECT_LT(pictures, 50);

    // After a close every read answers the end at once, and Close may come again.
    EXPECT_FALSE(next_sample(source, SampleKind::Audio));
    EXPECT_FALSE(next_sample(source, SampleKind::Video));
    EXPECT_EQ(source->Close(), S_OK);
}

// The last release of a source stops its decoding: no thread of it is left.
struct release_case {
    char const* name;
    bool stalled;
};

void PrintTo(release_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkRelease : public ::testing::TestWithParam<release_case> {};

TEST_P(QuillmarkRelease, StopsAndJoinsTheSourceThreads) {
    std::optional<stalled_server> stalled;
    if (GetParam().stalled) stalled.emplace();
    std::size_t before = thread_count();  // the server's own threads are not the source's
    {
        opened media = stalled ? stalled->open() : open_address(clips::path("av.mp4").string());
        ASSERT_TRUE(media.source);
        ASSERT_TRUE(next_sample(media.source.get(), SampleKind::Video));
        std::this_thread::sleep_for(100ms);  // decoding runs ahead, or waits on the silent server
        EXPECT_GT(thread_count(), before + 2) << "the source decodes on threads of its own";
        auto started = std::chrono::steady_clock::now();
        media = {};
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "the release waited on the media";
    }
    EXPECT_EQ(thread_count_settles_at(before), before);
}

INSTANTIATE_TEST_SUITE_P(Sources, QuillmarkRelease,
                         ::testing::Values(release_case{"LocalFile", false}, release_case{"SilentServer", true}),
                         [](auto const& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace quillmark_test
