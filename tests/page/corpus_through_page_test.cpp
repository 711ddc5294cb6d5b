#include <fstream>
#include <sstream>

#include "page_fixture.h"
#include "platform/headless/headless_media.h"

namespace page_tests {
namespace {

struct CorpusFile {
    std::string name;
    std::string expected;  // valid, edge or broken
    double duration = -1;  // seconds; negative when the manifest gives none
};

std::vector<CorpusFile> readManifest(std::filesystem::path const& manifest) {
    std::vector<CorpusFile> files;
    std::ifstream in{manifest};
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        std::vector<std::string> columns;
        std::stringstream fields{line};
        for (std::string column; std::getline(fields, column, '\t');) columns.push_back(column);
        if (columns.size() < 8) continue;
        CorpusFile file{columns[0], columns[4]};
        if (!columns[7].empty()) file.duration = std::stod(columns[7]);
        files.push_back(file);
    }
    return files;
}

// Every file of the shared corpus, typed into the address box and played through the component and
// the playback engine: valid files play to the end without a dialog; the others end or explain
// themselves in a dialog, in bounded time.
TEST(CorpusThroughPage, EveryFileEndsAsItsManifestSays) {
    std::filesystem::path media{TEST_MEDIA_DIR};
    if (!std::filesystem::exists(media / "MANIFEST.tsv")) GTEST_SKIP() << "no media corpus at " << media;
    package_folder::set(TEST_PACKAGE_DIR);
    headless::media().fast(true);
    auto files = readManifest(media / "MANIFEST.tsv");
    ASSERT_FALSE(files.empty());

    for (auto const& file : files) {
        SCOPED_TRACE(file.name + " (" + file.expected + ")");
        headless::dialogs().reset();
        headless::media().reset();
        auto page = make<MainPage>();
        auto textBox = find_element<xaml::TextBox>(page);
        auto mediaElement = find_element<media::MediaElement>(page);
        mediaElement->output(headless::media().output());
        int ended = 0;
        mediaElement->MediaEnded(make_delegate<xaml::RoutedEventHandler>([&](IInspectable*, auto*) { ++ended; }));

        textBox->Text(hstring::from_utf8((media / "corpus" / file.name).string()));
        textBox->raise_key_up(xaml::VirtualKey::Enter);
        bool finished = ui_dispatcher::main().run_until(
            [&] { return ended > 0 || headless::dialogs().showing().has_value(); }, std::chrono::seconds{30});
        EXPECT_TRUE(finished) << "neither an end nor a dialog";
        if (file.expected == "valid") {
            EXPECT_EQ(ended, 1);
            EXPECT_FALSE(headless::dialogs().showing()) << headless::dialogs().showing()->to_utf8();
            if (file.duration > 0) {
                EXPECT_NEAR(static_cast<double>(mediaElement->NaturalDuration()) / 1e6, file.duration, 0.5);
            }
        } else if (auto dialog = headless::dialogs().showing()) {
            EXPECT_FALSE(dialog->empty()) << "a dialog with something to say";
        }
        page = nullptr;
        mediaElement = nullptr;
        ui_dispatcher::main().run_pending();
    }
    headless::media().fast(false);
    headless::dialogs().reset();
}

}  // namespace
}  // namespace page_tests
