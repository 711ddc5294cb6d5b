/*
 * Makes the texts that menus show for tracks, chapters, languages and speeds. track_label() joins
 * a title or a number with bracketed details and asks language_name() for the language; the
 * functions keep no state and depend on their arguments and the translation in use. Indexes come
 * in counted from 0 and are shown counted from 1.
 */
#include "platform/desktop/chrome/track_labels.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/foundation/text.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

using foundation::translatable;
using foundation::translated;

// The languages media is most often tagged with, by their ISO 639-2 (both forms) and 639-1 tags.
constexpr std::pair<std::string_view, std::string_view> languages[] = {
    {"eng", translatable("English")},    {"en", translatable("English")},     {"deu", translatable("German")},
    {"ger", translatable("German")},     {"de", translatable("German")},      {"fra", translatable("French")},
    {"fre", translatable("French")},     {"fr", translatable("French")},      {"spa", translatable("Spanish")},
    {"es", translatable("Spanish")},     {"ita", translatable("Italian")},    {"it", translatable("Italian")},
    {"por", translatable("Portuguese")}, {"pt", translatable("Portuguese")},  {"nld", translatable("Dutch")},
    {"dut", translatable("Dutch")},      {"nl", translatable("Dutch")},       {"rus", translatable("Russian")},
    {"ru", translatable("Russian")},     {"pol", translatable("Polish")},     {"pl", translatable("Polish")},
    {"swe", translatable("Swedish")},    {"sv", translatable("Swedish")},     {"nor", translatable("Norwegian")},
    {"nob", translatable("Norwegian")},  {"no", translatable("Norwegian")},   {"dan", translatable("Danish")},
    {"da", translatable("Danish")},      {"fin", translatable("Finnish")},    {"fi", translatable("Finnish")},
    {"ces", translatable("Czech")},      {"cze", translatable("Czech")},      {"cs", translatable("Czech")},
    {"hun", translatable("Hungarian")},  {"hu", translatable("Hungarian")},   {"ell", translatable("Greek")},
    {"gre", translatable("Greek")},      {"el", translatable("Greek")},       {"tur", translatable("Turkish")},
    {"tr", translatable("Turkish")},     {"ara", translatable("Arabic")},     {"ar", translatable("Arabic")},
    {"heb", translatable("Hebrew")},     {"he", translatable("Hebrew")},      {"hin", translatable("Hindi")},
    {"hi", translatable("Hindi")},       {"jpn", translatable("Japanese")},   {"ja", translatable("Japanese")},
    {"kor", translatable("Korean")},     {"ko", translatable("Korean")},      {"zho", translatable("Chinese")},
    {"chi", translatable("Chinese")},    {"zh", translatable("Chinese")},     {"ukr", translatable("Ukrainian")},
    {"uk", translatable("Ukrainian")},   {"ron", translatable("Romanian")},   {"rum", translatable("Romanian")},
    {"ro", translatable("Romanian")},    {"cat", translatable("Catalan")},    {"ca", translatable("Catalan")},
    {"vie", translatable("Vietnamese")}, {"vi", translatable("Vietnamese")},  {"tha", translatable("Thai")},
    {"th", translatable("Thai")},        {"ind", translatable("Indonesian")}, {"id", translatable("Indonesian")},
};

}  // namespace

// Looks a tag up by its first part, in lower case: "pt-BR" becomes "pt-br", then "pt", which the
// table gives as Portuguese, and that name is translated before it is returned. A tag without a
// hyphen or underscore is used whole, as find_first_of then gives npos.
std::string language_name(std::string const& tag) {
    std::string folded = foundation::ascii_lowercase(tag);
    // "en-US" and "pt-BR" name their language first.
    std::string base = folded.substr(0, folded.find_first_of("-_"));
    for (auto [code, name] : languages)
        if (code == base) return translated(std::string{name}.c_str());
    // An unknown tag comes back as it was given, with its case and region; an empty one matches no
    // code and comes back empty.
    return tag;
}

// Collects the details in a fixed order: language, format, file, forced. An untitled track at
// index 0 with the language "fr", no format and the forced flag becomes "Track 1 (French,
// forced)"; without details the brackets are left out too.
std::string track_label(media::TrackInfo const& track, int index) {
    std::string title = track.title.to_utf8();
    std::string label = title.empty() ? foundation::translated_with("Track %s", {std::to_string(index + 1)}) : title;
    std::string details;
    // Skips empty parts, so that a missing format leaves no stray comma, and puts the comma before
    // each part but the first.
    auto add = [&](std::string const& part) {
        if (part.empty()) return;
        details += details.empty() ? part : ", " + part;
    };
    if (!track.language.empty()) add(language_name(track.language.to_utf8()));
    add(track.format.to_utf8());
    if (track.isExternal) add(translated("file"));
    if (track.isForced) add(translated("forced"));
    return details.empty() ? label : label + " (" + details + ")";
}

std::string chapter_label(media::ChapterInfo const& chapter, int index) {
    std::string number = std::to_string(index + 1);
    if (chapter.title.empty()) return foundation::translated_with("Chapter %s", {number});
    // Number and title are filled into one translatable pattern, so that a translation can word
    // the whole.
    return foundation::translated_with("Chapter %s: %s", {number, chapter.title.to_utf8()});
}

// %g drops trailing zeros, so 1.0 gives "1×" and 1.50 gives "1.5×"; the decimal mark is that of
// the C locale in force. The longest finite %g text has 13 characters, and with the two UTF-8
// bytes of the sign and the final null it just fits the 16.
std::string speed_text(double speed) {
    char text[16];
    std::snprintf(text, sizeof text, "%g\u00D7", speed);
    return text;
}

}  // namespace platform::desktop
