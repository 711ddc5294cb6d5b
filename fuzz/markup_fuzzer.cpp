// The markup loader with the application's own metadata: a document given to a page, as the page's
// InitializeComponent gives its own. Failures are errors that name the document; nothing else may
// come of any document.
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/app.h"
#include "platform/foundation/process.h"
#include "platform/headless/headless.h"
#include "platform/xaml/application.h"
#include "platform/xaml/controls.h"

namespace {

using namespace platform::foundation;
namespace xaml = platform::xaml;

std::filesystem::path folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A package of its own, with the page's real document beside the one being fuzzed, which may
    // name the page.
    folder = std::filesystem::temp_directory_path() / ("markup-fuzzer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path{FUZZ_PACKAGE_DIR} / "MainPage.xaml", folder / "MainPage.xaml",
                               std::filesystem::copy_options::overwrite_existing);
    package_folder::set(folder);
    activation_registry::register_module(&Tavolinquester::GetActivationFactory);
    platform::install_backend(platform::headless::backend());
    // The application answers the loader's questions about its types; it lives as long as the process.
    static platform::headless::application_session* const session =
        new platform::headless::application_session{make_delegate<xaml::ApplicationInitializationCallback>(
            [](xaml::ApplicationInitializationCallbackParams*) { (void)make<Tavolinquester::App>(); })};
    (void)session;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    {
        std::ofstream document{folder / "Fuzzed.xaml", std::ios::binary | std::ios::trunc};
        document.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    auto page = make<xaml::Page>();
    try {
        xaml::Application::LoadComponent(page.get(), make<Uri>(hstring{u"ms-appx:///Fuzzed.xaml"}).get(),
                                         xaml::ComponentResourceLocation::Application);
    } catch (hresult_error const&) {
        // A document the loader refuses, with its message: the expected end of most inputs.
    }
    return 0;
}
