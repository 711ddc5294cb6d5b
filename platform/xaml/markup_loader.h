#pragma once

#include <filesystem>

#include "platform/foundation/foundation.h"

namespace platform::xaml::markup_loader {

using namespace platform::foundation;

// Where an "ms-appx:///" locator points: inside the application package's folder. Other schemes, and
// paths that would leave the folder, are E_INVALIDARG.
std::filesystem::path resolve(Uri const& locator);

// Builds the component's content from the document: the root element stands for the component
// itself, every other element is created from the platform's classes, known attributes are set, and
// the component's Connect is called for each x:ConnectionId in document order, right after its element
// was created and its attributes were set. A missing document, malformed XML, an unknown element or
// attribute, a connection identifier that is no 32-bit integer, or a failing Connect, is an error
// whose message names the document, the line and the cause.
void load(IInspectable* component, Uri const& locator);

}  // namespace platform::xaml::markup_loader
