// The platform string: one empty value, ordinal comparison, UTF-16 length, shared buffers, and the
// UTF-8 edges.

#include <compare>

#include "platform/foundation/hstring.h"
#include "tests/foundation/foundation_test_support.h"

namespace foundation_tests {
namespace {

std::u16string units(std::initializer_list<char16_t> code_units) { return std::u16string{code_units}; }

TEST(FoundationHstring, EmptyAndAbsentAreOneValue) {
    hstring const empties[] = {
        hstring{},
        hstring{u""},
        hstring{std::u16string{}},
        hstring{std::u16string_view{}},
        hstring{static_cast<char16_t const*>(nullptr)},
        hstring::from_utf8(""),
    };
    for (hstring const& text : empties) {
        EXPECT_EQ(text, hstring{});
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(text.size(), 0u);
        EXPECT_EQ(text.share_count(), 0u);  // no buffer at all
        ASSERT_NE(text.c_str(), nullptr);
        EXPECT_EQ(text.c_str()[0], u'\0');
        EXPECT_EQ(text.to_utf8(), "");
    }
}

TEST(FoundationHstring, ComparesOrdinallyByCodeUnit) {
    struct row {
        std::u16string a, b;
        std::strong_ordering expected;
    };
    row const rows[] = {
        {u"abc", u"abc", std::strong_ordering::equal},
        {u"Abc", u"abc", std::strong_ordering::less},  // case-sensitive: 'A' (0x41) before 'a' (0x61)
        {u"Zebra", u"apple", std::strong_ordering::less},
        {u"ab", u"abc", std::strong_ordering::less},  // a prefix comes first
        {u"", u"a", std::strong_ordering::less},
        {u"\u00E9", u"z", std::strong_ordering::greater},  // no collation: U+00E9 after 'z'
        // By code unit, not code point: the surrogate pair of U+1F3B5 (0xD83C ...) before U+FFFF.
        {u"\U0001F3B5", u"\uFFFF", std::strong_ordering::less},
        {units({0xD83C, 0xDFB5}), u"\U0001F3B5", std::strong_ordering::equal},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(hstring{r.a}.to_utf8() + " vs " + hstring{r.b}.to_utf8());
        hstring a{r.a}, b{r.b};
        EXPECT_TRUE((a <=> b) == r.expected);
        EXPECT_TRUE((b <=> a) == (0 <=> r.expected));  // and the reverse
        EXPECT_EQ(a == b, r.expected == std::strong_ordering::equal);
        EXPECT_EQ(a == std::u16string_view{r.b}, r.expected == std::strong_ordering::equal);
    }
}

TEST(FoundationHstring, SizeCountsUtf16CodeUnits) {
    struct row {
        std::u16string text;
        std::size_t size;
    };
    row const rows[] = {
        {u"", 0},
        {u"abc", 3},
        {u"h\u00E9llo", 5},
        {u"\U0001F3B5", 2},
        {u"a\U0001F3B5b", 4},
        {units({u'a', 0, u'b'}), 3},  // an embedded zero belongs to the text
    };
    for (auto const& r : rows) {
        hstring text{r.text};
        EXPECT_EQ(text.size(), r.size);
        EXPECT_EQ(text.view(), r.text);
    }
}

TEST(FoundationHstring, CopiesShareOneBuffer) {
    hstring original{u"shared text"};
    EXPECT_EQ(original.share_count(), 1u);
    {
        hstring copy{original};
        EXPECT_EQ(copy.c_str(), original.c_str());
        EXPECT_EQ(original.share_count(), 2u);

        hstring assigned{u"other"};
        assigned = original;
        EXPECT_EQ(assigned.c_str(), original.c_str());
        EXPECT_EQ(original.share_count(), 3u);

        assigned = copy;  // already the same buffer
        EXPECT_EQ(original.share_count(), 3u);

        hstring moved{std::move(copy)};  // moving hands the share over
        EXPECT_EQ(original.share_count(), 3u);
        EXPECT_EQ(moved.c_str(), original.c_str());
    }
    EXPECT_EQ(original.share_count(), 1u);
    EXPECT_EQ(original, u"shared text");
}

TEST(FoundationHstring, WellFormedUtf8RoundTrips) {
    struct row {
        std::string utf8;
        std::u16string utf16;
    };
    row const rows[] = {
        {"", u""},
        {"plain ascii", u"plain ascii"},
        {"h\xC3\xA9llo", u"h\u00E9llo"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x8E\xB5 track", u"\U0001F3B5 track"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xEF\xBF\xBD", u"\uFFFD"},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.utf8);
        hstring text = hstring::from_utf8(r.utf8);
        EXPECT_EQ(text.view(), r.utf16);
        EXPECT_EQ(text.to_utf8(), r.utf8);
    }
}

// Every ill-formed sequence becomes U+FFFD: a lead byte together with the continuation bytes it claimed
// is one replacement, and decoding picks up again at the first byte that cannot continue it, so no
// well-formed character next to the fault is lost and nothing ill-formed decodes as a character.
TEST(FoundationHstring, IllFormedUtf8BecomesReplacementCharacters) {
    struct row {
        char const* what;
        std::string utf8;
        std::u16string utf16;
    };
    row const rows[] = {
        {"stray continuation byte", "a\x80" "b", u"a\uFFFDb"},
        {"two stray continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"byte that is never UTF-8", "x\xFF" "y", u"x\uFFFDy"},
        {"lead byte at the end", "ab\xC3", u"ab\uFFFD"},
        {"lead byte before ASCII", "\xC3(", u"\uFFFD("},
        {"lead byte before another character", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
        {"truncated three-byte sequence", "\xE2\x82z", u"\uFFFDz"},
        {"truncated four-byte sequence", "\xF0\x9F\x8E" "A", u"\uFFFDA"},
        {"overlong '/'", "\xC0\xAF", u"\uFFFD"},
        {"overlong NUL", "\xE0\x80\x80.", u"\uFFFD."},
        {"encoded surrogate", "\xED\xA0\x80" "ok", u"\uFFFDok"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"five-byte form", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.what);
        hstring text = hstring::from_utf8(r.utf8);
        EXPECT_EQ(text.view(), r.utf16);
        EXPECT_EQ(utf8_to_utf16(r.utf8), r.utf16);
        // What comes out is well-formed, so it survives the way back.
        EXPECT_EQ(hstring::from_utf8(text.to_utf8()), text);
    }
}

TEST(FoundationHstring, UnpairedSurrogatesBecomeReplacementCharactersInUtf8) {
    struct row {
        char const* what;
        std::u16string utf16;
        std::string utf8;
    };
    row const rows[] = {
        {"high surrogate alone", units({0xD800}), "\xEF\xBF\xBD"},
        {"low surrogate alone", units({u'a', 0xDC00}), "a\xEF\xBF\xBD"},
        {"high surrogate before ASCII", units({0xD83C, u'b'}), "\xEF\xBF\xBD" "b"},
        {"two highs then a low", units({0xD800, 0xD800, 0xDC00}), "\xEF\xBF\xBD\xF0\x90\x80\x80"},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(hstring{r.utf16}.to_utf8(), r.utf8);
        EXPECT_EQ(utf16_to_utf8(r.utf16), r.utf8);
    }
}

}  // namespace
}  // namespace foundation_tests
