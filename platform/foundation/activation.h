#pragma once

#include <functional>

#include "platform/foundation/error.h"

namespace platform::foundation {

// Creates instances of a runtime class; its statics interfaces sit beside it on the same object.
struct IActivationFactory : virtual IInspectable {
    static constexpr guid iid = parse_guid("B27C4F12-5E2B-44EA-842B-312DDF3FFEC6");
    virtual hresult ActivateInstance(IInspectable** instance) noexcept = 0;

protected:
    ~IActivationFactory() = default;
};

// A module's entry point: the activation factory of a class the module implements, or
// REGDB_E_CLASSNOTREG for a name it does not know.
using module_entry = hresult (*)(hstring const& class_name, IActivationFactory** factory) noexcept;

// The process's registry of activatable classes, looked up by runtime class name.
//
// The process registers its own module at start-up; later modules are found by the package's
// manifest. Tests register single factories, which take precedence and last until the returned
// registration is destroyed.
class activation_registry {
public:
    class registration {
    public:
        registration() = default;
        registration(registration&& other) noexcept
            : name_{std::move(other.name_)}, factory_{other.factory_}, active_{other.active_} {
            other.active_ = false;
        }
        registration& operator=(registration&&) = delete;
        ~registration();

    private:
        friend class activation_registry;
        registration(hstring name, IActivationFactory* factory)
            : name_{std::move(name)}, factory_{factory}, active_{true} {}
        hstring name_;
        IActivationFactory* factory_ = nullptr;  // which of the name's factories this registration added
        bool active_ = false;
    };

    static void register_module(module_entry entry);
    [[nodiscard]] static registration register_factory(hstring const& class_name, com_ptr<IActivationFactory> factory);

    // Modules of the application package, consulted after the registered ones: a resolver answers
    // the entry of the module that implements the class, or null. Without one, the package's
    // manifest answers (package_modules).
    using module_resolver = std::function<module_entry(hstring const& class_name)>;
    static void set_package_resolver(module_resolver resolver);
};

// The activation factory of a class as interface `iid`: REGDB_E_CLASSNOTREG for an unknown name,
// E_NOINTERFACE when the factory lacks the interface.
hresult RoGetActivationFactory(hstring const& class_name, guid const& iid, void** factory) noexcept;

template <typename Interface>
com_ptr<Interface> get_activation_factory(hstring const& class_name) {
    void* factory = nullptr;
    check_hresult(RoGetActivationFactory(class_name, Interface::iid, &factory));
    return com_ptr<Interface>{static_cast<Interface*>(factory), take_ownership};
}

// Parameterless activation through the class's factory.
com_ptr<IInspectable> activate_instance(hstring const& class_name);

}  // namespace platform::foundation
