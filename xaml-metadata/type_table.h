#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/xaml/metadata.h"

namespace XamlTypeInfo::InfoProvider {

using namespace platform::foundation;
namespace xaml = platform::xaml;

class XamlUserType;

// One type the application describes to the XAML framework. Constant data.
struct TypeRecord {
    char16_t const* name;               // full type name, zero-terminated
    char16_t const* contentMemberName;  // long name of the content property; empty when there is none
    com_ptr<IInspectable> (*activate)();
    void (*addToVector)(IInspectable* instance, IInspectable* item);
    void (*addToMap)(IInspectable* instance, IInspectable* key, IInspectable* item);
    com_ptr<IInspectable> (*fromString)(XamlUserType* type, hstring const& text);
    std::int32_t baseIndex;  // row of the base type in the same table; -1 for none
    std::int32_t reservedIndex1;
    std::int32_t reservedIndex2;
    std::int32_t kind;  // a TypeKind
    bool isOwnType;
    bool isPlatformType;
    bool isPartial;
    bool isBindable;
};

// A table of records: the real rows, ordered by name length (shortest first), then one terminating
// row; and its name-length index, whose entry L counts the real rows with names shorter than L.
struct type_table_view {
    std::span<TypeRecord const> rows;
    std::span<std::uint32_t const> nameLengthIndex;

    std::size_t real_row_count() const noexcept { return rows.empty() ? 0 : rows.size() - 1; }
    TypeRecord const& row(std::size_t index) const { return rows[index]; }
};

constexpr std::size_t name_length(char16_t const* name) noexcept {
    std::size_t length = 0;
    while (name && name[length] != u'\0') ++length;
    return length;
}

// Fills a name-length index for the real rows; `index` has one entry more than the longest name
// has code units, plus one, so that entry L+1 exists for every length L a lookup accepts.
constexpr void fill_name_length_index(std::span<TypeRecord const> realRows, std::span<std::uint32_t> index) noexcept {
    for (std::size_t length = 0; length < index.size(); ++length) {
        std::uint32_t shorter = 0;
        for (TypeRecord const& row : realRows)
            if (name_length(row.name) < length) ++shorter;
        index[length] = shorter;
    }
}

// The index for a table built at run time (tests describe their own types with it).
std::vector<std::uint32_t> make_name_length_index(std::span<TypeRecord const> realRows);

// The application's table: the page and the two platform types it names.
type_table_view const& ApplicationTypeTable() noexcept;

// The record of a full type name, compared ordinally; null for a name the table lacks. Compares at
// most the names of the one length the index points to.
TypeRecord const* FindTypeRecord(type_table_view const& table, hstring const& name) noexcept;
inline TypeRecord const* FindTypeRecord(hstring const& name) noexcept {
    return FindTypeRecord(ApplicationTypeTable(), name);
}

}  // namespace XamlTypeInfo::InfoProvider
