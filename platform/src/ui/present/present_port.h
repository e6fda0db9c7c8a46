// The one seam between the window manager and whatever shows its windows.
//
// Out: the window manager tells the port when a top-level window (popups
// too) is shown, moved or hidden, when its title was set and when pixels of
// its surface changed.
// These calls come with the window manager's lock held: a port records what
// it is told and returns; it never calls back into the window manager from
// them (a presenter thread reads the surface later through SurfacePixels).
//
// In: a port (the headless one of the test driver, or a presenter showing
// real windows) hands the user's actions to the functions below, which work
// as the system's input does: pointer moves hit-test windows, buttons click
// them, keys go to the focus window through the input queue.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/winuser.h"

namespace zv::wm {

class PresentPort {
 public:
  virtual void TopLevelShown(HWND top, const RECT& screenRect) = 0;
  // A shown window moved or changed size (its surface has the new size).
  virtual void TopLevelMoved(HWND top, const RECT& screenRect) = 0;
  virtual void TopLevelHidden(HWND top) = 0;
  // rect in the surface's coordinates (the window rectangle's origin at 0, 0)
  virtual void SurfaceDamaged(HWND top, const RECT& rect) = 0;
  // A top-level window's text (its title) was set; it may be hidden.
  virtual void TopLevelTitleChanged(HWND /*top*/) {}
  // Whether a person sees these windows and answers them (a presenter's
  // port): a common dialog no script answers waits for them then, instead
  // of being cancelled at once.
  virtual bool PersonAnswers() const { return false; }
  // Whether the port reads surfaces from a thread of its own, at any time
  // (a presenter's): window DCs then keep pixels of their own until they
  // are given back, instead of drawing on the surface.
  virtual bool ReadsSurfacesMeanwhile() const { return false; }

 protected:
  ~PresentPort() = default;
};

// The port in use (none: nothing is told). Set and unset it while no
// window of the process is being shown.
void SetPresentPort(PresentPort* port);
PresentPort* CurrentPresentPort();
// Whether the port in use has a person answering (false with none).
bool PersonAnswers();

// The pixels of a top-level window's surface (0x00RRGGBB, rows top down).
bool SurfacePixels(HWND top, std::vector<uint32_t>* pixels, int* width, int* height);

// --- The input side ---------------------------------------------------------

enum class Button { kLeft, kRight, kMiddle };

// The pointer moved to a screen point.
void InputPointerMove(POINT screen);
// A button went down or up at a screen point.
void InputButton(Button button, bool down, POINT screen);
// The wheel turned by `delta` (WHEEL_DELTA a notch) at a screen point.
void InputWheel(int delta, POINT screen);
// A key went down or up (virtual key, scan code, KEYEVENTF_* flags).
void InputKey(BYTE vk, BYTE scan, DWORD flags);
// A character typed that the US layout has no key for (a presenter's
// keyboard layout may differ): WM_CHAR with the UTF-16 unit to the window
// keys go to.
void InputChar(char16_t c);
// The presenter's window of `top` gained or lost the keyboard focus.
void InputFocus(HWND top, bool gained);
// The user asked to close a top-level window (WM_SYSCOMMAND SC_CLOSE).
void InputClose(HWND top);
// The screen's size changed (the desktop's settings; WM_DISPLAYCHANGE to
// the top-level windows).
void InputScreenSize(int width, int height);

}  // namespace zv::wm
