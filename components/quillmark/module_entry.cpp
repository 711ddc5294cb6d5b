/*
 * Answers the platform's request for an activation factory: one class name gets a new factory, and
 * any other name, like any exception, ends as an error code with the out pointer left null.
 */
#include <type_traits>

#include "components/quillmark/libav/libav_log.h"
#include "components/quillmark/quillmark_statics.h"

// The module's entry: the factory of the one class it implements.
extern "C" __attribute__((visibility("default"))) platform::foundation::hresult platform_module_get_activation_factory(
    platform::foundation::hstring const& class_name, platform::foundation::IActivationFactory** factory) noexcept {
    using namespace platform::foundation;
    if (!factory) return E_POINTER;
    *factory = nullptr;
    // The function is noexcept and its caller expects a code, so an exception that got past this
    // block would end the process.
    try {
        if (class_name != platform::quillmark::class_name)
            throw hresult_class_not_registered{
                hstring::from_utf8("The class \"" + class_name.to_utf8() + "\" is not in the Quillmark module.")};
        quillmark::take_libav_log();
        *factory = make<quillmark::quillmark_statics>().detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

// The entry must match what the platform calls.
static_assert(std::is_same_v<decltype(&platform_module_get_activation_factory), platform::foundation::module_entry>);
