/*
 * Shows, raises and activates a window through Qt, then, when the program runs on X11, asks for
 * the activation again through xcb on Qt's own connection. That second step reads the atoms listed
 * on the root window and either sends the window manager a client message or sets the input focus
 * itself.
 */
#include "app/window_activation.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace larkbox {
namespace {

// An xcb reply, freed with free() as xcb asks.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// Waits for a round trip to the server. The 0 lets the server create an unknown name, so
// XCB_ATOM_NONE here means that no reply came.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
  const ReplyPointer<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
          nullptr),
      &std::free);
  return reply ? reply->atom : XCB_ATOM_NONE;
}

// Whether the window manager says it activates windows on request.
bool managerActivates(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeWindow) {
  const xcb_atom_t supported = atomNamed(connection, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE || activeWindow == XCB_ATOM_NONE) return false;
  constexpr std::uint32_t kMostAtoms = 4096;
  const ReplyPointer<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection,
          xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, kMostAtoms), nullptr),
      &std::free);
  // A root window without the property answers with format 0, which counts as no support.
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes and an atom takes four: 240 bytes hold 60 atoms.
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(atoms, atoms + count, activeWindow) != atoms + count;
}

void activateOnX11(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return;
  const xcb_atom_t activeWindow = atomNamed(connection, "_NET_ACTIVE_WINDOW");
  if (managerActivates(connection, screen->root, activeWindow)) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindow;
    message.data.data32[0] = 2;  // source: a pager, acting for the user
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with the substructure masks, because that is where a window manager
    // listens.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
  } else {
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  }
  // xcb only queues these requests, and no reply is awaited that would push them out.
  xcb_flush(connection);
}

}  // namespace

void bringForward(QWidget& window) {
  // Clears the minimised bit alone, so a maximised window comes back maximised.
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    activateOnX11(x11->connection(), static_cast<xcb_window_t>(window.winId()));
}

}  // namespace larkbox
