/*
 * Checks how markup that names the application's types is loaded, and how a load that cannot
 * succeed reports the type or place at fault. The fixture fills a temporary folder of its own and
 * sets it as the package folder, so ms-appx addresses lead there. The first three tests pass
 * markup to load(), which leaves the page in component and returns the error as a value; the last
 * one rewrites the copied MainPage.xaml and creates the page directly.
 */
#include "app_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/xaml/markup_loader.h"

namespace app_tests {
namespace {

// The root tag is left open on purpose: load() adds further attributes and the closing bracket.
constexpr char const* page_header = R"(<Page xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
      xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"
      xmlns:local="using:Tavolinquester")";

// Markup that names the application's types, loaded while the application answers type questions.
class MarkupMetadata : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("markup-metadata-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // A copy, because one test overwrites this file; the process id in the folder's name keeps
        // test processes running side by side apart.
        std::filesystem::copy_file(std::filesystem::path{TEST_PACKAGE_DIR} / "MainPage.xaml", folder / "MainPage.xaml",
                                   std::filesystem::copy_options::overwrite_existing);
        package_folder::set(folder);
    }
    void TearDown() override {
        // The base fixture goes first, so the folder still exists while it tears down.
        AppTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Loads `body` into a plain page; answers the load's error, or nothing.
    std::optional<hresult_error> load(std::string const& root_attributes, std::string const& body) {
        std::ofstream{folder / "Test.xaml"} << page_header << " " << root_attributes << ">\n" << body << "\n</Page>\n";
        // A new page for every call, so cases run in a loop never load into one already filled.
        component = make<xaml::Page>();
        try {
            xaml::Application::LoadComponent(component.get(), make<Uri>(hstring{u"ms-appx:///Test.xaml"}).get(),
                                             xaml::ComponentResourceLocation::Application);
            return std::nullopt;
        } catch (hresult_error const& error) {
            return error;
        }
    }

    std::filesystem::path folder;
    com_ptr<xaml::Page> component;
};

TEST_F(MarkupMetadata, AnElementOfTheApplicationsNamespaceIsCreatedThroughItsMetadata) {
    ASSERT_FALSE(load("", R"(<local:MainPage x:Name="inner"/>)"));
    auto inner = component->Content().try_as<MainPage>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Name(), u"inner");
    EXPECT_TRUE(app()->has_metadata_provider());
}

TEST_F(MarkupMetadata, TypesTheMetadataLacksFailTheLoadNamingTheType) {
    struct Case {
        std::string attributes, body, named;
    };
    // An unknown class on the root, an unknown element, and a nested one with a dotted name, whose
    // error is expected to quote the tag as written.
    for (auto const& [attributes, body, named] : std::vector<Case>{
             {R"(x:Class="Tavolinquester.Elsewhere")", "", "Tavolinquester.Elsewhere"},
             {"", R"(<local:Nowhere/>)", "Tavolinquester.Nowhere"},
             {"", R"(<StackPanel><local:Nested.Nowhere/></StackPanel>)", "<local:Nested.Nowhere>"},
         }) {
        auto error = load(attributes, body);
        ASSERT_TRUE(error) << body;
        std::string message = error->message().to_utf8();
        EXPECT_NE(message.find(named), std::string::npos) << message;
        EXPECT_NE(message.find("ms-appx:///Test.xaml line "), std::string::npos) << message;
    }
}

TEST_F(MarkupMetadata, ADescribedElementTakesNoContent) {
    auto error = load("", R"(<local:MainPage Width="3"/>)");
    ASSERT_TRUE(error);
    EXPECT_NE(error->message().to_utf8().find("has no attribute \"Width\""), std::string::npos)
        << error->message().to_utf8();
}

// A page document that holds its own page class would load itself for ever: the inner load is
// refused, and the page's creation fails naming the document and the line of the inner page.
TEST_F(MarkupMetadata, APageDocumentHoldingItsOwnPageIsRefused) {
    std::string markup;
    {
        // The inner scope closes the reader before the same file is opened for writing.
        std::ifstream in{folder / "MainPage.xaml"};
        markup.assign(std::istreambuf_iterator<char>{in}, {});
    }
    // The indentation is part of the search text, so the new element goes in at the start of a
    // line and pushes the TextBox down whole.
    std::string const before = "                <TextBox x:ConnectionId=\"7\"";
    auto at = markup.find(before);
    ASSERT_NE(at, std::string::npos);
    markup.insert(at, "                <local:MainPage xmlns:local=\"using:Tavolinquester\"/>\n");
    int line = 1 + static_cast<int>(std::count(markup.begin(), markup.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    std::ofstream{folder / "MainPage.xaml"} << markup;
    try {
        make<MainPage>();
        FAIL() << "the page was made";
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), XAML_E_PARSE_FAILED);
        std::string message = error.message().to_utf8();
        EXPECT_NE(message.find("ms-appx:///MainPage.xaml line " + std::to_string(line) + ": "), std::string::npos)
            << message;
        EXPECT_NE(message.find("loads it again"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace app_tests
