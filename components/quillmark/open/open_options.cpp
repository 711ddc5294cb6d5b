/*
 * Turns a property set of boxed values into the libav dictionary that an open consumes, and reads
 * single entries back out of it. The constructor unboxes each value, writes it as text and stores
 * it under its key; the other methods work on that one dictionary, which the object owns and
 * frees. Since an open removes the entries it recognizes, a copy has to be taken before the first
 * open if a second one needs the same options.
 */
#include "components/quillmark/open/open_options.h"

#include <charconv>
#include <new>
#include <optional>
#include <string>

#include "components/quillmark/libav/libav.h"
#include "platform/foundation/boxed_value.h"

namespace quillmark {

namespace {

template <typename T>
std::optional<T> value_of(IInspectable* boxed) {
    auto reference = com_ptr<IInspectable>{boxed}.try_as<IReference<T>>();
    if (!reference) return std::nullopt;
    T value{};
    check_hresult(reference->Value(&value));
    return value;
}

template <typename Number>
std::string number_text(Number value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc{}) throw std::bad_alloc{};
    return std::string{text, end};
}

// Tries one boxed type after another and takes the first that the value answers to, so 8 boxed as
// an integer becomes "8" and true becomes "1". The error names the key, so that the caller can
// find the bad entry.
std::string option_text(hstring const& key, IInspectable* value) {
    if (auto text = value_of<hstring>(value)) return text->to_utf8();
    if (auto number = value_of<std::int32_t>(value)) return number_text(*number);
    if (auto number = value_of<std::int64_t>(value)) return number_text(*number);
    if (auto number = value_of<std::uint32_t>(value)) return number_text(*number);
    if (auto number = value_of<double>(value)) return number_text(*number);
    if (auto flag = value_of<bool>(value)) return *flag ? "1" : "0";
    throw hresult_invalid_argument{
        hstring::from_utf8("The option \"" + key.to_utf8() + "\" is not a string, a number or a boolean.")};
}

void set(AVDictionary** dictionary, char const* key, char const* value, int flags) {
    if (av_dict_set(dictionary, key, value, flags) < 0) throw std::bad_alloc{};
}

}  // namespace

open_options::open_options(IPropertySet* options) {
    if (!options) return;
    try {
        std::vector<hstring> keys;
        check_hresult(options->GetKeys(&keys));
        for (hstring const& key : keys) {
            com_ptr<IInspectable> value;
            check_hresult(options->Lookup(key, value.put()));
            std::string text = option_text(key, value.get());
            set(&dictionary_, key.to_utf8().c_str(), text.c_str(), 0);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the entries
        // stored so far are freed here.
        av_dict_free(&dictionary_);
        throw;
    }
}

open_options::~open_options() { av_dict_free(&dictionary_); }

void open_options::set_default(char const* key, char const* value) {
    if (!av_dict_get(dictionary_, key, nullptr, 0)) set(&dictionary_, key, value, 0);
}

void open_options::set_always(char const* key, char const* value) { set(&dictionary_, key, value, 0); }

std::optional<std::string> open_options::value(char const* key) const {
    AVDictionaryEntry const* entry = av_dict_get(dictionary_, key, nullptr, 0);
    if (!entry) return std::nullopt;
    return std::string{entry->value};
}

std::shared_ptr<open_options> open_options::copy() const {
    auto copied = std::make_shared<open_options>(nullptr);
    if (av_dict_copy(&copied->dictionary_, dictionary_, 0) < 0) throw std::bad_alloc{};
    return copied;
}

// The whole text must be a number: "5000000" gives five seconds, "5s" gives none. The negated
// comparison also turns NaN away, and the upper bound keeps the cast to 64 bits in range.
std::optional<std::chrono::microseconds> open_options::timeout() const {
    AVDictionaryEntry const* entry = av_dict_get(dictionary_, "timeout", nullptr, 0);
    if (!entry) return std::nullopt;
    std::string_view text{entry->value};
    double microseconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), microseconds);
    if (error != std::errc{} || end != text.data() + text.size() || !(microseconds > 0) || microseconds > 1e15)
        return std::nullopt;
    return std::chrono::microseconds{static_cast<std::int64_t>(microseconds)};
}

}  // namespace quillmark
