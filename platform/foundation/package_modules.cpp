#include "platform/foundation/package_modules.h"

#include <dlfcn.h>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/foundation/process.h"
#include "platform/foundation/translation.h"

namespace platform::foundation {

namespace {

struct modules_state {
    std::mutex mutex;
    bool manifest_read = false;
    std::map<hstring, std::string> classes;                   // class name to module file, as listed
    std::map<std::filesystem::path, module_entry> loaded;     // module file to its entry
};

modules_state& state() {
    static modules_state instance;
    return instance;
}

void read_manifest(modules_state& modules) {
    modules.classes.clear();
    modules.manifest_read = true;
    std::ifstream manifest{package_folder::get() / package_modules::manifest_name};
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream fields{line};
        std::string class_name, module;
        if (!(fields >> class_name) || class_name.starts_with('#') || !(fields >> module)) continue;
        modules.classes.emplace(hstring::from_utf8(class_name), module);
    }
}

// The real path of the module file, which must lie inside the package folder: the file itself, after
// every link and ".." on the way, is what is checked and then loaded. A name with a NUL or another
// control character is refused before anything is looked up: the system would read another name.
std::filesystem::path inside_package(std::string const& module) {
    auto refused = [&](char const* why) {
        return hresult_error{E_ACCESSDENIED, hstring::from_utf8(translated_with(why, {module}))};
    };
    for (char c : module)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw refused(translatable("The module \"%s\" has a control character in its name."));
    std::filesystem::path listed{module};
    std::filesystem::path named = listed.lexically_normal();
    if (listed.is_absolute() || named.empty() || *named.begin() == "..")
        throw refused(translatable("The module \"%s\" lies outside the application package."));
    std::error_code failure;
    std::filesystem::path folder = std::filesystem::canonical(package_folder::get(), failure);
    std::filesystem::path resolved =
        failure ? std::filesystem::path{} : std::filesystem::canonical(folder / listed, failure);
    if (failure)
        throw hresult_error{E_FAIL, hstring::from_utf8(translated_with("The module \"%s\" could not be loaded: %s",
                                                                       {module, failure.message()}))};
    std::filesystem::path relative = resolved.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..")
        throw refused(translatable("The module \"%s\" lies outside the application package."));
    return resolved;
}

module_entry load(std::filesystem::path const& path) {
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        char const* why = ::dlerror();
        throw hresult_error{
            E_FAIL, hstring::from_utf8(translated_with("The module \"%s\" could not be loaded: %s",
                                                       {path.string(), why ? why : translated("unknown reason")}))};
    }
    auto* entry = reinterpret_cast<module_entry>(::dlsym(module, package_modules::entry_point));
    if (!entry)
        throw hresult_error{
            E_FAIL, hstring::from_utf8(translated_with("The module \"%s\" has no entry point.", {path.string()}))};
    return entry;
}

// The module listed as `module`, loaded once; the caller holds the modules' lock.
module_entry loaded_module(modules_state& modules, std::string const& module) {
    std::filesystem::path path = inside_package(module);
    if (auto loaded = modules.loaded.find(path); loaded != modules.loaded.end()) return loaded->second;
    module_entry entry = load(path);
    modules.loaded.emplace(path, entry);
    return entry;
}

}  // namespace

module_entry package_modules::entry_for(hstring const& class_name) {
    auto& modules = state();
    std::lock_guard lock{modules.mutex};
    if (!modules.manifest_read) read_manifest(modules);
    auto listed = modules.classes.find(class_name);
    if (listed == modules.classes.end()) return nullptr;
    return loaded_module(modules, listed->second);
}

std::size_t package_modules::preload() {
    auto& modules = state();
    std::lock_guard lock{modules.mutex};
    if (!modules.manifest_read) read_manifest(modules);
    std::set<module_entry> ready;
    for (auto const& [class_name, module] : modules.classes) {
        try {
            ready.insert(loaded_module(modules, module));
        } catch (hresult_error const&) {
            // Not an error yet: nobody asked for the class. Asking for it raises this again.
        }
    }
    return ready.size();
}

void package_modules::reload_manifest() {
    auto& modules = state();
    std::lock_guard lock{modules.mutex};
    modules.manifest_read = false;
}

}  // namespace platform::foundation
