// The X11 presenter: shows this process's top-level windows on an X display
// a person can see and click.
//
// A host starts it when the DISPLAY environment variable is set. From then
// on each visible top-level window (popups too) is an X window of the same
// place and size (titled with the window's text when shown) showing the
// window's surface; popups (captionless WS_POPUP
// windows: menus, drop-down lists, tooltips) are override-redirect, and no
// window has a window-manager frame: our own caption is dragged through our
// own non-client code. What the windows paint is pushed after each paint,
// and Expose is answered from the surface. The pointer, keys and focus of
// the X windows come in as the window manager's input (the same functions
// the test driver uses), closing a window (WM_DELETE_WINDOW) becomes
// SC_CLOSE, and the desktop takes the X screen's size.
//
// One presenter thread owns the connection. Events for windows it did not
// make, and sizes past what it made, are ignored; a lost connection ends
// the presenter (the windows carry on headless), never the process.
//
// The presenter's thread hands input in as another thread's input: the
// windows' threads must run their messages (the pointer's hit tests are
// sent to them).
//
// While it runs a person answers the windows: a common dialog no script
// answers (platform/commdlg.h) is shown as the platform's own dialog and
// waits for the person, as do the message boxes that dialog raises.
#pragma once

#include <cstdint>
#include <string>

#include "platform/winuser.h"

namespace zv::ui {

// Connects to `display` (null or empty: the DISPLAY variable) and starts
// presenting. False, with the reason in *error, when no display is named,
// it cannot be opened, its screen is not 24-bit true colour, or a
// presenter already runs.
bool StartX11Presenter(const char* display = nullptr, std::string* error = nullptr);
// Stops presenting: the X windows go, the connection is closed, the
// windows stay (headless). Messages sent to the calling thread are answered
// while it waits for the presenter's thread. Harmless when none runs.
void StopX11Presenter();
// Whether a presenter runs (false once its connection was lost).
bool X11PresenterRunning();
// Waits until the presenter has shown everything reported to it before the
// call (windows shown, moved, hidden, pixels painted) and the X server has
// taken it. Run the windows' messages first (paints come from them).
// Messages sent to the calling thread are answered while waiting. False
// when no presenter runs or `timeoutMs` passed first (a guard, not a
// measure).
bool X11PresenterSync(unsigned timeoutMs = 10000);
// The X window showing a top-level window, 0 when none.
uint32_t X11WindowOf(HWND top);

}  // namespace zv::ui
