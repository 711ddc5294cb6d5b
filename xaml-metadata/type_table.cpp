/*
 * Holds the constant table of types the application describes and finds records in it by full
 * name. The rows stand in order of name length, and an index computed from them at compile time
 * turns a name's length into the short range of rows worth comparing. ApplicationTypeTable hands
 * out both as one view, which FindTypeRecord searches; make_name_length_index builds the same kind
 * of index at run time.
 */
#include "xaml-metadata/type_table.h"

#include <algorithm>
#include <array>

#include "page/main_page.h"

namespace XamlTypeInfo::InfoProvider {

namespace {

com_ptr<IInspectable> ActivateMainPage() { return make<Tavolinquester::MainPage>(); }

constexpr std::int32_t Custom = static_cast<std::int32_t>(xaml::TypeKind::Custom);
constexpr std::int32_t Metadata = static_cast<std::int32_t>(xaml::TypeKind::Metadata);

// A base type is given by its row number, so moving a row means changing the numbers that point to
// it: MainPage has base index 1, the Page row.
constexpr TypeRecord TypeTable[] = {
    {u"Tavolinquester.MainPage", u"", &ActivateMainPage, nullptr, nullptr, nullptr, 1, 0, 0, Custom, true, false,
     false, false},
    {u"Windows.UI.Xaml.Controls.Page", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, Metadata, false, true,
     false, false},
    {u"Windows.UI.Xaml.Controls.UserControl", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, Metadata, false,
     true, false, false},
    {u"", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, Custom, false, false, false, false},  // terminating row
};
// Leaves out the terminating row: its empty name after a name of 36 units would fail the ordering
// check below.
constexpr std::span<TypeRecord const> RealRows{TypeTable, std::size(TypeTable) - 1};

constexpr std::size_t LongestName = [] {
    std::size_t longest = 0;
    for (TypeRecord const& row : RealRows) longest = std::max(longest, name_length(row.name));
    return longest;
}();

// The names have 23, 29 and 36 code units, so entries 0 to 23 are 0, 24 to 29 are 1, 30 to 36 are
// 2, and entry 37 is 3.
constexpr std::array<std::uint32_t, LongestName + 2> NameLengthIndex = [] {
    std::array<std::uint32_t, LongestName + 2> index{};
    fill_name_length_index(RealRows, index);
    return index;
}();

constexpr bool ordered_by_name_length(std::span<TypeRecord const> rows) {
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (name_length(rows[i - 1].name) > name_length(rows[i].name)) return false;
    return true;
}
static_assert(ordered_by_name_length(RealRows), "the rows must be ordered by the length of their names");
static_assert(NameLengthIndex.size() == 38);

}  // namespace

std::vector<std::uint32_t> make_name_length_index(std::span<TypeRecord const> realRows) {
    std::size_t longest = 0;
    for (TypeRecord const& row : realRows) longest = std::max(longest, name_length(row.name));
    std::vector<std::uint32_t> index(longest + 2);
    fill_name_length_index(realRows, index);
    return index;
}

type_table_view const& ApplicationTypeTable() noexcept {
    static constexpr type_table_view table{TypeTable, NameLengthIndex};
    return table;
}

TypeRecord const* FindTypeRecord(type_table_view const& table, hstring const& name) noexcept {
    std::size_t length = name.size();
    if (length + 1 >= table.nameLengthIndex.size()) return nullptr;  // longer than every name
    // A name of 29 units reads entries 29 and 30, which hold 1 and 2, and is compared with row 1
    // alone.
    for (std::uint32_t i = table.nameLengthIndex[length]; i < table.nameLengthIndex[length + 1]; ++i)
        if (name.view() == std::u16string_view{table.rows[i].name}) return &table.rows[i];
    return nullptr;
}

}  // namespace XamlTypeInfo::InfoProvider
