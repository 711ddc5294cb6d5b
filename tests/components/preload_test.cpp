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

}  // namespace
}  // namespace quillmark_test
