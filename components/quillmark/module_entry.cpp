#include <cstdlib>
#include <mutex>
#include <type_traits>

#include "components/quillmark/libav.h"
#include "components/quillmark/quillmark_statics.h"

namespace {

// libav reports what it meets on the process's standard error; a player keeps quiet unless asked:
// QUILLMARK_AV_LOG=<libav level> (for example 32 for information) lets it speak.
void quiet_libav() {
    static std::once_flag once;
    std::call_once(once, [] {
        char const* level = std::getenv("QUILLMARK_AV_LOG");
        av_log_set_level(level ? std::atoi(level) : AV_LOG_QUIET);
    });
}

}  // namespace

// The module's entry: the factory of the one class it implements.
extern "C" __attribute__((visibility("default"))) platform::foundation::hresult platform_module_get_activation_factory(
    platform::foundation::hstring const& class_name, platform::foundation::IActivationFactory** factory) noexcept {
    using namespace platform::foundation;
    if (!factory) return E_POINTER;
    *factory = nullptr;
    try {
        if (class_name != platform::quillmark::class_name)
            throw hresult_class_not_registered{
                hstring::from_utf8("The class \"" + class_name.to_utf8() + "\" is not in the Quillmark module.")};
        quiet_libav();
        *factory = make<quillmark::quillmark_statics>().detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

// The entry must match what the platform calls.
static_assert(std::is_same_v<decltype(&platform_module_get_activation_factory), platform::foundation::module_entry>);
