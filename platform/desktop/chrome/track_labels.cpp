#include "platform/desktop/chrome/track_labels.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

namespace platform::desktop {

namespace {

// The languages media is most often tagged with, by their ISO 639-2 (both forms) and 639-1 tags.
constexpr std::pair<std::string_view, std::string_view> languages[] = {
    {"eng", "English"},    {"en", "English"},    {"deu", "German"},     {"ger", "German"},    {"de", "German"},
    {"fra", "French"},     {"fre", "French"},    {"fr", "French"},      {"spa", "Spanish"},   {"es", "Spanish"},
    {"ita", "Italian"},    {"it", "Italian"},    {"por", "Portuguese"}, {"pt", "Portuguese"}, {"nld", "Dutch"},
    {"dut", "Dutch"},      {"nl", "Dutch"},      {"rus", "Russian"},    {"ru", "Russian"},    {"pol", "Polish"},
    {"pl", "Polish"},      {"swe", "Swedish"},   {"sv", "Swedish"},     {"nor", "Norwegian"}, {"nob", "Norwegian"},
    {"no", "Norwegian"},   {"dan", "Danish"},    {"da", "Danish"},      {"fin", "Finnish"},   {"fi", "Finnish"},
    {"ces", "Czech"},      {"cze", "Czech"},     {"cs", "Czech"},       {"hun", "Hungarian"}, {"hu", "Hungarian"},
    {"ell", "Greek"},      {"gre", "Greek"},     {"el", "Greek"},       {"tur", "Turkish"},   {"tr", "Turkish"},
    {"ara", "Arabic"},     {"ar", "Arabic"},     {"heb", "Hebrew"},     {"he", "Hebrew"},     {"hin", "Hindi"},
    {"hi", "Hindi"},       {"jpn", "Japanese"},  {"ja", "Japanese"},    {"kor", "Korean"},    {"ko", "Korean"},
    {"zho", "Chinese"},    {"chi", "Chinese"},   {"zh", "Chinese"},     {"ukr", "Ukrainian"}, {"uk", "Ukrainian"},
    {"ron", "Romanian"},   {"rum", "Romanian"},  {"ro", "Romanian"},    {"cat", "Catalan"},   {"ca", "Catalan"},
    {"vie", "Vietnamese"}, {"vi", "Vietnamese"}, {"tha", "Thai"},       {"th", "Thai"},       {"ind", "Indonesian"},
    {"id", "Indonesian"},
};

}  // namespace

std::string language_name(std::string const& tag) {
    std::string folded = tag;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "en-US" and "pt-BR" name their language first.
    std::string base = folded.substr(0, folded.find_first_of("-_"));
    for (auto [code, name] : languages)
        if (code == base) return std::string{name};
    return tag;
}

std::string track_label(media::TrackInfo const& track, int index) {
    std::string title = track.title.to_utf8();
    std::string label = title.empty() ? "Track " + std::to_string(index + 1) : title;
    std::string details;
    auto add = [&](std::string const& part) {
        if (part.empty()) return;
        details += details.empty() ? part : ", " + part;
    };
    if (!track.language.empty()) add(language_name(track.language.to_utf8()));
    add(track.format.to_utf8());
    if (track.isExternal) add("file");
    if (track.isForced) add("forced");
    return details.empty() ? label : label + " (" + details + ")";
}

std::string speed_text(double speed) {
    char text[16];
    std::snprintf(text, sizeof text, "%g\u00D7", speed);
    return text;
}

}  // namespace platform::desktop
