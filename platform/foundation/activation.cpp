/*
 * Finds the activation factory for a class name by asking, in turn, the singly registered
 * factories, the registered module entries, and the package resolver or, when none is set,
 * package_modules. These sources sit in one registry behind a mutex, apart from package_modules. A
 * lookup copies what it needs under the lock and calls out only after releasing it;
 * activate_instance builds on that same lookup.
 */
#include "platform/foundation/activation.h"

#include "platform/foundation/package_modules.h"
#include "platform/foundation/translation.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace platform::foundation {

namespace {

struct registry_state {
    std::mutex mutex;
    std::vector<module_entry> modules;
    std::map<hstring, std::vector<com_ptr<IActivationFactory>>> factories;  // newest last
    activation_registry::module_resolver package_resolver;
};

// The function-local static is constructed on first use, so a registration made during static
// initialisation of another source file finds it ready.
registry_state& state() {
    static registry_state instance;
    return instance;
}

hresult class_not_registered(hstring const& class_name) noexcept {
    // Throwing and catching at once lets to_hresult() derive the code from the exception. A
    // failure while the message is being built is converted the same way, so nothing leaves this
    // noexcept function.
    try {
        throw hresult_class_not_registered{
            hstring::from_utf8(translated_with("The class \"%s\" is not registered.", {class_name.to_utf8()}))};
    } catch (...) {
        return to_hresult();
    }
}

}  // namespace

activation_registry::registration::~registration() {
    // A default-constructed or moved-from registration has nothing to take away.
    if (!active_) return;
    auto& registry = state();
    std::lock_guard lock{registry.mutex};
    auto found = registry.factories.find(name_);
    if (found == registry.factories.end()) return;
    // Registrations of one name may end in any order: take away this one's factory, not the newest.
    auto& stack = found->second;
    // The search starts at the newest end, so a factory registered twice under one name loses its
    // latest entry first. A reverse iterator's base() lies one past its element, hence the next():
    // in [A, B, C] with own at B, own.base() is C, while next(own).base() is B.
    auto own = std::find_if(stack.rbegin(), stack.rend(), [this](auto const& f) { return f.get() == factory_; });
    if (own != stack.rend()) stack.erase(std::next(own).base());
    // Dropping the name along with its last factory lets the lookup call back() without checking
    // for an empty list.
    if (stack.empty()) registry.factories.erase(found);
}

void activation_registry::register_module(module_entry entry) {
    auto& registry = state();
    std::lock_guard lock{registry.mutex};
    registry.modules.push_back(entry);
}

activation_registry::registration activation_registry::register_factory(hstring const& class_name,
                                                                        com_ptr<IActivationFactory> factory) {
    auto& registry = state();
    std::lock_guard lock{registry.mutex};
    // Read before the move below empties the parameter. The registration uses this raw pointer
    // only for comparison; the map holds the reference.
    IActivationFactory* added = factory.get();
    registry.factories[class_name].push_back(std::move(factory));
    return registration{class_name, added};
}

void activation_registry::set_package_resolver(module_resolver resolver) {
    auto& registry = state();
    std::lock_guard lock{registry.mutex};
    registry.package_resolver = std::move(resolver);
}

hresult RoGetActivationFactory(hstring const& class_name, guid const& iid, void** factory) noexcept {
    if (!factory) return E_POINTER;
    *factory = nullptr;
    com_ptr<IActivationFactory> found;
    std::vector<module_entry> modules;
    activation_registry::module_resolver resolver;
    {
        auto& registry = state();
        std::lock_guard lock{registry.mutex};
        if (auto it = registry.factories.find(class_name); it != registry.factories.end()) found = it->second.back();
        modules = registry.modules;
        resolver = registry.package_resolver;
    }
    // Module entries run outside the lock: a factory may itself look classes up.
    for (module_entry entry : modules) {
        if (found) break;
        hresult result = entry(class_name, found.put());
        // An unknown name moves on to the next module, whereas another failure ends the lookup
        // with that module's code.
        if (result == REGDB_E_CLASSNOTREG) continue;
        if (failed(result)) return result;
    }
    if (!found) {
        module_entry entry = nullptr;
        // The resolver is a std::function that may throw, and an exception leaving this noexcept
        // function would terminate the process.
        try {
            entry = resolver ? resolver(class_name) : package_modules::entry_for(class_name);
        } catch (...) {
            return to_hresult();
        }
        if (entry) {
            hresult result = entry(class_name, found.put());
            if (failed(result)) return result;
        }
    }
    if (!found) return class_not_registered(class_name);
    // The query gives the caller a reference of its own, which get_activation_factory adopts;
    // found releases the lookup's reference on return.
    return found->QueryInterface(iid, factory);
}

com_ptr<IInspectable> activate_instance(hstring const& class_name) {
    auto factory = get_activation_factory<IActivationFactory>(class_name);
    com_ptr<IInspectable> instance;
    check_hresult(factory->ActivateInstance(instance.put()));
    return instance;
}

}  // namespace platform::foundation
