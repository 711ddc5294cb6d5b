// Platform objects: creation, identity, interface queries, the strong reference's assignment rule and
// weak references.

#include <atomic>
#include <thread>

#include "platform/foundation/weak_ref.h"
#include "tests/foundation/foundation_test_support.h"

namespace foundation_tests {
namespace {

struct IShape : virtual IInspectable {
    static constexpr guid iid = parse_guid("77D561C4-4E05-4A72-9CB7-05DB64541701");
    virtual int sides() const = 0;

protected:
    ~IShape() = default;
};

struct IColored : virtual IInspectable {
    static constexpr guid iid = parse_guid("D804FB1C-8B85-4CD1-8436-6290BFE73ECA");
    virtual std::string color() const = 0;

protected:
    ~IColored() = default;
};

struct ILabeled : virtual IInspectable {
    static constexpr guid iid = parse_guid("D0EB6A19-BEA7-403D-8420-D6F2B55A8AFC");
    virtual std::string label() const = 0;

protected:
    ~ILabeled() = default;
};

// Implemented by none of the classes here.
struct IMissing : virtual IInspectable {
    static constexpr guid iid = parse_guid("6D88709C-325F-4327-AE8E-9AA5EC20EE00");

protected:
    ~IMissing() = default;
};

class square : public runtime_class<square, object_base, IShape, IColored> {
public:
    static constexpr guid iid = parse_guid("076642E5-3C24-45D6-AB64-7CF99F88DEF5");
    static constexpr std::u16string_view class_name = u"Tavolinquester.Tests.Square";

    int sides() const override { return 4; }
    std::string color() const override { return "red"; }

protected:
    square() = default;
};

// Derives from square, adds an interface of its own and lists again one that square implements.
class labeled_square : public runtime_class<labeled_square, square, ILabeled, listed<IColored>> {
public:
    static constexpr guid iid = parse_guid("473C797E-E1E0-4953-A098-311F2368729B");
    static constexpr std::u16string_view class_name = u"Tavolinquester.Tests.LabeledSquare";

    std::string label() const override { return "corner"; }

protected:
    labeled_square() = default;
};

// A class with no identity of its own and no interfaces.
class plain_object : public runtime_class<plain_object> {
public:
    static constexpr std::u16string_view class_name = u"Tavolinquester.Tests.PlainObject";

protected:
    plain_object() = default;
};

std::vector<guid> iids_of(IInspectable* object) {
    std::vector<guid> iids;
    EXPECT_EQ(object->GetIids(&iids), S_OK);
    return iids;
}

hstring class_name_of(IInspectable* object) {
    hstring name;
    EXPECT_EQ(object->GetRuntimeClassName(&name), S_OK);
    return name;
}

// ---- objects ----------------------------------------------------------------------------------

TEST(FoundationObject, MakeHandsOverTheOneReference) {
    std::vector<std::string> log;
    auto object = make<logged_object>(log, "made");
    EXPECT_EQ(reference_count(object.get()), 1u);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_TRUE(log.empty());

    object = nullptr;  // the returned reference was the only one
    EXPECT_EQ(log, std::vector<std::string>{"~made"});
}

TEST(FoundationObject, ReportsItsOwnRuntimeClassName) {
    EXPECT_EQ(class_name_of(make<square>().get()), u"Tavolinquester.Tests.Square");
    EXPECT_EQ(class_name_of(make<labeled_square>().get()), u"Tavolinquester.Tests.LabeledSquare");
    EXPECT_EQ(class_name_of(make<plain_object>().get()), u"Tavolinquester.Tests.PlainObject");
}

TEST(FoundationObject, GetIidsListsOwnIdentityThenInterfacesThenTheBase) {
    struct row {
        char const* name;
        com_ptr<IInspectable> object;
        std::vector<guid> expected;
    };
    row const rows[] = {
        {"square", make<square>(), {square::iid, IShape::iid, IColored::iid}},
        // IColored appears at both levels and is reported once, where it first appears.
        {"labeled_square",
         make<labeled_square>(),
         {labeled_square::iid, ILabeled::iid, IColored::iid, square::iid, IShape::iid}},
        {"plain_object", make<plain_object>(), {}},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(iids_of(r.object.get()), r.expected);
    }
}

TEST(FoundationObject, EveryReportedInterfaceAnswersItsQuery) {
    auto object = make<labeled_square>();
    for (guid const& id : iids_of(object.get())) {
        SCOPED_TRACE(to_string(id));
        void* found = nullptr;
        ASSERT_EQ(object->QueryInterface(id, &found), S_OK);
        EXPECT_NE(found, nullptr);
        static_cast<IInspectable*>(object.get())->Release();
    }
    EXPECT_EQ(reference_count(object.get()), 1u);
}

TEST(FoundationObject, QueryForAMissingInterfaceAnswersNoInterfaceAndNull) {
    auto object = make<square>();
    int sentinel = 0;
    void* found = &sentinel;
    EXPECT_EQ(object->QueryInterface(IMissing::iid, &found), E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(reference_count(object.get()), 1u);

    // IInspectable is always answered, and counts the reference it hands out.
    ASSERT_EQ(object->QueryInterface(IInspectable::iid, &found), S_OK);
    EXPECT_TRUE(same_object(static_cast<IInspectable*>(found), object.get()));
    EXPECT_EQ(reference_count(object.get()), 2u);
    static_cast<IInspectable*>(found)->Release();
}

TEST(FoundationObject, AsRaisesTheInvalidCastErrorAndTryAsAnswersNull) {
    com_ptr<IInspectable> object = make<labeled_square>();

    EXPECT_THROW((void)object.as<IMissing>(), hresult_no_interface);
    EXPECT_EQ(caught_error([&] { (void)object.as<IMissing>(); }).code(), E_NOINTERFACE);
    EXPECT_EQ(object.try_as<IMissing>(), nullptr);
    EXPECT_EQ(reference_count(object.get()), 1u);  // the failed queries left no reference behind

    // Queries that succeed reach the right subobject.
    EXPECT_EQ(object.as<IShape>()->sides(), 4);
    EXPECT_EQ(object.as<ILabeled>()->label(), "corner");
    EXPECT_EQ(object.try_as<IColored>()->color(), "red");
    auto as_class = object.as<labeled_square>();
    EXPECT_TRUE(same_object(as_class.get(), object.get()));
    EXPECT_EQ(as_class.as<square>()->sides(), 4);
    EXPECT_EQ(cast<IShape>(as_class)->sides(), 4);
}

TEST(FoundationObject, NullPassesAsNull) {
    com_ptr<IInspectable> none;
    EXPECT_EQ(none.as<IShape>(), nullptr);
    EXPECT_EQ(none.try_as<IShape>(), nullptr);
    EXPECT_EQ(cast<IShape>(static_cast<IInspectable*>(nullptr)), nullptr);
}

// ---- the strong reference's assignment rule ----------------------------------------------------

// An object outside object_base whose AddRef and Release write themselves into a log.
class counted_stub final : public IInspectable {
public:
    counted_stub(std::string name, std::vector<std::string>& log) : name_{std::move(name)}, log_{log} {}

    std::uint32_t AddRef() noexcept override {
        log_.push_back("AddRef " + name_);
        return ++count_;
    }
    std::uint32_t Release() noexcept override {
        log_.push_back("Release " + name_);
        return --count_;
    }
    hresult QueryInterface(guid const&, void** object) noexcept override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    hresult GetIids(std::vector<guid>*) noexcept override { return E_NOTIMPL; }
    hresult GetRuntimeClassName(hstring*) noexcept override { return E_NOTIMPL; }

    std::uint32_t count() const noexcept { return count_; }

private:
    std::string name_;
    std::vector<std::string>& log_;
    std::uint32_t count_ = 0;
};

TEST(FoundationComPtr, AssigningRetainsTheNewObjectBeforeReleasingTheOld) {
    std::vector<std::string> log;
    counted_stub a{"a", log}, b{"b", log};
    {
        com_ptr<counted_stub> field{&a};
        com_ptr<counted_stub> other{&b};
        log.clear();
        field = other;
        EXPECT_EQ(log, (std::vector<std::string>{"AddRef b", "Release a"}));
    }
    {
        com_ptr<IInspectable> field{&a};
        com_ptr<counted_stub> other{&b};
        log.clear();
        field = other;  // converting assignment
        EXPECT_EQ(log, (std::vector<std::string>{"AddRef b", "Release a"}));
    }
    EXPECT_EQ(a.count(), 0u);
    EXPECT_EQ(b.count(), 0u);
}

TEST(FoundationComPtr, AssigningTheObjectAlreadyHeldChangesNothing) {
    std::vector<std::string> log;
    counted_stub a{"a", log};
    com_ptr<counted_stub> field{&a};
    com_ptr<counted_stub> same{&a};
    com_ptr<IInspectable> same_as_base{&a};
    com_ptr<counted_stub>& alias = field;
    log.clear();

    field = same;
    field = alias;
    com_ptr<IInspectable> base_field{field};
    log.clear();
    base_field = same;  // converting assignment of the object already held
    base_field = same_as_base;

    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(a.count(), 4u);
}

// The classic trap of release-before-retain: the field is the old object's only holder, and the new
// object is held only by the old one.
TEST(FoundationComPtr, ReassigningToAnObjectThatOnlyTheOldOneHolds) {
    struct row {
        char const* name;
        void (*assign)(com_ptr<logged_object>& field);
    };
    row const rows[] = {
        {"copy", [](com_ptr<logged_object>& field) { field = field->held; }},
        {"move", [](com_ptr<logged_object>& field) { field = std::move(field->held); }},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> log;
        com_ptr<logged_object> field = make<logged_object>(log, "outer");
        field->held = make<logged_object>(log, "inner");

        r.assign(field);

        EXPECT_EQ(log, std::vector<std::string>{"~outer"});
        ASSERT_TRUE(field);
        EXPECT_EQ(field->name(), "inner");
        EXPECT_EQ(reference_count(field.get()), 1u);
        field = nullptr;
        EXPECT_EQ(log, (std::vector<std::string>{"~outer", "~inner"}));
    }
}

// ---- weak references ---------------------------------------------------------------------------

TEST(FoundationWeakRef, YieldsTheObjectWhileItLivesAndNullAfterTheLastRelease) {
    std::vector<std::string> log;
    auto object = make<logged_object>(log, "target");
    auto weak = make_weak(object);
    EXPECT_EQ(reference_count(object.get()), 1u);  // a weak reference does not count

    EXPECT_EQ(weak.get(), object);
    object = nullptr;
    EXPECT_EQ(log, std::vector<std::string>{"~target"});
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_TRUE(weak);  // the weak reference itself is still there; only its object is gone

    EXPECT_EQ(weak_ref<logged_object>{}.get(), nullptr);
    EXPECT_EQ(make_weak(static_cast<logged_object*>(nullptr)).get(), nullptr);
}

// Hands out a weak reference to itself, then fails to construct.
class half_built : public runtime_class<half_built, object_base> {
public:
    static constexpr guid iid = parse_guid("5C0D2B7E-9A41-4F3B-8E26-1D7C4B9A0E53");
    static constexpr std::u16string_view class_name = u"Tavolinquester.Tests.HalfBuilt";

protected:
    explicit half_built(weak_ref<half_built>& handed) {
        handed = make_weak(this);
        throw hresult_invalid_argument{u"not built"};
    }
};

// The weak reference a constructor handed out before it threw yields nothing: the object's memory
// has gone, and the reference must not lead into it.
TEST(FoundationWeakRef, AReferenceToAnObjectWhoseConstructorThrewYieldsNothing) {
    weak_ref<half_built> handed;
    EXPECT_THROW(make<half_built>(handed), hresult_error);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed.get(), nullptr);
}

TEST(FoundationWeakRef, ResolvesToAnInterfaceOfTheObject) {
    com_ptr<square> object = make<square>();
    auto weak = make_weak(object.as<IColored>());
    auto resolved = weak.get();
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->color(), "red");
    EXPECT_TRUE(same_object(resolved.get(), object.get()));
}

TEST(FoundationWeakRef, ResolvingDoesNotKeepTheObjectAlive) {
    std::vector<std::string> log;
    auto object = make<logged_object>(log, "target");
    auto weak = make_weak(object);
    {
        auto resolved = weak.get();
        EXPECT_EQ(reference_count(object.get()), 2u);
    }
    EXPECT_EQ(reference_count(object.get()), 1u);
    (void)weak.get();
    (void)weak.get();
    EXPECT_EQ(reference_count(object.get()), 1u);

    object = nullptr;
    EXPECT_EQ(log, std::vector<std::string>{"~target"});  // gone at once, with the weak reference still held
}

// An object that can tell whether it is still in one piece.
class race_target : public runtime_class<race_target> {
public:
    static constexpr guid iid = parse_guid("17C4FC32-D2D5-4CA1-9BAD-063EFFC4C630");
    static constexpr std::u16string_view class_name = u"Tavolinquester.Tests.RaceTarget";

    bool intact() const noexcept { return seal_.load(std::memory_order_relaxed) == kSeal; }

protected:
    race_target() = default;
    // Atomic, so that the store stays although the object's life ends right after it.
    ~race_target() override { seal_.store(0, std::memory_order_relaxed); }

private:
    static constexpr std::uint64_t kSeal = 0x5EA1ED0B1EC7ull;
    std::atomic<std::uint64_t> seal_{kSeal};
};

// Resolving on one thread while another drops the last strong reference: a resolve either wins (and
// then holds a live object) or loses (and answers null); it never hands out an object being destroyed.
// The resolving side resolves and lets go again and again until it loses, so that its resolves keep
// meeting the final release, whichever thread that falls to.
TEST(FoundationWeakRef, ResolveRacingTheFinalReleaseNeverYieldsADeadObject) {
    constexpr int kRounds = 2000;
    for (int round = 0; round < kRounds; ++round) {
        com_ptr<race_target> object = make<race_target>();
        weak_ref<race_target> weak = make_weak(object);
        std::atomic<bool> go{false};
        std::thread releaser{[&] {
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            object = nullptr;
        }};
        go.store(true, std::memory_order_release);
        bool all_intact = true;
        for (int resolves = 1;; ++resolves) {
            com_ptr<race_target> resolved = weak.get();
            if (!resolved) break;
            all_intact = all_intact && resolved->intact();
            if (resolves % 64 == 0) std::this_thread::yield();  // lets a releaser that shares this core run
        }
        releaser.join();
        ASSERT_TRUE(all_intact) << "round " << round;
        ASSERT_EQ(weak.get(), nullptr) << "round " << round;
    }
}

}  // namespace
}  // namespace foundation_tests
