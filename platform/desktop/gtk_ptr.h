#pragma once

#include <gtk/gtk.h>

#include <exception>
#include <string>
#include <utility>

#include "platform/foundation/dispatcher.h"
#include "platform/foundation/hstring.h"

// Small owners of GTK and GLib objects, and the one way presenters connect to signals. Only
// platform/desktop includes GTK.
namespace platform::desktop {

using namespace platform::foundation;

// A counted reference to a GObject. `retain` takes a reference of its own (and sinks a floating
// one, as a new widget has); `adopt` takes over a full reference the caller owns.
template <typename T>
class gobject_ptr {
public:
    gobject_ptr() noexcept = default;
    static gobject_ptr retain(T* object) noexcept {
        if (object) g_object_ref_sink(object);
        return gobject_ptr{object};
    }
    static gobject_ptr adopt(T* object) noexcept { return gobject_ptr{object}; }

    gobject_ptr(gobject_ptr const& other) noexcept : object_{other.object_} {
        if (object_) g_object_ref(object_);
    }
    gobject_ptr(gobject_ptr&& other) noexcept : object_{std::exchange(other.object_, nullptr)} {}
    gobject_ptr& operator=(gobject_ptr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~gobject_ptr() {
        if (object_) g_object_unref(object_);
    }

    T* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    void reset() noexcept { gobject_ptr{}.swap(*this); }
    void swap(gobject_ptr& other) noexcept { std::swap(object_, other.object_); }

private:
    explicit gobject_ptr(T* object) noexcept : object_{object} {}
    T* object_ = nullptr;
};

// A string GLib allocated, freed with g_free.
class gchar_ptr {
public:
    explicit gchar_ptr(gchar* text = nullptr) noexcept : text_{text} {}
    gchar_ptr(gchar_ptr const&) = delete;
    gchar_ptr& operator=(gchar_ptr const&) = delete;
    ~gchar_ptr() { g_free(text_); }
    char const* get() const noexcept { return text_; }
    explicit operator bool() const noexcept { return text_ != nullptr; }

private:
    gchar* text_;
};

// What an exception leaving a GTK callback becomes: it must not cross GTK's C frames, so it is
// raised again from the UI queue, where the application reports it as unhandled.
inline void report_current_exception() noexcept {
    try {
        foundation::ui_dispatcher::main().post([error = std::current_exception()] { std::rethrow_exception(error); });
    } catch (...) {
    }
}

// A signal handler that is disconnected when its owner goes, unless the instance already dropped it.
class signal_connection {
public:
    signal_connection() noexcept = default;
    signal_connection(gpointer instance, gulong id) noexcept
        : instance_{gobject_ptr<GObject>::adopt(G_OBJECT(g_object_ref(instance)))}, id_{id} {}
    signal_connection(signal_connection&&) noexcept = default;
    signal_connection& operator=(signal_connection&& other) noexcept {
        disconnect();
        instance_ = std::move(other.instance_);
        id_ = std::exchange(other.id_, 0);
        return *this;
    }
    ~signal_connection() { disconnect(); }

    void disconnect() noexcept {
        if (instance_ && id_ && g_signal_handler_is_connected(instance_.get(), id_))
            g_signal_handler_disconnect(instance_.get(), id_);
        instance_.reset();
        id_ = 0;
    }
    // Runs `change` without this handler hearing of it: for setting a widget from its control.
    template <typename Change>
    void quietly(Change&& change) {
        if (instance_ && id_) g_signal_handler_block(instance_.get(), id_);
        std::forward<Change>(change)();
        if (instance_ && id_) g_signal_handler_unblock(instance_.get(), id_);
    }

private:
    gobject_ptr<GObject> instance_;
    gulong id_ = 0;
};

namespace detail {
template <typename Member>
struct signal_member;
// A member `R Target::m(Args...)` as a signal handler `R (gpointer instance, Args..., gpointer target)`.
template <typename Target, typename R, typename... Args>
struct signal_member<R (Target::*)(Args...)> {
    using target = Target;
    template <R (Target::*member)(Args...)>
    static R call(gpointer, Args... args, gpointer data) noexcept {
        try {
            return (static_cast<Target*>(data)->*member)(args...);
        } catch (...) {
            report_current_exception();
            return R();
        }
    }
};
}  // namespace detail

// Connects `member` of `target` to the instance's signal. The member takes the signal's arguments
// after the instance; an exception it raises is reported, not passed into GTK.
template <auto member>
[[nodiscard]] signal_connection connect(gpointer instance, char const* signal,
                                        typename detail::signal_member<decltype(member)>::target* target) {
    auto handler = &detail::signal_member<decltype(member)>::template call<member>;
    return signal_connection{instance, g_signal_connect(instance, signal, G_CALLBACK(handler), target)};
}

inline std::string utf8(foundation::hstring const& text) { return text.to_utf8(); }

}  // namespace platform::desktop
