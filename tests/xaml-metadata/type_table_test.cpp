/*
 * Pins the application's type table, the index built over it and the lookup that uses both. Rows
 * stand in order of name length with an empty-named terminating row last, and index entry n holds
 * the number of names shorter than n units. That number is also the first row that can match a
 * name of n units, so a lookup can start there. The result is a pointer to the table's own row, or
 * null.
 */
#include <gtest/gtest.h>

#include "xaml-metadata/type_table.h"

namespace {

using namespace XamlTypeInfo::InfoProvider;

TEST(TypeTable, TheNameLengthIndexCountsTheShorterNames) {
    auto const& index = ApplicationTypeTable().nameLengthIndex;
    ASSERT_EQ(index.size(), 38u);
    for (std::size_t length = 0; length < index.size(); ++length) {
        // The names have 23, 29 and 36 units. Length 23 still counts none because only strictly
        // shorter names count; 24 counts one, 30 two and 37 all three. Lengths 0 to 37 make the 38
        // entries.
        std::uint32_t expected = length <= 23 ? 0 : length <= 29 ? 1 : length <= 36 ? 2 : 3;
        EXPECT_EQ(index[length], expected) << "length " << length;
    }
}

TEST(TypeTable, RowsDescribeThePageAndItsTwoPlatformTypes) {
    auto const& table = ApplicationTypeTable();
    ASSERT_EQ(table.rows.size(), 4u);
    auto const& page = table.row(0);
    EXPECT_EQ(std::u16string_view{page.name}, u"Tavolinquester.MainPage");
    // A base type is given as a row number: row 1 is Windows.UI.Xaml.Controls.Page. The platform
    // rows below have -1, meaning no base.
    EXPECT_EQ(page.baseIndex, 1);
    EXPECT_EQ(page.kind, static_cast<std::int32_t>(xaml::TypeKind::Custom));
    EXPECT_TRUE(page.activate);
    EXPECT_FALSE(page.addToVector || page.addToMap || page.fromString);
    EXPECT_TRUE(page.isOwnType);
    EXPECT_FALSE(page.isPlatformType || page.isPartial || page.isBindable);
    for (std::size_t row : {1u, 2u}) {
        EXPECT_TRUE(table.row(row).isPlatformType) << row;
        EXPECT_EQ(table.row(row).kind, static_cast<std::int32_t>(xaml::TypeKind::Metadata)) << row;
        EXPECT_EQ(table.row(row).baseIndex, -1) << row;
        EXPECT_FALSE(table.row(row).activate) << row;
    }
    EXPECT_EQ(std::u16string_view{table.row(3).name}, u"") << "the terminating row";
}

TEST(TypeTable, FindsEachNameByItsLengthAndOrdinalText) {
    struct Case {
        std::u16string_view name;
        int row;  // -1: none
    };
    for (auto const& [name, row] : std::vector<Case>{
             {u"Tavolinquester.MainPage", 0},
             {u"Windows.UI.Xaml.Controls.Page", 1},
             {u"Windows.UI.Xaml.Controls.UserControl", 2},
             {u"tavolinquester.mainpage", -1},                 // another letter case
             {u"Tavolinquester.MainPagf", -1},                 // same length, other text
             {u"Tavolinquester.MainPag", -1},                  // a prefix
             {u"Tavolinquester.MainPage ", -1},                // a blank more
             {u"Windows.UI.Xaml.Controls.UserControls", -1},   // 37 units: longer than every name
             {u"Windows.UI.Xaml.Controls.UserControl.Extra.Long.Name", -1},
             {u"", -1},                                        // never the terminating row
             {u"Page", -1},
         }) {
        TypeRecord const* found = FindTypeRecord(hstring{name});
        if (row < 0) {
            EXPECT_EQ(found, nullptr) << std::string(name.begin(), name.end());
        } else {
            // Addresses are compared, not names, so a copy of the right row would fail.
            EXPECT_EQ(found, &ApplicationTypeTable().row(static_cast<std::size_t>(row)));
        }
    }
    EXPECT_EQ(FindTypeRecord(hstring{}), nullptr);
}

TEST(TypeTable, AnIndexForAnotherTableFollowsTheSameRule) {
    TypeRecord const rows[] = {
        {u"A.B", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, 2, false, false, false, false},
        {u"C.D", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, 2, false, false, false, false},
        {u"E.FGH", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, 2, false, false, false, false},
        {u"", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, 2, false, false, false, false},
    };
    // The span leaves out the terminating row. The names have 3, 3 and 5 units, so lengths 0 to 3
    // have nothing shorter, 4 and 5 have two shorter names, and 6 has three.
    auto index = make_name_length_index(std::span{rows, 3});
    EXPECT_EQ(index, (std::vector<std::uint32_t>{0, 0, 0, 0, 2, 2, 3}));
    type_table_view table{rows, index};
    // Entry 3 is 0, so the search begins at "A.B" and has to go on past it to reach "C.D".
    EXPECT_EQ(FindTypeRecord(table, hstring{u"C.D"}), &rows[1]) << "rows of equal length are all compared";
    EXPECT_EQ(FindTypeRecord(table, hstring{u"E.FGH"}), &rows[2]);
    EXPECT_EQ(FindTypeRecord(table, hstring{u"X.Y"}), nullptr);
}

}  // namespace
