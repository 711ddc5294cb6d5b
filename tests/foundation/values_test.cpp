// Values carried as objects: property sets, boxes, URIs.

#include <cstdint>

#include "platform/foundation/boxed_value.h"
#include "platform/foundation/property_set.h"
#include "platform/foundation/uri.h"
#include "tests/foundation/foundation_test_support.h"

namespace foundation_tests {
namespace {

// ---- property sets -----------------------------------------------------------------------------

class FoundationPropertySet : public ::testing::Test {
protected:
    // A failed Lookup or Remove can leave error details behind; clearing them after each test
    // keeps one test's failure text from showing up in the next.
    void TearDown() override { clear_error_info(); }

    std::uint32_t size() {
        std::uint32_t count = 0;
        EXPECT_EQ(set->Size(&count), S_OK);
        return count;
    }
    bool has(hstring const& key) {
        bool found = false;
        EXPECT_EQ(set->HasKey(key, &found), S_OK);
        return found;
    }
    // The vector starts with a stale entry, so GetKeys has to replace the contents rather than
    // append. On an empty set the result must come back empty.
    std::vector<hstring> keys() {
        std::vector<hstring> all{u"stale"};
        EXPECT_EQ(set->GetKeys(&all), S_OK);
        return all;
    }
    // Throws when the key is missing, so it suits only keys known to be present; the missing-key
    // test calls Lookup on the set directly. The returned pointer holds a reference of its own
    // until it goes out of scope, which matters to the tests that count references.
    com_ptr<IInspectable> lookup(hstring const& key) {
        com_ptr<IInspectable> value;
        check_hresult(set->Lookup(key, value.put()));
        return value;
    }
    // Returns whether a value was already stored under the key: false for a new key, true when the
    // old value was replaced.
    bool insert(hstring const& key, com_ptr<IInspectable> const& value) {
        bool replaced = false;
        EXPECT_EQ(set->Insert(key, value.get(), &replaced), S_OK);
        return replaced;
    }

    // GoogleTest builds a new fixture for each test, so every test begins with its own empty set.
    com_ptr<IPropertySet> set = make<PropertySet>();
};

TEST_F(FoundationPropertySet, StartsEmpty) {
    EXPECT_EQ(size(), 0u);
    EXPECT_TRUE(keys().empty());
    EXPECT_FALSE(has(u"anything"));
}

TEST_F(FoundationPropertySet, InsertLookupAndRemove) {
    auto half = box_value(0.5);
    auto full = box_value(1.0);

    EXPECT_FALSE(insert(u"Volume", half));
    EXPECT_EQ(reference_count(half.get()), 2u);  // the set holds its own reference
    EXPECT_EQ(size(), 1u);
    EXPECT_TRUE(has(u"Volume"));
    EXPECT_FALSE(has(u"volume"));  // keys compare ordinally
    EXPECT_EQ(lookup(u"Volume"), half);

    EXPECT_TRUE(insert(u"Volume", full));  // replaces
    EXPECT_EQ(size(), 1u);
    EXPECT_EQ(lookup(u"Volume"), full);
    // Replacing the value released the set's reference, which leaves only the local one. The
    // pointers returned by lookup() above were temporaries and no longer count.
    EXPECT_EQ(reference_count(half.get()), 1u);

    EXPECT_EQ(set->Remove(u"Volume"), S_OK);
    EXPECT_FALSE(has(u"Volume"));
    EXPECT_EQ(size(), 0u);
    EXPECT_EQ(reference_count(full.get()), 1u);
    // Removing a key that is already gone is an error, not a silent success.
    EXPECT_EQ(set->Remove(u"Volume"), E_BOUNDS);
}

TEST_F(FoundationPropertySet, KeysComeInOrdinalOrder) {
    // Inserted out of order on purpose. Keys sort by code unit, not by alphabet: B is 0x42, a is
    // 0x61, b is 0x62 and é is 0xE9, so the capital comes first, the accented letter last, and "a"
    // before the longer "ab".
    for (char16_t const* key : {u"b", u"\u00E9", u"a", u"B", u"ab"}) insert(key, box_value(key));
    EXPECT_EQ(keys(), (std::vector<hstring>{u"B", u"a", u"ab", u"b", u"\u00E9"}));
}

TEST_F(FoundationPropertySet, LookupOfAMissingKeyIsOutOfBoundsNamingTheKey) {
    insert(u"Volume", box_value(0.5));
    int sentinel = 0;
    // A non-null start value shows that the failing Lookup itself writes null to the out pointer.
    // The address is only compared, never used as an object.
    IInspectable* value = reinterpret_cast<IInspectable*>(&sentinel);
    hresult code = set->Lookup(u"Balance", &value);
    EXPECT_EQ(code, E_BOUNDS);
    EXPECT_EQ(value, nullptr);

    // The code alone can't carry the key's name; check_hresult picks up the message that Lookup
    // left with the error. Keep other failing calls out from between the two, or their details
    // could take its place.
    hresult_error error = caught_error([&] { check_hresult(code); });
    EXPECT_EQ(error.code(), E_BOUNDS);
    EXPECT_NE(error.message().to_utf8().find("\"Balance\""), std::string::npos) << error.what();
}

// ---- boxes -------------------------------------------------------------------------------------

template <typename T>
void expect_round_trip(T const& value) {
    SCOPED_TRACE(testing::PrintToString(value));
    auto box = box_value(value);
    EXPECT_EQ(unbox_value<T>(box.get()), value);
    hstring name;
    ASSERT_EQ(box->GetRuntimeClassName(&name), S_OK);
    EXPECT_EQ(name, u"Windows.Foundation.PropertyValue");
}

TEST(FoundationBox, ValuesComeBackOutOfTheirBoxes) {
    expect_round_trip(std::int32_t{-7});
    // Above the int32 maximum of 2,147,483,647, so passing through a signed 32-bit value would
    // show.
    expect_round_trip(std::uint32_t{4'000'000'000u});
    // 2 to the power of 40 needs more than 32 bits, so a box that cut the value short would fail
    // here.
    expect_round_trip(std::int64_t{1} << 40);
    expect_round_trip(0.25);
    expect_round_trip(true);
    expect_round_trip(false);
    expect_round_trip(hstring{u"Ogg Vorbis"});
    // A literal is boxed as an hstring and is unboxed as one.
    EXPECT_EQ(unbox_value<hstring>(box_value(u"literal").get()), u"literal");
}

TEST(FoundationBox, UnboxingNullOrAnotherTypeFails) {
    EXPECT_THROW((void)unbox_value<std::int32_t>(nullptr), hresult_null_pointer);
    EXPECT_EQ(caught_error([] { (void)unbox_value<double>(nullptr); }).code(), E_POINTER);

    struct row {
        char const* what;
        void (*unbox)();
    };
    // Unboxing never converts: the type must match exactly, even where the value 1 would fit the
    // wider or differently signed type.
    row const rows[] = {
        {"uint32 as int32", [] { (void)unbox_value<std::int32_t>(box_value(std::uint32_t{1}).get()); }},
        {"int32 as int64", [] { (void)unbox_value<std::int64_t>(box_value(std::int32_t{1}).get()); }},
        {"bool as string", [] { (void)unbox_value<hstring>(box_value(true).get()); }},
        {"a property set as double", [] { (void)unbox_value<double>(make<PropertySet>().get()); }},
    };
    // Each row runs twice, first for the exception's type and then for the code it carries.
    for (auto const& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_THROW(r.unbox(), hresult_no_interface);
        EXPECT_EQ(caught_error(r.unbox).code(), E_NOINTERFACE);
    }
}

// ---- URIs --------------------------------------------------------------------------------------

TEST(FoundationUri, ReadsSchemeHostPortPathQueryAndFragment) {
    struct row {
        std::u16string_view text, scheme, host;
        std::int32_t port;
        std::u16string_view path, query, fragment;
    };
    // The scheme is lowered while the host keeps its case and an IPv6 host its brackets. A port
    // that isn't given reads as 0. Escapes such as %20 stay encoded, and a "?" after the "#"
    // belongs to the fragment, so "#t=10?s" leaves the query empty.
    row const rows[] = {
        {u"ms-appx:///MainPage.xaml", u"ms-appx", u"", 0, u"/MainPage.xaml", u"", u""},
        {u"http://host:8080/a/b?q=1#f", u"http", u"host", 8080, u"/a/b", u"q=1", u"f"},
        {u"HTTPS://Media.Example.org", u"https", u"Media.Example.org", 0, u"", u"", u""},
        {u"http://[::1]:9000/live", u"http", u"[::1]", 9000, u"/live", u"", u""},
        {u"http://[::1]/live", u"http", u"[::1]", 0, u"/live", u"", u""},
        {u"file:///music/a%20b.ogg#t=10?s", u"file", u"", 0, u"/music/a%20b.ogg", u"", u"t=10?s"},
        {u"mailto:someone@example.org", u"mailto", u"", 0, u"someone@example.org", u"", u""},
        {u"urn:isbn:0451450523", u"urn", u"", 0, u"isbn:0451450523", u"", u""},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(hstring{r.text}.to_utf8());
        auto uri = make<Uri>(hstring{r.text});
        EXPECT_EQ(uri->RawUri(), r.text);
        EXPECT_EQ(uri->SchemeName(), r.scheme);
        EXPECT_EQ(uri->Host(), r.host);
        EXPECT_EQ(uri->Port(), r.port);
        EXPECT_EQ(uri->Path(), r.path);
        EXPECT_EQ(uri->Query(), r.query);
        EXPECT_EQ(uri->Fragment(), r.fragment);
    }
}

TEST(FoundationUri, TextThatIsNoAbsoluteUriIsAnInvalidArgument) {
    // Among the near misses: a scheme can't start with a digit or contain a space or underscore, a
    // colon after the first slash ends no scheme, and port 65536 is one above the highest, 65535.
    for (char16_t const* text : {
             u"",
             u"MainPage.xaml",
             u"/music/track.ogg",
             u"://host/",
             u"1http://host/",
             u"ht tp://host/",
             u"ms_appx:///MainPage.xaml",
             u"http//host/a:b",
             u"http://host:80a/",
             u"http://host:65536/",
         }) {
        SCOPED_TRACE(hstring{text}.to_utf8());
        hresult_error error = caught_error([&] { (void)make<Uri>(hstring{text}); });
        EXPECT_EQ(error.code(), E_INVALIDARG);
        EXPECT_NE(error.message().to_utf8().find(hstring{text}.to_utf8()), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace foundation_tests
