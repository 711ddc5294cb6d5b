/*
 * Implements a shared immutable string and the conversions between UTF-8 and UTF-16. Copies share
 * one heap block holding count, length and text, and the last holder to go frees it. A null block
 * pointer stands for the empty string, so empty strings need no allocation. UTF-8 input is
 * converted first and then copied into its block; ill-formed sequences are replaced, not rejected.
 */
#include "platform/foundation/hstring.h"

#include <atomic>
#include <cstring>
#include <new>

namespace platform::foundation {

struct hstring::buffer {
    std::atomic<std::uint32_t> references;
    std::uint32_t length;
    // The code units follow the header, zero-terminated.
    char16_t* text() noexcept { return reinterpret_cast<char16_t*>(this + 1); }
};

hstring::hstring(std::u16string_view text) {
    if (text.empty()) return;
    // One allocation covers header, text and terminating zero: "abc" takes the header plus (3 + 1)
    // * 2 = 8 bytes.
    void* memory = ::operator new(sizeof(buffer) + (text.size() + 1) * sizeof(char16_t));
    buffer_ = new (memory) buffer{{1}, static_cast<std::uint32_t>(text.size())};
    std::memcpy(buffer_->text(), text.data(), text.size() * sizeof(char16_t));
    buffer_->text()[text.size()] = u'\0';
}

hstring::hstring(hstring const& other) noexcept : buffer_{other.buffer_} {
    if (buffer_) buffer_->references.fetch_add(1, std::memory_order_relaxed);
}

hstring& hstring::operator=(hstring const& other) noexcept {
    // Strings that already share a block need no work, which covers self-assignment; otherwise the
    // old block is released when copy goes out of scope.
    if (buffer_ != other.buffer_) {
        hstring copy{other};
        std::swap(buffer_, copy.buffer_);
    }
    return *this;
}

hstring& hstring::operator=(hstring&& other) noexcept {
    if (this != &other) {
        hstring taken{std::move(other)};
        std::swap(buffer_, taken.buffer_);
    }
    return *this;
}

hstring::~hstring() {
    // Whoever takes the count from 1 to 0 frees the block; acquire-release order makes the other
    // holders' use of it happen before that.
    if (buffer_ && buffer_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        buffer_->~buffer();
        ::operator delete(buffer_);
    }
}

std::u16string_view hstring::view() const noexcept {
    return buffer_ ? std::u16string_view{buffer_->text(), buffer_->length} : std::u16string_view{};
}

char16_t const* hstring::c_str() const noexcept { return buffer_ ? buffer_->text() : u""; }

std::size_t hstring::size() const noexcept { return buffer_ ? buffer_->length : 0; }

std::uint32_t hstring::share_count() const noexcept {
    return buffer_ ? buffer_->references.load(std::memory_order_relaxed) : 0;
}

hstring hstring::from_utf8(std::string_view text) { return hstring{utf8_to_utf16(text)}; }

std::string hstring::to_utf8() const { return utf16_to_utf8(view()); }

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    while (i < text.size()) {
        unsigned char lead = byte(i);
        char32_t code = 0xFFFD;
        std::size_t extra = 0;
        // The smallest value this length may encode, used to refuse overlong forms: C0 80 decodes
        // to 0, which is below 0x80.
        char32_t minimum = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        std::size_t taken = 1;
        bool valid = true;
        for (; taken <= extra; ++taken) {
            // Stops before the offending byte so that it is decoded afresh: E2 82 41 gives U+FFFD
            // and then 'A'.
            if (i + taken >= text.size() || (byte(i + taken) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
            code = (code << 6) | (byte(i + taken) & 0x3F);
        }
        if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
            i += taken;  // the lead byte and the continuation bytes that were read
            continue;
        }
        i += taken;
        if (code >= 0x10000) {
            // Makes a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and
            // lower ten bits 0x200 give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // A high surrogate counts only with a low one right after it; the length test comes first
        // so that nothing is read past the end.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A lone surrogate has no UTF-8 form; its replacement is written as EF BF BD.
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform::foundation
