// The package's manifest: whatever it lists, only modules inside the package load, and what cannot
// load is an error.
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/package_modules.h"
#include "platform/foundation/process.h"

namespace {

using namespace platform::foundation;

std::filesystem::path folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A package of its own, with the component's module in it and a file beside it that is no module.
    folder = std::filesystem::temp_directory_path() / ("manifest-fuzzer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "modules");
    std::filesystem::copy_file(std::filesystem::path{FUZZ_PACKAGE_DIR} / "quillmark.so", folder / "quillmark.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream{folder / "modules" / "notes.txt"} << "not a module\n";
    package_folder::set(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string text{reinterpret_cast<char const*>(data), size};
    {
        std::ofstream manifest{folder / package_modules::manifest_name, std::ios::binary | std::ios::trunc};
        manifest << text;
    }
    package_modules::reload_manifest();
    // Every class the manifest names, as a line's first word, and one it may not name.
    std::istringstream lines{text};
    std::string line = "Quillmark.QuillmarkMSS";
    do {
        std::istringstream fields{line};
        std::string class_name;
        if (!(fields >> class_name)) continue;
        try {
            (void)package_modules::entry_for(hstring::from_utf8(class_name));
        } catch (hresult_error const&) {
            // A module that lies outside the package or does not load, told as an error.
        }
    } while (std::getline(lines, line));
    (void)package_modules::preload();
    return 0;
}
