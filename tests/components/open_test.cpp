/*
 * Opens media in several ways and checks the three outcomes an open can have here: a source that
 * works, an error, or neither error nor object. The tests take an `opened`, look at its error
 * first, then at its source, and only then compare the description and read the samples to the
 * end. Tables of cases drive the parameterised suites, and a loopback server over the clips folder
 * answers the HTTP cases. The first two tests go below that, to the activation factory and the
 * module's own entry point.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "clips.h"
#include "component_fixture.h"
#include "tests/support/loopback_http_server.h"

namespace quillmark_test {
namespace {

using test_support::loopback_http_server;

TEST(QuillmarkClass, IsFoundThroughThePackageAndHasStaticsOnly) {
    auto found = statics();
    ASSERT_TRUE(found);
    auto factory = found.as<IActivationFactory>();
    com_ptr<IInspectable> instance;
    // The factory is there to hand out statics, so making an instance has to fail with E_NOTIMPL
    // and leave the out pointer null.
    EXPECT_EQ(factory->ActivateInstance(instance.put()), E_NOTIMPL);
    EXPECT_FALSE(instance);
    (void)GetRestrictedErrorInfo();
}

TEST(QuillmarkClass, ModuleAnswersClassNotRegisteredForOtherNames) {
    std::string module = std::string{TEST_PACKAGE_DIR} + "/quillmark.so";
    // Loads the module by its path and calls its entry point directly, so the answer for an
    // unknown name is the module's own. RTLD_NOW makes an unresolved function fail here, with a
    // dlerror text, and not at a later call.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << ::dlerror();
    auto entry = reinterpret_cast<module_entry>(::dlsym(handle, "platform_module_get_activation_factory"));
    ASSERT_TRUE(entry);
    com_ptr<IActivationFactory> factory;
    // A refused name must leave `factory` null as well as return the code; the same pointer then
    // takes the real factory below.
    EXPECT_EQ(entry(u"Quillmark.SomethingElse", factory.put()), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(factory);
    (void)GetRestrictedErrorInfo();
    EXPECT_EQ(entry(platform::quillmark::class_name, factory.put()), S_OK);
    EXPECT_TRUE(factory.try_as<IQuillmarkMSSStatics>());
    // The release runs code inside the module, so it has to come before dlclose, which may unmap
    // that code.
    factory = nullptr;
    ::dlclose(handle);
}

// The same clip opened every way the player opens media.
struct open_way {
    char const* name;
    // Each way is handed the server, and those that open a path or a stream ignore it. That lets
    // one test body serve them all.
    std::function<opened(loopback_http_server& server)> open;
};

// GoogleTest finds this by argument-dependent lookup and prints the name with a failing case;
// without it the parameter would show as raw bytes.
void PrintTo(open_way const& way, std::ostream* out) { *out << way.name; }

class QuillmarkOpenWays : public ::testing::TestWithParam<open_way> {};

TEST_P(QuillmarkOpenWays, DescribeAndPlayTheClip) {
    // Declared before `media` and so destroyed after it: the server is still there while the
    // source is being released.
    loopback_http_server server{clips::folder()};
    // The path is not used here; the call is made for its effect on the clips folder, before a way
    // asks the server for the clip by name.
    clips::path("av.mp4");
    opened media = GetParam().open(server);
    ASSERT_FALSE(media.error) << media.error->message;
    ASSERT_TRUE(media.source);

    MediaDescription description = describe(media.source.get());
    EXPECT_TRUE(description.hasAudio);
    EXPECT_EQ(description.audio.sampleRate, 48000);
    EXPECT_EQ(description.audio.channels, 2);
    EXPECT_TRUE(description.hasVideo);
    EXPECT_EQ(description.video.width, 320);
    EXPECT_EQ(description.video.height, 240);
    EXPECT_NEAR(description.video.frameRate, 25.0, 0.01);
    // The length may be off by half a second, so 1.5 to 2.5 s passes. The counts after playing are
    // the tight check.
    EXPECT_NEAR(description.durationMicroseconds, 2'000'000, 500'000);
    EXPECT_TRUE(description.canSeek);
    EXPECT_TRUE(description.title.empty());

    playthrough played = play_through(media.source.get());
    EXPECT_FALSE(played.bound_reached);
    ASSERT_FALSE(played.error) << played.error->message;
    // 2 s at 25 pictures a second is 50, give or take one.
    EXPECT_NEAR(played.video.samples, 50, 1);
    // 2 s at 48,000 Hz is 96,000 frames; the 2,048 allowed either way are about 43 ms.
    EXPECT_NEAR(played.audio.frames, 96'000, 2'048);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, QuillmarkOpenWays,
    ::testing::Values(
        open_way{"PlainPath", [](auto&) { return open_address(clips::path("av.mp4").string()); }},
        open_way{"FileAddress", [](auto&) { return open_address("file:" + clips::path("av.mp4").string()); }},
        open_way{"HttpAddress", [](auto& server) { return open_address(server.url("av.mp4")); }},
        open_way{"HlsOverHttp",
                 [](auto& server) {
                     // Called for the playlist's sake, as the test itself asks only for av.mp4.
                     clips::path("av.m3u8");
                     return open_address(server.url("av.m3u8"));
                 }},
        open_way{"HttpLowLatency",
                 [](auto& server) { return open_address(server.url("av.mp4"), {.low_latency = true}); }},
        open_way{"Stream", [](auto&) { return open_stream(clips::path("av.mp4")); }},
        open_way{"StreamLowLatency", [](auto&) { return open_stream(clips::path("av.mp4"), {.low_latency = true}); }},
        open_way{"StreamWithOptions",
                 [](auto&) { return open_stream(clips::path("av.mp4"), {}, make<PropertySet>().get()); }}),
    [](auto const& info) { return std::string{info.param.name}; });

// Where the media came from, for a player to show when it has no title: the address as it was
// given, or the file's name for a stream over a file.
TEST(QuillmarkNames, TheDescriptionNamesWhereTheMediaCameFrom) {
    loopback_http_server server{clips::folder()};
    std::string const path = clips::path("av.mp4").string();
    struct named_way {
        std::function<opened()> open;
        std::string name;
    };
    // The lambdas capture `path` and `server` by reference, which holds because both outlive the
    // loop. Two ways expect the full address back, while the stream expects the bare file name
    // without its folder.
    for (auto const& [open, name] : std::vector<named_way>{
             {[&] { return open_address(path); }, path},
             {[&] { return open_address(server.url("av.mp4")); }, server.url("av.mp4")},
             {[&] { return open_stream(clips::path("av.mp4")); }, "av.mp4"},
         }) {
        opened media = open();
        ASSERT_TRUE(media.source) << name;
        EXPECT_EQ(describe(media.source.get()).name.to_utf8(), name);
    }
}

// What each clip is, and what reading it through gives.
struct clip_facts {
    // One row is both the expected description and the source of the expected sample counts, so a
    // changed clip needs only its row changed.
    char const* clip;
    int rate, channels;  // 0: no audio
    int width, height;   // 0: no video
    double fps;
    // Width and height are given before any turn or stretch: rotated.mp4 is 320x240 with a
    // rotation of 90, not 240x320, and wide.mp4 is 160x120 at 2:1, not 320x120.
    int rotation;
    int aspect_num, aspect_den;
    double seconds;
    char const* title;
};

void PrintTo(clip_facts const& facts, std::ostream* out) { *out << facts.clip; }

class QuillmarkClips : public ::testing::TestWithParam<clip_facts> {};

TEST_P(QuillmarkClips, DescriptionMatchesAndSamplesCoverTheClip) {
    clip_facts const& facts = GetParam();
    opened media = open_address(clips::path(facts.clip).string());
    ASSERT_FALSE(media.error) << media.error->message;
    ASSERT_TRUE(media.source);
    MediaDescription description = describe(media.source.get());
    // A rate of 0 means that the clip must report no audio, and the audio checks are then skipped;
    // a width of 0 does the same for video.
    EXPECT_EQ(description.hasAudio, facts.rate != 0);
    if (facts.rate) {
        EXPECT_EQ(description.audio.sampleRate, facts.rate);
        EXPECT_EQ(description.audio.channels, facts.channels);
    }
    EXPECT_EQ(description.hasVideo, facts.width != 0);
    if (facts.width) {
        EXPECT_EQ(description.video.width, facts.width);
        EXPECT_EQ(description.video.height, facts.height);
        EXPECT_NEAR(description.video.frameRate, facts.fps, 0.01);
        EXPECT_EQ(description.video.rotation, facts.rotation);
        EXPECT_EQ(description.video.aspectNumerator, facts.aspect_num);
        EXPECT_EQ(description.video.aspectDenominator, facts.aspect_den);
    }
    std::int64_t length = static_cast<std::int64_t>(facts.seconds * 1e6);
    EXPECT_NEAR(description.durationMicroseconds, length, 500'000);
    EXPECT_EQ(description.title.to_utf8(), facts.title);

    playthrough played = play_through(media.source.get());
    EXPECT_FALSE(played.bound_reached);
    ASSERT_FALSE(played.error) << played.error->message;
    if (facts.rate) {
        EXPECT_TRUE(played.audio.ended);
        EXPECT_NEAR(played.audio.first_time, 0, 100'000);
        // A tenth of a second of slack at the clip's own rate: tone.mp3 expects 2.0 * 44,100 =
        // 88,200 frames, within 4,410.
        EXPECT_NEAR(played.audio.frames, facts.seconds * facts.rate, facts.rate * 0.1);
        EXPECT_NEAR(played.audio.end_time, length, 150'000);
    }
    if (facts.width) {
        EXPECT_TRUE(played.video.ended);
        EXPECT_NEAR(played.video.first_time, 0, 50'000);
        // For rotated.mp4 this is 25 * 1.0 = 25 pictures, within one.
        EXPECT_NEAR(played.video.samples, facts.fps * facts.seconds, 1);
        EXPECT_NEAR(played.video.end_time, length, 100'000);
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, QuillmarkClips,
                         ::testing::Values(
                             //        clip   rate channels width height fps rotation aspect seconds title
                             clip_facts{"av.mp4", 48000, 2, 320, 240, 25, 0, 1, 1, 2.0, ""},
                             clip_facts{"av.webm", 48000, 2, 160, 120, 25, 0, 1, 1, 2.0, "Quillmark Test Clip"},
                             clip_facts{"tone.mp3", 44100, 2, 0, 0, 0, 0, 1, 1, 2.0, ""},
                             clip_facts{"tone.flac", 44100, 1, 0, 0, 0, 0, 1, 1, 2.0, ""},
                             clip_facts{"picture.mp4", 0, 0, 320, 240, 25, 0, 1, 1, 2.0, ""},
                             clip_facts{"rotated.mp4", 0, 0, 320, 240, 25, 90, 1, 1, 1.0, ""},
                             clip_facts{"wide.mp4", 0, 0, 160, 120, 25, 0, 2, 1, 1.0, ""}),
                         [](auto const& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique. The extension stays, as av_mp4 and
                             // av_webm would otherwise both be "av".
                             std::string name = info.param.clip;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// "Audio only": the video is left undecoded; media without sound gives nothing.
struct audio_only_case {
    char const* clip;
    // False for a clip without sound, where the open must succeed with no error and yet give no
    // object.
    bool playable;
};

void PrintTo(audio_only_case const& c, std::ostream* out) { *out << c.clip; }

class QuillmarkAudioOnly : public ::testing::TestWithParam<audio_only_case> {};

TEST_P(QuillmarkAudioOnly, DescribesAndDecodesSoundAlone) {
    opened media = open_address(clips::path(GetParam().clip).string(), {.audio_only = true});
    ASSERT_FALSE(media.error) << media.error->message;
    if (!GetParam().playable) {
        EXPECT_FALSE(media.object);
        return;
    }
    ASSERT_TRUE(media.source);
    MediaDescription description = describe(media.source.get());
    EXPECT_TRUE(description.hasAudio);
    EXPECT_FALSE(description.hasVideo);
    // Asking for video must answer the end at once, though av.mp4 does have a video stream.
    EXPECT_FALSE(next_sample(media.source.get(), SampleKind::Video));
    stream_tally audio = read_stream(media.source.get(), SampleKind::Audio);
    EXPECT_NEAR(audio.end_time, 2'000'000, 150'000);
}

INSTANTIATE_TEST_SUITE_P(Generated, QuillmarkAudioOnly,
                         ::testing::Values(audio_only_case{"av.mp4", true}, audio_only_case{"tone.mp3", true},
                                           audio_only_case{"picture.mp4", false}),
                         [](auto const& info) {
                             std::string name = info.param.clip;
                             // Cutting at the dot gives "av", "tone" and "picture", which stay
                             // unique only while no two rows share a stem.
                             return name.substr(0, name.find('.'));
                         });

// What people type and paste opens: a path in quotes with blanks around it, a file:// URI with its
// escapes, for a clip whose name has a space in it.
TEST(QuillmarkOpenTyped, PathsAsPeopleTypeAndPasteThemOpen) {
    auto clip = clips::path("av.mp4");
    auto spaced = clip.parent_path() / "my clip+1.mp4";
    // Overwriting lets the test run again where an earlier copy was left, as when an ASSERT
    // returns before the remove at the end.
    std::filesystem::copy_file(clip, spaced, std::filesystem::copy_options::overwrite_existing);
    std::string escaped;
    // Escapes the blank and the plus alone, so the name becomes my%20clip%2B1.mp4. The quoted
    // forms keep both characters as they are.
    for (char c : spaced.string())
        escaped += c == ' ' ? std::string{"%20"} : c == '+' ? std::string{"%2B"} : std::string(1, c);
    for (std::string const& typed : {"  \"" + spaced.string() + "\"  ", " '" + spaced.string() + "'\n",
                                     "file://" + escaped, "file://localhost" + escaped}) {
        SCOPED_TRACE(typed);
        opened media = open_address(typed);
        ASSERT_FALSE(media.error) << media.error->message;
        ASSERT_TRUE(media.source);
        EXPECT_GT(read_stream(media.source.get(), SampleKind::Video).samples, 0);
    }
    std::filesystem::remove(spaced);
}

TEST(QuillmarkOpen, MediaWithoutDecodableStreamsGivesNothing) {
    for (bool audio_only : {false, true}) {
        SCOPED_TRACE(audio_only ? "audio only" : "audio and video");
        opened media = open_address(clips::path("subtitles.mkv").string(), {.audio_only = audio_only});
        ASSERT_FALSE(media.error) << media.error->message;
        EXPECT_FALSE(media.object);
    }
}

TEST(QuillmarkOpen, ObjectHandsOutOneSourceThatOutlivesIt) {
    opened media = open_address(clips::path("tone.flac").string());
    ASSERT_TRUE(media.object);
    com_ptr<platform::media::IMediaSource> again;
    check_hresult(media.object->GetSource(again.put()));
    // Asking the object again must give the very source it gave before, not a second one over the
    // same media.
    EXPECT_TRUE(same_object(again.get(), media.source.get()));
    // Drops the test's reference to the object before any sample is read, so the source has to
    // play to its end without it.
    media.object = nullptr;
    stream_tally audio = read_stream(media.source.get(), SampleKind::Audio);
    EXPECT_TRUE(audio.ended);
    EXPECT_GT(audio.samples, 0);
}

TEST(QuillmarkOptions, ReachLibavformatAsText) {
    loopback_http_server server{clips::folder()};
    clips::path("tone.mp3");
    // Strings, numbers and booleans; a key libavformat does not know is ignored as it ignores it.
    auto set = options({{u"user_agent", box_value(u"QuillmarkTests/1.0")},
                        {u"headers", box_value(u"X-Quillmark-Count: 7\r\n")},
                        {u"timeout", box_value(std::int64_t{5'000'000})},
                        {u"multiple_requests", box_value(true)},
                        {u"seekable", box_value(std::int32_t{1})},
                        {u"initial_pause", box_value(std::uint32_t{0})},
                        {u"rw_timeout_fraction", box_value(0.5)},
                        {u"no_such_option", box_value(u"anything")}});
    opened media = open_address(server.url("tone.mp3"), {}, set.get());
    ASSERT_FALSE(media.error) << media.error->message;
    ASSERT_TRUE(media.source);
    auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // Looks in the first request, so the options must be in force from the first contact. Matching
    // up to the line break also shows that nothing follows the value.
    EXPECT_NE(requests.front().find("User-Agent: QuillmarkTests/1.0\r\n"), std::string::npos) << requests.front();
    EXPECT_NE(requests.front().find("X-Quillmark-Count: 7\r\n"), std::string::npos) << requests.front();
}

TEST(QuillmarkOptions, ValueOfAnotherKindIsAnInvalidArgument) {
    // An object stands where a boxed value belongs. The clip itself is one that opens elsewhere in
    // these tests, so the failure comes from the option, and the message must name its key.
    auto set = options({{u"user_agent", make<PropertySet>()}});
    opened media = open_address(clips::path("tone.mp3").string(), {}, set.get());
    ASSERT_TRUE(media.error);
    EXPECT_EQ(media.error->code, E_INVALIDARG);
    EXPECT_EQ(media.error->message, "The option \"user_agent\" is not a string, a number or a boolean.");
}

}  // namespace
}  // namespace quillmark_test
