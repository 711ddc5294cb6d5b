#pragma once

// The side the platform runs on: the desktop for the player, the headless side for tests. The
// program's entry installs one before the application starts; what runs the UI loop, shows a picker
// or shows a dialog asks the installed one.
namespace platform {

namespace xaml {
class application_host;
}
namespace storage {
class picker_backend;
}
namespace popups {
class dialog_backend;
}

struct backend {
    xaml::application_host& host;
    storage::picker_backend& picker;
    popups::dialog_backend& dialogs;
};

// From now on the platform runs on `chosen`, which must live as long as it is used. Installing
// again puts another in its place (a test's own, say). Installing is also where the element classes
// of the platform's other areas (the media element) join the markup's, the first time.
void install_backend(backend const& chosen);
// No backend from now on: what needs one fails until another is installed.
void remove_backend() noexcept;
// The installed backend; without one, an E_ILLEGAL_METHOD_CALL error that says so.
backend const& installed_backend();

}  // namespace platform
