/*
 * Observes top-level windows over a plain XCB connection of its own. The constructor subscribes to
 * changes below the root window; waitForMappedWindow() then looks through the existing windows and
 * after that follows map events, with matches() comparing title and process in both cases.
 * Property and atom lookups are round trips to the server, and a missing reply counts as "no
 * match" instead of an error. Except for waitForMappedWindow(), the methods that talk to the
 * server expect isConnected() to be true.
 */
#include "host_testing/x11_window_probe.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace zelmo::host::testing {
namespace {

// XCB allocates replies and events with malloc and leaves freeing them to the caller, hence
// std::free as the deleter.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

}  // namespace

X11WindowProbe::X11WindowProbe() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, which has to be released as well;
    // m_connection stays null and so marks the failure.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Selected on the root, this mask reports the mapping of its direct children, the same windows
    // that findViewable() lists.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

X11WindowProbe::~X11WindowProbe() {
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

std::uint32_t X11WindowProbe::atom(const char* name) {
    auto reply = own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

// Prefers the UTF-8 title and falls back to the older WM_NAME. The length of 256 counts 4-byte
// units, so at most 1024 bytes of a title are read.
std::string X11WindowProbe::titleOf(std::uint32_t window) {
    for (std::uint32_t property : {atom("_NET_WM_NAME"), static_cast<std::uint32_t>(XCB_ATOM_WM_NAME)}) {
        auto reply = own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0) {
            return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        }
    }
    return {};
}

std::optional<std::int64_t> X11WindowProbe::processOf(std::uint32_t window) {
    auto reply = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // A missing property, or one of another type, comes back without a value, so the length check
    // covers both.
    if (!reply || xcb_get_property_value_length(reply.get()) != sizeof(std::uint32_t)) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

bool X11WindowProbe::matches(std::uint32_t window, const std::string& title, std::int64_t pid) {
    return titleOf(window) == title && processOf(window) == pid;
}

std::optional<std::uint32_t> X11WindowProbe::findViewable(const std::string& title, std::int64_t pid) {
    auto tree = own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = own(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && matches(children[i], title, pid)) {
            return children[i];
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> X11WindowProbe::waitForMappedWindow(const std::string& title, std::int64_t pid,
                                                                 std::chrono::milliseconds timeout) {
    if (!m_connection) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The subscription is older than this look at the tree, so a window mapped in between is still
    // found through its queued event.
    if (auto window = findViewable(title, pid)) {
        return window;
    }
    pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    for (;;) {
        // Waiting for replies can already have moved events from the socket into XCB's queue,
        // where poll() does not see them, so the queue is emptied before each wait.
        while (auto event = own(xcb_poll_for_event(m_connection))) {
            // The top bit only marks events sent by another client, so it is masked off.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
                if (matches(mapped->window, title, pid)) {
                    return mapped->window;
                }
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Also keeps a negative time from reaching poll(), which would then wait without end.
        if (left.count() <= 0 || xcb_connection_has_error(m_connection)) {
            return std::nullopt;
        }
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}

void X11WindowProbe::requestClose(std::uint32_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

}  // namespace zelmo::host::testing
