// Texts in the user's language: a translation's placeholders take the values in its own order, and
// the package's German catalogue is what a German user reads.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/foundation/process.h"
#include "platform/foundation/translation.h"

namespace foundation_tests {
namespace {

using platform::foundation::translated;
using platform::foundation::translated_with;

// Without a catalogue for the text, the English is the translation: its placeholders are the ones
// filled in, which shows how any translation's are.
TEST(Translation, PlaceholdersTakeTheValuesInTheTranslationsOrder) {
    struct row {
        char const* text;
        std::string shown;
    };
    row const rows[] = {
        {"%s of %s", "1:02 of 20:00"},
        {"%2$s von %1$s", "20:00 von 1:02"},      // a language that names them the other way round
        {"%2$s, %s", "20:00, 1:02"},              // "%s" takes the next value whatever came by number
        {"%s, %s and %s", "1:02, 20:00 and %s"},  // a placeholder without a value stays
        {"%3$s", "%3$s"},
        {"100% of %s", "100% of 1:02"},  // a lone "%" is text
        {"%", "%"},
        {"", ""},
    };
    for (auto const& [text, shown] : rows) EXPECT_EQ(translated_with(text, {"1:02", "20:00"}), shown) << text;
    // A value is put in as it is, never read for placeholders of its own.
    EXPECT_EQ(translated_with("Audio: %s", {"%s %2$s"}), "Audio: %s %2$s");
    EXPECT_STREQ(translated(""), "");  // not the catalogue's header
}

// The catalogues made into the package at build time, read under a German language setting.
TEST(Translation, TheGermanCatalogueOfThePackageIsRead) {
    auto const before = platform::foundation::package_folder::get();
    platform::foundation::package_folder::set(TEST_PACKAGE_DIR);
    platform::foundation::start_translation();
    ::setenv("LANGUAGE", "de", 1);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    EXPECT_STREQ(translated("Volume"), "Lautstärke");
    EXPECT_EQ(translated_with("%s of %s", {"1:02", "20:00"}), "1:02 von 20:00");
    EXPECT_STREQ(translated("A text no catalogue has"), "A text no catalogue has");
    ::unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, "C");
    EXPECT_STREQ(translated("Volume"), "Volume");
    platform::foundation::package_folder::set(before);
}

}  // namespace
}  // namespace foundation_tests
