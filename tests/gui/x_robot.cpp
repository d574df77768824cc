// What xdotool cannot do for the GUI tests, as a small X client:
//   x_robot clipboard        prints the CLIPBOARD's text (nothing when no
//                            window owns it)
//   x_robot clear            empties the CLIPBOARD (takes it, then leaves)
//   x_robot close WINDOW_ID  asks the window to close, as its title bar's
//                            close button does (WM_DELETE_WINDOW)
// The tests run without a window manager, so nobody else would send that.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kTimeoutMs = 10000;

bool WaitForEvent(Display* display, int type, XEvent* event) {
  for (int waited = 0; waited < kTimeoutMs; waited += 50) {
    while (XPending(display) > 0) {
      XNextEvent(display, event);
      if (event->type == type) return true;
    }
    pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 50);
  }
  return false;
}

int PrintClipboard(Display* display) {
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  if (XGetSelectionOwner(display, clipboard) == None) return 0;
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom target = XInternAtom(display, "UTF8_STRING", False);
  const Atom property = XInternAtom(display, "X_ROBOT_CLIPBOARD", False);
  XConvertSelection(display, clipboard, target, property, window, CurrentTime);
  XEvent event;
  if (!WaitForEvent(display, SelectionNotify, &event)) {
    std::fputs("x_robot: no answer from the clipboard's owner\n", stderr);
    return 1;
  }
  if (event.xselection.property == None) return 0;
  Atom type;
  int format;
  unsigned long count, remaining;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                     &count, &remaining, &data);
  if (data != nullptr) {
    std::fwrite(data, 1, count, stdout);
    XFree(data);
  }
  return 0;
}

int Clear(Display* display) {
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), window, CurrentTime);
  XDestroyWindow(display, window);  // the selection goes with its owner
  XSync(display, False);
  return 0;
}

int Close(Display* display, Window window) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("x_robot: cannot open the display\n", stderr);
    return 2;
  }
  const std::string command = argc > 1 ? argv[1] : "";
  int result = 2;
  if (command == "clipboard") {
    result = PrintClipboard(display);
  } else if (command == "clear") {
    result = Clear(display);
  } else if (command == "close" && argc > 2) {
    result = Close(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  } else {
    std::fputs("usage: x_robot clipboard | clear | close WINDOW_ID\n", stderr);
  }
  XCloseDisplay(display);
  return result;
}
