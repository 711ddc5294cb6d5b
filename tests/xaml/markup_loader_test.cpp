/*
 * Loads markup documents into a component and checks the resulting tree, the connections and the
 * errors. A locator is resolved inside the current package folder, the document's root is matched
 * with the component, and elements carrying an x:ConnectionId are handed to the component while
 * the tree is built. TestPage records those connections with a snapshot of the element at that
 * moment, which makes the order of the loader's work visible. Documents come from the fixtures
 * folder or are written into a scratch folder that the test makes the package. A parameterized
 * suite runs through a table of refused documents and checks the line and cause named in each
 * message.
 */
#include <gmock/gmock.h>

#include <limits>

#include "xaml_fixture.h"

namespace xaml_tests {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A char array cannot be added to a string literal with +, so the documents below start from a
// std::string before this is appended.
constexpr char presentation[] = "http://schemas.microsoft.com/winfx/2006/xaml/presentation";

// Loads the fixtures of tests/xaml/fixtures as the application package.
class XamlMarkupLoader : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // TEST_SOURCE_DIR has to expand to a string literal, as it is joined to "/fixtures" at
        // compile time. Tests that write their own documents set another folder later.
        package_folder::set(TEST_SOURCE_DIR "/fixtures");
        page = make<TestPage>();
    }

    // The error a load raises; fails the test when the load succeeds.
    static hresult_error load_error(std::function<void()> const& load) {
        try {
            load();
        } catch (hresult_error const& error) {
            return error;
        }
        // ADD_FAILURE instead of FAIL: FAIL returns without a value, which does not compile in a
        // function that returns an error.
        ADD_FAILURE() << "the load succeeded";
        // Gives the caller an error to compare. Its success code differs from the failure codes
        // expected below, so those checks fail too.
        return hresult_error{S_OK};
    }

    com_ptr<TestPage> page;
};

// Null covers three cases: no panel, an index past the last child, and a child of another class.
// Callers assert on the result before they use it.
template <typename T>
com_ptr<T> child(com_ptr<xaml::Panel> const& panel, std::size_t index) {
    if (!panel || index >= panel->Children().size()) return nullptr;
    return panel->Children()[index].try_as<T>();
}

// Walks the finished tree from the root down, so that attributes, property elements and plain
// children are each checked on the element they belong to.
TEST_F(XamlMarkupLoader, BuildsTheTreeFromThePlatformClassesWithTheRootAsTheComponent) {
    page->load(u"ms-appx:///page_tree.xaml");

    EXPECT_EQ(page->Margin(), (xaml::Thickness{4, 8, 4, 8})) << "the root's attributes are the component's";
    auto split = page->Content().try_as<xaml::SplitView>();
    ASSERT_TRUE(split) << "the root's child is the component's content";
    EXPECT_TRUE(split->IsPaneOpen());
    EXPECT_EQ(split->DisplayMode(), xaml::SplitViewDisplayMode::CompactInline);
    EXPECT_EQ(split->OpenPaneLength(), 280);

    // The assertions on each cast matter here: the lines after them dereference the result, and a
    // wrong tree should fail the test, not crash it.
    auto pane = split->Pane().try_as<xaml::StackPanel>();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->Name(), u"pane");
    EXPECT_EQ(pane->Margin(), (xaml::Thickness{16, 16, 16, 16}));
    EXPECT_EQ(pane->Spacing(), 12);
    ASSERT_EQ(pane->Children().size(), 5u);

    auto title = child<xaml::TextBlock>(pane, 0);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Text(), u"Tavolinquester");
    EXPECT_EQ(title->FontSize(), 24);

    auto lowLatency = child<xaml::ToggleSwitch>(pane, 1);
    auto audioOnly = child<xaml::ToggleSwitch>(pane, 2);
    ASSERT_TRUE(lowLatency && audioOnly);
    // Header takes an object, so the attribute's text arrives as a boxed string and has to be
    // unboxed for the comparison.
    EXPECT_EQ(unbox_value<hstring>(lowLatency->Header().get()), u"Low latency");
    EXPECT_TRUE(lowLatency->IsOn());
    EXPECT_EQ(unbox_value<hstring>(audioOnly->Header().get()), u"Audio only");
    EXPECT_FALSE(audioOnly->IsOn());

    auto open = child<xaml::AppBarButton>(pane, 3);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->Label(), u"Open file");
    EXPECT_FALSE(open->IsEnabled());
    auto icon = open->Icon().try_as<xaml::FontIcon>();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Glyph(), u"\U0001F4C2");
    EXPECT_EQ(icon->FontFamily(), u"Segoe MDL2 Assets");

    auto address = child<xaml::TextBox>(pane, 4);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->Text(), u"C:\\clips\\a.webm");
    EXPECT_EQ(address->PlaceholderText(), u"A file path or stream address");

    auto player = split->Content().try_as<media::MediaElement>();
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->AutoPlay());
    EXPECT_TRUE(player->AreTransportControlsEnabled());
    EXPECT_FALSE(player->IsVisible());

    // The page holds many more elements than two, so elements without a connection id are not
    // connected. The ids 1 and 4 come from the markup; the position in the vector is the order of
    // the calls.
    ASSERT_EQ(page->connections.size(), 2u);
    EXPECT_EQ(page->connections[0].id, 1);
    EXPECT_TRUE(same_object(page->connections[0].element().get(), split.get()));
    EXPECT_EQ(page->connections[1].id, 4);
    EXPECT_TRUE(same_object(page->connections[1].element().get(), lowLatency.get()));
}

// The ids run from the smallest to the largest 32-bit integer and include 0 and a negative one,
// and their values do not ascend, so sorting by id would not give the expected order.
TEST_F(XamlMarkupLoader, ConnectsInDocumentOrderEachElementBeforeItsChildrenWithItsAttributesSet) {
    page->load(u"ms-appx:///connection_order.xaml");

    std::vector<std::pair<std::int32_t, std::string>> heard;
    // The snapshot was taken during the connection, not now. "StackPanel children=0" shows that
    // the panel had no children yet, though it ends up with four, while "TextBlock Text=first"
    // shows that attributes were already set.
    for (auto const& c : page->connections) heard.emplace_back(c.id, c.snapshot);
    EXPECT_EQ(heard, (std::vector<std::pair<std::int32_t, std::string>>{
                         {40, "TestPage Content=none"},
                         {7, "StackPanel children=0"},
                         {-3, "TextBlock Text=first"},
                         {std::numeric_limits<std::int32_t>::max(), "SplitView Pane=none Content=none"},
                         {0, "TextBox Text=inside"},
                         {5, "AppBarButton Label=open Icon=none"},
                         {6, "FontIcon"},
                         {std::numeric_limits<std::int32_t>::min(), "ToggleSwitch IsOn=true"},
                     }));

    // Each connection handed over the element that ended up in the tree.
    ASSERT_EQ(page->connections.size(), 8u);
    auto panel = page->Content().try_as<xaml::StackPanel>();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->Children().size(), 4u);
    auto split = child<xaml::SplitView>(panel, 1);
    auto button = child<xaml::AppBarButton>(panel, 2);
    ASSERT_TRUE(split && button);
    // Lists the finished tree in document order, parents first, to match the connections index by
    // index: entry 4 is the content of the split view, connected with id 0, and entry 6 is the
    // button's icon, connected with id 6. Raw pointers are enough, since the page keeps the tree
    // alive.
    std::vector<IInspectable*> tree{static_cast<IInspectable*>(page.get()),
                                    static_cast<IInspectable*>(panel.get()),
                                    static_cast<IInspectable*>(panel->Children()[0].get()),
                                    static_cast<IInspectable*>(split.get()),
                                    static_cast<IInspectable*>(split->Content().get()),
                                    static_cast<IInspectable*>(button.get()),
                                    static_cast<IInspectable*>(button->Icon().get()),
                                    static_cast<IInspectable*>(panel->Children()[3].get())};
    for (std::size_t i = 0; i < tree.size(); ++i)
        EXPECT_TRUE(same_object(page->connections[i].element().get(), tree[i])) << "connection " << i;
}

// Fails the connection in the middle of a document, once with a handler's own error and once with
// a bad cast, and expects the load to keep the code and put the place in front of the text.
TEST_F(XamlMarkupLoader, AFailingConnectFailsTheLoadWithItsCodeAtTheElementsLine) {
    struct failure {
        char const* name;
        // Stands for the work a page does with the element it receives.
        std::function<void(IInspectable*)> connect;
        hresult code;
        std::string cause;
    };
    std::vector<failure> failures{
        {"raised error",
         [](IInspectable*) {
             throw hresult_error{E_ACCESSDENIED, u"the text box is taken"};
         },
         E_ACCESSDENIED, "the text box is taken"},
        {"element of another class", [](IInspectable* target) { (void)cast<xaml::Grid>(target); }, E_NOINTERFACE,
         message_for(E_NOINTERFACE).to_utf8()},
    };
    for (auto const& f : failures) {
        SCOPED_TRACE(f.name);
        auto failing = make<TestPage>();
        failing->on_connect = [&](std::int32_t id, IInspectable* target) {
            // Id 0 belongs to the text box, the fifth of the eight connections, so there are
            // elements before and after the failing one.
            if (id == 0) f.connect(target);
        };
        auto error = load_error([&] { failing->load(u"ms-appx:///connection_order.xaml"); });
        EXPECT_EQ(error.code(), f.code);
        // The whole message is compared: locator, line of the element, id, and then the original
        // error's text. The code stays that of the cause and does not become a parse error.
        EXPECT_EQ(error.message().to_utf8(),
                  "ms-appx:///connection_order.xaml line 7: connecting x:ConnectionId 0 failed: " + f.cause);
        // Guards the call to back() on the next line, which is undefined for an empty vector.
        ASSERT_FALSE(failing->connections.empty());
        EXPECT_EQ(failing->connections.back().id, 0) << "nothing is connected after the failure";
        // The connections with ids 40, 7, -3, the largest integer and 0. The failing one counts
        // too, as TestPage records it even though its handler throws.
        EXPECT_EQ(failing->connections.size(), 5u);
    }
}

// Uses a plain Page, which takes no connections, against three documents: one for another class,
// one without ids and one with an id.
TEST_F(XamlMarkupLoader, AComponentWithoutConnectorLoadsMarkupWithoutConnectionsOnly) {
    auto plain = make<xaml::Page>();
    auto uri = make<Uri>(hstring{u"ms-appx:///page_tree.xaml"});
    // page_tree.xaml names its class; a plain page is not that class.
    auto error = load_error([&] {
        xaml::Application::LoadComponent(static_cast<IInspectable*>(plain.get()), uri.get(),
                                         xaml::ComponentResourceLocation::Application);
    });
    EXPECT_EQ(error.code(), XAML_E_PARSE_FAILED);
    EXPECT_EQ(error.message(),
              u"ms-appx:///page_tree.xaml line 1: the document is for class \"XamlTests.TestPage\", not for "
              u"\"Windows.UI.Xaml.Controls.Page\"");

    scratch_folder package;
    // Replaces the fixtures folder as the package, so the next locators are looked up among the
    // files written here.
    package_folder::set(package.path());
    package.write("plain.xaml", std::string{"<Page xmlns=\""} + presentation + "\"><TextBlock Text=\"hi\"/></Page>");
    package.write("connected.xaml", std::string{"<Page xmlns=\""} + presentation +
                                        "\" xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\">\n"
                                        "  <TextBlock x:ConnectionId=\"1\"/>\n</Page>");
    auto plainUri = make<Uri>(hstring{u"ms-appx:///plain.xaml"});
    // The same page that was refused above is used again: the failed load has not left it unable
    // to take a document.
    xaml::Application::LoadComponent(static_cast<IInspectable*>(plain.get()), plainUri.get(),
                                     xaml::ComponentResourceLocation::Application);
    EXPECT_TRUE(plain->Content().try_as<xaml::TextBlock>());

    auto connectedUri = make<Uri>(hstring{u"ms-appx:///connected.xaml"});
    // A new page, since the first one already has content from the successful load.
    auto other = make<xaml::Page>();
    error = load_error([&] {
        xaml::Application::LoadComponent(static_cast<IInspectable*>(other.get()), connectedUri.get(),
                                         xaml::ComponentResourceLocation::Application);
    });
    EXPECT_EQ(error.code(), XAML_E_PARSE_FAILED);
    // The line is 2 because the root's start tag ends with a line break and the text block with
    // the id follows it.
    EXPECT_EQ(error.message(),
              u"ms-appx:///connected.xaml line 2: the component takes no connections (it is no "
              u"component connector)");
}

TEST_F(XamlMarkupLoader, LoadComponentChecksItsArguments) {
    // Locator and component are both valid, so in each call the one argument under test is the
    // sole reason for the error.
    auto uri = make<Uri>(hstring{u"ms-appx:///page_tree.xaml"});
    auto component = static_cast<IInspectable*>(page.get());
    struct call {
        char const* name;
        std::function<void()> load;
        hresult code;
    };
    std::vector<call> calls{
        {"no component",
         [&] { xaml::Application::LoadComponent(nullptr, uri.get(), xaml::ComponentResourceLocation::Application); },
         E_POINTER},
        {"no locator",
         [&] { xaml::Application::LoadComponent(component, nullptr, xaml::ComponentResourceLocation::Application); },
         E_POINTER},
        {"nested location",
         [&] { xaml::Application::LoadComponent(component, uri.get(), xaml::ComponentResourceLocation::Nested); },
         E_INVALIDARG},
    };
    // The case name goes into the failure message, because no trace is set for this loop.
    for (auto const& c : calls) EXPECT_EQ(load_error(c.load).code(), c.code) << c.name;
    // The arguments are checked before anything is loaded, so the page is untouched by all three
    // calls.
    EXPECT_TRUE(page->connections.empty());
    EXPECT_FALSE(page->Content());
}

// Covers ways to miss the package: climbing out of it, naming no document, naming a host, and
// using another scheme. In "fixtures/../../page_tree.xaml" the first ".." cancels "fixtures" and
// the second one leaves the root.
TEST_F(XamlMarkupLoader, LocatorsOutsideThePackageAreInvalidArguments) {
    for (auto locator :
         {u"ms-appx:///../page_tree.xaml", u"ms-appx:///fixtures/../../page_tree.xaml", u"ms-appx:///",
          u"ms-appx://elsewhere/page_tree.xaml", u"http://example.com/page_tree.xaml", u"file:///page_tree.xaml"}) {
        hstring text{locator};
        SCOPED_TRACE(text.to_utf8());
        auto error = load_error([&] { page->load(text); });
        EXPECT_EQ(error.code(), E_INVALIDARG);
        // The message quotes the locator as it was given, with its ".." parts still in place, so
        // that it can be found again in the caller's code.
        EXPECT_THAT(error.message().to_utf8(), HasSubstr("\"" + text.to_utf8() + "\""));
    }
    EXPECT_TRUE(page->connections.empty());
}

// The counterpart of the test above: the scheme's case does not matter, a fragment is ignored, and
// ".." is accepted as long as the path does not climb above the package, as in "elsewhere/..",
// which ends at the root.
TEST_F(XamlMarkupLoader, LocatorsThatStayInsideThePackageLoad) {
    for (auto locator : {u"ms-appx:///page_tree.xaml", u"MS-APPX:///page_tree.xaml",
                         u"ms-appx:///elsewhere/../page_tree.xaml", u"ms-appx:///page_tree.xaml#fragment"}) {
        hstring text{locator};
        SCOPED_TRACE(text.to_utf8());
        // A new page for each locator, so that the content found afterwards comes from this load
        // and not from the one before.
        auto fresh = make<TestPage>();
        EXPECT_NO_THROW(fresh->load(text));
        EXPECT_TRUE(fresh->Content().try_as<xaml::SplitView>());
    }
}

// A link inside the package is followed only as far as the package goes: a document it leads to
// outside is refused, one inside loads.
TEST_F(XamlMarkupLoader, ALinkInThePackageToADocumentOutsideIsRefused) {
    // Two separate folders, of which just the second becomes the package.
    scratch_folder outside, package;
    std::string const document = std::string{"<Page xmlns=\""} + presentation + "\"/>\n";
    auto away = outside.write("away.xaml", document);
    auto here = package.write("here.xaml", document);
    // Both links lie in the package and neither locator contains "..", so the text of the locator
    // cannot tell them apart; the loader has to look at where the link leads.
    std::filesystem::create_symlink(away, package.path() / "to-away.xaml");
    std::filesystem::create_symlink(here, package.path() / "to-here.xaml");
    package_folder::set(package.path());
    auto error = load_error([&] { page->load(u"ms-appx:///to-away.xaml"); });
    EXPECT_EQ(error.code(), E_INVALIDARG);
    EXPECT_THAT(error.message().to_utf8(), HasSubstr("leaves the application package"));
    // Shows that links as such are not refused.
    EXPECT_NO_THROW(make<TestPage>()->load(u"ms-appx:///to-here.xaml"));
}

TEST_F(XamlMarkupLoader, AMissingDocumentIsFileNotFoundNamingTheLocator) {
    // The second locator names the package folder itself. It stays inside the package, so it is no
    // invalid argument, but there is no document to read and it is reported like a missing file.
    for (auto locator : {u"ms-appx:///absent.xaml", u"ms-appx:///."}) {
        hstring text{locator};
        SCOPED_TRACE(text.to_utf8());
        auto error = load_error([&] { page->load(text); });
        EXPECT_EQ(error.code(), E_FILE_NOT_FOUND);
        EXPECT_EQ(static_cast<std::uint32_t>(error.code()), 0x80070002u);
        EXPECT_THAT(error.message().to_utf8(), StartsWith(text.to_utf8() + ": the markup document does not exist"));
    }
    EXPECT_FALSE(page->Content());
}

// A document that the loader refuses: the line the message names and what it says went wrong.
struct refused_document {
    // Also becomes part of the test's name, so it must be unique in the table and consist of
    // letters and digits.
    char const* name;
    std::string markup;
    // Counted from 1 in the markup as written, line breaks in the strings included.
    int line;
    // Needs to be just a part of the message, so a row can name the essential words.
    std::string cause;
};
// GoogleTest finds this by its name and the argument's namespace, and prints the short name for a
// parameter where it would otherwise dump the bytes of the struct.
void PrintTo(refused_document const& document, std::ostream* out) { *out << document.name; }

// A page document whose body starts on line 3.
std::string page_with(std::string const& body) {
    return std::string{"<Page xmlns=\""} + presentation +
           "\"\n      xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\">\n" + body + "</Page>\n";
}

// The value goes into the attribute without escaping, so it must not contain quotes or other
// markup characters.
std::string connection_id(std::string const& value) {
    return page_with("    <TextBlock x:ConnectionId=\"" + value + "\"/>\n");
}

// Quotes the value exactly as written, so " 5" keeps its space and an empty value shows as a pair
// of quotes.
std::string id_cause(std::string const& value) { return "x:ConnectionId \"" + value + "\" is not a 32-bit integer"; }

std::vector<refused_document> refused_documents() {
    // The id rows sit right at the limits: 2147483648 is one more than the largest 32-bit integer
    // and -2147483649 one less than the smallest, while the limits themselves load in the
    // connection order test. Blanks, fractions and trailing letters are refused instead of being
    // read as far as they go.
    return {
        {"Empty", "", 1, "the markup is not well-formed XML"},
        {"MismatchedEndTag", page_with("    <StackPanel>\n"), 4, "the markup is not well-formed XML"},
        {"UnquotedAttribute", page_with("    <TextBlock Text=hello/>\n"), 3, "the markup is not well-formed XML"},
        {"UnknownElement", page_with("    <StackPanel>\n        <TextBlock/>\n        <Blink/>\n    </StackPanel>\n"),
         5, "unknown element <Blink>"},
        {"UnknownAttribute", page_with("    <TextBlock Colour=\"red\"/>\n"), 3,
         "<TextBlock> has no attribute \"Colour\""},
        {"UnknownLanguageAttribute", page_with("    <TextBlock x:Key=\"title\"/>\n"), 3, "unknown attribute \"x:Key\""},
        {"AttributeOfAnUnknownNamespace", page_with("    <TextBlock xmlns:d=\"urn:designer\" d:Width=\"3\"/>\n"), 3,
         "unknown attribute \"d:Width\""},
        {"ClassOnANestedElement", page_with("    <TextBlock x:Class=\"XamlTests.TestPage\"/>\n"), 3,
         "unknown attribute \"x:Class\""},
        {"ElementOfAnUnknownNamespace", page_with("    <w:Widget xmlns:w=\"urn:example:widgets\"/>\n"), 3,
         "the element <w:Widget> is in namespace \"urn:example:widgets\", which names no types"},
        {"ElementOfTheLanguageNamespace", page_with("    <x:TextBlock/>\n"), 3,
         "the element <x:TextBlock> is in namespace \"http://schemas.microsoft.com/winfx/2006/xaml\", which names "
         "no types"},
        {"ElementOfAnApplicationNamespaceWithoutMetadata",
         page_with(
             "    <StackPanel>\n        <local:Widget xmlns:local=\"using:XamlTests.Controls\"/>\n    </StackPanel>\n"),
         4, "unknown type \"XamlTests.Controls.Widget\""},
        {"ConnectionIdLetters", connection_id("abc"), 3, id_cause("abc")},
        {"ConnectionIdTrailingLetter", connection_id("12x"), 3, id_cause("12x")},
        {"ConnectionIdAboveRange", connection_id("2147483648"), 3, id_cause("2147483648")},
        {"ConnectionIdBelowRange", connection_id("-2147483649"), 3, id_cause("-2147483649")},
        {"ConnectionIdFarAboveRange", connection_id("99999999999999999999"), 3, id_cause("99999999999999999999")},
        {"ConnectionIdEmpty", connection_id(""), 3, id_cause("")},
        {"ConnectionIdBlank", connection_id(" 5"), 3, id_cause(" 5")},
        {"ConnectionIdFraction", connection_id("1.0"), 3, id_cause("1.0")},
        {"BooleanValue", page_with("    <ToggleSwitch IsOn=\"maybe\"/>\n"), 3,
         "attribute \"IsOn\": \"maybe\" is not True or False."},
        {"NumberValue", page_with("    <TextBlock FontSize=\"large\"/>\n"), 3,
         "attribute \"FontSize\": \"large\" is not a number."},
        {"ThicknessValue", page_with("    <StackPanel Margin=\"1,2,3\"/>\n"), 3,
         "attribute \"Margin\": \"1,2,3\" is not a thickness (one, two or four numbers)."},
        {"EnumerationValue", page_with("    <TextBlock Visibility=\"Hidden\"/>\n"), 3,
         "attribute \"Visibility\": \"Hidden\" is not Visible or Collapsed."},
        {"TextInAnElement", page_with("    <TextBlock>Hello</TextBlock>\n"), 3,
         "text is not allowed inside <TextBlock>"},
        {"TextOnItsOwnLine",
         page_with("    <StackPanel>\n        <TextBlock/>\n        stray words\n    </StackPanel>\n"), 5,
         "text is not allowed inside <StackPanel>"},
        {"TextInTheRoot", page_with("    loose text\n"), 3, "text is not allowed inside <Page>"},
        {"CharacterDataInAnElement", page_with("    <TextBox><![CDATA[typed]]></TextBox>\n"), 3,
         "text is not allowed inside <TextBox>"},
        {"TextInAPropertyElement",
         page_with("    <AppBarButton>\n        <AppBarButton.Icon>glyph</AppBarButton.Icon>\n    </AppBarButton>\n"),
         4, "text is not allowed inside <AppBarButton.Icon>"},
        {"PropertyElementWithTwoChildren",
         page_with("    <AppBarButton>\n        <AppBarButton.Icon>\n            <FontIcon/>\n            <FontIcon/>\n"
                   "        </AppBarButton.Icon>\n    </AppBarButton>\n"),
         6, "<AppBarButton.Icon> takes one element"},
        {"AttributeOnAPropertyElement",
         page_with("    <AppBarButton>\n        <AppBarButton.Icon x:ConnectionId=\"2\">\n            <FontIcon/>\n"
                   "        </AppBarButton.Icon>\n    </AppBarButton>\n"),
         4, "the property element <AppBarButton.Icon> takes no attribute \"x:ConnectionId\""},
        {"SecondContentOfASingleContentElement",
         page_with("    <SplitView>\n        <TextBlock/>\n        <TextBox/>\n    </SplitView>\n"), 5,
         "<SplitView> holds one child element"},
        {"NumberThatIsNoNumber", page_with("    <TextBlock FontSize=\"nan\"/>\n"), 3,
         "attribute \"FontSize\": \"nan\" is not a number."},
        {"EmptyPropertyElement", page_with("    <AppBarButton>\n        <AppBarButton.Icon/>\n    </AppBarButton>\n"),
         4, "<AppBarButton.Icon> is empty"},
        {"PropertyElementOfAnotherClass", page_with("    <StackPanel>\n        <SplitView.Pane/>\n    </StackPanel>\n"),
         4, "unknown property element <SplitView.Pane>"},
        {"ValueOfTheWrongClass",
         page_with("    <AppBarButton>\n        <AppBarButton.Icon>\n            <TextBlock/>\n"
                   "        </AppBarButton.Icon>\n    </AppBarButton>\n"),
         5, "<TextBlock> is not allowed here"},
        {"ChildOfAnElementWithoutContent", page_with("    <TextBlock>\n        <TextBlock/>\n    </TextBlock>\n"), 4,
         "<TextBlock> cannot hold child elements"},
        {"ClassThatMarkupCannotCreate", page_with("    <UIElement/>\n"), 3, "<UIElement> cannot be created in markup"},
        {"ElementsNestedTooDeep", page_with([] {
             std::string nested;
             for (int i = 0; i < 300; ++i) nested += "<StackPanel>\n";
             // Closes what was opened, so that the depth is the one thing wrong with this
             // document.
             for (int i = 0; i < 300; ++i) nested += "</StackPanel>\n";
             return nested;
         }()),
         259, "elements are nested more than 256 deep"},
        {"RootOfAnotherClass", std::string{"<Grid xmlns=\""} + presentation + "\"/>\n", 1,
         "the root element <Grid> does not match the component"},
        {"DocumentOfAnotherClass",
         std::string{"<Page x:Class=\"Other.Page\" xmlns=\""} + presentation +
             "\" xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\"/>\n",
         1, "the document is for class \"Other.Page\", not for \"XamlTests.TestPage\""},
    };
}

// Runs once for each row of the table, with a package folder of its own, so the file name
// case.xaml can be used again each time.
class XamlMarkupLoadErrors : public PlatformTest, public ::testing::WithParamInterface<refused_document> {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        package_folder::set(package.path());
    }
    scratch_folder package;
};

TEST_P(XamlMarkupLoadErrors, NameTheDocumentTheLineAndTheCause) {
    refused_document const& document = GetParam();
    package.write("case.xaml", document.markup);
    auto page = make<TestPage>();
    try {
        page->load(u"ms-appx:///case.xaml");
        // Returns from the test, so the check after the catch block is reached just when the load
        // threw an hresult_error.
        FAIL() << "the document loaded";
    } catch (hresult_error const& error) {
        // Malformed XML, unknown names, bad values and a wrong root class share this one code; the
        // message alone tells them apart.
        EXPECT_EQ(error.code(), XAML_E_PARSE_FAILED);
        std::string message = error.message().to_utf8();
        EXPECT_THAT(message, StartsWith("ms-appx:///case.xaml line " + std::to_string(document.line) + ": "));
        EXPECT_THAT(message, HasSubstr(document.cause));
    }
    // A refused document leaves no connection behind, including the one whose id stands on a
    // property element.
    EXPECT_TRUE(page->connections.empty());
}

// The lambda names each test after its row instead of its index, so a failure reads as
// ".../UnknownElement" and a single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Documents, XamlMarkupLoadErrors, ::testing::ValuesIn(refused_documents()),
                         [](auto const& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace xaml_tests
