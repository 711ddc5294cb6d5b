#include "platform/desktop/dispatcher_source.h"

#include "platform/foundation/process.h"

namespace platform::desktop {

namespace {

gboolean has_work(GSource*, gint* timeout) {
    *timeout = -1;  // no polling: a post wakes the context
    return ui_dispatcher::main().pending() > 0;
}

gboolean has_work_now(GSource*) { return ui_dispatcher::main().pending() > 0; }

// Runs the work that was queued when the loop came here; work queued meanwhile waits for the next
// round, so input and drawing are not starved by work that queues more work.
gboolean run_queued(GSource*, GSourceFunc, gpointer) {
    auto& dispatcher = ui_dispatcher::main();
    try {
        for (std::size_t queued = dispatcher.pending(); queued > 0 && dispatcher.run_one(); --queued) {
        }
    } catch (...) {
        // The dispatcher reports what its work raises; an error out of that reporting has nowhere to go.
        RoFailFastWithErrorContext(to_hresult());
    }
    return G_SOURCE_CONTINUE;
}

GSourceFuncs dispatcher_funcs = {
    .prepare = &has_work,
    .check = &has_work_now,
    .dispatch = &run_queued,
    .finalize = nullptr,
    .closure_callback = nullptr,
    .closure_marshal = nullptr,
};

}  // namespace

dispatcher_source::dispatcher_source() : source_{g_source_new(&dispatcher_funcs, sizeof(GSource))} {
    g_source_set_name(source_, "ui dispatcher");
    g_source_set_priority(source_, G_PRIORITY_DEFAULT);
    GMainContext* context = g_main_context_default();
    g_source_attach(source_, context);
    ui_dispatcher::main().set_wakeup([context] { g_main_context_wakeup(context); });
}

dispatcher_source::~dispatcher_source() {
    ui_dispatcher::main().set_wakeup(nullptr);
    g_source_destroy(source_);
    g_source_unref(source_);
}

}  // namespace platform::desktop
