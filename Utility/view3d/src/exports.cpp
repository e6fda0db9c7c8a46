// The library's exports, the views they reach, and its start and end.
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/screen.h"
#include "platform/sync.h"
#include "platform/threads.h"
#include "platform/winuser.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "rx3d.h"

// The palette messages of the window manager.
#ifndef WM_QUERYNEWPALETTE
#define WM_QUERYNEWPALETTE 0x030F
#endif
#ifndef WM_PALETTECHANGED
#define WM_PALETTECHANGED 0x0311
#endif

namespace zv::rx3d {

namespace {

// Routes exported calls to view objects and runs the window procedure of the window views. The
// shared state g is set up when the library is attached and taken down when it is detached.
// RX3Da_Create enters a window view in the table, and the window's WM_DESTROY takes it out and
// deletes it; the single bitmap view is made by RX3Da_CreateBmp and lasts until detach. Calls that
// take a view handle resolve it by one of three rules, which differ in what an unknown handle
// reaches, and give 0 or do nothing when no object is found.
constexpr int kMaxViews = 7;

// Entries below viewCount are finished views with their window set. RX3Da_Create parks a new view
// at index viewCount, where FindView does not see it until the count goes up.
struct Process {
  CRX3DWnd* views[8] = {};
  int32_t viewCount = 0;
  CRX3DBmp* bitmap = nullptr;
  CRX3DErrorTable* errorTable = nullptr;
  HANDLE terminate = nullptr;
  HANDLE registration = nullptr;
};
Process g;

CRX3DWnd* FindView(const void* handle) {
  if (!handle) return nullptr;
  for (int i = 0; i < g.viewCount; ++i)
    if (g.views[i]->window == handle) return g.views[i];
  return nullptr;
}

// Group A: a window view, else the bitmap view, else the error-table object.
CRX3D* TargetA(const void* handle) {
  if (CRX3DWnd* v = FindView(handle)) return v;
  if (g.bitmap) return g.bitmap;
  return g.errorTable;
}
// Group B: a window view, else the bitmap view.
CRX3D* TargetB(const void* handle) {
  if (CRX3DWnd* v = FindView(handle)) return v;
  return g.bitmap;
}
// Group C: a window view, or the bitmap view for a null handle.
CRX3D* TargetC(const void* handle) {
  // Only a null handle means the bitmap view here; an unknown one gives null, so a stale window
  // handle cannot change the bitmap view's motion or camera.
  if (CRX3DWnd* v = FindView(handle)) return v;
  return handle ? nullptr : g.bitmap;
}

// Closes the gap so that the used entries stay contiguous, then deletes the view. CleanUp has to
// be called before this, and the pointer is dead afterwards.
void RemoveView(CRX3DWnd* view) {
  for (int i = 0; i < g.viewCount; ++i) {
    if (g.views[i] != view) continue;
    for (int j = i; j + 1 < g.viewCount; ++j) g.views[j] = g.views[j + 1];
    g.views[--g.viewCount] = nullptr;
    break;
  }
  delete view;
}

// The tick count is padded with spaces to six places: 1234 gives "  1234" at the end of the name.
// The longest result, 26 characters and an 11-character number, fits the 64 bytes.
std::string Numbered(const char* pattern) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, static_cast<int>(GetTickCount()));
  return text;
}

}  // namespace

LRESULT ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null while CreateWindowExA is still running and after WM_DESTROY, so each case has to test it.
  CRX3DWnd* view = FindView(hwnd);
  switch (msg) {
    case WM_DESTROY:
      if (view) {
        view->CleanUp();
        RemoveView(view);
      }
      return 0;
    case WM_SIZE: {
      const int w = LOWORD(lParam), h = HIWORD(lParam);
      // A size of zero, as a minimised window reports, keeps the last width and height and draws
      // nothing.
      if (view && w >= 1 && h >= 1) {
        view->width = w;
        view->height = h;
        view->Render();
      }
      return 0;
    }
    case WM_PAINT:
      if (view) {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even when nothing is drawn, because they validate the
        // window; without them WM_PAINT would keep coming.
        BeginPaint(hwnd, &ps);
        if (IsWindowEnabled(hwnd) && IsWindowVisible(hwnd)) view->Render();
        EndPaint(hwnd, &ps);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      // Claims the background as erased, as Render covers the window itself and an erase before it
      // would flicker.
      return 1;
    case WM_TIMER:
      if (view && wParam == view->timer) view->Tick();
      return 0;
    case WM_QUERYNEWPALETTE:
      if (view && view->palette) {
        const UINT n = RealizePalette(view->dc);
        if (n) InvalidateRect(hwnd, nullptr, FALSE);
        return static_cast<LRESULT>(n);
      }
      return 0;
    case WM_PALETTECHANGED:
      // The window that caused the change is left out, otherwise its own RealizePalette would
      // trigger the message again without end.
      if (view && view->palette && reinterpret_cast<HWND>(wParam) != hwnd) {
        const UINT n = RealizePalette(view->dc);
        if (n) InvalidateRect(hwnd, nullptr, FALSE);  // the colours shown again
        return static_cast<LRESULT>(n);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace zv::rx3d

using namespace zv::rx3d;

ZV_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g.bitmap = nullptr;
    g.errorTable = new CRX3DErrorTable;
    InitDrawingLock();
    const std::string event = Numbered("JtRX3D_EVE_TerminateApp-%6d");
    g.terminate = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
    // An event that already existed keeps its old state whatever the create call asks for, so it
    // is reset by hand. The last error must be read directly after the create call.
    if (g.terminate && GetLastError() == ERROR_ALREADY_EXISTS) ResetEvent(g.terminate);
    const std::string mutex = Numbered("JtRX3D_MTX_WindowRegister-%6d");
    g.registration = CreateMutexA(nullptr, FALSE, mutex.c_str());
  } else if (reason == DLL_PROCESS_DETACH) {
    if (g.terminate) {
      // The event is manual-reset, so it releases every RX3Da_Create still waiting on it.
      SetEvent(g.terminate);
      CloseHandle(g.terminate);
      g.terminate = nullptr;
    }
    if (g.registration) CloseHandle(g.registration);
    g.registration = nullptr;
    // The lock is gone from here on. The bitmap view's CleanUp does not enter it, and nothing that
    // renders may be called below.
    DeleteDrawingLock();
    if (g.bitmap) {
      g.bitmap->CleanUp();
      delete g.bitmap;
      g.bitmap = nullptr;
    }
    if (g.errorTable) {
      g.errorTable->ClearScene();
      delete g.errorTable;
      g.errorTable = nullptr;
    }
  }
  return TRUE;
}

ZV_EXPORT DWORD RX3Da_CheckDisplayDriver() { return CheckDisplayDriver(); }

ZV_EXPORT HWND RX3Da_Create(HINSTANCE instance, HWND parent, int32_t x, int32_t y, int32_t cx, int32_t cy,
                            int32_t show, DWORD pixelType) {
  if (!instance || !parent || cx <= 0 || cy <= 0 || g.viewCount >= kMaxViews) return nullptr;
  auto* view = new CRX3DWnd;
  g.views[g.viewCount] = view;
  char text[64];
  // The class name is an argument and not the pattern, so its own %s is copied as text: the first
  // view's title is "VQ3D60_%s.dll_0".
  std::snprintf(text, sizeof text, "%s_%d", kClassName, g.viewCount);
  HANDLE waits[2] = {g.terminate, g.registration};
  // The terminate event comes first and wins when both objects are signalled. Only index 1, the
  // registration mutex, lets the creation go on.
  const DWORD got = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (got != WAIT_OBJECT_0 + 1) {
    g.views[g.viewCount] = nullptr;
    delete view;
    return nullptr;
  }
  HWND hwnd = nullptr;
  // Usable only before viewCount goes up, since it clears the entry at that index. A zero error
  // leaves the last error as the failing call set it.
  const auto fail = [&](DWORD error) {
    if (error) SetLastError(error);
    g.views[g.viewCount] = nullptr;
    delete view;
    ReleaseMutex(g.registration);
    return nullptr;
  };
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  // The class outlives its windows, so with no views left it may still be registered; registering
  // it twice would fail.
  if (g.viewCount == 0 && !GetClassInfoExA(instance, kClassName, &existing)) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ViewProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) return fail(GetLastError());
  }
  hwnd = CreateWindowExA(0, kClassName, text, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, y, cx, cy, parent,
                         nullptr, instance, nullptr);
  if (!hwnd) return fail(0);
  view->window = hwnd;
  view->width = cx;
  view->height = cy;
  ++g.viewCount;
  view->dc = GetDC(hwnd);
  const uint32_t code = view->InitPixelFormat(pixelType);
  if (code) {
    // The view is removed before the window is destroyed, so WM_DESTROY finds no view and does not
    // delete it a second time. The error code is set last because DestroyWindow may change it.
    view->CleanUp();
    RemoveView(view);
    DestroyWindow(hwnd);
    SetLastError(code);
    ReleaseMutex(g.registration);
    return nullptr;
  }
  // Released before the window is shown, so the first paint runs without the mutex held.
  ReleaseMutex(g.registration);
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  return hwnd;
}

ZV_EXPORT int32_t RX3Da_CreateBmp(DWORD pixelType) {
  // A second call keeps the view and its picture and changes only the pixel type and view options.
  // An unusable type is reported later, by GetBitmapStream.
  if (!g.bitmap) g.bitmap = new CRX3DBmp;
  g.bitmap->InitPixelFormat(pixelType);
  return 0;
}

ZV_EXPORT DWORD RX3Da_GetBitmapStream(DWORD w, DWORD h, BYTE* buffer, DWORD* size) {
  return g.bitmap ? g.bitmap->GetBitmapStream(w, h, buffer, size) : 0;
}

ZV_EXPORT int32_t RX3Da_SetPicture(void* view, DWORD family, DWORD model, DWORD options, DWORD colourBase) {
  CRX3D* t = TargetA(view);
  // Ids are cut to their low 16 bits, so family 0x10001 arrives as 1; the option flags keep all
  // 32.
  return t ? t->SetPicture(static_cast<uint16_t>(family), static_cast<uint16_t>(model), options,
                           static_cast<uint16_t>(colourBase))
           : 0;
}

ZV_EXPORT int32_t RX3Da_SetDataPath(void* view, const char* folder) {
  CRX3D* t = TargetA(view);
  return t ? t->SetDataPath(folder) : 0;
}

ZV_EXPORT int32_t RX3Da_SetAlertTable(void* view, zv::view3d::AlertItem* items, int32_t count) {
  // A count of 0 passes and reaches the view as an empty table.
  if (!items || count < 0) return 0;
  CRX3D* t = TargetA(view);
  return t ? t->SetAlertTable(items, count) : 0;
}

ZV_EXPORT DWORD RX3Da_GetTroubleTipID(void* view) {
  CRX3D* t = TargetA(view);
  return t ? t->GetTroubleTipID() : 0;
}

ZV_EXPORT DWORD RX3Da_GoNextError(void* view) {
  CRX3D* t = TargetA(view);
  return t ? t->GoNextError() : 0;
}

ZV_EXPORT DWORD RX3Da_GoPrevError(void* view) {
  CRX3D* t = TargetA(view);
  return t ? t->GoPrevError() : 0;
}

ZV_EXPORT int32_t RX3Da_SetAlert(void* view, DWORD status) {
  CRX3D* t = TargetB(view);
  return t ? t->SetAlert(static_cast<uint16_t>(status)) : 0;
}

ZV_EXPORT void RX3Da_SetColor(void* view, DWORD index, DWORD colour) {
  if (CRX3D* t = TargetB(view)) t->SetColor(index, colour);
}

ZV_EXPORT void RX3Da_SetHighlight(void* view, DWORD clearMask, DWORD setMask) {
  if (CRX3D* t = TargetB(view)) t->SetHighlight(clearMask, setMask);
}

ZV_EXPORT void RX3Da_SetObjectColor(void* view, DWORD clearMask, DWORD setMask, DWORD colour) {
  if (CRX3D* t = TargetB(view)) t->SetObjectColor(clearMask, setMask, static_cast<uint16_t>(colour));
}

ZV_EXPORT void RX3Da_SetOption(void* view, DWORD flags) {
  if (CRX3D* t = TargetB(view)) t->SetOption(flags);
}

ZV_EXPORT void RX3Da_SetCamera(void* view, float distance, float angleX, float angleY) {
  if (CRX3D* t = TargetB(view)) t->SetCamera(distance, angleX, angleY);
}

ZV_EXPORT void RX3Da_SetDistance(void* view, float distance) {
  if (CRX3D* t = TargetB(view)) t->SetDistance(distance);
}

ZV_EXPORT void RX3Da_ShowLeftSide(void* view) {
  if (CRX3D* t = TargetB(view)) t->ShowLeftSide();
}

ZV_EXPORT DWORD RX3Da_SetMotionID(void* view, DWORD id) {
  CRX3D* t = TargetC(view);
  return t ? t->SetMotionID(static_cast<uint16_t>(id)) : 0;
}

ZV_EXPORT DWORD RX3Da_SetMotionIDS(void* view, const WORD* ids, int32_t count) {
  CRX3D* t = TargetC(view);
  return t ? t->SetMotionIDS(ids, count) : 0;
}

ZV_EXPORT DWORD RX3Da_GetMotionID(void* view) {
  CRX3D* t = TargetC(view);
  return t ? t->GetMotionID() : 0;
}

ZV_EXPORT DWORD RX3Da_SetCameraID(void* view, DWORD id) {
  CRX3D* t = TargetC(view);
  return t ? t->SetCameraID(static_cast<uint16_t>(id)) : 0;
}

ZV_EXPORT DWORD RX3Da_GetCameraID(void* view) {
  CRX3D* t = TargetC(view);
  return t ? t->GetCameraID() : 0;
}
