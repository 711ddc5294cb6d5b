#pragma once

#include <filesystem>

#include "platform/foundation/activation.h"

namespace platform::foundation {

// The modules of the application package. The package's manifest ("classes.manifest" in the package
// folder) lists one activatable class a line: its runtime class name and the module file that
// implements it, relative to the folder. A module is loaded on the first lookup of one of its classes
// and stays loaded; it exports `platform_module_get_activation_factory`, a module_entry.
class package_modules {
public:
    static constexpr char const* manifest_name = "classes.manifest";
    static constexpr char const* entry_point = "platform_module_get_activation_factory";

    // The entry of the module that implements the class; null when the manifest does not list it.
    // A module that cannot be loaded, or a module path that leaves the package folder, is an error.
    static module_entry entry_for(hstring const& class_name);

    // Loads every module the manifest lists ahead of its first use, so that the first activation of
    // a class does not wait for it. Answers how many are loaded now. A module that cannot be loaded is
    // left as it is: the activation that needs it reports why.
    static std::size_t preload();

    // Forgets the manifest read so far (loaded modules stay loaded); for tests that change the package.
    static void reload_manifest();
};

}  // namespace platform::foundation
