/*
 * Checks how XamlTypeInfoProvider finds a type: in its cache, in its own table or by asking other
 * providers. The Provider tests use a default-made provider and look at caching, lifetime and
 * unknown names. The Fallback tests use a table of three named types and fakes in the provider's
 * list, and look at whose answer wins, what is cached and how errors pass. gtest makes a new
 * fixture for each test, so each starts with a fresh provider. As the cache holds types weakly, an
 * entry answers only while something else holds its type.
 */
#include <gtest/gtest.h>

#include "fake_metadata.h"
#include "platform/foundation/process.h"
#include "xaml-metadata/xaml_type_info_provider.h"
#include "xaml-metadata/xaml_system_base_type.h"
#include "xaml-metadata/xaml_user_type.h"

namespace {

using namespace XamlTypeInfo::InfoProvider;
using fakes::FakeProvider;
using fakes::FakeType;

constexpr char16_t page_name[] = u"Tavolinquester.MainPage";
constexpr char16_t base_name[] = u"Windows.UI.Xaml.Controls.Page";

class Provider : public ::testing::Test {
protected:
    com_ptr<XamlTypeInfoProvider> provider = make<XamlTypeInfoProvider>();
};

// Both cached entries, the page and its base, come from asking for the page. The TypeName form
// gives the same object for each of the three kinds.
TEST_F(Provider, RepeatedQuestionsGiveTheSameObjectWhileItIsHeld) {
    auto first = provider->ResolveTypeByName(hstring{page_name});
    auto second = provider->ResolveTypeByName(hstring{page_name});
    EXPECT_TRUE(same_object(first.get(), second.get()));
    EXPECT_TRUE(same_object(first->BaseType().get(), provider->ResolveTypeByName(hstring{base_name}).get()));
    EXPECT_EQ(provider->type_cache_size(), 2u) << "the base type was built and cached too";
    for (auto kind : {xaml::TypeKind::Primitive, xaml::TypeKind::Metadata, xaml::TypeKind::Custom})
        EXPECT_TRUE(same_object(provider->ResolveTypeByTypeName({hstring{page_name}, kind}).get(), first.get()));
}

TEST_F(Provider, TheCacheHoldsTypesWeaklyAndRebuildsThemOnceTheyAreGone) {
    auto page = provider->ResolveTypeByName(hstring{page_name});
    auto weakPage = make_weak(page);
    auto weakBase = make_weak(page->BaseType());
    // One reference is the fixture's, the other is held through the page's type.
    EXPECT_EQ(reference_count(provider.get()), 2u) << "the type keeps its provider alive";

    page = nullptr;  // the page's type held its base: both go now
    EXPECT_FALSE(weakPage.get());
    EXPECT_FALSE(weakBase.get());
    EXPECT_EQ(provider->type_cache_size(), 2u) << "dead entries stay until they are overwritten";

    auto rebuilt = provider->ResolveTypeByName(hstring{page_name});
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->FullName(), page_name);
    EXPECT_EQ(rebuilt->BaseType()->FullName(), base_name);
    // The two dead entries are replaced, not added to, so the size stays at 2.
    EXPECT_EQ(provider->type_cache_size(), 2u);
    EXPECT_TRUE(same_object(provider->ResolveTypeByName(hstring{base_name}).get(), rebuilt->BaseType().get()));
}

TEST_F(Provider, PlatformTypesNeverAskOtherProviders) {
    auto userControl = provider->ResolveTypeByName(hstring{u"Windows.UI.Xaml.Controls.UserControl"});
    ASSERT_TRUE(userControl);
    EXPECT_TRUE(userControl.try_as<XamlTypeInfo::InfoProvider::IXamlSystemBaseTypeDetails>());
    EXPECT_FALSE(provider->has_other_providers());
}

TEST_F(Provider, AnUnknownNameAsksTheOthersAndAnEmptyNameAsksNobody) {
    EXPECT_FALSE(provider->ResolveTypeByName(hstring{}));
    EXPECT_FALSE(provider->ResolveTypeByName(hstring{u""}));
    EXPECT_FALSE(provider->has_other_providers());
    EXPECT_EQ(provider->type_cache_size(), 0u);

    EXPECT_FALSE(provider->ResolveTypeByName(hstring{u"Tavolinquester.Unknown"}));
    // Read before the test calls OtherProviders() itself, so the change can only come from the
    // question above. It turns true with an empty list, so it does not tell that there is a
    // provider to ask.
    EXPECT_TRUE(provider->has_other_providers());
    EXPECT_TRUE(provider->OtherProviders().empty());
    EXPECT_EQ(provider->type_cache_size(), 0u);
}

TEST_F(Provider, MemberQuestionsAnswerNoneAndCacheNothing) {
    for (auto name : {u"", u"Tavolinquester.MainPage.Content", u"Windows.UI.Xaml.Controls.Page.Content"})
        EXPECT_FALSE(provider->ResolveMemberByLongName(hstring{name}));
    EXPECT_EQ(provider->member_cache_size(), 0u);
}

// A table of our own: a partial type described elsewhere too, a partial type that is the
// application's own, and a plain one.
TypeRecord const PartialRows[] = {
    {u"Test.Plain", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, 2, false, false, false, false},
    {u"Test.OwnPart", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, 2, true, false, true, false},
    {u"Test.Partial", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, 2, false, false, true, false},
    {u"", u"", nullptr, nullptr, nullptr, nullptr, -1, 0, 0, 2, false, false, false, false},
};
// Only the three named rows are indexed; the nameless last row stays outside the span. A row added
// before it must raise the 3, or the last named row is left out of the index.
std::vector<std::uint32_t> const PartialIndex = make_name_length_index(std::span{PartialRows, 3});

class Fallback : public ::testing::Test {
protected:
    // Adds at the end of the list, so the order of calls is the order in which the providers are
    // asked.
    com_ptr<FakeProvider> addProvider() {
        auto other = make<FakeProvider>();
        provider->OtherProviders().push_back(other);
        return other;
    }
    // Registers the type under the name asked for, while its FullName() gives reportedName when
    // one is passed. The returned type lets a test compare identity, read the question count or
    // make it fail.
    com_ptr<FakeType> answer(FakeProvider& other, std::u16string_view name, bool constructible,
                             std::u16string_view reportedName = {}) {
        auto type = make<FakeType>(hstring{reportedName.empty() ? name : reportedName}, constructible);
        other.answers[hstring{name}] = type;
        return type;
    }

    com_ptr<XamlTypeInfoProvider> provider = make<XamlTypeInfoProvider>(type_table_view{PartialRows, PartialIndex});
};

// The answer of a cannot be constructed, so the search goes on to b and stops there; c has a
// constructible answer too but is not asked.
TEST_F(Fallback, TheFirstConstructibleAnswerWinsAtOnce) {
    auto a = addProvider(), b = addProvider(), c = addProvider();
    answer(*a, u"Other.Type", false);
    auto winner = answer(*b, u"Other.Type", true);
    answer(*c, u"Other.Type", true);
    EXPECT_TRUE(same_object(provider->ResolveTypeByName(hstring{u"Other.Type"}).get(), winner.get()));
    EXPECT_EQ(c->questions(), 0u);
}

// Here c is asked and knows nothing, which does not undo the answer of b.
TEST_F(Fallback, WithoutAConstructibleAnswerTheLastOneWins) {
    auto a = addProvider(), b = addProvider(), c = addProvider();
    answer(*a, u"Other.Type", false);
    auto last = answer(*b, u"Other.Type", false);
    EXPECT_TRUE(same_object(provider->ResolveTypeByName(hstring{u"Other.Type"}).get(), last.get()));
    EXPECT_EQ(c->questions(), 1u);
    // IsConstructible is asked of the answer again before the own (missing) answer is looked at.
    EXPECT_EQ(last->isConstructibleQuestions, 2);
}

TEST_F(Fallback, APartialTypeIsReplacedOnlyByAConstructibleAnswer) {
    auto other = addProvider();
    auto notConstructible = answer(*other, u"Test.Partial", false);
    auto own = provider->ResolveTypeByName(hstring{u"Test.Partial"});
    EXPECT_TRUE(dynamic_cast<XamlUserType*>(own.get())) << "the own answer stands";

    // A second provider is needed because the first would answer from its cache, where own keeps
    // the table's type alive.
    auto provider2 = make<XamlTypeInfoProvider>(type_table_view{PartialRows, PartialIndex});
    auto constructible = make<FakeType>(hstring{u"Test.Partial"}, true);
    auto other2 = make<FakeProvider>();
    other2->answers[hstring{u"Test.Partial"}] = constructible;
    provider2->OtherProviders().push_back(other2);
    EXPECT_TRUE(same_object(provider2->ResolveTypeByName(hstring{u"Test.Partial"}).get(), constructible.get()));
}

TEST_F(Fallback, OwnAndPlainTypesAreNeverReplaced) {
    auto other = addProvider();
    answer(*other, u"Test.OwnPart", true);
    answer(*other, u"Test.Plain", true);
    EXPECT_TRUE(dynamic_cast<XamlUserType*>(provider->ResolveTypeByName(hstring{u"Test.OwnPart"}).get()));
    EXPECT_TRUE(dynamic_cast<XamlUserType*>(provider->ResolveTypeByName(hstring{u"Test.Plain"}).get()));
    // The fakes hold constructible answers for both names, so a count of zero shows that the table
    // alone decided.
    EXPECT_EQ(other->questions(), 0u);
}

TEST_F(Fallback, AnAnswerIsCachedUnderTheNameItReports) {
    auto other = addProvider();
    auto renamed = answer(*other, u"Asked.Name", true, u"Reported.Name");
    // This stores the entry under Reported.Name, the fake's FullName(), so only that second name
    // can hit the cache.
    auto first = provider->ResolveTypeByName(hstring{u"Asked.Name"});
    EXPECT_TRUE(same_object(first.get(), renamed.get()));
    // Asked again by the name asked: the cache misses and the others are asked again.
    provider->ResolveTypeByName(hstring{u"Asked.Name"});
    EXPECT_EQ(other->byName.size(), 2u);
    // By the name it reports: the cache answers.
    EXPECT_TRUE(same_object(provider->ResolveTypeByName(hstring{u"Reported.Name"}).get(), renamed.get()));
    EXPECT_EQ(other->byName.size(), 2u);
}

TEST_F(Fallback, ByTypeNameTheOthersAreAskedInThatFormAndTheirAnswerIsNotCached) {
    auto other = addProvider();
    auto type = answer(*other, u"Test.Partial", true);
    // By full name first: the own partial answer is replaced and cached.
    other->answers.clear();
    // With the map emptied the other provider knows nothing, so the table's type is the answer.
    // Holding it in own keeps its cache entry alive for the check at the end.
    auto own = provider->ResolveTypeByName(hstring{u"Test.Partial"});
    ASSERT_TRUE(dynamic_cast<XamlUserType*>(own.get()));
    other->answers[hstring{u"Test.Partial"}] = type;

    // The others are asked although the cache holds a live type of this name, and the kind is
    // passed on unchanged.
    auto answered = provider->ResolveTypeByTypeName({hstring{u"Test.Partial"}, xaml::TypeKind::Metadata});
    EXPECT_TRUE(same_object(answered.get(), type.get()));
    ASSERT_EQ(other->byTypeName.size(), 1u);
    EXPECT_EQ(other->byTypeName[0].Kind, xaml::TypeKind::Metadata);
    // The cache still holds the own answer.
    other->answers.clear();
    EXPECT_TRUE(same_object(provider->ResolveTypeByName(hstring{u"Test.Partial"}).get(), own.get()));
}

TEST_F(Fallback, AnErrorOfAnotherProviderPassesThroughAndEndsTheQuestion) {
    auto failing = addProvider();
    auto later = addProvider();
    failing->fail = true;
    try {
        provider->ResolveTypeByName(hstring{u"Other.Type"});
        FAIL();
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), E_UNEXPECTED);
    }
    EXPECT_EQ(later->questions(), 0u);
    EXPECT_EQ(provider->type_cache_size(), 0u);

    // Now the provider answers, but its type throws when asked whether it can be constructed. That
    // error passes through too and leaves nothing in the cache.
    failing->fail = false;
    auto broken = answer(*failing, u"Other.Type", true);
    broken->failIsConstructible = true;
    EXPECT_THROW(provider->ResolveTypeByName(hstring{u"Other.Type"}), hresult_error);
    EXPECT_EQ(provider->type_cache_size(), 0u);
}

TEST_F(Fallback, TheListIsReadAnewBeforeEveryStep) {
    auto first = addProvider();
    auto added = make<FakeProvider>();
    auto type = answer(*added, u"Other.Type", true);
    // The hook adds a provider while the first is being asked, and the size check keeps it from
    // doing so twice. The first then answers null; a search that had taken the list's length at
    // the start would end without asking the new one.
    first->whileAnswering = [&] {
        if (provider->OtherProviders().size() == 1) provider->OtherProviders().push_back(added);
    };
    EXPECT_TRUE(same_object(provider->ResolveTypeByName(hstring{u"Other.Type"}).get(), type.get()));
}

}  // namespace
