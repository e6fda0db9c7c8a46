// Pixel formats and OpenGL rendering contexts over Mesa's EGL without a
// display (platform/wgl.h).
#include "platform/wgl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gdi/gdi_internal.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "ui/wm/wm_internal.h"

namespace {

// Format numbers start at 1 because 0 means "no format set" in FormatLocked. A number must lie
// within 1 to kFormatCount to pass the checks in DescribePixelFormat and SetPixelFormat.
constexpr int kWindowFormat = 1;
constexpr int kBitmapFormat = 2;
constexpr int kFormatCount = 2;

// One rendering context behind an HGLRC. Its pbuffer is made in wglMakeCurrent, not at creation,
// because the size follows the DC; width and height record that size so that an unchanged one
// reuses the surface. The fields dc and owner are meaningful while current is true.
struct Context {
  EGLContext egl = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  int format = 0;
  int width = 0;
  int height = 0;
  HDC dc = nullptr;            // the DC it draws to while current
  std::thread::id owner;       // the thread it is current on
  bool current = false;
};

// State shared by all threads. The mutex guards the other fields, and the functions whose names
// end in Locked expect the caller to hold it.
struct State {
  std::mutex mu;
  bool started = false;
  bool failed = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  std::map<HWND, int> windowFormats;
  // Memory and screen DCs: the DC object the format was set on, so that a
  // handle given again to a new DC does not inherit it.
  std::map<HDC, std::pair<std::weak_ptr<zv::gdi::DcObject>, int>> dcFormats;
  std::map<HGLRC, std::unique_ptr<Context>> contexts;
  // Counted from 1 so that the first handle does not come out null.
  uintptr_t next = 1;
};

// Allocated once and not freed, so it stays usable while static objects are destroyed at exit.
State& S() {
  static auto* s = new State;
  return *s;
}

// The handle current on this thread. Context::current and Context::owner hold the same fact for
// other threads, so both sides must change together.
thread_local HGLRC t_current = nullptr;

// Starts EGL on Mesa's surfaceless platform once; false when that fails.
bool StartLocked(State& s) {
  if (s.started) return !s.failed;
  // Failure is recorded before the first step, so each early return below leaves it set and later
  // calls return false without trying again.
  s.started = true;
  s.failed = true;
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) return false;
  s.display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (s.display == EGL_NO_DISPLAY) return false;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(s.display, &major, &minor)) return false;
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                               EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                               EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(s.display, attributes, &s.config, 1, &count) || count < 1) return false;
  if (!eglBindAPI(EGL_OPENGL_API)) return false;
  s.failed = false;
  return true;
}

bool IsDc(HDC hdc) { return zv::gdi::Get<zv::gdi::DcObject>(hdc) != nullptr; }

// Returns the format set for hdc, or 0. A window's DC is looked up by its window, so the DCs of
// one window share a format; other DCs are looked up by handle.
int FormatLocked(State& s, HDC hdc) {
  if (HWND w = WindowFromDC(hdc)) {
    auto it = s.windowFormats.find(w);
    return it == s.windowFormats.end() ? 0 : it->second;
  }
  auto it = s.dcFormats.find(hdc);
  if (it == s.dcFormats.end()) return 0;
  // The entry counts if its weak pointer still leads to the object that hdc names now. Otherwise
  // the handle has passed to another DC or names none, so the entry is dropped and the answer is
  // 0.
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!dc || it->second.first.lock() != dc) {
    s.dcFormats.erase(it);
    return 0;
  }
  return it->second.second;
}

// The size of what hdc draws on.
void SurfaceSize(HDC hdc, int* width, int* height) {
  *width = 1;
  *height = 1;
  if (HWND w = WindowFromDC(hdc)) {
    RECT r{};
    if (GetClientRect(w, &r)) {
      *width = r.right - r.left;
      *height = r.bottom - r.top;
    }
  } else if (GetObjectType(hdc) == OBJ_MEMDC) {
    BITMAP bm{};
    if (HGDIOBJ b = GetCurrentObject(hdc, OBJ_BITMAP); b && GetObjectW(b, sizeof bm, &bm)) {
      *width = bm.bmWidth;
      *height = bm.bmHeight;
    }
  } else {
    *width = GetDeviceCaps(hdc, HORZRES);
    *height = GetDeviceCaps(hdc, VERTRES);
  }
  // A window with an empty client area gives 0 by 0, and a failed query leaves the initial 1 by 1;
  // the lower bound keeps the pbuffer from getting an empty size.
  if (*width < 1) *width = 1;
  if (*height < 1) *height = 1;
}

// Reads the context's colour buffer (current on this thread) and draws it
// into its DC as a 24-bit bottom-up DIB.
void ShowPixels(const Context& c) {
  if (!c.dc) return;
  glFinish();
  // DIB rows are padded to 4 bytes: a width of 5 gives 15 + 3 = 18, rounded down to 16, while a
  // width of 4 stays at 12. The pack alignment of 4 below makes glReadPixels pad the same way.
  const size_t row = (static_cast<size_t>(c.width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> pixels(row * static_cast<size_t>(c.height));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, c.width, c.height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = c.width;
  // A positive height puts the bottom row first, which is also the row order of glReadPixels, so
  // the image needs no flipping.
  bmi.bmiHeader.biHeight = c.height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  bmi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(c.dc, 0, 0, static_cast<DWORD>(c.width), static_cast<DWORD>(c.height), 0, 0, 0,
                    static_cast<UINT>(c.height), pixels.data(), &bmi, DIB_RGB_COLORS);
}

// Releases the thread's current context; a single-buffered one puts its
// pixels into its DC first.
void ReleaseCurrentLocked(State& s) {
  if (!t_current) return;
  auto it = s.contexts.find(t_current);
  t_current = nullptr;
  if (it == s.contexts.end()) return;
  Context& c = *it->second;
  // The pixels must be read while the context is still current and c.dc is still set, so this
  // comes before eglMakeCurrent and the resets below.
  if (c.format == kBitmapFormat) ShowPixels(c);
  eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  c.current = false;
  c.dc = nullptr;
}

void Describe(int format, PIXELFORMATDESCRIPTOR* p) {
  std::memset(p, 0, sizeof *p);
  p->nSize = sizeof *p;
  p->nVersion = 1;
  p->dwFlags = format == kWindowFormat
                   ? PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT
                   : PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT;
  p->iPixelType = PFD_TYPE_RGBA;
  p->cColorBits = 24;
  p->cRedBits = 8;
  p->cRedShift = 16;
  p->cGreenBits = 8;
  p->cGreenShift = 8;
  p->cBlueBits = 8;
  p->cBlueShift = 0;
  p->cDepthBits = 32;
  p->iLayerType = PFD_MAIN_PLANE;
}

}  // namespace

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
  if (!IsDc(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!ppfd || ppfd->nSize != sizeof(PIXELFORMATDESCRIPTOR) || !(ppfd->dwFlags & PFD_SUPPORT_OPENGL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The bitmap flag alone decides; colour and depth wishes are not compared. A request with both
  // the window and the bitmap flag gets format 2.
  return (ppfd->dwFlags & PFD_DRAW_TO_BITMAP) ? kBitmapFormat : kWindowFormat;
}

int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd) {
  if (!IsDc(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // With a null ppfd the caller just learns the number of formats, and iPixelFormat is not
  // checked.
  if (ppfd) {
    if (iPixelFormat < 1 || iPixelFormat > kFormatCount) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    PIXELFORMATDESCRIPTOR d;
    Describe(iPixelFormat, &d);
    std::memcpy(ppfd, &d, nBytes < sizeof d ? nBytes : sizeof d);
  }
  return kFormatCount;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (format < 1 || format > kFormatCount) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return FALSE;
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  const int now = FormatLocked(s, hdc);
  // A format can be set once: after format 1, setting 1 again succeeds and setting 2 fails.
  if (now) {
    if (now == format) return TRUE;
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return FALSE;
  }
  if (HWND w = WindowFromDC(hdc))
    s.windowFormats[w] = format;
  else
    s.dcFormats[hdc] = {dc, format};
  return TRUE;
}

int GetPixelFormat(HDC hdc) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return FormatLocked(s, hdc);
}

HGLRC wglCreateContext(HDC hdc) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // Checked before StartLocked, so a DC without a format does not start EGL.
  const int format = FormatLocked(s, hdc);
  if (!format) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  if (!StartLocked(s)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto c = std::make_unique<Context>();
  c->egl = eglCreateContext(s.display, s.config, EGL_NO_CONTEXT, nullptr);
  if (c->egl == EGL_NO_CONTEXT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  c->format = format;
  // Handles are multiples of 16: the first is 0x10, the second 0x20. The counter only goes up, so
  // a deleted context's handle is not given to the next one.
  auto h = reinterpret_cast<HGLRC>(s.next++ << 4);
  s.contexts[h] = std::move(c);
  return h;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!hglrc) {
    ReleaseCurrentLocked(s);
    return TRUE;
  }
  auto it = s.contexts.find(hglrc);
  if (it == s.contexts.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Context& c = *it->second;
  // A context can be current on one thread at a time; making it current again on its own thread
  // passes.
  if (c.current && c.owner != std::this_thread::get_id()) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  if (!IsDc(hdc) || FormatLocked(s, hdc) != c.format) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return FALSE;
  }
  // The checks above come first so that a refused call leaves the old context current; a failure
  // from here on leaves the thread with none. The release must also precede eglDestroySurface,
  // since c may itself be the current context with pixels still to be shown.
  ReleaseCurrentLocked(s);
  int width = 1, height = 1;
  SurfaceSize(hdc, &width, &height);
  // A window that grew from 640 by 480 to 800 by 600 gets a new pbuffer at the next
  // wglMakeCurrent, without the old contents.
  if (c.surface == EGL_NO_SURFACE || width != c.width || height != c.height) {
    if (c.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, c.surface);
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    c.surface = eglCreatePbufferSurface(s.display, s.config, size);
    c.width = width;
    c.height = height;
    if (c.surface == EGL_NO_SURFACE) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
  }
  if (!eglMakeCurrent(s.display, c.surface, c.surface, c.egl)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  c.current = true;
  c.owner = std::this_thread::get_id();
  c.dc = hdc;
  t_current = hglrc;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC hglrc) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = s.contexts.find(hglrc);
  if (it == s.contexts.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Context& c = *it->second;
  if (c.current) {
    if (c.owner != std::this_thread::get_id()) {
      SetLastError(ERROR_BUSY);
      return FALSE;
    }
    // Detaches the context before its surface and context are destroyed. The map is not changed by
    // this, so the iterator and c stay valid.
    ReleaseCurrentLocked(s);
  }
  if (c.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, c.surface);
  eglDestroyContext(s.display, c.egl);
  s.contexts.erase(it);
  return TRUE;
}

HGLRC wglGetCurrentContext() { return t_current; }

HDC wglGetCurrentDC() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = t_current ? s.contexts.find(t_current) : s.contexts.end();
  return it == s.contexts.end() ? nullptr : it->second->dc;
}

BOOL SwapBuffers(HDC hdc) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = t_current ? s.contexts.find(t_current) : s.contexts.end();
  if (it == s.contexts.end() || !hdc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Context& c = *it->second;
  const HWND w = WindowFromDC(hdc);
  // Besides the DC given to wglMakeCurrent, another DC of the same window is accepted.
  if (c.dc != hdc && !(w && w == WindowFromDC(c.dc))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // ShowPixels draws into c.dc, so hdc takes its place for the call. The old DC is then restored,
  // because wglGetCurrentDC and the next release rely on it.
  const HDC drawn = c.dc;
  c.dc = hdc;
  ShowPixels(c);
  c.dc = drawn;
  zv::wm::ShowWindowDc(hdc);
  return TRUE;
}

BOOL GdiFlush() { return TRUE; }
