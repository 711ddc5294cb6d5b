#include "app/app.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/foundation/process.h"

// The process entry: records how the process was started, registers the application module's
// classes, puts the platform on the desktop, and runs the application entry with the command-line
// arguments.
int main(int argc, char** argv) {
    using namespace platform::foundation;
    process_start::record(argc, argv);
    activation_registry::register_module(&Tavolinquester::GetActivationFactory);
    platform::install_backend(platform::desktop::backend());

    std::vector<hstring> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) arguments.push_back(hstring::from_utf8(argv[i]));
    try {
        return Tavolinquester::ApplicationEntry(arguments);
    } catch (hresult_error const& error) {
        Tavolinquester::FailFast(error);
    }
}
