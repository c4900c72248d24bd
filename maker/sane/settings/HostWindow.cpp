/*
 * Finds the topmost X11 window of a given process by walking the window manager's client list and
 * comparing the process id each window publishes. One connection serves the whole search and
 * closes on return, while the helpers fetch each atom and property with a blocking round trip. No
 * display, no list and no matching window all give 0.
 */
#include "HostWindow.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Enough for any desktop's windows; a longer list is read no further.
constexpr uint32_t MostListedWindows = 4096;

// xcb allocates replies with malloc and leaves them to the caller, hence free as the deleter.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 1 means only-if-exists: an unknown name yields XCB_ATOM_NONE, which `values` answers
    // with an empty list.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a property of the window; empty when it has none.
std::vector<uint32_t> values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                             xcb_atom_t type, uint32_t most) {
    if (property == XCB_ATOM_NONE) return {};
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, most),
                               nullptr),
        &std::free);
    // An absent property still brings a reply, with format 0 and no type, so a null check alone
    // would not do.
    if (!reply || reply->format != 32 || reply->type != type) return {};
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<uint32_t>(data, data + (count > 0 ? count : 0));
}

} // namespace

uint32_t hostWindow(pid_t host) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || host <= 1) return 0;
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    // xcb_connect returns an object even when it fails, so the error state has to be asked for.
    if (!connection || xcb_connection_has_error(connection.get())) return 0;
    xcb_connection_t* c = connection.get();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // A display of ":0.1" gives screenNumber 1, so one step reaches the second screen.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) return 0;
    const xcb_window_t root = screens.data->root;

    // Bottom to top; a window manager without the stacking list may still have the plain one.
    std::vector<uint32_t> listed =
        values(c, root, atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, MostListedWindows);
    if (listed.empty())
        listed = values(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, MostListedWindows);
    const xcb_atom_t pidProperty = atom(c, "_NET_WM_PID");
    uint32_t topmost = 0;
    for (auto window = listed.rbegin(); window != listed.rend(); ++window) {
        const std::vector<uint32_t> pid = values(c, *window, pidProperty, XCB_ATOM_CARDINAL, 1);
        if (pid.empty() || pid[0] != static_cast<uint32_t>(host)) continue;
        // A window that is not transient wins at once, even below its own dialog; a dialog is only
        // remembered, as the answer when nothing else matches.
        if (values(c, *window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1).empty()) return *window;
        if (!topmost) topmost = *window;
    }
    return topmost;
}
