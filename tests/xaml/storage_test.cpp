/*
 * Checks opening and reading files through storage streams, and picking files through the headless
 * picker. Opening finishes its operation before OpenAsync returns, whereas a pick stays Started
 * until a scripted answer reaches it; in both cases a Completed handler runs from the UI queue, so
 * tests call run_pending before looking at what a handler recorded. Answers and picks pair up
 * first come, first served, whichever side arrives first. The picker's script and request record
 * are process-wide and are reset around each test, while files live in a scratch folder owned by
 * the fixture.
 */
#include <gmock/gmock.h>

#include <thread>

#include "platform/storage/file_open_picker.h"
#include "xaml_fixture.h"

namespace xaml_tests {
namespace {

using ::testing::HasSubstr;

using open_operation = AsyncOperation<com_ptr<storage::IRandomAccessStream>>;
using pick_operation = AsyncOperation<com_ptr<storage::StorageFile>>;

// What a continuation was called with.
template <typename Operation>
struct continuation_record {
    int calls = 0;
    // Started is never a finishing status, so a handler that did not run cannot be mistaken for
    // one that reported Completed or Error.
    AsyncStatus status = AsyncStatus::Started;
    bool same_operation = false;
};

// The handler writes through a reference, so the record must still exist whenever the UI queue
// runs. The operation is captured as a raw pointer, for comparison only: a com_ptr captured here
// would make the operation's own handler keep the operation alive.
template <typename Operation>
void attach(com_ptr<Operation> const& operation, continuation_record<Operation>& record) {
    operation->Completed([&record, raw = operation.get()](com_ptr<Operation> const& op, AsyncStatus status) {
        ++record.calls;
        record.status = status;
        record.same_operation = op.get() == raw;
    });
}

// Turns a thrown hresult_error into a value whose code and message can be compared. A call that
// raises nothing is recorded as a failure here, and the S_OK returned then also mismatches the
// error code the caller expects. Exceptions of other types pass through to the test framework.
hresult_error error_of(std::function<void()> const& call) {
    try {
        call();
    } catch (hresult_error const& error) {
        return error;
    }
    ADD_FAILURE() << "no error was raised";
    return hresult_error{S_OK};
}

// Reads to the end in chunks; gives up past `limit` bytes, as a stream that never ends would go on.
std::string read_all(storage::IRandomAccessStream& stream, std::uint32_t chunk, std::size_t limit = 1 << 20) {
    std::string out;
    std::vector<char> buffer(chunk);
    // The size is checked before each read, so the result can pass the limit by up to one chunk
    // before the loop stops. That overshoot is how the check after the loop tells a runaway stream
    // from one that ended.
    while (out.size() <= limit) {
        std::uint32_t read = 0;
        if (failed(stream.Read(buffer.data(), chunk, &read))) {
            ADD_FAILURE() << "Read failed";
            break;
        }
        // A successful read of zero bytes marks the end. This needs a chunk above zero, since
        // asking for nothing also yields zero.
        if (read == 0) break;
        out.append(buffer.data(), read);
    }
    if (out.size() > limit) ADD_FAILURE() << "the stream did not end";
    return out;
}

class XamlStorageFile : public PlatformTest {
protected:
    // Reads the result without running the UI queue, because the operation is expected to be
    // finished when OpenAsync returns. For a file that cannot be opened, GetResults throws instead
    // of returning a null stream.
    com_ptr<storage::IRandomAccessStream> open(std::filesystem::path const& path) {
        auto operation = storage::FileOpenPicker::file_for(path)->OpenAsync(storage::FileAccessMode::Read);
        EXPECT_EQ(operation->Status(), AsyncStatus::Completed);
        return operation->GetResults();
    }

    // As a fixture member it outlives the locals of the test body, so the files are still there
    // while a test's streams are in use.
    scratch_folder folder;
};

TEST_F(XamlStorageFile, OpeningFinishesThroughTheUiQueueWithAStreamOverTheFile) {
    auto path = folder.write("clip.webm", "0123456789");
    auto file = storage::FileOpenPicker::file_for(path);
    EXPECT_EQ(file->Path().to_utf8(), path.string());
    EXPECT_EQ(file->Name(), u"clip.webm");

    auto operation = file->OpenAsync(storage::FileAccessMode::Read);
    continuation_record<open_operation> record;
    attach(operation, record);
    EXPECT_EQ(record.calls, 0) << "never inside the call that attached it";
    // The one queued item is the continuation: attaching to a finished operation queues the
    // handler instead of calling it.
    EXPECT_EQ(ui_dispatcher::main().pending(), 1u);
    ui_dispatcher::main().run_pending();
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.status, AsyncStatus::Completed);
    EXPECT_TRUE(record.same_operation);

    auto stream = operation->GetResults();
    ASSERT_TRUE(stream);
    // Position starts at 99 so that a call which succeeds without storing anything fails the
    // comparison with 0.
    std::uint64_t size = 0, position = 99;
    ASSERT_EQ(stream->Size(&size), S_OK);
    EXPECT_EQ(size, 10u);
    ASSERT_EQ(stream->Position(&position), S_OK);
    EXPECT_EQ(position, 0u);
    bool canRead = false;
    ASSERT_EQ(stream->CanRead(&canRead), S_OK);
    EXPECT_TRUE(canRead);
}

TEST_F(XamlStorageFile, ReadSeekAndPositionFollowTheStreamsOwnPosition) {
    auto stream = open(folder.write("digits", "0123456789"));
    ASSERT_TRUE(stream);

    // Each step: seek first (when asked), then read up to `count` bytes.
    struct step {
        // Empty means the step reads on from where the previous one stopped.
        std::optional<std::uint64_t> seek;
        std::uint32_t count;
        std::string bytes;
        std::uint64_t position_after;
    };
    // The steps share one stream, so their order matters. The first three read 4, 3 and 3 bytes,
    // reaching position 10; seeking to 2 and reading 2 then gives "23" and position 4. Seeking to
    // 25 succeeds although the file has 10 bytes, and the empty read leaves the position at 25.
    std::vector<step> steps{
        {std::nullopt, 4, "0123", 4},
        {std::nullopt, 3, "456", 7},
        {std::nullopt, 100, "789", 10},
        {std::nullopt, 100, "", 10},  // at the end: nothing, and the position stays
        {2, 2, "23", 4},
        {9, 5, "9", 10},
        {25, 5, "", 25},  // past the end: nothing to read
        {0, 0, "", 0},
        {0, 10, "0123456789", 10},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        auto const& s = steps[i];
        if (s.seek) {
            ASSERT_EQ(stream->Seek(*s.seek), S_OK);
        }
        // Must hold the largest count in the table, which is 100.
        char buffer[128] = {};
        // Starts nonzero so that a read which finds nothing has to store the 0 itself.
        std::uint32_t read = 12345;
        ASSERT_EQ(stream->Read(buffer, s.count, &read), S_OK);
        EXPECT_EQ(std::string(buffer, read), s.bytes);
        std::uint64_t position = 0;
        ASSERT_EQ(stream->Position(&position), S_OK);
        EXPECT_EQ(position, s.position_after);
    }
    std::uint64_t size = 0;
    ASSERT_EQ(stream->Size(&size), S_OK);
    EXPECT_EQ(size, 10u) << "reading and seeking do not change the size";

    std::uint32_t read = 0;
    // The last step left the position at the end, so this also shows that a null buffer is refused
    // even when there is nothing left to copy.
    EXPECT_EQ(stream->Read(nullptr, 4, &read), E_POINTER);
    char buffer[4];
    EXPECT_EQ(stream->Read(buffer, 4, nullptr), E_POINTER);
    EXPECT_EQ(stream->Size(nullptr), E_POINTER);
    EXPECT_EQ(stream->Position(nullptr), E_POINTER);
}

TEST_F(XamlStorageFile, AnotherThreadCanReadTheStream) {
    std::string contents;
    // The pattern repeats every 26 bytes, and 4096 is not a multiple of 26 (it leaves 14), so a
    // chunk that was skipped or repeated would shift the letters and fail the comparison. At 70000
    // bytes the file takes many reads yet stays far below the limit in read_all.
    for (int i = 0; i < 70000; ++i) contents.push_back(static_cast<char>('a' + i % 26));
    auto stream = open(folder.write("long.bin", contents));
    ASSERT_TRUE(stream);

    std::string readThere;
    std::thread reader{[&] { readThere = read_all(*stream, 4096); }};
    // Joining first makes the other thread's writes to the string visible here.
    reader.join();
    EXPECT_EQ(readThere.size(), contents.size());
    EXPECT_TRUE(readThere == contents);
    std::uint64_t position = 0;
    ASSERT_EQ(stream->Position(&position), S_OK);
    EXPECT_EQ(position, contents.size()) << "the position moved for every thread";

    // Two threads taking turns at one stream read every byte exactly once between them.
    ASSERT_EQ(stream->Seek(0), S_OK);
    std::string left, right;
    std::thread a{[&] { left = read_all(*stream, 7); }};
    std::thread b{[&] { right = read_all(*stream, 13); }};
    a.join();
    b.join();
    // Which thread gets which bytes depends on scheduling, so the contents of each half are
    // unpredictable and the total length is compared. A position advanced separately from its read
    // could hand the same bytes to both threads and push the sum above 70000.
    EXPECT_EQ(left.size() + right.size(), contents.size());
}

TEST_F(XamlStorageFile, AFileThatCannotBeOpenedFailsTheOperationWithItsPath) {
    auto missing = folder.path() / "absent.webm";
    auto subfolder = folder.path() / "a folder";
    std::filesystem::create_directories(subfolder);
    struct unopenable {
        std::filesystem::path path;
        hresult code;
        std::string message;
    };
    // A missing file and a missing parent folder give the same code, while an existing folder
    // counts as a bad argument. Each message ends with the full path in parentheses.
    std::vector<unopenable> cases{
        {missing, E_FILE_NOT_FOUND, "The file could not be found. (" + missing.string() + ")"},
        {folder.path() / "absent" / "deeper.webm", E_FILE_NOT_FOUND,
         "The file could not be found. (" + (folder.path() / "absent" / "deeper.webm").string() + ")"},
        {subfolder, E_INVALIDARG, "This is a folder, not a file. (" + subfolder.string() + ")"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path.string());
        // OpenAsync does not throw for these paths: the failure is stored in the operation,
        // reaches the handler as Error, and is raised when GetResults is called.
        auto operation = storage::FileOpenPicker::file_for(c.path)->OpenAsync(storage::FileAccessMode::Read);
        continuation_record<open_operation> record;
        attach(operation, record);
        ui_dispatcher::main().run_pending();
        EXPECT_EQ(record.calls, 1);
        EXPECT_EQ(record.status, AsyncStatus::Error);
        EXPECT_EQ(operation->Status(), AsyncStatus::Error);
        auto error = error_of([&] { (void)operation->GetResults(); });
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message().to_utf8(), c.message);
    }
}

TEST_F(XamlStorageFile, OnlyReadingIsOffered) {
    auto file = storage::FileOpenPicker::file_for(folder.write("clip.webm", "x"));
    // Unlike a path that cannot be opened, an unsupported mode throws from the call itself, so
    // there is no operation to inspect and nothing is queued. The file exists, which leaves the
    // mode as the reason for the refusal.
    auto error = error_of([&] { (void)file->OpenAsync(storage::FileAccessMode::ReadWrite); });
    EXPECT_EQ(error.code(), E_INVALIDARG);
    EXPECT_EQ(ui_dispatcher::main().pending(), 0u);
}

class XamlFilePicker : public PlatformTest {
protected:
    // Appends the types in the order given, which the request record is expected to keep. An empty
    // list would build a picker whose pick is refused.
    static com_ptr<storage::FileOpenPicker> picker_for(std::vector<char16_t const*> types) {
        auto picker = make<storage::FileOpenPicker>();
        for (auto type : types) picker->FileTypeFilter()->Append(type);
        return picker;
    }
    scratch_folder folder;
};

TEST_F(XamlFilePicker, RecordsTheRequestAndDefaultsToAListFromNoParticularPlace) {
    auto plain = picker_for({u"*"});
    EXPECT_EQ(plain->ViewMode(), storage::PickerViewMode::List);
    EXPECT_EQ(plain->SuggestedStartLocation(), storage::PickerLocationId::Unspecified);
    (void)plain->PickSingleFileAsync();

    auto videos = picker_for({u".mp4", u".webm", u".mkv"});
    videos->ViewMode(storage::PickerViewMode::Thumbnail);
    videos->SuggestedStartLocation(storage::PickerLocationId::VideosLibrary);
    (void)videos->PickSingleFileAsync();

    auto const& requests = headless::picker().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].view_mode, storage::PickerViewMode::List);
    EXPECT_EQ(requests[0].start_location, storage::PickerLocationId::Unspecified);
    EXPECT_EQ(requests[0].file_types, std::vector<hstring>{u"*"});
    EXPECT_EQ(requests[1].view_mode, storage::PickerViewMode::Thumbnail);
    EXPECT_EQ(requests[1].start_location, storage::PickerLocationId::VideosLibrary);
    EXPECT_EQ(requests[1].file_types, (std::vector<hstring>{u".mp4", u".webm", u".mkv"}));
    // No answer was scripted, so both picks still wait, even though the test discarded their
    // operations.
    EXPECT_EQ(headless::picker().waiting(), 2u);
}

TEST_F(XamlFilePicker, EachPickTakesTheNextScriptedAnswerGivenBeforeOrAfterIt) {
    auto path = folder.write("clip.webm", "x");
    enum class when { before, after };
    enum class answer { file, dismissal, error };
    struct pick_case {
        char const* name;
        when given;
        answer with;
    };
    std::vector<pick_case> cases{
        {"file before", when::before, answer::file},           {"file after", when::after, answer::file},
        {"dismissal before", when::before, answer::dismissal}, {"dismissal after", when::after, answer::dismissal},
        {"error before", when::before, answer::error},         {"error after", when::after, answer::error},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's requests and answers, so the waiting counts below concern
        // this case alone.
        headless::picker().reset();
        auto give = [&] {
            switch (c.with) {
                case answer::file: headless::picker().answer_with_file(path); break;
                case answer::dismissal: headless::picker().answer_with_dismissal(); break;
                case answer::error:
                    headless::picker().answer_with_error(hresult_error{E_ACCESSDENIED, u"the portal refused"});
                    break;
            }
        };
        // An answer given early is held until a pick asks for it, so the pick below finds it at
        // once and never waits.
        if (c.given == when::before) give();
        auto operation = picker_for({u".webm"})->PickSingleFileAsync();
        continuation_record<pick_operation> record;
        attach(operation, record);
        if (c.given == when::after) {
            EXPECT_EQ(operation->Status(), AsyncStatus::Started);
            EXPECT_EQ(headless::picker().waiting(), 1u);
            give();
        }
        // Both orders meet here: the pick has its answer and no longer waits, but its handler has
        // yet to run.
        EXPECT_EQ(headless::picker().waiting(), 0u);
        EXPECT_EQ(record.calls, 0) << "the continuation waits for the UI queue";
        ui_dispatcher::main().run_pending();
        EXPECT_EQ(record.calls, 1);
        EXPECT_TRUE(record.same_operation);
        switch (c.with) {
            case answer::file: {
                EXPECT_EQ(record.status, AsyncStatus::Completed);
                auto file = operation->GetResults();
                ASSERT_TRUE(file);
                EXPECT_EQ(file->Path().to_utf8(), path.string());
                EXPECT_EQ(file->Name(), u"clip.webm");
                break;
            }
            case answer::dismissal:
                EXPECT_EQ(record.status, AsyncStatus::Completed);
                // A dismissal is a success with a null file, not an error, so code that handles a
                // pick must test the result before using it.
                EXPECT_FALSE(operation->GetResults());
                break;
            case answer::error: {
                EXPECT_EQ(record.status, AsyncStatus::Error);
                auto error = error_of([&] { (void)operation->GetResults(); });
                EXPECT_EQ(error.code(), E_ACCESSDENIED);
                EXPECT_EQ(error.message(), u"the portal refused");
                break;
            }
        }
    }
}

TEST_F(XamlFilePicker, AnswersGoToThePicksInTheirOrder) {
    auto first = folder.write("first.webm", "1");
    auto second = folder.write("second.webm", "2");
    headless::picker().answer_with_file(first);
    auto a = picker_for({u"*"})->PickSingleFileAsync();
    auto b = picker_for({u"*"})->PickSingleFileAsync();
    auto c = picker_for({u"*"})->PickSingleFileAsync();
    // The stored answer went to the first pick at once, leaving two waiting. The dismissal then
    // goes to b and the second file to c, which leaves the last answer unclaimed.
    EXPECT_EQ(headless::picker().waiting(), 2u);
    headless::picker().answer_with_dismissal();
    headless::picker().answer_with_file(second);
    headless::picker().answer_with_file(first);  // nobody asks for this one yet
    ui_dispatcher::main().run_pending();
    ASSERT_EQ(a->Status(), AsyncStatus::Completed);
    ASSERT_EQ(b->Status(), AsyncStatus::Completed);
    ASSERT_EQ(c->Status(), AsyncStatus::Completed);
    EXPECT_EQ(a->GetResults()->Name(), u"first.webm");
    EXPECT_FALSE(b->GetResults());
    EXPECT_EQ(c->GetResults()->Name(), u"second.webm");

    auto d = picker_for({u"*"})->PickSingleFileAsync();
    EXPECT_EQ(d->Status(), AsyncStatus::Completed) << "the answer left over goes to the next pick";
    EXPECT_EQ(d->GetResults()->Name(), u"first.webm");
}

TEST_F(XamlFilePicker, AnEmptyFilterIsRefused) {
    auto picker = make<storage::FileOpenPicker>();
    // Scripted before the refused call, to show that a refusal neither uses up an answer nor
    // records a request.
    headless::picker().answer_with_dismissal();
    auto error = error_of([&] { (void)picker->PickSingleFileAsync(); });
    EXPECT_EQ(error.code(), E_ILLEGAL_METHOD_CALL);
    EXPECT_TRUE(headless::picker().requests().empty());

    picker->FileTypeFilter()->Append(u".webm");
    auto operation = picker->PickSingleFileAsync();
    EXPECT_EQ(operation->Status(), AsyncStatus::Completed) << "the scripted answer was left for this pick";
    picker->FileTypeFilter()->Clear();
    // The filter is checked at each pick, so a picker that has already worked is refused again
    // once its filter is cleared. The request count stays at 1, for the accepted pick.
    EXPECT_EQ(error_of([&] { (void)picker->PickSingleFileAsync(); }).code(), E_ILLEGAL_METHOD_CALL);
    EXPECT_EQ(headless::picker().requests().size(), 1u);
}

}  // namespace
}  // namespace xaml_tests
