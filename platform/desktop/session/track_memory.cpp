/*
 * Reduces a selected track to a choice that can be kept, and finds the track fitting that choice
 * in another list. choice_of and track_for both go through language_of and kind_of, so what was
 * kept and what it is compared with are spelled alike. track_languages joins the same reduced
 * languages into one text for the whole media.
 */
#include "platform/desktop/session/track_memory.h"

#include <cctype>

namespace platform::desktop {

namespace {

// The language as the file keeps it: lower case letters, digits and dashes of its tag.
std::string language_of(media::TrackInfo const& track) {
    // Dropping other characters keeps "+", "/" and "?", which track_languages gives a meaning of
    // their own, out of a language: "en_US" becomes "enus".
    std::string kept;
    for (char c : track.language.to_utf8())
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') kept += static_cast<char>(std::tolower(c));
    return kept;
}

std::string kind_of(media::TrackInfo const& track) {
    // Tested first, so a forced track that is external counts as "file".
    if (track.isExternal) return "file";
    return track.isForced ? "forced" : "track";
}

}  // namespace

std::string track_languages(std::vector<media::TrackInfo> const& audio,
                            std::vector<media::TrackInfo> const& subtitles) {
    auto joined = [](std::vector<media::TrackInfo> const& tracks) {
        std::string text;
        for (auto const& track : tracks) {
            std::string language = language_of(track);
            // A track without a language still adds "?", so the text is empty only before the
            // first track.
            text += (text.empty() ? "" : "+") + (language.empty() ? std::string{"?"} : language);
        }
        return text;
    };
    return joined(audio) + "/" + joined(subtitles);
}

track_choice choice_of(std::vector<media::TrackInfo> const& tracks, std::int32_t selected) {
    if (selected < 0 || selected >= static_cast<std::int32_t>(tracks.size())) return {true, {}, {}, -1};
    auto const& track = tracks[static_cast<std::size_t>(selected)];
    std::string language = language_of(track);
    // By its language where it has one: the next episode may order its tracks otherwise.
    return {false, language, kind_of(track), language.empty() ? selected : -1};
}

std::optional<std::int32_t> track_for(std::vector<media::TrackInfo> const& tracks, track_choice const& choice) {
    if (choice.none) return -1;
    auto count = static_cast<std::int32_t>(tracks.size());
    if (choice.language.empty()) {
        // The place counts only while the track there still has no language; one tagged "eng" by
        // now is no match.
        if (choice.index >= 0 && choice.index < count &&
            language_of(tracks[static_cast<std::size_t>(choice.index)]).empty())
            return choice.index;
        return std::nullopt;
    }
    // The same language and kind, else the same language.
    for (std::int32_t i = 0; i < count; ++i)
        if (language_of(tracks[static_cast<std::size_t>(i)]) == choice.language &&
            kind_of(tracks[static_cast<std::size_t>(i)]) == choice.kind)
            return i;
    for (std::int32_t i = 0; i < count; ++i)
        if (language_of(tracks[static_cast<std::size_t>(i)]) == choice.language) return i;
    return std::nullopt;
}

}  // namespace platform::desktop
