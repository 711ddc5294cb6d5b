#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "component_fixture.h"
#include "tests/support/loopback_http_server.h"

// The real media corpus beside the project: every file played through the component, as its manifest
// says it should play.
namespace quillmark_test {
namespace {

namespace fs = std::filesystem;

struct corpus_file {
    std::string file;
    std::string expected;  // valid, edge or broken
    std::string duration;  // seconds; empty when not given
    std::string note;
};

void PrintTo(corpus_file const& entry, std::ostream* out) { *out << entry.file << " (" << entry.expected << ")"; }

fs::path corpus_folder() { return fs::path{TEST_MEDIA_DIR}; }

std::vector<std::string> columns(std::string const& line) {
    std::vector<std::string> fields;
    std::stringstream in{line};
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

// The manifest's rows; one empty row when there is no corpus, so that the test can say so.
std::vector<corpus_file> manifest() {
    std::ifstream in{corpus_folder() / "MANIFEST.tsv"};
    std::vector<corpus_file> files;
    std::string line;
    if (!std::getline(in, line)) return {corpus_file{}};
    std::vector<std::string> header = columns(line);
    auto column = [&](char const* name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    std::size_t file = column("file"), expected = column("expected"), duration = column("duration_s"),
                note = column("note");
    while (std::getline(in, line)) {
        std::vector<std::string> fields = columns(line);
        auto at = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string{}; };
        if (at(file).empty()) continue;
        files.push_back({at(file), at(expected), at(duration), at(note)});
    }
    return files.empty() ? std::vector<corpus_file>{corpus_file{}} : files;
}

long resident_kib() {
    std::ifstream status{"/proc/self/status"};
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// How a file played: its open, then its reading within the bound.
struct outcome {
    std::optional<failure> open_error;
    bool playable = false;
    MediaDescription description;
    playthrough played;
    std::int64_t played_to = 0;
    long memory_growth_kib = 0;
    std::string notice;  // what the source told after playing; empty for nothing
};

outcome play(std::string const& address) {
    outcome result;
    long memory_before = resident_kib();
    auto started = std::chrono::steady_clock::now();
    opened media = open_address(address);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << "the open took too long";
    result.open_error = media.error;
    if (!media.source) return result;
    result.playable = true;
    result.description = describe(media.source.get());
    // The engine asks for pictures of a window's size: keep big ones small.
    OutputFormat format;
    if (result.description.hasVideo && result.description.video.width > 640) format.videoWidth = 640;
    EXPECT_EQ(media.source->SetOutputFormat(format), S_OK);
    long memory_peak = memory_before;
    int samples = 0;
    result.played = play_through(media.source.get(), 20s, [&](SampleInfo const&, auto, auto) {
        if (++samples % 16 == 0) memory_peak = std::max(memory_peak, resident_kib());
    });
    result.played_to = std::max(result.played.audio.end_time, result.played.video.end_time);
    result.memory_growth_kib = memory_peak - memory_before;
    if (auto notices = media.source.try_as<platform::media::IMediaSourceNotices>()) {
        hstring text;
        if (notices->TakeNotice(&text) == S_OK) result.notice = text.to_utf8();
    }
    return result;
}

std::string told(outcome const& result) {
    if (result.open_error) return "open failed: " + result.open_error->message;
    if (!result.playable) return "nothing to play";
    std::string ending = result.played.error ? "failed midway: " + result.played.error->message : "played to the end";
    if (!result.notice.empty()) ending += " (told: " + result.notice + ")";
    return ending + "; " + std::to_string(result.played.audio.samples) + " audio and " +
           std::to_string(result.played.video.samples) + " video samples to " +
           std::to_string(result.played_to / 1000) + " ms of " +
           std::to_string(result.description.durationMicroseconds / 1000) + " ms";
}

class QuillmarkCorpus : public ::testing::TestWithParam<corpus_file> {
protected:
    void SetUp() override {
        if (GetParam().file.empty()) GTEST_SKIP() << "no media corpus at " << corpus_folder() << " (MANIFEST.tsv)";
        ASSERT_TRUE(fs::exists(file())) << file();
        RecordProperty("note", GetParam().note);
    }
    fs::path file() const { return corpus_folder() / "corpus" / GetParam().file; }
};

TEST_P(QuillmarkCorpus, PlaysAsTheManifestExpects) {
    corpus_file const& entry = GetParam();
    outcome result = play(file().string());
    std::cout << "[ corpus   ] " << entry.file << " (" << entry.expected << "): " << told(result) << "\n";

    // Whatever the file, it never hangs, never lets memory run away, and every failure is explained.
    EXPECT_FALSE(result.played.bound_reached) << "reading did not end within 20 s";
    EXPECT_LT(result.memory_growth_kib, 1024L * 1024) << "memory grew by more than 1 GiB";
    if (result.open_error) {
        EXPECT_FALSE(result.open_error->message.empty());
    }
    if (result.played.error) {
        EXPECT_FALSE(result.played.error->message.empty());
    }

    if (entry.expected != "valid") return;
    ASSERT_FALSE(result.open_error) << result.open_error->message;
    ASSERT_TRUE(result.playable) << "nothing to play in a valid file";
    EXPECT_FALSE(result.played.error) << result.played.error->message;
    EXPECT_EQ(result.notice, "") << "a file that plays whole is told it is cut short or missing parts";
    EXPECT_TRUE(result.played.audio.ended || !result.description.hasAudio);
    EXPECT_TRUE(result.played.video.ended || !result.description.hasVideo);
    if (!entry.duration.empty()) {
        auto expected = static_cast<std::int64_t>(std::stod(entry.duration) * 1e6);
        EXPECT_NEAR(result.description.durationMicroseconds, expected, 500'000);
        // What decodes may end before what the container announces (a last picture held, an Ogg
        // granule past the last packet), never after it.
        EXPECT_LE(result.played_to, expected + 500'000);
    }
}

// Over a connection a file plays as it plays from the disk: an end is not taken for a cut connection,
// nor a cut connection for an end.
TEST_P(QuillmarkCorpus, PlaysTheSameOverHttp) {
    outcome local = play(file().string());
    if (!local.playable) return;
    test_support::loopback_http_server server{file().parent_path()};
    outcome remote = play(server.url(GetParam().file));
    ASSERT_FALSE(remote.open_error) << remote.open_error->message;
    ASSERT_TRUE(remote.playable);
    EXPECT_FALSE(remote.played.bound_reached);
    EXPECT_EQ(told(remote), told(local));
}

INSTANTIATE_TEST_SUITE_P(Media, QuillmarkCorpus, ::testing::ValuesIn(manifest()), [](auto const& info) {
    if (info.param.file.empty()) return std::string{"NoCorpus"};
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
}  // namespace quillmark_test
