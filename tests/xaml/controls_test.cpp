/*
 * Makes elements, subscribes to or observes them, calls a setter or a raise function and compares
 * what was heard. Handlers and observers are lambdas that write into locals of the test by
 * reference, and the checks read those locals as soon as the call returns, so delivery has to be
 * synchronous. Property changes are tested from a table: property() hides the element's class
 * behind an IInspectable, property_cases() builds the rows, and one test runs the same steps over
 * them. Two tests also count references to show that an element or a media source was let go.
 */
#include <gmock/gmock.h>

#include "xaml_fixture.h"

namespace xaml_tests {
namespace {

// A media source as a media-source component hands them out.
class FakeMediaSource : public runtime_class<FakeMediaSource, object_base, media::IMediaSource> {
public:
    static constexpr std::u16string_view class_name = u"XamlTests.FakeMediaSource";

protected:
    // Being protected, the constructor keeps a source from being declared as a plain local; the
    // tests get theirs from make, which returns it reference counted.
    FakeMediaSource() = default;
};

class XamlControls : public PlatformTest {};

// Click is overloaded: given a delegate it subscribes and returns a token, given a token it
// unsubscribes.
TEST_F(XamlControls, ClickRaisesTheHandlersInOrderUnlessTheButtonIsDisabled) {
    auto button = make<xaml::AppBarButton>();
    std::vector<std::string> heard;
    // The delegate copies the name but refers to the test's list. It holds the button as a raw
    // pointer: a counted pointer would form a cycle of button, handler and button, and the
    // reference count checked at the end could not fall to 1.
    auto listen = [&](char const* name) {
        return make_delegate<xaml::RoutedEventHandler>(
            [&, name, raw = button.get()](IInspectable* sender, xaml::RoutedEventArgs* e) {
                EXPECT_TRUE(same_object(sender, raw));
                EXPECT_TRUE(same_object(e->OriginalSource().get(), raw));
                heard.emplace_back(name);
            });
    };
    // This token is kept for the removal below. The second one is dropped, which does not
    // unsubscribe its handler, as the later clicks show.
    auto first = button->Click(listen("first"));
    button->Click(listen("second"));
    EXPECT_EQ(button->click_handler_count(), 2u);

    button->raise_click();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));

    button->IsEnabled(false);
    button->raise_click();
    EXPECT_EQ(heard.size(), 2u) << "a disabled button raises nothing";

    button->IsEnabled(true);
    // With the first handler gone, the enabled button reaches just the second one, so the list
    // grows from two entries to three and the new entry is "second".
    button->Click(first);
    button->raise_click();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second"}));
    // The one reference left is the local variable. A handler or event arguments still holding the
    // button would make it 2 or more.
    EXPECT_EQ(reference_count(button.get()), 1u) << "the handlers and the arguments let the button go";
}

// Each row gets a new text box, so the handlers of one case cannot be heard in the next.
TEST_F(XamlControls, KeyUpAnswersWhetherAHandlerMarkedTheEventHandled) {
    struct key_case {
        char const* name;
        std::vector<bool> handlers_mark;  // one handler for each entry: whether it marks the event handled
        // What raise_key_up must answer: true as soon as one handler has marked the event, even if
        // a later one leaves it alone, as {true, false} shows.
        bool handled;
    };
    std::vector<key_case> cases{
        {"no handler", {}, false},
        {"a handler that only looks", {false}, false},
        {"a handler that handles it", {true}, true},
        {"a later handler handles it", {false, true}, true},
        {"an earlier handler handled it", {true, false}, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = make<xaml::TextBox>();
        std::vector<xaml::VirtualKey> keys;
        std::vector<bool> sawHandled;
        // The mark is captured by value because the loop variable is gone by the time the key is
        // raised; the two vectors outlive the raise and are captured by reference.
        for (bool mark : c.handlers_mark)
            box->KeyUp(make_delegate<xaml::KeyEventHandler>(
                [&, mark, raw = box.get()](IInspectable* sender, xaml::KeyRoutedEventArgs* e) {
                    EXPECT_TRUE(same_object(sender, raw));
                    keys.push_back(e->Key());
                    // Read before this handler sets its own mark, so the first entry shows the
                    // state in which the event set out.
                    sawHandled.push_back(e->Handled());
                    if (mark) e->Handled(true);
                }));
        EXPECT_EQ(box->raise_key_up(xaml::VirtualKey::Enter), c.handled);
        // Marking the event handled does not stop delivery: for {true, false} both handlers must
        // have recorded Enter.
        EXPECT_EQ(keys, std::vector<xaml::VirtualKey>(c.handlers_mark.size(), xaml::VirtualKey::Enter));
        EXPECT_EQ(box->key_up_handler_count(), c.handlers_mark.size());
        // The case without handlers leaves the vector empty, and reading entry 0 would then be out
        // of bounds.
        if (!sawHandled.empty()) {
            EXPECT_FALSE(sawHandled[0]) << "each key starts unhandled";
        }
    }
}

// The error has to pass through the delegate and raise_click with both its code and its message
// intact, since the caller of the raise function is the one who gets to see it.
TEST_F(XamlControls, AFailingHandlerRaisesItsErrorToWhoRaisedTheEvent) {
    auto button = make<xaml::AppBarButton>();
    button->Click(make_delegate<xaml::RoutedEventHandler>([](IInspectable*, xaml::RoutedEventArgs*) {
        throw hresult_error{E_ACCESSDENIED, u"no picker here"};
    }));
    try {
        button->raise_click();
        // FAIL records the failure and returns from the test, so a click that throws nothing does
        // not run on into the catch block.
        FAIL() << "the click raised nothing";
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), E_ACCESSDENIED);
        EXPECT_EQ(error.message(), u"no picker here");
    }
}

class XamlMediaElement : public PlatformTest {};

// Follows one player from no source through two sources and back to none, checking the state, the
// kept source and the log of requests at each stage.
TEST_F(XamlMediaElement, RecordsStopAndSourceRequestsInOrderAndKeepsTheSource) {
    auto player = make<media::MediaElement>();
    std::vector<media::MediaElementState> states;
    // The observer reads the state back from the player instead of being given it, so the new
    // state has to be in place before observers are told.
    player->observe_properties([&](std::u16string_view property) {
        if (property == u"CurrentState") states.push_back(player->CurrentState());
    });
    EXPECT_EQ(player->CurrentState(), media::MediaElementState::Closed);
    EXPECT_TRUE(player->AutoPlay());
    EXPECT_FALSE(player->AreTransportControlsEnabled());

    // Although this stop changes no state, it is still logged: it is the first entry of the
    // request list compared at the end.
    player->Stop();
    EXPECT_TRUE(states.empty()) << "a stop without a source changes nothing";

    com_ptr<media::IMediaSource> source = make<FakeMediaSource>();
    player->SetMediaStreamSource(source.get());
    EXPECT_TRUE(same_object(player->source().get(), source.get()));
    EXPECT_EQ(player->CurrentState(), media::MediaElementState::Opening);
    player->Stop();
    EXPECT_TRUE(same_object(player->source().get(), source.get())) << "a stop keeps the source";

    com_ptr<media::IMediaSource> next = make<FakeMediaSource>();
    player->SetMediaStreamSource(next.get());
    EXPECT_TRUE(same_object(player->source().get(), next.get()));
    // The test's own variable is the one remaining holder, so the player gave up its reference
    // when the next source replaced it.
    EXPECT_EQ(reference_count(source.get()), 1u) << "a new source lets the old one go";
    // A null source is a valid request: it empties the player, returns the state to Closed and is
    // logged as another set_source.
    player->SetMediaStreamSource(nullptr);
    EXPECT_FALSE(player->source());
    EXPECT_EQ(reference_count(next.get()), 1u);
    EXPECT_EQ(player->CurrentState(), media::MediaElementState::Closed);
    // Stops the test here if nothing was heard, because front and back of an empty vector are
    // undefined.
    ASSERT_FALSE(states.empty());
    // Just the first and last states are fixed here; what the player reports between them is left
    // open.
    EXPECT_EQ(states.front(), media::MediaElementState::Opening);
    EXPECT_EQ(states.back(), media::MediaElementState::Closed);

    using request = media::MediaElement::request;
    // Two stops and three source requests, the null one included, in the order of the calls above.
    EXPECT_EQ(player->requests(), (std::vector<request>{request::stop, request::set_source, request::stop,
                                                        request::set_source, request::set_source}));
}

TEST_F(XamlMediaElement, MediaFailedDeliversTheErrorMessageUnchanged) {
    // Besides a plain sentence, the texts try what a careless conversion would lose: an empty
    // message, letters outside ASCII with a line break, and spaces at both ends.
    for (auto text : {u"The decoder stopped.", u"", u"Fehler: „clip.webm“ ist beschädigt\nZeile 2", u"   padded   "}) {
        hstring message{text};
        SCOPED_TRACE(message.to_utf8());
        auto player = make<media::MediaElement>();
        com_ptr<media::IMediaSource> source = make<FakeMediaSource>();
        // Setting a source takes the player out of Closed first. Without it, the check for Closed
        // inside the handler would hold even if the failure changed nothing.
        player->SetMediaStreamSource(source.get());
        std::vector<hstring> heard;
        player->MediaFailed(make_delegate<xaml::ExceptionRoutedEventHandler>(
            [&, raw = player.get()](IInspectable* sender, xaml::ExceptionRoutedEventArgs* e) {
                EXPECT_TRUE(same_object(sender, raw));
                EXPECT_TRUE(same_object(e->OriginalSource().get(), raw));
                EXPECT_EQ(raw->CurrentState(), media::MediaElementState::Closed) << "closed before the handlers run";
                heard.push_back(e->ErrorMessage());
            }));
        player->raise_media_failed(message);
        EXPECT_EQ(heard, std::vector<hstring>{message});
    }
}

// A property of an element class: how to make an element and how to set the property to a value
// other than its default.
struct property_case {
    // Not just a label: the test expects observers to be told exactly this name.
    char const* name;
    // Returns the common base class, so that elements of different classes fit one table.
    std::function<com_ptr<xaml::DependencyObject>()> create;
    // Takes the element untyped; property() supplies the cast back to its real class. It must set
    // the same value on each call, since the test calls it twice and expects one notification.
    std::function<void(IInspectable*)> change;
};

// The caller has to name T, as it cannot be deduced from a generic lambda; T then also fixes the
// type of the lambda's "auto& e". Both the element made and the cast in the change use the same T,
// so the cast matches the element.
template <typename T>
property_case property(char const* name, std::function<void(T&)> change) {
    return {name, [] { return com_ptr<xaml::DependencyObject>{make<T>()}; },
            [change](IInspectable* element) { change(*cast<T>(element)); }};
}

std::vector<property_case> property_cases() {
    // These objects are shared by the rows and live in statics for two reasons: the lambdas can
    // use them without a capture after this function returns, and a repeated set passes the very
    // same object, which must count as no change.
    static auto const header = box_value(u"Low latency");
    static auto const icon = make<xaml::FontIcon>();
    static auto const pane = make<xaml::StackPanel>();
    static auto const content = make<xaml::TextBlock>();
    return {
        property<xaml::TextBlock>("Visibility", [](auto& e) { e.IsVisible(false); }),
        property<xaml::TextBlock>("Margin",
                                  [](auto& e) {
                                      e.Margin({1, 2, 3, 4});
                                  }),
        property<xaml::TextBlock>("Width", [](auto& e) { e.Width(120); }),
        property<xaml::TextBlock>("Height", [](auto& e) { e.Height(40); }),
        property<xaml::TextBlock>("HorizontalAlignment",
                                  [](auto& e) { e.HorizontalAlignment(xaml::HorizontalAlignment::Center); }),
        property<xaml::TextBlock>("VerticalAlignment",
                                  [](auto& e) { e.VerticalAlignment(xaml::VerticalAlignment::Top); }),
        property<xaml::TextBlock>("Text", [](auto& e) { e.Text(u"Tavolinquester"); }),
        property<xaml::TextBlock>("FontSize", [](auto& e) { e.FontSize(24); }),
        property<xaml::TextBox>("IsEnabled", [](auto& e) { e.IsEnabled(false); }),
        property<xaml::TextBox>("Text", [](auto& e) { e.Text(u"http://127.0.0.1/a"); }),
        property<xaml::TextBox>("PlaceholderText", [](auto& e) { e.PlaceholderText(u"An address"); }),
        property<xaml::ToggleSwitch>("IsOn", [](auto& e) { e.IsOn(true); }),
        property<xaml::ToggleSwitch>("Header", [](auto& e) { e.Header(header); }),
        property<xaml::AppBarButton>("Label", [](auto& e) { e.Label(u"Open file"); }),
        property<xaml::AppBarButton>("Icon", [](auto& e) { e.Icon(icon); }),
        property<xaml::AppBarButton>("Content", [](auto& e) { e.Content(content); }),
        property<xaml::FontIcon>("Glyph", [](auto& e) { e.Glyph(u"\U0001F4C2"); }),
        property<xaml::FontIcon>("FontFamily", [](auto& e) { e.FontFamily(u"Segoe MDL2 Assets"); }),
        property<xaml::SplitView>("IsPaneOpen", [](auto& e) { e.IsPaneOpen(true); }),
        property<xaml::SplitView>("Pane", [](auto& e) { e.Pane(pane); }),
        property<xaml::SplitView>("Content", [](auto& e) { e.Content(content); }),
        property<xaml::SplitView>("DisplayMode", [](auto& e) { e.DisplayMode(xaml::SplitViewDisplayMode::Inline); }),
        property<xaml::SplitView>("OpenPaneLength", [](auto& e) { e.OpenPaneLength(200); }),
        property<xaml::StackPanel>("Spacing", [](auto& e) { e.Spacing(12); }),
        property<xaml::StackPanel>("Orientation", [](auto& e) { e.Orientation(xaml::Orientation::Horizontal); }),
        property<xaml::UserControl>("Content", [](auto& e) { e.Content(content); }),
        property<media::MediaElement>("AutoPlay", [](auto& e) { e.AutoPlay(false); }),
        property<media::MediaElement>("AreTransportControlsEnabled",
                                      [](auto& e) { e.AreTransportControlsEnabled(true); }),
    };
}

TEST_F(XamlControls, PropertyObserversHearChangesButNotRepeatedSetsOfTheSameValue) {
    for (auto const& c : property_cases()) {
        SCOPED_TRACE(c.name);
        auto element = c.create();
        std::vector<std::u16string> first, second;
        element->observe_properties([&](std::u16string_view property) { first.emplace_back(property); });
        element->observe_properties([&](std::u16string_view property) { second.emplace_back(property); });
        auto target = static_cast<IInspectable*>(element.get());
        c.change(target);
        // The repeat is the point of the test: the value is already set, so neither observer may
        // hear it.
        c.change(target);
        // One entry, not two: for the "Width" row both lists must be exactly {"Width"} after two
        // calls.
        auto expected = std::vector<std::u16string>{hstring::from_utf8(c.name).c_str()};
        EXPECT_EQ(first, expected);
        EXPECT_EQ(second, expected) << "every observer hears it";
    }
}

TEST_F(XamlControls, SettingAPropertyToItsDefaultTellsNoObserver) {
    auto box = make<xaml::TextBox>();
    auto split = make<xaml::SplitView>();
    auto player = make<media::MediaElement>();
    // One counter serves all three elements, so a single unwanted notification from any of them
    // fails the test.
    int changes = 0;
    for (com_ptr<xaml::DependencyObject> element :
         {com_ptr<xaml::DependencyObject>{box}, com_ptr<xaml::DependencyObject>{split},
          com_ptr<xaml::DependencyObject>{player}})
        element->observe_properties([&](std::u16string_view) { ++changes; });
    box->IsEnabled(true);
    box->Text(hstring{});
    box->IsVisible(true);
    box->Margin({});
    split->IsPaneOpen(false);
    split->Pane(nullptr);
    split->DisplayMode(xaml::SplitViewDisplayMode::Overlay);
    split->OpenPaneLength(320);
    player->AutoPlay(true);
    player->Stop();  // no source: the state stays Closed
    EXPECT_EQ(changes, 0);

    // Appending is the contrast to setting a value: there is no earlier value to equal, so two
    // appends give two "Children" notifications.
    auto panel = make<xaml::StackPanel>();
    std::vector<std::u16string> heard;
    panel->observe_properties([&](std::u16string_view property) { heard.emplace_back(property); });
    panel->append_child(make<xaml::TextBlock>());
    panel->append_child(make<xaml::TextBlock>());
    EXPECT_EQ(heard, (std::vector<std::u16string>{u"Children", u"Children"})) << "each new child is a change";
}

}  // namespace
}  // namespace xaml_tests
