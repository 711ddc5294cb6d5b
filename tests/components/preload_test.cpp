#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "component_fixture.h"
#include "platform/foundation/package_modules.h"
#include "platform/foundation/process.h"

namespace quillmark_test {
namespace {

using platform::foundation::package_folder;
using platform::foundation::package_modules;

// A package whose manifest lists the component, a module that is not there and one outside the
// package: preloading loads what it can and leaves the rest to the activations that need them.
TEST(PackagePreload, LoadsTheModulesItCanAndLeavesFailuresToTheirActivation) {
    auto folder = std::filesystem::temp_directory_path() / ("preload-package-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // A copy: a link to a file outside would itself leave the package.
    std::filesystem::copy_file(std::filesystem::path{TEST_PACKAGE_DIR} / "quillmark.so", folder / "quillmark.so");
    std::ofstream{folder / package_modules::manifest_name} << "Quillmark.QuillmarkMSS quillmark.so\n"
                                                              "Missing.Class missing.so\n"
                                                              "Outside.Class ../outside.so\n";
    package_folder::set(folder);
    package_modules::reload_manifest();

    EXPECT_EQ(package_modules::preload(), 1u);
    EXPECT_NE(package_modules::entry_for(u"Quillmark.QuillmarkMSS"), nullptr);
    try {
        package_modules::entry_for(u"Missing.Class");
        ADD_FAILURE() << "a module that is not there loaded";
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), E_FAIL);
        EXPECT_NE(error.message().to_utf8().find("missing.so"), std::string::npos) << error.message().to_utf8();
    }
    try {
        package_modules::entry_for(u"Outside.Class");
        ADD_FAILURE() << "a module outside the package loaded";
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), E_ACCESSDENIED);
    }
    // Preloaded once, the module is the one every later activation uses.
    EXPECT_EQ(package_modules::preload(), 1u);

    package_folder::set(TEST_PACKAGE_DIR);
    package_modules::reload_manifest();
    std::filesystem::remove_all(folder);
}

// Whether the process has this file mapped: a module loaded from it.
bool mapped(std::filesystem::path const& file) {
    std::ifstream maps{"/proc/self/maps"};
    std::string line;
    while (std::getline(maps, line))
        if (line.find(file.string()) != std::string::npos) return true;
    return false;
}

// A module path that names another file than the one checked, or leads out of the package through a
// link, loads nothing: a NUL or a control character in the name, a link to a file outside, a ".."
// through a folder that is not there to a link outside.
TEST(PackageModules, APathThatLeadsOutOfThePackageLoadsNothing) {
    auto base = std::filesystem::temp_directory_path() / ("module-paths-" + std::to_string(::getpid()));
    auto folder = base / "package";
    auto outside = base / "outside-module.so";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path{TEST_PACKAGE_DIR} / "quillmark.so", outside);
    std::filesystem::create_symlink(outside, folder / "link.so");
    // With a NUL, the system would read "link.so" where the check read the whole name.
    std::string const nul_name = std::string{"link.so"} + '\0' + "x.so";
    std::ofstream{folder / package_modules::manifest_name, std::ios::binary} << "Nul.Class " << nul_name << "\n"
                                                                             << "Control.Class link\x01.so\n"
                                                                             << "Link.Class link.so\n"
                                                                             << "Around.Class gone/../link.so\n";
    package_folder::set(folder);
    package_modules::reload_manifest();
    for (char16_t const* name : {u"Nul.Class", u"Control.Class", u"Link.Class", u"Around.Class"}) {
        std::u16string shown{name};
        try {
            package_modules::entry_for(hstring{name});
            ADD_FAILURE() << std::string(shown.begin(), shown.end()) << ": a module loaded";
        } catch (hresult_error const& error) {
            EXPECT_TRUE(error.code() == E_ACCESSDENIED || error.code() == E_FAIL) << error.message().to_utf8();
        }
    }
    EXPECT_EQ(package_modules::preload(), 0u);
    EXPECT_FALSE(mapped(outside)) << "the module outside the package was loaded";

    package_folder::set(TEST_PACKAGE_DIR);
    package_modules::reload_manifest();
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace quillmark_test
