// The graphics engine's object services: device surfaces, engine devices and
// palettes, all kept in the process-wide handle table.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/strings.h"
#include "platform/winddi.h"

namespace {

// Counts the SurfaceObjects that exist, not the open handles: constructor and destructor move the
// number, so a surface deleted while it is locked still counts until its last EngUnlockSurface
// drops the reference in g_locked.
std::atomic<size_t> g_surfaceCount{0};
std::atomic<size_t> g_paletteCount{0};

class DeviceObject : public zv::handles::HandleObject {
 public:
  // Null from CreateDevice until BindDevice stores the driver's PDEV. It is atomic so that
  // DeviceOwner can read it while another thread binds the device.
  std::atomic<DHPDEV> dhpdev{nullptr};
};

class SurfaceObject : public zv::handles::HandleObject {
 public:
  SurfaceObject() { ++g_surfaceCount; }
  ~SurfaceObject() override { --g_surfaceCount; }
  SURFOBJ so{};
  FLONG flHooks = 0;
  // Set by EngAssociateSurface. While it is false the surface has no engine device, so
  // EngLockSurface and GetSurfaceInfo do not look for a PDEV.
  bool bAssociated = false;
};

class PaletteObject : public zv::handles::HandleObject {
 public:
  PaletteObject() { ++g_paletteCount; }
  ~PaletteObject() override { --g_paletteCount; }
  ULONG iMode = 0;
  std::vector<ULONG> colors;
  FLONG masks[3] = {};
};

// Surfaces handed out by EngLockSurface stay alive until unlocked.
std::mutex g_lockMutex;
// A multimap, because one surface can be locked more than once: two EngLockSurface calls store two
// references under the same address, and it takes two unlocks to drop them.
std::multimap<SURFOBJ*, std::shared_ptr<SurfaceObject>> g_locked;

HANDLE AsHandle(void* p) { return static_cast<HANDLE>(p); }

// Reads the PDEV from the device at the time of the call. A null handle, a handle of another kind
// and a device not yet bound give null alike.
DHPDEV DeviceOwner(HDEV hdev) {
  if (!hdev) return nullptr;
  auto device = zv::handles::LookupAs<DeviceObject>(AsHandle(hdev));
  return device ? device->dhpdev.load() : nullptr;
}

std::atomic<ULONG> g_nextSurfaceUniq{1};

}  // namespace

HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  if (sizl.cx <= 0 || sizl.cy <= 0 || iFormatCompat < BMF_1BPP || iFormatCompat > BMF_PNG) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<SurfaceObject>();
  SURFOBJ& so = surface->so;
  so.dhsurf = dhsurf;
  so.sizlBitmap = sizl;
  so.iBitmapFormat = iFormatCompat;
  so.iType = STYPE_DEVICE;
  so.iUniq = g_nextSurfaceUniq++;
  // Registering takes the object out of the unique_ptr, yet the handle to store in hsurf is known
  // only afterwards. The raw pointer bridges that gap and is used only once registration has
  // succeeded.
  SurfaceObject* pObject = surface.get();
  HANDLE h = zv::handles::Register(std::move(surface));
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  pObject->so.hsurf = reinterpret_cast<HSURF>(h);
  return reinterpret_cast<HSURF>(h);
}

BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  auto surface = zv::handles::LookupAs<SurfaceObject>(AsHandle(hsurf));
  // Both handles must be live and of the right kind before any field changes, so a failed
  // association leaves the surface as it was.
  if (!surface || !hdev || !zv::handles::LookupAs<DeviceObject>(AsHandle(hdev))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  surface->so.hdev = hdev;
  surface->so.dhpdev = DeviceOwner(hdev);
  surface->flHooks = flHooks;
  surface->bAssociated = true;
  return TRUE;
}

BOOL EngDeleteSurface(HSURF hsurf) {
  // The lookup by type comes first so that the handle of a palette or a device passed here is
  // refused instead of closed.
  if (!hsurf || !zv::handles::LookupAs<SurfaceObject>(AsHandle(hsurf))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return zv::handles::Close(AsHandle(hsurf)) ? TRUE : FALSE;
}

SURFOBJ* EngLockSurface(HSURF hsurf) {
  auto surface = zv::handles::LookupAs<SurfaceObject>(AsHandle(hsurf));
  if (!surface) return nullptr;
  // The PDEV may have been bound to the device after the association.
  if (surface->bAssociated) surface->so.dhpdev = DeviceOwner(surface->so.hdev);
  // The address of the embedded SURFOBJ is what the driver gets and also the key EngUnlockSurface
  // finds the reference by.
  SURFOBJ* pso = &surface->so;
  std::lock_guard<std::mutex> lock(g_lockMutex);
  g_locked.emplace(pso, std::move(surface));
  return pso;
}

void EngUnlockSurface(SURFOBJ* pso) {
  // Declared before the lock guard, so it is destroyed after the mutex is released: if this was
  // the last reference, the surface's destructor runs outside g_lockMutex.
  std::shared_ptr<SurfaceObject> released;
  std::lock_guard<std::mutex> lock(g_lockMutex);
  auto it = g_locked.find(pso);
  if (it == g_locked.end()) return;
  released = std::move(it->second);
  g_locked.erase(it);
}

BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  if (!pso || !prcl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only engine bitmaps of whole bytes per pixel are filled; a device
  // surface has no bits.
  if (pso->iType != STYPE_BITMAP || !pso->pvScan0) return TRUE;
  ULONG cbPixel = 0;
  switch (pso->iBitmapFormat) {
    case BMF_8BPP: cbPixel = 1; break;
    case BMF_16BPP: cbPixel = 2; break;
    case BMF_24BPP: cbPixel = 3; break;
    case BMF_32BPP: cbPixel = 4; break;
    default: return TRUE;
  }
  // The rectangle is cut to the bitmap. For a width of 100, left -5 and right 120 become 0 and
  // 100; a rectangle wholly outside gives an empty range, and the loops do nothing.
  const LONG left = std::max<LONG>(0, prcl->left);
  const LONG top = std::max<LONG>(0, prcl->top);
  const LONG right = std::min<LONG>(pso->sizlBitmap.cx, prcl->right);
  const LONG bottom = std::min<LONG>(pso->sizlBitmap.cy, prcl->bottom);
  for (LONG y = top; y < bottom; ++y) {
    // Rows are found from pvScan0 by lDelta, which may be negative for a bottom-up bitmap. The
    // colour is stored low byte first: at 24 bpp, 0x00112233 is written as 33, 22, 11.
    BYTE* pRow = static_cast<BYTE*>(pso->pvScan0) + static_cast<ptrdiff_t>(y) * pso->lDelta;
    for (LONG x = left; x < right; ++x)
      for (ULONG b = 0; b < cbPixel; ++b) pRow[static_cast<size_t>(x) * cbPixel + b] = static_cast<BYTE>(iColor >> (8 * b));
  }
  return TRUE;
}

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue) {
  auto palette = std::make_unique<PaletteObject>();
  palette->iMode = iMode;
  // What is kept depends on the mode: an indexed palette copies its colours and needs at least
  // one, a bitfield palette keeps the three masks, and the other accepted modes keep the mode
  // alone.
  switch (iMode) {
    case PAL_INDEXED:
      if (cColors == 0 || !pulColors) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      palette->colors.assign(pulColors, pulColors + cColors);
      break;
    case PAL_BITFIELDS:
      palette->masks[0] = flRed;
      palette->masks[1] = flGreen;
      palette->masks[2] = flBlue;
      break;
    case PAL_RGB:
    case PAL_BGR:
    case PAL_CMYK:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  HANDLE h = zv::handles::Register(std::move(palette));
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return reinterpret_cast<HPALETTE>(h);
}

BOOL EngDeletePalette(HPALETTE hpal) {
  if (!hpal || !zv::handles::LookupAs<PaletteObject>(AsHandle(hpal))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return zv::handles::Close(AsHandle(hpal)) ? TRUE : FALSE;
}

void EngGetCurrentCodePage(USHORT* pOemCodePage, USHORT* pAnsiCodePage) {
  if (pOemCodePage) *pOemCodePage = static_cast<USHORT>(GetOEMCP());
  if (pAnsiCodePage) *pAnsiCodePage = static_cast<USHORT>(GetACP());
}

namespace zv::engine {

bool GetSurfaceInfo(HSURF hsurf, SurfaceInfo* pInfo) {
  auto surface = zv::handles::LookupAs<SurfaceObject>(AsHandle(hsurf));
  if (!surface || !pInfo) return false;
  pInfo->dhsurf = surface->so.dhsurf;
  pInfo->hdev = surface->so.hdev;
  // The PDEV is looked up afresh, not taken from the copy in the SURFOBJ, which may date from
  // before BindDevice.
  pInfo->dhpdev = surface->bAssociated ? DeviceOwner(surface->so.hdev) : nullptr;
  pInfo->size = surface->so.sizlBitmap;
  pInfo->iFormat = surface->so.iBitmapFormat;
  pInfo->flHooks = surface->flHooks;
  pInfo->bAssociated = surface->bAssociated;
  return true;
}

ULONG GetPaletteMode(HPALETTE hpal) {
  auto palette = zv::handles::LookupAs<PaletteObject>(AsHandle(hpal));
  return palette ? palette->iMode : 0;
}

// Comes before the driver's PDEV exists, because DrvEnablePDEV is itself given the HDEV;
// BindDevice adds the PDEV once the driver has returned it.
HDEV CreateDevice() { return reinterpret_cast<HDEV>(zv::handles::Register(std::make_unique<DeviceObject>())); }

void BindDevice(HDEV hdev, DHPDEV dhpdev) {
  if (auto device = zv::handles::LookupAs<DeviceObject>(AsHandle(hdev))) device->dhpdev = dhpdev;
}

void DeleteDevice(HDEV hdev) {
  if (hdev && zv::handles::LookupAs<DeviceObject>(AsHandle(hdev))) zv::handles::Close(AsHandle(hdev));
}

size_t SurfaceCount() { return g_surfaceCount.load(); }
size_t PaletteCount() { return g_paletteCount.load(); }

}  // namespace zv::engine
