// The activation registry: classes are found by runtime class name through registered factories,
// module entries and the package's resolver.
//
// The registry is process-wide. Registered factories here end with their registrations; module entries
// and the resolver cannot be taken back (or are put back), so they answer only class names that belong
// to these tests.

#include <optional>

#include "platform/foundation/activation.h"
#include "tests/foundation/foundation_test_support.h"

namespace foundation_tests {
namespace {

// A lookup asks for this interface by its iid, so it succeeds only when the factory behind the
// class implements it: widget_statics_factory does, widget_factory does not.
struct IWidgetStatics : virtual IInspectable {
    static constexpr guid iid = parse_guid("447FC984-0C0F-493F-8860-8DC65B3C5DA3");
    virtual int factory_id() const = 0;

protected:
    // Protected and not virtual, so nobody can delete an object through a pointer to this
    // interface; its lifetime is left to the reference count.
    ~IWidgetStatics() = default;
};

// Each widget carries the number of the factory that made it, which lets a test tell which of
// several factories answered an activation.
class widget : public runtime_class<widget> {
public:
    static constexpr guid iid = parse_guid("51A84AFF-4979-4287-99A4-E2F29CB8465C");
    static constexpr std::u16string_view class_name = u"Tavolinquester.Tests.Widget";

    int made_by() const noexcept { return made_by_; }

protected:
    explicit widget(int made_by) : made_by_{made_by} {}

private:
    int made_by_;
};

// A factory without statics.
class widget_factory : public runtime_class<widget_factory, object_base, IActivationFactory> {
public:
    static constexpr std::u16string_view class_name = u"Tavolinquester.Tests.WidgetFactory";

    // The call is noexcept, so an exception from make must be caught here and returned as a code.
    // On success detach gives up the com_ptr's reference, and the caller owns it.
    hresult ActivateInstance(IInspectable** instance) noexcept override {
        try {
            *instance = make<widget>(id_).detach();
            return S_OK;
        } catch (...) {
            return to_hresult();
        }
    }

protected:
    explicit widget_factory(int id) : id_{id} {}

    // Protected rather than private because widget_statics_factory reports the same number through
    // factory_id. A widget's made_by and its factory's factory_id therefore agree.
    int id_;
};

// A factory that also carries the class's statics.
class widget_statics_factory : public runtime_class<widget_statics_factory, widget_factory, IWidgetStatics> {
public:
    static constexpr std::u16string_view class_name = u"Tavolinquester.Tests.WidgetStaticsFactory";

    int factory_id() const override { return id_; }

protected:
    using runtime_class::runtime_class;
};

// Raises when the class is unknown or its factory lacks the statics. The pointer returned by the
// lookup is a temporary that lasts until factory_id has answered.
int statics_id(hstring const& class_name) { return get_activation_factory<IWidgetStatics>(class_name)->factory_id(); }

// Only REGDB_E_CLASSNOTREG counts as not registered. Any other failure gives true: a name whose
// module answers E_ACCESSDENIED is reported as registered.
bool is_registered(hstring const& class_name) {
    void* factory = nullptr;
    hresult result = RoGetActivationFactory(class_name, IActivationFactory::iid, &factory);
    // A successful lookup hands over a reference that has to be released here. The cast from void*
    // is right because the lookup asked for IActivationFactory's own iid.
    if (factory) static_cast<IActivationFactory*>(factory)->Release();
    clear_error_info();
    return result != REGDB_E_CLASSNOTREG;
}

class FoundationActivation : public ::testing::Test {
protected:
    // Error information belongs to the thread and would outlast the test that raised it, so it is
    // dropped before the next one starts.
    void TearDown() override { clear_error_info(); }
};

TEST_F(FoundationActivation, UnknownNameIsClassNotRegisteredNamingTheClass) {
    hstring const name{u"Tavolinquester.Tests.NoSuchClass"};

    // The out pointer starts non-null, so the check for nullptr below proves that the failed
    // lookup cleared it.
    int sentinel = 0;
    void* factory = &sentinel;
    EXPECT_EQ(RoGetActivationFactory(name, IActivationFactory::iid, &factory), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(factory, nullptr);
    clear_error_info();

    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one initializer list.
    for (auto lookup : {+[](hstring const& n) { (void)get_activation_factory<IActivationFactory>(n); },
                        +[](hstring const& n) { (void)activate_instance(n); }}) {
        try {
            lookup(name);
            // Reached only when the lookup did not throw. ADD_FAILURE records the failure without
            // leaving the test, so the other lookup is still tried.
            ADD_FAILURE() << "an unknown class was found";
        } catch (hresult_class_not_registered const& error) {
            EXPECT_EQ(error.code(), REGDB_E_CLASSNOTREG);
            EXPECT_NE(error.message().to_utf8().find("Tavolinquester.Tests.NoSuchClass"), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(FoundationActivation, RegisteredFactoryIsFoundUntilItsRegistrationEnds) {
    hstring const name{u"Tavolinquester.Tests.RegisteredWidget"};
    com_ptr<IActivationFactory> factory = make<widget_factory>(1);
    // Held in an optional so that reset can end the registration in the middle of the test instead
    // of at the end of the scope.
    std::optional<activation_registry::registration> registration;
    registration.emplace(activation_registry::register_factory(name, factory));

    auto found = get_activation_factory<IActivationFactory>(name);
    EXPECT_TRUE(same_object(found.get(), factory.get()));
    EXPECT_EQ(activate_instance(name).as<widget>()->made_by(), 1);

    registration.reset();
    EXPECT_FALSE(is_registered(name));
    EXPECT_THROW((void)activate_instance(name), hresult_class_not_registered);
}

TEST_F(FoundationActivation, FactoryLackingTheStaticsInterfaceAnswersNoInterface) {
    hstring const name{u"Tavolinquester.Tests.StaticlessWidget"};
    auto registration = activation_registry::register_factory(name, make<widget_factory>(2));

    void* statics = nullptr;
    // The name is known here but the interface is not, which has to stay distinct from
    // REGDB_E_CLASSNOTREG.
    EXPECT_EQ(RoGetActivationFactory(name, IWidgetStatics::iid, &statics), E_NOINTERFACE);
    EXPECT_EQ(statics, nullptr);
    EXPECT_THROW((void)get_activation_factory<IWidgetStatics>(name), hresult_no_interface);

    hstring const with_statics{u"Tavolinquester.Tests.StaticWidget"};
    auto second = activation_registry::register_factory(with_statics, make<widget_statics_factory>(3));
    EXPECT_EQ(statics_id(with_statics), 3);
}

// Two registrations of one name: the newer answers while it lasts, and ending either one takes away
// its own factory, whatever the order they end in.
TEST_F(FoundationActivation, EndingARegistrationRemovesItsOwnFactory) {
    hstring const name{u"Tavolinquester.Tests.TwiceRegisteredWidget"};
    struct row {
        char const* what;
        bool end_older_first;
        // The number of the factory that is left: when the newer one (20) ends first, the older
        // must answer again with 10; when the older ends first, 20 goes on answering.
        int answers_after_first_end;
    };
    row const rows[] = {
        {"newer ends first", false, 10},
        {"older ends first", true, 20},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.what);
        std::optional<activation_registry::registration> older, newer;
        older.emplace(activation_registry::register_factory(name, make<widget_statics_factory>(10)));
        newer.emplace(activation_registry::register_factory(name, make<widget_statics_factory>(20)));
        EXPECT_EQ(statics_id(name), 20);

        (r.end_older_first ? older : newer).reset();
        EXPECT_EQ(statics_id(name), r.answers_after_first_end);

        // One of the two is already empty by now, and reset on an empty optional does nothing.
        older.reset();
        newer.reset();
        EXPECT_FALSE(is_registered(name));
    }
}

TEST_F(FoundationActivation, MovedRegistrationKeepsTheFactoryRegistered) {
    hstring const name{u"Tavolinquester.Tests.MovedRegistrationWidget"};
    std::optional<activation_registry::registration> first;
    first.emplace(activation_registry::register_factory(name, make<widget_statics_factory>(4)));
    std::optional<activation_registry::registration> second;
    // The move leaves an object in first, so the reset below still runs the destructor of a
    // moved-from registration.
    second.emplace(std::move(*first));

    first.reset();  // moved from: ends nothing
    EXPECT_EQ(statics_id(name), 4);
    second.reset();
    EXPECT_FALSE(is_registered(name));
}

// ---- module entries ----------------------------------------------------------------------------

constexpr char16_t kModuleClass[] = u"Tavolinquester.Tests.Foundation.ModuleWidget.5E3F332E";
constexpr char16_t kFailingModuleClass[] = u"Tavolinquester.Tests.Foundation.ModuleFailure.5E3F332E";

// Follows the contract of a module entry: S_OK with a reference the caller owns,
// REGDB_E_CLASSNOTREG for a name that is not its own, or another code for a failure. It writes to
// factory only on success.
hresult test_module(hstring const& class_name, IActivationFactory** factory) noexcept {
    if (class_name == kFailingModuleClass) return E_ACCESSDENIED;
    if (class_name != kModuleClass) return REGDB_E_CLASSNOTREG;
    try {
        *factory = make<widget_statics_factory>(30).detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

void register_test_module() {
    // A local static is initialized once, so the entry is added a single time however many tests
    // call this, and each of them can run alone or in any order. The comma expression supplies the
    // value for the bool.
    static bool const registered = (activation_registry::register_module(&test_module), true);
    (void)registered;
}

TEST_F(FoundationActivation, ModuleEntriesAreConsulted) {
    register_test_module();
    EXPECT_EQ(statics_id(kModuleClass), 30);
    EXPECT_EQ(activate_instance(kModuleClass).as<widget>()->made_by(), 30);

    // A module that does not know a name lets the search go on; one that fails ends it with its code.
    EXPECT_FALSE(is_registered(u"Tavolinquester.Tests.Foundation.NobodysClass"));
    void* factory = nullptr;
    EXPECT_EQ(RoGetActivationFactory(kFailingModuleClass, IActivationFactory::iid, &factory), E_ACCESSDENIED);
    EXPECT_EQ(factory, nullptr);
}

TEST_F(FoundationActivation, RegisteredFactoryTakesPrecedenceOverModules) {
    register_test_module();
    {
        // The inner scope ends this registration, after which the module's own factory, number 30,
        // must answer again.
        auto registration = activation_registry::register_factory(kModuleClass, make<widget_statics_factory>(40));
        EXPECT_EQ(statics_id(kModuleClass), 40);
    }
    EXPECT_EQ(statics_id(kModuleClass), 30);
}

// ---- the package's resolver --------------------------------------------------------------------

constexpr char16_t kPackageClass[] = u"Tavolinquester.Tests.Foundation.PackageWidget.78A5D164";
constexpr char16_t kResolverFailureClass[] = u"Tavolinquester.Tests.Foundation.ResolverFailure.78A5D164";

// Never passed to register_module: the lookup reaches it only through the resolver that the test
// below installs.
hresult package_module(hstring const& class_name, IActivationFactory** factory) noexcept {
    if (class_name != kPackageClass) return REGDB_E_CLASSNOTREG;
    try {
        *factory = make<widget_statics_factory>(50).detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

TEST_F(FoundationActivation, PackageResolverIsConsultedForClassesNobodyRegistered) {
    // The resolver returns a module entry, not a factory; the registry then calls that entry with
    // the class name. Null means that the package has no module for the class.
    activation_registry::set_package_resolver([](hstring const& class_name) -> module_entry {
        if (class_name == kResolverFailureClass) throw hresult_error{E_FILE_NOT_FOUND, u"The module is missing."};
        return class_name == kPackageClass ? &package_module : nullptr;
    });
    // The resolver is process-wide, so a destructor takes it away, even when an exception leaves
    // the test early.
    struct restore_resolver {
        ~restore_resolver() { activation_registry::set_package_resolver(nullptr); }
    } restore;

    EXPECT_EQ(statics_id(kPackageClass), 50);
    EXPECT_FALSE(is_registered(u"Tavolinquester.Tests.Foundation.UnresolvedClass"));

    // An exception thrown by the resolver must reach the caller with its code and message, not be
    // turned into class not registered.
    hresult_error error = caught_error([] { (void)get_activation_factory<IActivationFactory>(kResolverFailureClass); });
    EXPECT_EQ(error.code(), E_FILE_NOT_FOUND);
    EXPECT_EQ(error.message(), u"The module is missing.");
}

}  // namespace
}  // namespace foundation_tests
