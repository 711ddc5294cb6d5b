#include "platform/desktop/picture/x11_picture_output.h"

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <gdk/x11/gdkx.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include "platform/desktop/picture/bgra_visual.h"
#endif

#include <algorithm>
#include <cstring>

#include "platform/desktop/gtk_ptr.h"

namespace platform::desktop {

#ifdef GDK_WINDOWING_X11

namespace {

// Attaches the segment over address space reserved with mmap first. The reservation changes
// nothing for the player; it is there for ThreadSanitizer, which follows mmap but not shmat: a
// segment attached where a finished thread's stack or an unloaded library had been would inherit
// what the sanitizer remembered of those, and the first copies into it would look unordered with
// accesses long gone.
char* attach_segment(int id, std::size_t size) {
    void* reserved = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) return reinterpret_cast<char*>(-1);
    void* attached = shmat(id, reserved, SHM_REMAP);
    if (attached == reinterpret_cast<void*>(-1)) munmap(reserved, size);
    return static_cast<char*>(attached);
}

}  // namespace

// The surface, its window, and one shared-memory image the pictures are copied into.
struct x11_picture_output::connection {
    gobject_ptr<GdkSurface> surface;
    GdkDisplay* display = nullptr;  // the surface's
    gobject_ptr<GdkDisplay> keptDisplay;
    Display* x = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    // The request number of the last put from the segment, until the server is known to be done
    // with it; 0 when none is out.
    unsigned long lastPut = 0;
    bool refused = false;  // the server cannot attach our segments: it is not asked again

    ~connection() {
        // With the connection closed the server has let go of the segment and the GC already.
        bool open = !gdk_display_is_closed(display);
        if (!open) attached = false;
        release_image();
        if (gc && open) XFreeGC(x, gc);
    }

    void release_image() noexcept {
        if (!image) return;
        if (attached) {
            XShmDetach(x, &segment);
            XSync(x, False);  // the server lets go of the segment before it goes
        }
        image->data = nullptr;  // the segment's, not Xlib's to free
        XDestroyImage(image);
        image = nullptr;
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
        segment = {};
        attached = false;
        lastPut = 0;
    }

    // Waits, if it must, until the server has read the last put from the segment. The put asks for
    // the server's completion event, which is there to be read long before the next picture comes,
    // so that a round trip to the server is needed only when it has fallen behind.
    void wait_for_last_put() {
        if (!lastPut) return;
        XEventsQueued(x, QueuedAfterReading);  // reads what has come, without waiting
        if (LastKnownRequestProcessed(x) < lastPut) XSync(x, False);
        lastPut = 0;
    }

    // An image of at least width×height, in a segment the server has attached.
    bool image_for(int width, int height) {
        if (image && image->width >= width && image->height >= height) return true;
        if (refused) return false;
        release_image();
        image = XShmCreateImage(x, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image) return false;
        if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        auto size = static_cast<std::size_t>(image->bytes_per_line) * image->height;
        segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (segment.shmid < 0) {
            release_image();
            return false;
        }
        segment.shmaddr = image->data = attach_segment(segment.shmid, size);
        segment.readOnly = False;
        if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
            shmctl(segment.shmid, IPC_RMID, nullptr);
            release_image();
            return false;
        }
        // A server that cannot reach our memory (another machine's) refuses the attach.
        gdk_x11_display_error_trap_push(display);
        Status accepted = XShmAttach(x, &segment);
        XSync(x, False);
        bool failed = gdk_x11_display_error_trap_pop(display) != 0 || !accepted;
        // Marked for removal now: it goes once both sides let go, even if this process dies.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        attached = !failed;
        refused = failed;
        if (failed) release_image();
        return !failed;
    }
};

std::unique_ptr<x11_picture_output> x11_picture_output::for_widget(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!surface || !GDK_IS_X11_SURFACE(surface) || gdk_surface_is_destroyed(surface)) return nullptr;
    GdkDisplay* display = gdk_surface_get_display(surface);
    Display* x = gdk_x11_display_get_xdisplay(display);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(x, &major, &minor, &pixmaps)) return nullptr;

    Window window = gdk_x11_surface_get_xid(surface);
    XWindowAttributes attributes{};
    gdk_x11_display_error_trap_push(display);
    Status got = XGetWindowAttributes(x, window, &attributes);
    if (gdk_x11_display_error_trap_pop(display) != 0 || !got) return nullptr;
    Visual* visual = attributes.visual;
    if (!holds_bgra_pixels(visual, attributes.depth)) return nullptr;

    auto connection = std::make_unique<struct connection>();
    connection->surface = gobject_ptr<GdkSurface>::retain(surface);
    connection->display = display;
    connection->keptDisplay = gobject_ptr<GdkDisplay>::retain(display);
    connection->x = x;
    connection->window = window;
    connection->visual = visual;
    connection->depth = attributes.depth;
    connection->gc = XCreateGC(x, window, 0, nullptr);
    if (!connection->gc) return nullptr;
    return std::unique_ptr<x11_picture_output>{new x11_picture_output{std::move(connection)}};
}

bool x11_picture_output::serves(GtkWidget* widget) const noexcept {
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    return surface && surface == connection_->surface.get() && !gdk_surface_is_destroyed(surface);
}

bool x11_picture_output::put(std::uint8_t const* data, int width, int height, int stride, int x, int y,
                             cairo_region_t const* region, std::span<overlay const> overlays) {
    auto& c = *connection_;
    if (!data || width <= 0 || height <= 0 || stride < width * 4 || gdk_surface_is_destroyed(c.surface.get()))
        return false;
    // The server copies from the segment when it reads the request: the last one must be done
    // before the segment is written again.
    c.wait_for_last_put();
    if (!c.image_for(width, height)) return false;

    cairo_rectangle_int_t picture{x, y, width, height};
    cairo_region_t* shown = cairo_region_copy(region);
    cairo_region_intersect_rectangle(shown, &picture);
    int rectangles = cairo_region_num_rectangles(shown);
    // A window gone behind GDK's back answers with an error, not a crash of the player.
    gdk_x11_display_error_trap_push(c.display);
    for (int i = 0; i < rectangles; ++i) {
        cairo_rectangle_int_t part;
        cairo_region_get_rectangle(shown, i, &part);
        int left = part.x - x, top = part.y - y;
        for (int row = top; row < top + part.height; ++row)
            std::memcpy(c.image->data + static_cast<std::size_t>(row) * c.image->bytes_per_line + left * 4,
                        data + static_cast<std::size_t>(row) * stride + left * 4,
                        static_cast<std::size_t>(part.width) * 4);
        cairo_rectangle_int_t within{left, top, part.width, part.height};
        auto* image = reinterpret_cast<std::uint8_t*>(c.image->data);
        for (auto const& over : overlays)
            blend_over(image, c.image->bytes_per_line, width, height, over.image, over.x - x, over.y - y, within);
        // The server reads requests in order: the last put's completion says it is done with them all.
        bool last = i == rectangles - 1;
        XShmPutImage(c.x, c.window, c.gc, c.image, left, top, part.x, part.y, static_cast<unsigned>(part.width),
                     static_cast<unsigned>(part.height), last ? True : False);
        if (last) c.lastPut = NextRequest(c.x) - 1;
    }
    XFlush(c.x);
    gdk_x11_display_error_trap_pop_ignored(c.display);
    cairo_region_destroy(shown);
    return true;
}

#else

struct x11_picture_output::connection {};

std::unique_ptr<x11_picture_output> x11_picture_output::for_widget(GtkWidget*) { return nullptr; }
bool x11_picture_output::serves(GtkWidget*) const noexcept { return false; }
bool x11_picture_output::put(std::uint8_t const*, int, int, int, int, int, cairo_region_t const*,
                             std::span<overlay const>) {
    return false;
}

#endif

x11_picture_output::x11_picture_output(std::unique_ptr<connection> connection) noexcept
    : connection_{std::move(connection)} {}
x11_picture_output::~x11_picture_output() = default;

}  // namespace platform::desktop
