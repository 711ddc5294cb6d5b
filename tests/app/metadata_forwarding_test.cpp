/*
 * Checks when the application obtains its metadata provider and that type lookups, by name or by
 * TypeName, go through that one provider. Frame navigation is tested over the same route, both for
 * a page that can be made and for types that cannot.
 */
#include "app_fixture.h"

namespace app_tests {
namespace {

using MetadataForwarding = AppTest;

TEST_F(MetadataForwarding, NamespaceDefinitionsAreAnsweredWithoutTheProvider) {
    // Asked twice, so that an effect the first call leaves behind would show as well.
    for (int call = 0; call < 2; ++call) EXPECT_TRUE(app()->GetXmlnsDefinitions().empty());
    EXPECT_FALSE(app()->has_metadata_provider());
}

TEST_F(MetadataForwarding, OneProviderServesBothFormsOfTheQuestion) {
    auto byTypeName = app()->GetXamlType(MainPageTypeName());
    ASSERT_TRUE(byTypeName);
    EXPECT_TRUE(app()->has_metadata_provider());
    auto byName = app()->GetXamlType(hstring{u"Tavolinquester.MainPage"});
    EXPECT_TRUE(same_object(byName.get(), byTypeName.get())) << "the same provider's cache answered";
    EXPECT_FALSE(app()->GetXamlType(hstring{u"Tavolinquester.Nowhere"}));
    EXPECT_FALSE(app()->GetXamlType(xaml::TypeName{hstring{u"Nowhere.Page"}, xaml::TypeKind::Custom}));
}

TEST_F(MetadataForwarding, TheFrameCreatesThePageThroughTheApplicationsMetadata) {
    EXPECT_FALSE(app()->has_metadata_provider());
    session->launch();
    EXPECT_TRUE(rootFrame()->Content().try_as<MainPage>());
    EXPECT_TRUE(app()->has_metadata_provider());
}

TEST_F(MetadataForwarding, APageTypeTheMetadataLacksFailsTheNavigation) {
    // The launch puts MainPage in the frame, which the last check needs to find still there after
    // both failed navigations.
    session->launch();
    // Unknown, and known but not constructible.
    for (auto name : {u"Tavolinquester.Nowhere", u"Windows.UI.Xaml.Controls.Page"}) {
        try {
            rootFrame()->Navigate({hstring{name}, xaml::TypeKind::Custom}, nullptr);
            ADD_FAILURE() << "no error";
        } catch (hresult_error const& error) {
            EXPECT_EQ(error.code(), E_FAIL);
            // Both cases share one code and one message form, differing only in the type name.
            EXPECT_EQ(error.message(), hstring{std::u16string{u"Failed to load Page "} + name});
        }
    }
    EXPECT_TRUE(rootFrame()->Content().try_as<MainPage>()) << "the page that showed stays";
}

}  // namespace
}  // namespace app_tests
