// The window view: a child window that shows the device picture and
// animates it with a timer.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/sysinfo.h"
#include "platform/winuser.h"
#include "platform/winuser_menu.h"
#include "rx3d.h"

namespace zv::rx3d {

constexpr UINT_PTR kTimerId = 398;

// The window views' last picture, shared by all of them.
struct LastPicture {
  uint16_t family = 0, model = 0;
  uint32_t options = 0;
};
LastPicture g_lastPicture;

namespace {

// How fast the processor draws: the processor count times a factor of its
// architecture, level and model (the low byte of that).
uint8_t ProcessorRating() {
  // The result is cut to a byte. Two processors of factor 2 rate 4; an architecture not listed
  // here, such as x64, rates 0 whatever the count.
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  int factor = 0;
  switch (si.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
      if (si.wProcessorLevel == 3 || si.wProcessorLevel == 4)
        factor = 0;
      else if (si.wProcessorLevel == 5 || si.wProcessorLevel <= 2)
        factor = 1;
      else if (si.wProcessorLevel == 6)
        factor = (si.wProcessorRevision >> 8) < 5 ? 1 : 2;
      else
        factor = 2;
      break;
    case PROCESSOR_ARCHITECTURE_MIPS:
    case PROCESSOR_ARCHITECTURE_ALPHA:
      factor = 2;
      break;
    case PROCESSOR_ARCHITECTURE_PPC:
      factor = (si.wProcessorLevel == 1 || si.wProcessorLevel == 3 || si.wProcessorLevel == 4) ? 1 : 2;
      break;
    default:
      factor = 0;
      break;
  }
  return static_cast<uint8_t>(si.dwNumberOfProcessors * static_cast<DWORD>(factor));
}

// Takes one channel out of a palette index and spreads it over 0 to 255. Index 43 with 3 bits at
// shift 3 gives 5, hence 182. Widths other than 1 to 3 give 0.
BYTE Component(int index, int bits, int shift) {
  const int v = (index >> shift) & ((1 << bits) - 1);
  switch (bits) {
    case 1:
      return static_cast<BYTE>(v * 255);
    case 2:
      return static_cast<BYTE>(v * 85);
    case 3: {
      static const BYTE k3[8] = {0, 36, 73, 109, 146, 182, 219, 255};
      return k3[v];
    }
    default:
      return 0;
  }
}

// The logical palette of a format that needs one.
HPALETTE MakePalette(const PIXELFORMATDESCRIPTOR& pfd) {
  if (pfd.cColorBits > 8) return nullptr;
  const int n = 1 << pfd.cColorBits;
  // LOGPALETTE already contains one entry, so the buffer has one to spare.
  std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(n));
  auto* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(n);
  PALETTEENTRY* e = lp->palPalEntry;
  for (int i = 0; i < n; ++i) {
    e[i].peRed = Component(i, pfd.cRedBits, pfd.cRedShift);
    e[i].peGreen = Component(i, pfd.cGreenBits, pfd.cGreenShift);
    e[i].peBlue = Component(i, pfd.cBlueBits, pfd.cBlueShift);
    e[i].peFlags = 0;
  }
  // The indexes below only fit the 3-3-2 layout tested here. They replace computed colours with
  // exact ones: index 3 would get red 109 and gets 128.
  if (pfd.cColorBits == 8 && pfd.cRedBits == 3 && pfd.cRedShift == 0 && pfd.cGreenBits == 3 &&
      pfd.cGreenShift == 3 && pfd.cBlueBits == 2 && pfd.cBlueShift == 6) {
    static const struct {
      int index;
      uint32_t colour;
    } kSystem[] = {{3, 0x000080},   {24, 0x008000},  {27, 0x008080},  {64, 0x800000},
                   {67, 0x800080},  {88, 0x808000},  {173, 0xC0C0C0}, {181, 0xC0DCC0},
                   {236, 0xF0CAA6}, {247, 0xF0FBFF}, {164, 0xA4A0A0}, {91, 0x808080}};
    for (const auto& s : kSystem) {
      e[s.index].peRed = static_cast<BYTE>(s.colour & 0xFF);
      e[s.index].peGreen = static_cast<BYTE>((s.colour >> 8) & 0xFF);
      e[s.index].peBlue = static_cast<BYTE>((s.colour >> 16) & 0xFF);
    }
  }
  return CreatePalette(lp);
}

// Corrects by one turn at most, so the input must lie above -540 and not above 540. 270 becomes
// -90, and -180 becomes 180.
float IntoHalfTurn(float a) {
  if (a > 180.0f) return a - 360.0f;
  if (a <= -180.0f) return a + 360.0f;
  return a;
}

}  // namespace

// Returns 0 when done, 1 for an unknown type, or the Windows error of the pixel format call that
// failed.
uint32_t CRX3DWnd::InitPixelFormat(uint32_t type) {
  if (type != 1 && type != 2) return 1;
  PIXELFORMATDESCRIPTOR pfd = PixelDescriptor(type == 1 ? 0x65 : 0x25);
  const int format = ChoosePixelFormat(dc, &pfd);
  if (!format) return GetLastError();
  const int level = type == 1 ? 0 : 2;
  // Slower machines get view options 0x12. Type 2 adds 2 to the rating, so a rating of 2 is enough
  // there, while type 1 needs 4.
  if (static_cast<uint8_t>(ProcessorRating() + level) < 4) viewOptions = 0x12;
  // The format has to be set before wglCreateContext, and Windows allows it only once per window.
  if (!SetPixelFormat(dc, format, &pfd)) return GetLastError();
  PIXELFORMATDESCRIPTOR chosen{};
  DescribePixelFormat(dc, format, sizeof chosen, &chosen);
  // The palette must be selected and realized in the window's DC before anything is drawn through
  // it.
  if (chosen.dwFlags & PFD_NEED_PALETTE) {
    palette = MakePalette(chosen);
    if (palette) {
      previousPalette = SelectPalette(dc, palette, FALSE);
      RealizePalette(dc);
    }
  }
  rc = wglCreateContext(dc);
  return 0;
}

// Can be called freely: a running timer is kept, and a failed SetTimer leaves 0, so the next call
// tries again. Ticks come every 100 ms.
void CRX3DWnd::StartTimer() {
  if (timer) return;
  timer = SetTimer(window, kTimerId, 100, nullptr);
}

void CRX3DWnd::StopTimer() {
  if (timer) KillTimer(window, timer);
  timer = 0;
}

int32_t CRX3DWnd::SetPicture(uint16_t f, uint16_t m, uint32_t o, uint16_t colour) {
  EnterDrawing();
  ClearScene();
  // Set before loading, since Layout reads options to choose the parts.
  family = f;
  model = m;
  options = o;
  const bool loaded = FindAndLoad(true);
  if (loaded) {
    Layout();
    colourBase = colour;
  }
  // Left before Render is called below, because Render enters the drawing section itself.
  LeaveDrawing();
  if (!loaded) {
    // A failed load leaves no picture and no timer; the caller gets 0.
    family = model = 0;
    options = 0;
    StopTimer();
    return 0;
  }
  if (viewOptions & kInstant) {
    currentDistance = baseDistance;
    currentAngleX = 30.0f;
    currentAngleY = -30.0f;
    Render();
  } else {
    // Nothing is drawn here; the first picture comes from a timer tick.
    StartTimer();
  }
  return 1;
}

void CRX3DWnd::SetOption(uint32_t flags) {
  viewOptions = flags;
  if (flags & kInstant) {
    viewOptions = (flags & 0x0F) | kResetCamera;
    ResetCamera();
    Render();
    return;
  }
  if (flags & kResetCamera) ResetCamera();
  StartTimer();
  Render();
}

int32_t CRX3DWnd::SetAlertTable(zv::view3d::AlertItem* items, int32_t count) {
  if (data.alerts.empty()) return 0;
  const int32_t n = CRX3D::SetAlertTable(items, count);
  // Instant mode jumps to the alert's camera at once; otherwise Tick moves there step by step.
  if (viewOptions & kInstant) {
    CameraFromCurrentAlert();
    Render();
  } else {
    StartTimer();
  }
  return n;
}

void CRX3DWnd::SetHighlight(uint32_t clearMask, uint32_t setMask) {
  CRX3D::SetHighlight(clearMask, setMask);
  Render();
}

void CRX3DWnd::SetObjectColor(uint32_t clearMask, uint32_t setMask, uint16_t colour) {
  CRX3D::SetObjectColor(clearMask, setMask, colour);
  Render();
}

void CRX3DWnd::SetCamera(float distance, float angleX, float angleY) {
  CRX3D::SetCamera(distance, angleX, angleY);
  Render();
}

// Unlike SetCamera this does not redraw; the new distance shows with a later frame.
void CRX3DWnd::SetDistance(float distance) { baseDistance = distance; }

void CRX3DWnd::SetupProjection() { Project(); }

void CRX3DWnd::Render() {
  EnterDrawing();
  HDC used = dc;
  HDC fresh = nullptr;
  // Render releases the context at its end, so it normally has to be made current again for each
  // frame.
  if (wglGetCurrentContext() != rc || wglGetCurrentDC() != dc) {
    if (!wglMakeCurrent(dc, rc)) {
      // Tries a newly fetched DC if the stored one fails. The swap must then use that DC, and it
      // is released at the end.
      fresh = GetDC(window);
      if (fresh && wglMakeCurrent(fresh, rc))
        used = fresh;
      else
        MessageBeep(MB_OKCANCEL);
    }
  }
  SetupProjection();
  glDrawBuffer(GL_BACK);
  glClearColor(colours[1][0], colours[1][1], colours[1][2], colours[1][3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawScene();
  glFlush();
  glFinish();
  SwapBuffers(used);
  // A context can be current in only one thread at a time, so it is not held between frames.
  wglMakeCurrent(nullptr, nullptr);
  LeaveDrawing();
  if (fresh) ReleaseDC(window, fresh);
}

// One animation step: picks a target view, moves the current one towards it and draws if something
// changed. An alert camera comes first, then the tour, then the steady turn.
void CRX3DWnd::Tick() {
  if (!IsWindowEnabled(window) || !IsWindowVisible(window) || !(viewOptions & kAnimate)) return;
  frame = static_cast<uint16_t>(frame + 1 >= 30 ? 0 : frame + 1);
  float targetDistance = baseDistance, targetX = 30.0f, targetY = -30.0f;
  bool changed = false;
  if (const CameraRecord* c = activeCount > 0 ? CurrentCamera() : nullptr) {
    targetDistance = c->distance;
    targetX = IntoHalfTurn(c->angleX);
    targetY = IntoHalfTurn(c->angleY);
  } else if (activeCount <= 0 && (viewOptions & kTour)) {
    const uint32_t now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps. The tour moves to its next view
    // after a minute.
    if (now - tourTime > 60000) {
      tourTime = now;
      tourIndex = static_cast<uint16_t>(tourIndex >= 3 ? 0 : tourIndex + 1);
    }
    static const float kTourAngles[4][2] = {{30, -30}, {45, -15}, {30, 30}, {0, 15}};
    targetX = kTourAngles[tourIndex][0];
    targetY = kTourAngles[tourIndex][1];
  } else if (activeCount <= 0 && (viewOptions & kTurn)) {
    // The target stays 3 degrees ahead, so a full turn takes 120 ticks, about 12 seconds.
    targetY = currentAngleY + 3.0f;
  }
  if (viewOptions & kInstant) {
    currentDistance = targetDistance;
    currentAngleX = targetX;
    currentAngleY = targetY;
  } else {
    if (currentDistance != targetDistance) {
      // The share of the remaining distance grows with frame: none at 0, half at 15, 29/30 at 29.
      currentDistance += (targetDistance - currentDistance) / 30.0f * static_cast<float>(frame);
      changed = true;
    }
    for (auto [current, target] : {std::pair<float*, float>{&currentAngleX, targetX}, {&currentAngleY, targetY}}) {
      // Angles move 3 degrees per tick; a smaller rest is taken in one go, so they never swing
      // around the target.
      if (std::fabs(*current - target) >= 3.0f) {
        *current += *current < target ? 3.0f : -3.0f;
        changed = true;
      } else {
        *current = target;
      }
    }
  }
  if (currentAngleY >= 180.0f) currentAngleY -= 360.0f;
  if (viewOptions & kTurn) Render();
  // The record is shared by all window views, so a view redraws when another one with a different
  // picture ticked before it.
  if (family != g_lastPicture.family || model != g_lastPicture.model || options != g_lastPicture.options) {
    g_lastPicture = LastPicture{family, model, options};
    changed = true;
  }
  if (viewOptions & (kResetCamera | kTour)) {
    bool moving = changed;
    // DrawEntry advances motions only when drawn, so frames must continue while any part is still
    // moving.
    for (int i = 0; i < drawCount && !moving; ++i) moving = motionState[i] == 1 || motionState[i] == -1;
    if (moving) Render();
  }
}

// The timer goes first so that no further ticks are set off during the teardown. The context is
// released before it is deleted, and cleared handles let a second call skip them.
void CRX3DWnd::CleanUp() {
  StopTimer();
  ClearScene();
  wglMakeCurrent(nullptr, nullptr);
  if (rc) wglDeleteContext(rc);
  rc = nullptr;
  if (dc) ReleaseDC(window, dc);
  dc = nullptr;
  if (palette) DeleteObject(palette);
  palette = nullptr;
}

}  // namespace zv::rx3d
