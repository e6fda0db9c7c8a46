// Printer DCs: the graphics engine's side of printing. CreateDCW loads the
// printer's graphics driver and enables driver, PDEV and surface; the
// document calls run the driver's document and page hooks around the spooler
// job; drawing calls become engine objects and hook calls.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_internal.h"
#include "gdi/gdi_internal.h"
#include "gdi/gdi_textout.h"
#include "gdi/gdi_blit.h"
#include "gdi/gdi_paint.h"
#include "gdi/gdi_transform.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_devcaps.h"
#include "platform/winddiui.h"

using zv::gdi::DcObject;
namespace raster = zv::raster;

namespace {

using PFN_QUERY = BOOL (*)(DWORD, PVOID, DWORD, PDWORD);
using PFN_ENABLE = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
using PFN_DISABLE = void (*)();
using PFN_ENABLEPDEV = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                                  HANDLE);
using PFN_COMPLETEPDEV = void (*)(DHPDEV, HDEV);
using PFN_PDEV = void (*)(DHPDEV);
using PFN_ENABLESURFACE = HSURF (*)(DHPDEV);
using PFN_RESETPDEV = BOOL (*)(DHPDEV, DHPDEV);
using PFN_STARTDOC = BOOL (*)(SURFOBJ*, LPWSTR, DWORD);
using PFN_PAGE = BOOL (*)(SURFOBJ*);
using PFN_ENDDOC = BOOL (*)(SURFOBJ*, FLONG);
using PFN_BITBLT = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                            POINTL*, ROP4);
using PFN_STRETCHBLT = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                                RECTL*, POINTL*, ULONG);
using PFN_LINETO = BOOL (*)(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, LONG, LONG, LONG, LONG, RECTL*, MIX);
using PFN_TEXTOUT = BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX);
using PFN_FILLPATH = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using PFN_STROKEPATH = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
using PFN_STROKEANDFILL = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*,
                                   POINTL*, MIX, FLONG);
using PFN_DOCEVENT = INT (*)(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID);
// The device context of the questions to the configuration library that
// concern no real one (the filter).
const HDC kAllOnesDc = reinterpret_cast<HDC>(~uintptr_t{0});
// Room the engine gives the configuration library's filter.
constexpr size_t kFilterRoom = 16;
// RecordDocumentEvents' log of the thread.
thread_local std::vector<zv::engine::DocumentEventCall>* t_eventLog = nullptr;

// A MIX holds the foreground operation in its low byte and the background operation in the next.
// Both are copy-pen here: R2_COPYPEN is 13, so the value is 0x0D0D.
constexpr MIX kMixCopyPen = (R2_COPYPEN << 8) | R2_COPYPEN;

// Turns a table entry into its real function type, by way of a plain function pointer. Nothing
// checks the type, so T must be the signature that belongs to the hook index.
template <class T>
T As(PFN pfn) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(pfn));
}

// One counter serves clips, colour translations, source surfaces and fonts, so no two of them
// share a number until it wraps. Zero is left to the clip of a DC without clipping.
std::atomic<ULONG> g_nextUniq{0x40000000};
ULONG NextUniq() { return g_nextUniq++; }

// To 28.4 fixed point, halves away from zero: the cast cuts toward zero, so half a unit is added
// with the sign of the value. 1.3 becomes 20.8 + 0.5 and so 21; -1.3 becomes -21.
LONG Fix(double v) { return static_cast<LONG>(v * 16.0 + (v < 0 ? -0.5 : 0.5)); }

}  // namespace

namespace zv::engine {

// One enabled PDEV with its engine device and device surface.
struct PdevInstance {
  // The fields are filled in the order of declaration by OpenPdev. A null one tells ClosePdev how
  // far the opening got, so a half-opened instance can be closed as well.
  HDEV hdev = nullptr;
  DHPDEV dhpdev = nullptr;
  HSURF hsurf = nullptr;
  SURFOBJ* pso = nullptr;
  // The driver writes this through a ULONG pointer during DrvEnablePDEV; PrinterDeviceCaps and the
  // font code read resolution and sizes from it.
  GDIINFO gdi{};
  DEVINFO dev{};
};

// A font the driver holds on the device (DrvQueryFont), with its metrics as
// the driver gave them and the characters of its glyph set, read on first use.
struct DeviceFace {
  ULONG iFace = 0;  // 1-based
  std::vector<unsigned long long> ifi;  // the IFIMETRICS with its names, 8-byte aligned
  std::u16string family, style, face, unique;
  bool glyphSetRead = false;
  std::map<char16_t, HGLYPH> handles;
  // Valid only because LoadDeviceFaces stores no face with fewer bytes than the fixed structure,
  // and because the 8-byte elements give the alignment the structure needs.
  const IFIMETRICS& Metrics() const { return *reinterpret_cast<const IFIMETRICS*>(ifi.data()); }
};

// A device font realised for a logical font.
struct DeviceFontReal {
  LOGFONTW lf{};
  // Points into PrinterDevice::deviceFaces. Whoever refills that vector must first drop the
  // realised fonts, as ResetDCW does, or this pointer dangles.
  DeviceFace* face = nullptr;
  std::shared_ptr<FONTOBJ> fo;
  double scale = 0;  // pixels a font unit
  LONG em = 0;       // pixels
  FD_DEVICEMETRICS dm{};
  // Whether `dm` holds the driver's answer. When false, heights and widths are computed from the
  // face's metrics instead.
  bool hasExtents = false;
  ULONG glyphMode = 0;
};

// What a printer DC owns beyond an ordinary one: the spooler handle, the loaded driver and its
// PDEV, the open document and the caches. The DC holds it through a shared_ptr, and the destructor
// takes down whatever part of it was set up.
struct PrinterDevice {
  HMODULE hModule = nullptr;
  // The driver's configuration library and its document events, from
  // CREATEDCPRE to DELETEDC; the events its filter asked for.
  HMODULE hConfig = nullptr;
  PFN_DOCEVENT docEvent = nullptr;
  std::u16string configName;
  // Indexed by event number, hence one element more than the last event; Event rejects index 0.
  bool wanted[DOCUMENTEVENT_LAST + 1] = {};
  std::vector<DocumentEventCall> events;
  // The driver's functions by index. If the driver lists an index twice, the later entry replaces
  // the earlier one here, while hookOrder keeps both.
  std::map<ULONG, PFN> hooks;
  std::vector<ULONG> hookOrder;
  ULONG iDriverVersion = 0;
  PFN_DISABLE disableDriver = nullptr;
  HANDLE hPrinter = nullptr;
  std::u16string name;
  std::vector<BYTE> devmode;
  PdevInstance pdev;
  DWORD jobId = 0;
  DWORD pagesSent = 0;  // of the open document, each ended by the driver's DrvSendPage
  std::u16string docName;
  bool inDoc = false;
  // While set, `ca` is passed to DrvStretchBlt, and StretchDIBits no longer takes a same-size
  // image for a plain transfer.
  bool hasCa = false;
  COLORADJUSTMENT ca{};
  // The clip the DC had when it was last given to the driver, with its
  // uniqueness number; a clip path selected with it.
  bool clipKnown = false;
  raster::Region lastClip;
  // The number the driver sees as the clip's iUniq. It stays the same while the region does, so
  // the driver can tell an unchanged clip without comparing rectangles.
  ULONG clipUniq = 0;
  std::vector<PathRun> clipPath;
  std::vector<DrawCall> calls;
  // The engine fonts of the GDI fonts text was drawn with (the GDI font is
  // kept so that its address stays its own).
  std::map<const void*, std::pair<std::shared_ptr<void>, std::shared_ptr<FONTOBJ>>> textFonts;
  // The fonts realized on the device by their logical fonts: a font made
  // again with the same attributes is the same realization (the same
  // iUniq), as the engine's font cache gives it.
  std::vector<std::pair<LOGFONTW, std::shared_ptr<FONTOBJ>>> realizedFonts;
  // The PDEV's device fonts and those realised on it.
  std::vector<DeviceFace> deviceFaces;
  // Held by pointer because Realise hands out the raw address: the vector may grow, but the fonts
  // themselves do not move.
  std::vector<std::shared_ptr<DeviceFontReal>> deviceFonts;

  // Gives null for a function the driver did not list, so callers test the result before they use
  // it. T has to match the index.
  template <class T>
  T Hook(ULONG index) const {
    auto it = hooks.find(index);
    return it == hooks.end() ? nullptr : As<T>(it->second);
  }

  bool OpenPdev(PdevInstance* p) {
    auto enablePdev = Hook<PFN_ENABLEPDEV>(INDEX_DrvEnablePDEV);
    auto completePdev = Hook<PFN_COMPLETEPDEV>(INDEX_DrvCompletePDEV);
    auto enableSurface = Hook<PFN_ENABLESURFACE>(INDEX_DrvEnableSurface);
    if (!enablePdev || !completePdev || !enableSurface) return false;
    // The engine device must exist first, because the driver receives its handle in DrvEnablePDEV.
    // If a later step fails, the parts already made stay in *p for the caller to hand to
    // ClosePdev.
    p->hdev = CreateDevice();
    p->dhpdev = enablePdev(reinterpret_cast<DEVMODEW*>(devmode.data()), name.data(), 0, nullptr, sizeof(p->gdi),
                           reinterpret_cast<ULONG*>(&p->gdi), sizeof(p->dev), &p->dev, p->hdev, name.data(), hPrinter);
    if (!p->dhpdev) return false;
    // Bound before the driver is called again, so that engine calls it makes with this HDEV during
    // completion or surface creation already find the PDEV.
    BindDevice(p->hdev, p->dhpdev);
    completePdev(p->dhpdev, p->hdev);
    p->hsurf = enableSurface(p->dhpdev);
    if (!p->hsurf) return false;
    // The lock holds a reference to the surface for the life of the PDEV, and it refreshes the
    // PDEV pointer in the SURFOBJ the hooks receive.
    p->pso = EngLockSurface(p->hsurf);
    return p->pso != nullptr;
  }

  // Undoes OpenPdev in reverse: surface lock, surface, PDEV, engine device. The driver may still
  // use the HDEV while it disables, so the device goes last. The instance is cleared at the end,
  // which makes a second call do nothing.
  void ClosePdev(PdevInstance* p) {
    if (p->pso) EngUnlockSurface(p->pso);
    if (p->dhpdev) {
      if (auto f = Hook<PFN_PDEV>(INDEX_DrvDisableSurface)) f(p->dhpdev);
      if (auto f = Hook<PFN_PDEV>(INDEX_DrvDisablePDEV)) f(p->dhpdev);
    }
    if (p->hdev) DeleteDevice(p->hdev);
    *p = PdevInstance{};
  }

  // Ends a document left open when the device is destroyed. The driver gets flag 0, not
  // ED_ABORTDOC, so what was printed is finished and not cancelled; no document events are sent.
  void EndDocument() {
    if (!inDoc) return;
    if (auto f = Hook<PFN_ENDDOC>(INDEX_DrvEndDoc)) f(pdev.pso, 0);
    EndDocPrinter(hPrinter);
    inDoc = false;
  }

  // The order matters: ending the document needs the surface and the spooler handle, closing the
  // PDEV needs the driver's code, and DrvDisableDriver must run before its module is unloaded.
  // These calls can change the last error, so CreateDCW saves it beforehand.
  ~PrinterDevice() {
    EndDocument();
    ClosePdev(&pdev);
    if (disableDriver) disableDriver();
    if (hModule) FreeLibrary(hModule);
    if (hConfig) FreeLibrary(hConfig);
    if (hPrinter) ClosePrinter(hPrinter);
  }

  // One document event, when the library asked for it; 0 otherwise. The
  // calls are listed in the order they were made (an escape the library
  // sends during an event comes after it), each with its answer.
  int Event(HDC hdc, int iEvent, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    // An event the library did not ask for counts as unsupported, not as failed. Callers stop only
    // at DOCUMENTEVENT_FAILURE, so printing goes on without the library.
    if (!docEvent || iEvent < 1 || iEvent > DOCUMENTEVENT_LAST || !wanted[iEvent]) return DOCUMENTEVENT_UNSUPPORTED;
    // The position is kept instead of a reference: the library may send an escape while it handles
    // this event, and the nested entry can make the vector move its elements.
    const size_t at = events.size();
    events.push_back({iEvent, 0});
    // Taken once, so that call and answer land in the same log even if RecordDocumentEvents
    // switches logs meanwhile. The later size check covers a log that was emptied during the
    // event.
    std::vector<DocumentEventCall>* pLog = t_eventLog;
    const size_t logAt = pLog ? pLog->size() : 0;
    if (pLog) pLog->push_back({iEvent, 0});
    const int result = docEvent(hPrinter, hdc, iEvent, cbIn, pvIn, cbOut, pvOut);
    events[at].iResult = result;
    if (pLog && logAt < pLog->size()) (*pLog)[logAt].iResult = result;
    return result;
  }

  void Log(const char* call, bool taken, std::string note = {}) { calls.push_back({call, taken, std::move(note)}); }
};

// Reads the PDEV's device fonts when its device description asks for the
// driver's count (cFonts 0xFFFFFFFF).
void LoadDeviceFaces(PrinterDevice& dev);
// The device font the DC's logical font names, realised on first use; null
// when it names none.
DeviceFontReal* DeviceFontOf(zv::gdi::DcObject& dc);

}  // namespace zv::engine

using zv::engine::PrinterDevice;

namespace {

// Returns null for an unknown handle and for a DC without a printer, which lets callers tell
// printer DCs from memory and screen DCs with one test.
std::shared_ptr<DcObject> PrinterDc(HDC hdc) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  return dc && dc->printer ? dc : nullptr;
}

// A memory DC that paints into its bitmap.
std::shared_ptr<DcObject> MemoryDc(HDC hdc) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  return dc && zv::gdi::PaintsIntoBitmap(*dc) ? dc : nullptr;
}

}  // namespace

std::vector<BYTE> zv::engine::PrinterDefaultDevMode(HANDLE hPrinter) {
  DWORD cbNeeded = 0;
  // Asked with no buffer first, just to learn the size. A size of zero means the printer cannot be
  // read, and the result is empty.
  GetPrinterW(hPrinter, 2, nullptr, 0, &cbNeeded);
  if (!cbNeeded) return {};
  std::vector<BYTE> info(cbNeeded);
  if (!GetPrinterW(hPrinter, 2, info.data(), cbNeeded, &cbNeeded)) return {};
  const DEVMODEW* pdm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (!pdm) return {};
  const auto* p = reinterpret_cast<const BYTE*>(pdm);
  // pDevMode points into `info`, so the bytes are copied out before that buffer goes. The private
  // driver data lies directly behind the public part and is taken along.
  return std::vector<BYTE>(p, p + pdm->dmSize + pdm->dmDriverExtra);
}

namespace {

std::vector<BYTE> CopyDevMode(const DEVMODEW* pdm) {
  const auto* p = reinterpret_cast<const BYTE*>(pdm);
  // Trusts the two sizes in the structure: the caller's block must really hold dmSize plus
  // dmDriverExtra bytes.
  return std::vector<BYTE>(p, p + pdm->dmSize + pdm->dmDriverExtra);
}

// Loads the driver's configuration library, when it names one that exports
// DrvDocumentEvent, and asks it which events it wants (all of them when it
// does not answer the filter).
void LoadConfigLibrary(PrinterDevice& dev) {
  DWORD cbNeeded = 0;
  GetPrinterDriverW(dev.hPrinter, nullptr, 2, nullptr, 0, &cbNeeded);
  if (!cbNeeded) return;
  std::vector<BYTE> info(cbNeeded);
  if (!GetPrinterDriverW(dev.hPrinter, nullptr, 2, info.data(), cbNeeded, &cbNeeded)) return;
  const auto* di = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  if (!di->pConfigFile || !di->pConfigFile[0]) return;
  // Kept because a failed load leaves an error behind, and CreateDCW later reports the last error
  // as the reason for its own failure.
  const DWORD dwError = GetLastError();
  HMODULE h = LoadLibraryW(di->pConfigFile);
  auto f = h ? reinterpret_cast<PFN_DOCEVENT>(GetProcAddress(h, "DrvDocumentEvent")) : nullptr;
  if (!f) {
    if (h) FreeLibrary(h);
    SetLastError(dwError);  // a driver without the library prints as before
    return;
  }
  dev.hConfig = h;
  dev.docEvent = f;
  const std::u16string path(di->pConfigFile);
  // Keeps the file name only: a path ending in \x\conf.dll becomes conf.dll, and a name without
  // any separator is taken whole.
  const size_t slash = path.find_last_of(u"\\/");
  dev.configName = slash == std::u16string::npos ? path : path.substr(slash + 1);
  std::vector<BYTE> buffer(DocEventFilterSize(kFilterRoom), 0);
  auto* pFilter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
  pFilter->cbSize = static_cast<UINT>(buffer.size());
  pFilter->cElementsAllocated = kFilterRoom;
  // Called directly, not through Event, because no event is marked as wanted before this answer
  // has been read.
  const int answer = f(dev.hPrinter, kAllOnesDc, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                       static_cast<ULONG>(buffer.size()), pFilter);
  if (answer == DOCUMENTEVENT_SUCCESS) {
    // The library reports how many events it wants, which may be more than there was room for.
    // Only the first 16 entries exist in the buffer, so reading stops there.
    const UINT n = std::min<UINT>(pFilter->cElementsReturned, kFilterRoom);
    for (UINT i = 0; i < n; ++i) {
      const DWORD e = pFilter->aDocEventCall[i];
      // Numbers outside the known range are dropped; they would index past the end of `wanted`.
      if (e >= 1 && e <= DOCUMENTEVENT_LAST) dev.wanted[e] = true;
    }
  } else {
    for (bool& b : dev.wanted) b = true;
  }
}

// A DEVMODE the configuration library handed out, copied: as far as its own
// sizes say and, for a global block, no further than the block.
std::vector<BYTE> HandedDevMode(const DEVMODEW* pdm) {
  size_t cb = size_t{pdm->dmSize} + pdm->dmDriverExtra;
  // For a global block the real size limits the claimed one: dmSize 220 with 1000 extra bytes in a
  // block of 1024 gives a copy of 1024.
  if (HGLOBAL h = GlobalHandle(pdm)) cb = std::min<size_t>(cb, GlobalSize(h));
  // A block too short to reach dmFields is no usable DEVMODE. The empty result makes CreateDCW
  // fail and makes ResetDCW return to the old settings.
  if (cb < offsetof(DEVMODEW, dmFields)) return {};
  const auto* p = reinterpret_cast<const BYTE*>(pdm);
  return std::vector<BYTE>(p, p + cb);
}

// Frees a block the library handed out when it will not see its POST event.
void FreeHanded(DEVMODEW* pdm) {
  if (!pdm) return;
  // A pointer that belongs to no global block is left alone. Otherwise the block is unlocked
  // before it is freed, as it was handed out as a locked pointer.
  if (HGLOBAL h = GlobalHandle(pdm)) {
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

// Loads the driver file the spooler names for the printer and enables it.
bool LoadDriver(PrinterDevice& dev) {
  DWORD cbNeeded = 0;
  GetPrinterDriverW(dev.hPrinter, nullptr, 2, nullptr, 0, &cbNeeded);
  if (!cbNeeded) return false;
  std::vector<BYTE> info(cbNeeded);
  if (!GetPrinterDriverW(dev.hPrinter, nullptr, 2, info.data(), cbNeeded, &cbNeeded)) return false;
  const auto* di = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  if (!di->pDriverPath) return false;
  // Stored at once, so on any failure below the PrinterDevice destructor unloads the module; the
  // function itself cleans up nothing.
  dev.hModule = LoadLibraryW(di->pDriverPath);
  if (!dev.hModule) return false;
  auto query = reinterpret_cast<PFN_QUERY>(GetProcAddress(dev.hModule, "DrvQueryDriverInfo"));
  auto enable = reinterpret_cast<PFN_ENABLE>(GetProcAddress(dev.hModule, "DrvEnableDriver"));
  auto disable = reinterpret_cast<PFN_DISABLE>(GetProcAddress(dev.hModule, "DrvDisableDriver"));
  if (!query || !enable || !disable) return false;
  DWORD dwUserMode = 0, cb = 0;
  // The driver has to confirm that it runs in user mode. One that fails the query or answers
  // anything but 1 is not enabled.
  if (!query(DRVQUERY_USERMODE, &dwUserMode, sizeof(dwUserMode), &cb) || dwUserMode != 1) return false;
  DRVENABLEDATA ded{};
  if (!enable(ENGINE_VERSION_CURRENT, sizeof(ded), &ded)) return false;
  // Recorded only after DrvEnableDriver succeeded, so the destructor does not disable a driver
  // that was never enabled.
  dev.disableDriver = disable;
  dev.iDriverVersion = ded.iDriverVersion;
  // The table belongs to the driver; its entries are copied, so `ded` need not outlive this
  // function. The order is kept apart because the map sorts by index.
  for (ULONG i = 0; i < ded.c; ++i) {
    dev.hooks[ded.pdrvfn[i].iFunc] = ded.pdrvfn[i].pfn;
    dev.hookOrder.push_back(ded.pdrvfn[i].iFunc);
  }
  return true;
}

// ---- Engine objects of one drawing call ----------------------------------------

// Everything a call hands the driver, kept alive for the call.
struct CallObjects {
  std::shared_ptr<CLIPOBJ> clip;
  std::vector<std::shared_ptr<BRUSHOBJ>> brushes;
  std::vector<std::shared_ptr<XLATEOBJ>> xlates;
  // Each surface has its own allocation, so pointers already stored in brushes or passed on stay
  // valid when the vector grows.
  std::vector<std::unique_ptr<SURFOBJ>> surfaces;
  // Copies of pattern and glyph bits that surfaces point into. Growing the outer vector moves the
  // inner ones without moving their bytes.
  std::vector<std::vector<BYTE>> buffers;
  std::shared_ptr<XFORMOBJ> xform;
  // The dash lengths `line.pstyle` points to. They must not change once MakeLine has set that
  // pointer.
  std::vector<FLOAT_LONG> style;
  LINEATTRS line{};
};

// The clip of the DC as the driver sees it; a trivial clip is bounded by the
// drawing (given in device units).
CLIPOBJ* MakeCallClip(DcObject& dc, CallObjects& objs, const RECTL& drawBounds) {
  PrinterDevice& dev = *dc.printer;
  if (!dc.hasClip) {
    // Without a clip the driver gets a trivial one with number 0, bounded by the drawing. MakeClip
    // leaves the bounds of an empty list at zero, so they are set here.
    objs.clip = zv::engine::MakeClip({}, 0);
    objs.clip->rclBounds = drawBounds;
    return objs.clip.get();
  }
  // The number changes only when the region differs from the last one given. Two lines drawn under
  // the same clip carry the same iUniq; after another region is selected the next call carries a
  // new one.
  if (!dev.clipKnown || !(dev.lastClip == dc.clip)) {
    dev.clipKnown = true;
    dev.lastClip = dc.clip;
    dev.clipUniq = NextUniq();
    // The stored path described the previous region and must not be offered as the outline of this
    // one.
    dev.clipPath.clear();
  }
  objs.clip = zv::engine::MakeClip(dc.clip.Rects(), dev.clipUniq, dev.clipPath);
  return objs.clip.get();
}

SURFOBJ* NewSurface(CallObjects& objs) {
  objs.surfaces.push_back(std::make_unique<SURFOBJ>());
  return objs.surfaces.back().get();
}

ULONG FormatOf(WORD bitCount, DWORD compression) {
  // Compression is tested before the bit count, because the bits of a compressed image are a
  // stream whatever depth the header names. A result of 0 means the format is not handled.
  if (compression == BI_JPEG) return BMF_JPEG;
  if (compression == BI_RLE4) return BMF_4RLE;
  if (compression == BI_RLE8) return BMF_8RLE;
  switch (bitCount) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

// A source surface over DIB bits, with its colour translation to the
// device's RGB palette. Null for a header the engine cannot read.
SURFOBJ* MakeDibSurface(CallObjects& objs, const BITMAPINFO* pbmi, const void* pBits, XLATEOBJ** ppxlo,
                        bool bTransient) {
  const BITMAPINFOHEADER& h = pbmi->bmiHeader;
  const ULONG iFormat = FormatOf(h.biBitCount, h.biCompression);
  if (!iFormat || h.biWidth <= 0 || h.biHeight == 0 || !pBits) return nullptr;
  // A negative height marks a top-down image; from here on the size is the absolute value and the
  // sign decides only the row order.
  const LONG cy = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const bool bCompressed = iFormat == BMF_JPEG || iFormat == BMF_4RLE || iFormat == BMF_8RLE;
  const DWORD stride = DibStride(h.biWidth, h.biBitCount);
  SURFOBJ* pso = NewSurface(objs);
  // No handle is registered for this surface. The field merely gets a non-null number of its own.
  pso->hsurf = reinterpret_cast<HSURF>(static_cast<uintptr_t>(NextUniq()));
  pso->sizlBitmap = SIZEL{h.biWidth, cy};
  pso->iBitmapFormat = iFormat;
  pso->iType = STYPE_BITMAP;
  pso->iUniq = NextUniq();
  // The application's bits of one call: the driver compares them by content
  // instead of caching them by uniqueness number.
  if (bTransient) pso->fjBitmap |= BMF_DONTCACHE;
  pso->pvBits = const_cast<void*>(pBits);
  if (bCompressed) {
    // A compressed image has no rows to step through, so lDelta stays 0 and the length comes from
    // the header's biSizeImage.
    pso->cjBits = h.biSizeImage;
    pso->pvScan0 = pso->pvBits;
  } else {
    pso->cjBits = stride * static_cast<ULONG>(cy);
    if (h.biHeight < 0) {
      pso->fjBitmap |= BMF_TOPDOWN;
      pso->pvScan0 = pso->pvBits;
      pso->lDelta = static_cast<LONG>(stride);
    } else {
      // In a bottom-up image the top row is stored last, so scanning starts there and steps
      // backwards. With 3 rows of 32 bytes, pvScan0 is 64 bytes in and lDelta is -32, which puts
      // row 2 at offset 0.
      pso->pvScan0 = static_cast<BYTE*>(pso->pvBits) + static_cast<size_t>(cy - 1) * stride;
      pso->lDelta = -static_cast<LONG>(stride);
    }
  }
  zv::engine::XlateSpec spec;
  spec.iUniq = NextUniq();
  if (h.biBitCount <= 8 && iFormat != BMF_JPEG) {
    // A zero biClrUsed means the full table for the depth, such as 1 << 4 = 16 colours; larger
    // claims are cut to 256, the most that 8 bits can address.
    const DWORD cColors = h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 256) : (1u << h.biBitCount);
    for (DWORD i = 0; i < cColors; ++i) {
      const RGBQUAD& q = pbmi->bmiColors[i];
      // Repacked with red in the low byte, the order of a COLORREF: red 0x12, green 0x34, blue
      // 0x56 gives 0x00563412.
      spec.vector.push_back(q.rgbRed | (ULONG{q.rgbGreen} << 8) | (ULONG{q.rgbBlue} << 16));
    }
    spec.srcPalette = spec.vector;
    spec.flXlate = XO_TABLE;
  } else if (h.biBitCount == 16) {
    spec.srcBitfields = {0x7C00, 0x03E0, 0x001F};
  } else if (h.biBitCount == 24 && iFormat != BMF_JPEG) {
    // The DIB's pixels are blue, green, red in memory, the device's palette
    // is red, green, blue: a translation, not the trivial one (which would
    // tell the driver the bits are already in device order, and the driver
    // exchanges red and blue of device-order pixels).
  } else {
    spec.flXlate = XO_TRIVIAL;
  }
  objs.xlates.push_back(zv::engine::MakeXlate(spec));
  *ppxlo = objs.xlates.back().get();
  return pso;
}

// The engine brush of a GDI brush description; null for a hollow brush.
BRUSHOBJ* MakeCallBrush(DcObject& dc, CallObjects& objs, const zv::gdi::BrushDesc& desc) {
  PrinterDevice& dev = *dc.printer;
  zv::engine::BrushSpec spec;
  // The top byte is cleared, so a solid colour can never equal 0xFFFFFFFF, the value tested below
  // for a brush that must be realised.
  const COLORREF color = desc.lb.lbColor & 0x00FFFFFF;
  switch (desc.lb.lbStyle) {
    case BS_SOLID:
      spec.iSolidColor = color;
      break;
    case BS_HATCHED: {
      // The pattern number goes to the driver, and the two colours travel in a translation table:
      // index 0 paints white, index 1 the brush colour.
      spec.iHatch = static_cast<ULONG>(desc.lb.lbHatch);
      zv::engine::XlateSpec x;
      x.iUniq = NextUniq();
      x.flXlate = XO_TABLE;
      x.vector = {0x00FFFFFF, color};  // background, foreground
      objs.xlates.push_back(zv::engine::MakeXlate(x));
      spec.pxlo = objs.xlates.back().get();
      break;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
      if (desc.pattern.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
      // The surface made below points into the bits, so the packed DIB is copied into objs, which
      // lives as long as the call.
      objs.buffers.push_back(desc.pattern);
      const auto* pbmi = reinterpret_cast<const BITMAPINFO*>(objs.buffers.back().data());
      const BITMAPINFOHEADER& h = pbmi->bmiHeader;
      // Works out what lies between header and bits: a colour table up to 8 bpp, or three 4-byte
      // masks with BI_BITFIELDS, which take the room of three RGBQUADs.
      const size_t cColors = h.biBitCount <= 8 ? (h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 256) : 1u << h.biBitCount)
                                               : (h.biCompression == BI_BITFIELDS ? 3 : 0);
      const size_t offBits = h.biSize + cColors * sizeof(RGBQUAD);
      const size_t cbBits = static_cast<size_t>(DibStride(h.biWidth, h.biBitCount)) *
                            static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
      // Rejects a pattern whose buffer ends before its bits do. A 1-bpp 8 by 8 pattern needs 40 +
      // 2 * 4 + 8 * 4 = 80 bytes.
      if (offBits + cbBits > objs.buffers.back().size()) return nullptr;
      XLATEOBJ* pxlo = nullptr;
      SURFOBJ* pattern = MakeDibSurface(objs, pbmi, objs.buffers.back().data() + offBits, &pxlo, false);
      if (!pattern) return nullptr;
      pattern->pvScan0 = pattern->pvBits;  // the realisation reads the bits as they lie
      spec.psoPattern = pattern;
      spec.pxlo = pxlo;
      // A value beyond the standard hatches tells the driver to look at the pattern surface
      // instead.
      spec.iHatch = HS_DDI_MAX;
      break;
    }
    default:
      return nullptr;
  }
  // A brush without a solid colour gets the driver's DrvRealizeBrush. It does not run here but
  // when the driver first calls BRUSHOBJ_pvGetRbrush, so target, pattern and translation must live
  // until then.
  if (spec.iSolidColor == 0xFFFFFFFF) {
    spec.pfnRealize = dev.Hook<zv::engine::PFN_RealizeBrush>(INDEX_DrvRealizeBrush);
    spec.psoTarget = dev.pdev.pso;
  }
  objs.brushes.push_back(zv::engine::MakeBrush(spec));
  return objs.brushes.back().get();
}

// The clip and brushes of a text call: the call's rectangle clips when it
// asks to and the DC has no clip of its own (else the DC's clip around the
// text's box); the opaque box is the call's rectangle with ETO_OPAQUE, else
// the text's box in opaque background mode, painted in the background
// colour when it is not empty.
struct TextCallObjects {
  CLIPOBJ* pco = nullptr;
  BRUSHOBJ* pboFore = nullptr;
  BRUSHOBJ* pboOpaque = nullptr;
  RECTL opaque{};
};
// The returned pointers belong to `objs`, which therefore has to outlive the result and the driver
// call made with it.
TextCallObjects MakeTextCallObjects(DcObject& dc, CallObjects& objs, UINT options, const RECT* lprect, UINT c,
                                    const RECTL& textBox) {
  TextCallObjects t;
  if (lprect && (options & ETO_CLIPPED) && !dc.hasClip) {
    objs.clip = zv::engine::MakeClip({*lprect}, NextUniq());
    t.pco = objs.clip.get();
  } else {
    t.pco = MakeCallClip(dc, objs, textBox);
  }
  zv::gdi::BrushDesc fore;
  fore.lb = {BS_SOLID, dc.textColor, 0};
  t.pboFore = MakeCallBrush(dc, objs, fore);
  if (lprect && (options & ETO_OPAQUE))
    t.opaque = *lprect;
  else if (dc.bkMode == OPAQUE && c > 0)
    t.opaque = textBox;
  // The box starts as all zeros, so this one test covers both the case without an opaque box and a
  // rectangle that is empty or turned inside out.
  if (t.opaque.right > t.opaque.left && t.opaque.bottom > t.opaque.top) {
    zv::gdi::BrushDesc back;
    back.lb = {BS_SOLID, dc.bkColor, 0};
    t.pboOpaque = MakeCallBrush(dc, objs, back);
  }
  return t;
}

// The driver's text call with these objects, in copy-pen mix; false when
// the driver has no text hook or refuses the call.
bool CallDrvTextOut(PrinterDevice& dev, STROBJ* pstro, FONTOBJ* pfo, TextCallObjects* t) {
  // The brush origin, at the page's corner. The opaque rectangle is passed only together with its
  // brush, so the driver sees either both or neither.
  POINTL org{0, 0};
  auto f = dev.Hook<PFN_TEXTOUT>(INDEX_DrvTextOut);
  return f && f(dev.pdev.pso, pstro, pfo, t->pco, nullptr, t->pboOpaque ? &t->opaque : nullptr, t->pboFore,
                t->pboOpaque, &org, kMixCopyPen);
}

// The pen's line attributes; false for a null pen.
bool MakeLine(DcObject& dc, CallObjects& objs) {
  const zv::gdi::PenObject& pen = *dc.pen;
  const DWORD style = pen.style & PS_STYLE_MASK;
  if (style == PS_NULL) return false;
  LINEATTRS& la = objs.line;
  const bool bGeometric = (pen.style & PS_TYPE_MASK) == PS_GEOMETRIC;
  if (bGeometric) {
    la.fl |= LA_GEOMETRIC;
    // Width and dash lengths are a union of float and integer: geometric lines use the float
    // member, cosmetic ones the integer. A geometric width of 0 is raised to 1.
    la.elWidth.e = static_cast<FLOAT>(std::max<DWORD>(pen.width, 1));
    la.iJoin = (pen.style & PS_JOIN_MASK) == PS_JOIN_BEVEL ? JOIN_BEVEL
               : (pen.style & PS_JOIN_MASK) == PS_JOIN_MITER ? JOIN_MITER
                                                              : JOIN_ROUND;
    la.iEndCap = (pen.style & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE ? ENDCAP_SQUARE
                 : (pen.style & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT ? ENDCAP_BUTT
                                                                  : ENDCAP_ROUND;
    la.eMiterLimit = 10.0f;
  } else {
    // A cosmetic line is one device pixel wide, whatever width the pen carries.
    la.elWidth.l = 1;
  }
  std::vector<DWORD> dashes;
  switch (style) {
    case PS_DASH: dashes = {18, 6}; break;
    case PS_DOT: dashes = {3, 3}; break;
    case PS_DASHDOT: dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_USERSTYLE: dashes = pen.styleEntries; break;
    // Alternate pixels are requested by a flag alone, so the dash list stays empty and LA_STYLED
    // is not set.
    case PS_ALTERNATE: la.fl |= LA_ALTERNATE; break;
    default: break;
  }
  for (DWORD d : dashes) {
    FLOAT_LONG e{};
    if (bGeometric)
      e.e = static_cast<FLOAT>(d);
    else
      e.l = static_cast<LONG>(d);
    objs.style.push_back(e);
  }
  if (!objs.style.empty()) {
    la.fl |= LA_STYLED;
    la.cstyle = static_cast<ULONG>(objs.style.size());
    // Taken after the last push_back, since growing the vector could move the entries and leave
    // the pointer behind.
    la.pstyle = objs.style.data();
  }
  // The driver gets an identity transform, so widths and dashes are read in device units as they
  // stand.
  objs.xform = zv::engine::MakeXform(GX_IDENTITY, XFORML{1, 0, 0, 1, 0, 0});
  return true;
}

// The DC's closed path as path runs in device units (28.4), its bounds, and
// the path used up.
bool TakePath(DcObject& dc, std::vector<zv::engine::PathRun>* pRuns, RECTL* pBounds) {
  // Only a path whose bracket has been closed can be used. Otherwise the DC's path is left
  // untouched and the error is set.
  if (dc.pathState != DcObject::PathState::kClosed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Starting values beyond any coordinate, so the first point replaces all four. They are
  // converted to LONG only when at least one point was seen.
  double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
  for (size_t i = 0; i < dc.pathPoints.size(); ++i) {
    const raster::PointD& p = dc.pathPoints[i];
    const BYTE type = dc.pathTypes[i];
    // A move starts a new run; so does the first point whatever its type, because back() needs an
    // element. *pRuns therefore has to be empty on entry.
    if (type == PT_MOVETO || pRuns->empty()) pRuns->push_back({PD_BEGINSUBPATH | PD_ENDSUBPATH, {}});
    pRuns->back().points.push_back(POINTFIX{Fix(p.x), Fix(p.y)});
    if (type & PT_CLOSEFIGURE) pRuns->back().flags |= PD_CLOSEFIGURE;
    l = std::min(l, p.x);
    t = std::min(t, p.y);
    r = std::max(r, p.x);
    b = std::max(b, p.y);
  }
  // The path is used up even if it had no points. In that case the function returns false without
  // setting an error.
  dc.pathState = DcObject::PathState::kNone;
  dc.pathPoints.clear();
  dc.pathTypes.clear();
  if (pRuns->empty()) return false;
  *pBounds = RECTL{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r) + 1, static_cast<LONG>(b) + 1};
  return true;
}

// Bits, so that StrokeAndFillPath can ask for both at once.
enum PathDraw { kFill = 1, kStroke = 2 };

// Takes the path off the DC, builds clip, brush and line objects, and offers them to the driver.
// `name` appears only in the call log. Once a path was taken the result is TRUE even if the driver
// refuses; the refusal is found in the log.
BOOL DrawPath(HDC hdc, int what, const char* name) {
  auto dc = PrinterDc(hdc);
  if (!dc) return FALSE;
  PrinterDevice& dev = *dc->printer;
  std::vector<zv::engine::PathRun> runs;
  RECTL bounds{};
  if (!TakePath(*dc, &runs, &bounds)) return FALSE;
  auto path = zv::engine::MakePath(runs);
  CallObjects objs;
  CLIPOBJ* pco = MakeCallClip(*dc, objs, bounds);
  const FLONG fill = dc->fillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  // Null when no fill was asked for or the brush is hollow. The pen brush below is null likewise
  // for a null pen, and both cases simply leave that part undrawn.
  BRUSHOBJ* pboFill = (what & kFill) ? MakeCallBrush(*dc, objs, dc->brush->desc) : nullptr;
  const bool bStroke = (what & kStroke) && MakeLine(*dc, objs);
  BRUSHOBJ* pboPen = bStroke ? MakeCallBrush(*dc, objs, dc->pen->brush) : nullptr;
  SURFOBJ* pso = dev.pdev.pso;

  // Having nothing to fill counts as success, so the stroke still follows in `fillOnly() &&
  // strokeOnly()`; strokeOnly treats a missing pen the same way.
  auto fillOnly = [&] {
    if (!pboFill) return true;
    auto f = dev.Hook<PFN_FILLPATH>(INDEX_DrvFillPath);
    return f && f(pso, path.get(), pco, pboFill, nullptr, kMixCopyPen, fill);
  };
  auto strokeOnly = [&] {
    if (!pboPen) return true;
    auto f = dev.Hook<PFN_STROKEPATH>(INDEX_DrvStrokePath);
    return f && f(pso, path.get(), pco, objs.xform.get(), pboPen, nullptr, &objs.line, kMixCopyPen);
  };
  if (pboFill && pboPen) {
    auto f = dev.Hook<PFN_STROKEANDFILL>(INDEX_DrvStrokeAndFillPath);
    if (f && f(pso, path.get(), pco, objs.xform.get(), pboPen, &objs.line, pboFill, nullptr, kMixCopyPen, fill)) {
      dev.Log(name, true);
      return TRUE;
    }
    // The driver lacks the combined hook or refused it, so the two parts are sent separately, the
    // fill first so that the outline stays on top. If the fill is refused the stroke is not tried.
    const bool ok = fillOnly() && strokeOnly();
    dev.Log(name, false, ok ? "drawn as a fill and a stroke" : "refused");
    return TRUE;
  }
  // One of them at most: the other has no brush or no pen.
  const bool ok = fillOnly() && strokeOnly();
  dev.Log(name, ok, ok ? "" : "refused");
  return TRUE;
}

// Decodes a JPEG image into a top-down 24-bpp DIB (blue, green, red).
bool DecodeJpeg(const BYTE* pData, size_t cb, BITMAPINFO* pbmi, std::vector<BYTE>* pBits) {
  // `pub` must come first: the library passes back a pointer to it, and the error handler casts
  // that pointer to the whole structure to reach `jump`.
  struct ErrorMgr {
    jpeg_error_mgr pub;
    jmp_buf jump;
  } err{};
  jpeg_decompress_struct cinfo{};
  std::vector<JSAMPLE> row;  // before the jump point: it outlives a decoding error
  cinfo.err = jpeg_std_error(&err.pub);
  // libjpeg requires that error_exit does not return, and its default version ends the process.
  // Jumping back to the setjmp below turns a broken image into a false result.
  err.pub.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<ErrorMgr*>(c->err)->jump, 1); };
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // The source reads straight from pData and does not copy it, so the caller's bytes must stay
  // until decoding is finished.
  jpeg_mem_src(&cinfo, pData, static_cast<unsigned long>(cb));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const LONG cx = static_cast<LONG>(cinfo.output_width);
  const LONG cy = static_cast<LONG>(cinfo.output_height);
  const DWORD stride = DibStride(cx, 24);
  pBits->assign(static_cast<size_t>(stride) * static_cast<size_t>(cy), 0);
  row.resize(static_cast<size_t>(cx) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Read before the next call, because jpeg_read_scanlines advances output_scanline; afterwards
    // it would already name the following row.
    const size_t y = cinfo.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    BYTE* out = pBits->data() + y * stride;
    for (LONG x = 0; x < cx; ++x) {
      // The decoder delivers red, green, blue while a 24-bpp DIB stores blue, green, red, so the
      // outer two are exchanged.
      out[3 * x] = row[3 * x + 2];
      out[3 * x + 1] = row[3 * x + 1];
      out[3 * x + 2] = row[3 * x];
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // The negative height marks the rows as top-down, the order in which they were decoded, so
  // MakeDibSurface starts at the first row.
  pbmi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), cx, -cy, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  return true;
}

}  // namespace

// ---- Device contexts and documents -----------------------------------------------

HDC CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR /*pszPort*/, const DEVMODEW* pdm) {
  // The screen: "DISPLAY" as the driver without a device, or as the device
  // without a driver. It answers as GetDC(NULL) does.
  const bool bDisplayDriver = pwszDriver && zv::ToUpper(std::u16string(pwszDriver)) == u"DISPLAY";
  const bool bDisplayDevice = pwszDevice && zv::ToUpper(std::u16string(pwszDevice)) == u"DISPLAY";
  // The screen is meant by DISPLAY with no device, by DISPLAY for both names, and by no driver
  // with the device DISPLAY. A DISPLAY driver with some other device falls through and is refused
  // below.
  if ((bDisplayDriver && (!pwszDevice || bDisplayDevice)) || (!pwszDriver && bDisplayDevice)) {
    HDC hdc = zv::gdi::NewDc(false);
    auto dc = zv::gdi::Get<DcObject>(hdc);
    if (!dc) return nullptr;
    dc->createdScreen = true;
    return hdc;
  }
  if ((pwszDriver && zv::ToUpper(std::u16string(pwszDriver)) != u"WINSPOOL") || !pwszDevice) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dev = std::make_shared<PrinterDevice>();
  dev->name = pwszDevice;
  if (!OpenPrinterW(pwszDevice, &dev->hPrinter, nullptr)) return nullptr;
  // The caller's settings if given, otherwise the printer's defaults. Either way it is a private
  // copy, which may be empty when the spooler has none.
  std::vector<BYTE> given = pdm ? CopyDevMode(pdm) : zv::engine::PrinterDefaultDevMode(dev->hPrinter);
  // Fails the creation with the last error as it is now.
  auto fail = [&dev]() -> HDC {
    // Releasing the device runs its destructor, whose calls may overwrite the last error; it is
    // saved first so the caller sees the original reason.
    const DWORD dwError = GetLastError();
    dev.reset();
    SetLastError(dwError);
    return nullptr;
  };
  LoadConfigLibrary(*dev);
  // The library's DEVMODE for the device context, which the PDEV gets.
  DEVMODEW* pHanded = nullptr;
  // Holds pointers into dev->name and `given`, so both must stay unchanged until the event has
  // returned.
  DOCEVENT_CREATEDCPRE pre{const_cast<LPWSTR>(u"WINSPOOL"), dev->name.data(),
                           given.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(given.data()), FALSE};
  if (dev->Event(nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(pre), &pre, sizeof(pHanded), &pHanded) ==
      DOCUMENTEVENT_FAILURE)
    return fail();
  // Copied right away, because the block belongs to the library, which frees it during its POST
  // event.
  dev->devmode = pHanded ? HandedDevMode(pHanded) : given;
  // Decides who frees the library's block. If it listens for CREATEDCPOST it does so itself there;
  // otherwise the engine frees it now, or below on a path that fails before that event.
  const bool bPost = dev->wanted[DOCUMENTEVENT_CREATEDCPOST] && dev->docEvent;
  if (!bPost) FreeHanded(pHanded);
  if (dev->devmode.empty() || !LoadDriver(*dev) || !dev->OpenPdev(&dev->pdev)) {
    // Some of these steps fail without setting an error; the caller still gets a reason and not a
    // failure that reads as success.
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PRINTER_NAME);
    if (bPost) FreeHanded(pHanded);
    return fail();
  }
  zv::engine::LoadDeviceFaces(*dev);
  HDC hdc = zv::gdi::NewDc(false);
  auto dc = zv::gdi::Get<DcObject>(hdc);
  if (!dc) {
    if (bPost) FreeHanded(pHanded);
    return fail();
  }
  // From here the DC shares the device, so it lives on after this function's own reference is
  // gone.
  dc->printer = dev;
  if (dev->Event(hdc, DOCUMENTEVENT_CREATEDCPOST, sizeof(pHanded), &pHanded, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
    const DWORD dwError = GetLastError();
    // Both local references go before DeleteDC so that they do not keep the device alive past the
    // deletion of its DC.
    dc.reset();
    dev.reset();
    DeleteDC(hdc);
    SetLastError(dwError);
    return nullptr;
  }
  return hdc;
}

HDC ResetDCW(HDC hdc, const DEVMODEW* pdm) {
  auto dc = PrinterDc(hdc);
  if (!dc || !pdm) return nullptr;
  PrinterDevice& dev = *dc->printer;
  // The event takes the address of a pointer to the DEVMODE, not the DEVMODE itself, so the
  // pointer needs a variable of its own.
  const DEVMODEW* pApplication = pdm;
  DEVMODEW* pHanded = nullptr;
  if (dev.Event(hdc, DOCUMENTEVENT_RESETDCPRE, sizeof(pApplication), &pApplication, sizeof(pHanded), &pHanded) ==
      DOCUMENTEVENT_FAILURE)
    return nullptr;
  // OpenPdev reads dev.devmode, so the new settings have to be put there before it is known
  // whether the driver accepts them. This copy brings the old ones back on failure.
  std::vector<BYTE> old = dev.devmode;
  dev.devmode = pHanded ? HandedDevMode(pHanded) : CopyDevMode(pdm);
  // The library frees its block in RESETDCPOST; when it does not want that
  // event the engine does.
  auto post = [&]() {
    if (!dev.wanted[DOCUMENTEVENT_RESETDCPOST] || !dev.docEvent) {
      FreeHanded(pHanded);
      return true;
    }
    return dev.Event(hdc, DOCUMENTEVENT_RESETDCPOST, sizeof(pHanded), &pHanded, 0, nullptr) !=
           DOCUMENTEVENT_FAILURE;
  };
  zv::engine::PdevInstance next;
  auto reset = dev.Hook<PFN_RESETPDEV>(INDEX_DrvResetPDEV);
  // The new PDEV is opened beside the old one, because DrvResetPDEV needs both alive to carry
  // state across. On failure only the new one is closed, and the DC goes on with the old.
  if (dev.devmode.empty() || !dev.OpenPdev(&next) || !reset || !reset(dev.pdev.dhpdev, next.dhpdev)) {
    dev.ClosePdev(&next);
    dev.devmode = old;
    post();
    return nullptr;
  }
  // Closed only after the driver has taken over its state. Closing also clears the instance, and
  // the next line fills it with the new one.
  dev.ClosePdev(&dev.pdev);
  dev.pdev = next;
  // Device fonts belong to the PDEV: those of the new one are asked again.
  for (auto it = dev.textFonts.begin(); it != dev.textFonts.end();)
    it = (it->second.second->flFontType & FO_TYPE_DEVICE) ? dev.textFonts.erase(it) : std::next(it);
  // Must come before LoadDeviceFaces: the realised fonts point into deviceFaces, which that
  // function empties.
  dev.deviceFonts.clear();
  zv::engine::LoadDeviceFaces(dev);
  // An open document continues on the new surface, so the driver is told of its start again with
  // the same name and job number; the spooler's job is not restarted.
  if (dev.inDoc) {
    auto startDoc = dev.Hook<PFN_STARTDOC>(INDEX_DrvStartDoc);
    if (!startDoc || !startDoc(dev.pdev.pso, dev.docName.data(), dev.jobId)) {
      post();
      return nullptr;
    }
  }
  return post() ? hdc : nullptr;
}

int StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  auto dc = PrinterDc(hdc);
  // One document at a time: a second StartDocW before EndDoc or AbortDoc fails and leaves the open
  // one alone.
  if (!dc || dc->printer->inDoc) return SP_ERROR;
  PrinterDevice& dev = *dc->printer;
  const DOCINFOW* pDocInfo = lpdi;
  if (dev.Event(hdc, DOCUMENTEVENT_STARTDOC, sizeof(pDocInfo), &pDocInfo, 0, nullptr) == DOCUMENTEVENT_FAILURE)
    return SP_ERROR;
  dev.docName = lpdi && lpdi->lpszDocName ? lpdi->lpszDocName : u"";
  // The job keeps the DEVMODE the device context prints with.
  PRINTER_DEFAULTSW defaults{nullptr, reinterpret_cast<DEVMODEW*>(dev.devmode.data()), 0};
  // Done before StartDocPrinterW, so that the job takes these settings. With no DEVMODE the
  // printer keeps its own.
  if (!dev.devmode.empty() && !ResetPrinterW(dev.hPrinter, &defaults)) return SP_ERROR;
  DOC_INFO_1W info{dev.docName.data(), nullptr, nullptr};
  dev.jobId = StartDocPrinterW(dev.hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
  if (!dev.jobId) return SP_ERROR;
  // Counted anew for each document; EndPage raises it and EndDoc passes it to the spooler.
  dev.pagesSent = 0;
  auto startDoc = dev.Hook<PFN_STARTDOC>(INDEX_DrvStartDoc);
  if (!startDoc || !startDoc(dev.pdev.pso, dev.docName.data(), dev.jobId)) {
    // The spooler job is already open when the driver refuses, so it has to be ended here. inDoc
    // is still false and nothing else would do it.
    EndDocPrinter(dev.hPrinter);
    return SP_ERROR;
  }
  dev.inDoc = true;
  LONG lJobId = static_cast<LONG>(dev.jobId);
  // The library can still veto the document. The driver and the spooler have both begun by then,
  // so both are ended and the job is cancelled, with the library's error kept for the caller.
  if (dev.Event(hdc, DOCUMENTEVENT_STARTDOCPOST, sizeof(lJobId), &lJobId, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
    const DWORD dwError = GetLastError();
    if (auto f = dev.Hook<PFN_ENDDOC>(INDEX_DrvEndDoc)) f(dev.pdev.pso, ED_ABORTDOC);
    EndDocPrinter(dev.hPrinter);
    SetJobW(dev.hPrinter, dev.jobId, 0, nullptr, JOB_CONTROL_CANCEL);
    dev.inDoc = false;
    SetLastError(dwError);
    return SP_ERROR;
  }
  return static_cast<int>(dev.jobId);
}

int StartPage(HDC hdc) {
  auto dc = PrinterDc(hdc);
  if (!dc || !dc->printer->inDoc) return SP_ERROR;
  // The library is asked before the driver; if it fails the event, the driver does not see the
  // page. The page calls below and above follow this same order.
  if (dc->printer->Event(hdc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE)
    return SP_ERROR;
  auto f = dc->printer->Hook<PFN_PAGE>(INDEX_DrvStartPage);
  return f && f(dc->printer->pdev.pso) ? 1 : SP_ERROR;
}

int EndPage(HDC hdc) {
  auto dc = PrinterDc(hdc);
  if (!dc || !dc->printer->inDoc) return SP_ERROR;
  if (dc->printer->Event(hdc, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE)
    return SP_ERROR;
  auto f = dc->printer->Hook<PFN_PAGE>(INDEX_DrvSendPage);
  if (!f || !f(dc->printer->pdev.pso)) return SP_ERROR;
  // Raised only when the driver accepted the page, so a refused page is not reported to the
  // spooler.
  ++dc->printer->pagesSent;
  return 1;
}

int EndDoc(HDC hdc) {
  auto dc = PrinterDc(hdc);
  if (!dc || !dc->printer->inDoc) return SP_ERROR;
  PrinterDevice& dev = *dc->printer;
  // A failed event leaves the document open, so the application can still call EndDoc again or
  // AbortDoc.
  if (dev.Event(hdc, DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) return SP_ERROR;
  // The spooler counts the document's pages from here on (the driver's end
  // of document reads them); a driver that replays the document counts the
  // pages it sends itself.
  zv::spooler::CountDocumentPages(dev.hPrinter, dev.pagesSent);
  auto f = dev.Hook<PFN_ENDDOC>(INDEX_DrvEndDoc);
  const bool ok = f && f(dev.pdev.pso, 0);
  // A job the spooler could not keep whole (a write that failed) fails the
  // document as a failed end of document does; the last error is the
  // spooler's.
  const bool spooled = EndDocPrinter(dev.hPrinter) != FALSE;
  // Cleared whether or not the steps above worked. Otherwise the destructor would end the same
  // document a second time.
  dev.inDoc = false;
  if (!ok || !spooled) return SP_ERROR;
  // Sent only after driver and spooler have both succeeded. A failure here fails the call, though
  // the document is already closed.
  return dev.Event(hdc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE ? SP_ERROR : 1;
}

int AbortDoc(HDC hdc) {
  auto dc = PrinterDc(hdc);
  if (!dc || !dc->printer->inDoc) return SP_ERROR;
  PrinterDevice& dev = *dc->printer;
  if (dev.Event(hdc, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) return SP_ERROR;
  // The driver is told first, with the abort flag, while the job still exists. Then the job is
  // ended and cancelled by its number, so the pages already spooled are not printed.
  if (auto f = dev.Hook<PFN_ENDDOC>(INDEX_DrvEndDoc)) f(dev.pdev.pso, ED_ABORTDOC);
  EndDocPrinter(dev.hPrinter);
  SetJobW(dev.hPrinter, dev.jobId, 0, nullptr, JOB_CONTROL_CANCEL);
  dev.inDoc = false;
  return 1;
}

void zv::engine::PrinterBeforeDelete(DcObject& dc, HDC hdc) {
  // Has to run while the DC still has its printer and the handle is valid, since the library gets
  // both. Its answer is ignored: a deletion cannot be refused.
  dc.printer->Event(hdc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
}

int zv::engine::PrinterDeviceCaps(DcObject& dc, int index) {
  // Answers come from what the driver reported when its PDEV was enabled, so they change after a
  // successful ResetDCW. An index not listed gives 0.
  const GDIINFO& g = dc.printer->pdev.gdi;
  switch (index) {
    case HORZSIZE: return static_cast<int>(g.ulHorzSize);
    case VERTSIZE: return static_cast<int>(g.ulVertSize);
    case HORZRES: return static_cast<int>(g.ulHorzRes);
    case VERTRES: return static_cast<int>(g.ulVertRes);
    case BITSPIXEL: return static_cast<int>(g.cBitsPixel);
    case LOGPIXELSX: return static_cast<int>(g.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(g.ulLogPixelsY);
    case PHYSICALWIDTH: return static_cast<int>(g.szlPhysSize.cx);
    case PHYSICALHEIGHT: return static_cast<int>(g.szlPhysSize.cy);
    case PHYSICALOFFSETX: return static_cast<int>(g.ptlPhysOffset.x);
    case PHYSICALOFFSETY: return static_cast<int>(g.ptlPhysOffset.y);
    case TECHNOLOGY: return static_cast<int>(g.ulTechnology);
    case RASTERCAPS: return zv::gdi::RasterCapsOf(g.ulTechnology);
    default: return 0;
  }
}

// ---- Drawing ---------------------------------------------------------------------

BOOL zv::engine::PrinterLineTo(DcObject& dc, int x, int y) {
  PrinterDevice& dev = *dc.printer;
  const POINT from = dc.position;
  // The position moves before anything can end the call, so a null pen or a refusal by the driver
  // still advances it.
  dc.position = POINT{x, y};
  CallObjects objs;
  if (!MakeLine(dc, objs)) return TRUE;
  BRUSHOBJ* pbo = MakeCallBrush(dc, objs, dc.pen->brush);
  if (!pbo) return TRUE;
  // Right and bottom are exclusive, hence the added 1: a line from (10, 20) to (5, 25) has the box
  // 5, 20, 11, 26, whichever end comes first.
  const RECTL box{std::min<LONG>(from.x, x), std::min<LONG>(from.y, y), std::max<LONG>(from.x, x) + 1,
                  std::max<LONG>(from.y, y) + 1};
  CLIPOBJ* pco = MakeCallClip(dc, objs, box);
  auto f = dev.Hook<PFN_LINETO>(INDEX_DrvLineTo);
  RECTL bounds = box;
  const bool ok = f && f(dev.pdev.pso, pco, pbo, from.x, from.y, x, y, &bounds, kMixCopyPen);
  dev.Log("LineTo", ok, ok ? "" : "refused");
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  auto dc = PrinterDc(hdc);
  if (!dc) return zv::gdi::PixelPatBlt(hdc, x, y, w, h, rop);
  PrinterDevice& dev = *dc->printer;
  // Negative sizes extend to the left or upwards: x = 10 with w = -4 covers 6 to 10. The driver
  // gets an ordered rectangle.
  RECTL dest{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
  CallObjects objs;
  BRUSHOBJ* pbo = MakeCallBrush(*dc, objs, dc->brush->desc);
  if (!pbo) return TRUE;
  CLIPOBJ* pco = MakeCallClip(*dc, objs, dest);
  // The ternary operation sits in bits 16 to 23 of the code. A ROP4 carries one for foreground and
  // one for background; they are equal here as there is no mask, so PATCOPY, 0x00F00021, becomes
  // 0xF0F0.
  const ROP4 rop3 = (rop >> 16) & 0xFF;
  auto f = dev.Hook<PFN_BITBLT>(INDEX_DrvBitBlt);
  const bool ok = f && f(dev.pdev.pso, nullptr, nullptr, pco, nullptr, &dest, nullptr, nullptr, pbo, nullptr,
                         (rop3 << 8) | rop3);
  dev.Log("PatBlt", ok, ok ? "" : "refused");
  return TRUE;
}

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
  if (auto mem = MemoryDc(hdc)) {
    auto brush = zv::gdi::Get<zv::gdi::BrushObject>(hbr);
    // Under a world transform the rectangle may turn or scale, so it is filled by its transformed
    // shape; without one the plain pixel fill is enough.
    if (lprc && brush && zv::gdi::Transformed(*mem)) {
      zv::gdi::FillWorldRect(*mem, lprc->left, lprc->top, lprc->right, lprc->bottom, brush->desc, 0xF0);
      return TRUE;
    }
    return lprc && brush ? zv::gdi::PaintFillRect(*mem, *lprc, brush->desc) : 0;
  }
  auto dc = PrinterDc(hdc);
  auto brush = zv::gdi::Get<zv::gdi::BrushObject>(hbr);
  if (!dc || !lprc || !brush) return 0;
  // PatBlt paints with the brush of the DC, so the given brush is lent to it for the call and the
  // old one is put back whatever the outcome.
  auto previous = dc->brush;
  dc->brush = brush;
  const BOOL ok = PatBlt(hdc, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, PATCOPY);
  dc->brush = previous;
  if (!dc->printer->calls.empty()) dc->printer->calls.back().call = "FillRect";
  return ok;
}

// The frame one unit wide inside the rectangle, as four fills of the
// brush: its top and bottom rows and its left and right columns.
int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
  auto dc = PrinterDc(hdc);
  if (!dc) return zv::gdi::PixelFrameRect(hdc, lprc, hbr);
  if (!lprc || !zv::gdi::Get<zv::gdi::BrushObject>(hbr)) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  const LONG l = lprc->left, t = lprc->top, r = lprc->right, b = lprc->bottom;
  // An empty or reversed rectangle has no frame: nothing is drawn, and that is a success.
  if (r <= l || b <= t) return TRUE;
  // The columns leave out the first and last row, so they do not paint the corners again. For 0,
  // 0, 10, 5 the rows are 0 and 4, and the columns cover rows 1 to 3.
  const RECT sides[4] = {{l, t, r, t + 1}, {l, b - 1, r, b}, {l, t + 1, l + 1, b - 1}, {r - 1, t + 1, r, b - 1}};
  for (const RECT& side : sides) {
    // A rectangle no more than two units high has no rows left for the columns, so their empty
    // rectangles are passed over.
    if (side.right > side.left && side.bottom > side.top && !FillRect(hdc, &side, hbr)) return 0;
  }
  if (!dc->printer->calls.empty()) dc->printer->calls.back().call = "FrameRect";
  return TRUE;
}

BOOL FillPath(HDC hdc) {
  // A memory DC paints the path into its bitmap; any other handle goes to DrawPath, which accepts
  // printer DCs only.
  if (auto mem = MemoryDc(hdc)) return zv::gdi::PaintPath(*mem, true, false);
  return DrawPath(hdc, kFill, "FillPath");
}
BOOL StrokePath(HDC hdc) {
  if (auto mem = MemoryDc(hdc)) return zv::gdi::PaintPath(*mem, false, true);
  return DrawPath(hdc, kStroke, "StrokePath");
}
BOOL StrokeAndFillPath(HDC hdc) {
  if (auto mem = MemoryDc(hdc)) return zv::gdi::PaintPath(*mem, true, true);
  return DrawPath(hdc, kFill | kStroke, "StrokeAndFillPath");
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  if (!dc) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
  // The corners may come in any order; they are sorted so that the right and bottom edges are
  // known and can be moved inwards.
  const int l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom), b = std::max(top, bottom);
  // The outline runs through the pixels inside the right and bottom edges.
  const zv::raster::PointD corners[4] = {{static_cast<double>(l), static_cast<double>(t)},
                                         {static_cast<double>(r - 1), static_cast<double>(t)},
                                         {static_cast<double>(r - 1), static_cast<double>(b - 1)},
                                         {static_cast<double>(l), static_cast<double>(b - 1)}};
  // Adds four points: a move, two lines, and a last line with the close flag, which draws the
  // fourth side. With left 0 and right 10 the outline runs at x = 0 and x = 9.
  auto addFigure = [&](DcObject& d) {
    for (int i = 0; i < 4; ++i) {
      d.pathPoints.push_back(corners[i]);
      d.pathTypes.push_back(i == 0 ? PT_MOVETO : (i == 3 ? static_cast<BYTE>(PT_LINETO | PT_CLOSEFIGURE) : PT_LINETO));
    }
    d.figureOpen = false;
  };
  if (dc->pathState == DcObject::PathState::kOpen) {  // inside a path bracket: one more figure
    addFigure(*dc);
    dc->position = POINT{l, t};
    return TRUE;
  }
  if (!dc->printer && dc->bitmap && dc->bitmap->bits && zv::gdi::Transformed(*dc))
    return zv::gdi::WorldRectangle(hdc, *dc, l, t, r, b);
  // A one-pixel pen on a bitmap draws the frame whole, corners included.
  if (zv::gdi::ThinRectangle(hdc, l, t, r, b)) return TRUE;
  // A path of its own, drawn with the pen and brush; the DC's path is kept.
  const auto savedState = dc->pathState;
  // Drawing goes through StrokeAndFillPath, which uses up the DC's path. The application's own
  // path is moved aside here and put back afterwards.
  auto savedPoints = std::move(dc->pathPoints);
  auto savedTypes = std::move(dc->pathTypes);
  const bool savedOpen = dc->figureOpen;
  dc->pathPoints.clear();
  dc->pathTypes.clear();
  addFigure(*dc);
  // TakePath accepts a closed path only, so the temporary figure is declared closed without a path
  // bracket.
  dc->pathState = DcObject::PathState::kClosed;
  const BOOL ok = StrokeAndFillPath(hdc);
  dc->pathState = savedState;
  dc->pathPoints = std::move(savedPoints);
  dc->pathTypes = std::move(savedTypes);
  dc->figureOpen = savedOpen;
  return ok;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* lpBits, const BITMAPINFO* lpbmi, UINT /*iUsage*/, DWORD rop) {
  auto dc = PrinterDc(hdc);
  if (!dc || !lpbmi) return 0;
  PrinterDevice& dev = *dc->printer;
  CallObjects objs;
  XLATEOBJ* pxlo = nullptr;
  // Marked as transient: the bits belong to the application and may change after the call, though
  // the address stays the same.
  SURFOBJ* psoSrc = MakeDibSurface(objs, lpbmi, lpBits, &pxlo, true);
  if (!psoSrc) return 0;
  RECTL dest{xDest, yDest, xDest + wDest, yDest + hDest};
  RECTL src{xSrc, ySrc, xSrc + wSrc, ySrc + hSrc};
  CLIPOBJ* pco = MakeCallClip(*dc, objs, dest);
  const ROP4 rop3 = (rop >> 16) & 0xFF;
  const bool bJpeg = psoSrc->iBitmapFormat == BMF_JPEG;
  // A plain transfer needs equal sizes, no colour adjustment and uncompressed pixels, because
  // DrvBitBlt has no parameter for an adjustment and a JPEG image has to be decoded by whoever
  // draws it.
  const bool bSameSize = wDest == wSrc && hDest == hSrc && !dev.hasCa && !bJpeg;
  const char* name = bSameSize ? "StretchDIBits (transfer)" : "StretchDIBits (stretch)";
  bool ok = false;
  if (bSameSize || rop3 != 0xCC) {
    POINTL at{xSrc, ySrc};
    auto f = dev.Hook<PFN_BITBLT>(INDEX_DrvBitBlt);
    ok = f && f(dev.pdev.pso, psoSrc, nullptr, pco, pxlo, &dest, &at, nullptr, nullptr, nullptr, (rop3 << 8) | rop3);
    dev.Log(name, ok, ok ? "" : "refused");
    // Success is reported as the number of source rows, as GDI does, and failure as 0.
    return ok ? hSrc : 0;
  }
  auto f = dev.Hook<PFN_STRETCHBLT>(INDEX_DrvStretchBlt);
  COLORADJUSTMENT* pca = dev.hasCa ? &dev.ca : nullptr;
  ok = f && f(dev.pdev.pso, psoSrc, nullptr, pco, pxlo, pca, nullptr, &dest, &src, nullptr, HALFTONE);
  // Only a refused JPEG has a second chance; for other formats the driver's answer is final.
  if (ok || !bJpeg) {
    dev.Log(name, ok, ok ? "" : "refused");
    return ok ? hSrc : 0;
  }
  // A JPEG image the driver will not take: decoded and sent as a bitmap.
  BITMAPINFO decoded{};
  std::vector<BYTE> bits;
  // The length of the JPEG data is taken from biSizeImage, so the header must state it. Data that
  // cannot be decoded ends the call with 0.
  if (!DecodeJpeg(static_cast<const BYTE*>(lpBits), lpbmi->bmiHeader.biSizeImage, &decoded, &bits)) {
    dev.Log(name, false, "refused; the JPEG data could not be decoded");
    return 0;
  }
  XLATEOBJ* pxloDecoded = nullptr;
  // `bits` must live until the driver has returned, as the surface only points to it. The source
  // rectangle stays valid because decoding does not change the image's size.
  SURFOBJ* psoDecoded = MakeDibSurface(objs, &decoded, bits.data(), &pxloDecoded, true);
  ok = psoDecoded &&
       f(dev.pdev.pso, psoDecoded, nullptr, pco, pxloDecoded, pca, nullptr, &dest, &src, nullptr, HALFTONE);
  // Logged as not taken even when it was drawn: the entry tells whether the driver accepted the
  // original JPEG, and the note says what became of it.
  dev.Log(name, false, ok ? "JPEG decoded and sent as a bitmap" : "refused");
  return ok ? hSrc : 0;
}

BOOL SetColorAdjustment(HDC hdc, const COLORADJUSTMENT* lpca) {
  auto dc = PrinterDc(hdc);
  if (!dc) return FALSE;
  // A null pointer switches the adjustment off; the old values stay in `ca` but are no longer
  // passed on.
  dc->printer->hasCa = lpca != nullptr;
  if (lpca) dc->printer->ca = *lpca;
  return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
  auto dc = zv::gdi::Get<DcObject>(hdc);
  if (!dc) return 0;
  // A null region removes the clip, so drawing is unrestricted again; this differs from selecting
  // an empty region, which leaves hasClip set.
  if (!hrgn) {
    dc->hasClip = false;
    dc->clip = raster::Region{};
    return NULLREGION;
  }
  auto region = zv::gdi::Get<zv::gdi::RegionObject>(hrgn);
  if (!region) return 0;
  // The region is copied, so the application may change or delete its handle afterwards. The
  // driver's clip number is not touched here: MakeCallClip notices the difference at the next
  // drawing call.
  dc->clip = region->region;
  dc->hasClip = true;
  return dc->clip.Kind();
}

BOOL SelectClipPath(HDC hdc, int mode) {
  auto dc = PrinterDc(hdc);
  if (!dc || mode != RGN_COPY) return FALSE;
  // The region of the path, and the path kept for the driver.
  std::vector<std::vector<raster::PointD>> polygons;
  // The polygons are gathered before TakePath, because that call empties the DC's path.
  for (size_t i = 0; i < dc->pathPoints.size(); ++i) {
    if (dc->pathTypes[i] == PT_MOVETO || polygons.empty()) polygons.emplace_back();
    polygons.back().push_back(dc->pathPoints[i]);
  }
  std::vector<zv::engine::PathRun> runs;
  RECTL bounds{};
  if (!TakePath(*dc, &runs, &bounds)) return FALSE;
  raster::Region region;
  if (!raster::ScanPolygons(polygons, dc->fillMode == WINDING ? raster::kWinding : raster::kAlternate, &region))
    return FALSE;
  dc->clip = region;
  dc->hasClip = true;
  PrinterDevice& dev = *dc->printer;
  // Prepares the state MakeCallClip compares with: the next drawing finds the same region, keeps
  // this number and passes the path along. Without it the path would be dropped as belonging to
  // another clip.
  dev.clipKnown = true;
  dev.lastClip = region;
  dev.clipUniq = NextUniq();
  dev.clipPath = runs;
  return TRUE;
}

namespace zv::engine {

std::vector<DrawCall> TakeDrawCalls(HDC hdc) {
  auto dc = PrinterDc(hdc);
  if (!dc) return {};
  std::vector<DrawCall> out;
  // Swapping hands over the log and empties it in one step, so each entry is returned once.
  // DocumentEventCalls, in contrast, returns a copy and keeps its list.
  out.swap(dc->printer->calls);
  return out;
}

std::vector<DocumentEventCall> DocumentEventCalls(HDC hdc) {
  auto dc = PrinterDc(hdc);
  return dc ? dc->printer->events : std::vector<DocumentEventCall>{};
}

std::u16string DocumentEventLibrary(HDC hdc) {
  auto dc = PrinterDc(hdc);
  return dc && dc->printer->docEvent ? dc->printer->configName : std::u16string();
}

// The log belongs to the caller and must stay alive until another one, or null, is set. It is per
// thread and so also records events sent during CreateDCW, before the caller has a DC to ask.
void RecordDocumentEvents(std::vector<DocumentEventCall>* pLog) { t_eventLog = pLog; }

const char* DocumentEventName(int iEvent) {
  static const char* const kNames[] = {"",         "CREATEDCPRE", "CREATEDCPOST", "RESETDCPRE", "RESETDCPOST",
                                       "STARTDOC", "STARTPAGE",   "ENDPAGE",      "ENDDOC",     "ABORTDOC",
                                       "DELETEDC", "ESCAPE",      "ENDDOCPOST",   "STARTDOCPOST", "QUERYFILTER"};
  // The names are ordered by event number, 1 to 14 here. Zero, negative and larger numbers give
  // "unknown" and do not read outside the table.
  return iEvent > 0 && iEvent < static_cast<int>(std::size(kNames)) ? kNames[iEvent] : "unknown";
}

bool GetPrinterDcInfo(HDC hdc, PrinterDcInfo* pInfo) {
  auto dc = PrinterDc(hdc);
  if (!dc || !pInfo) return false;
  pInfo->iDriverVersion = dc->printer->iDriverVersion;
  pInfo->hookIndexes = dc->printer->hookOrder;
  pInfo->gdi = dc->printer->pdev.gdi;
  pInfo->dev = dc->printer->pdev.dev;
  return true;
}

}  // namespace zv::engine

// ---------------------------------------------------------------------------
// Device fonts.

namespace {

using PFN_QUERYFONT = IFIMETRICS* (*)(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*);
using PFN_QUERYFONTTREE = PVOID (*)(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*);
using PFN_QUERYFONTDATA = LONG (*)(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG);
using PFN_QUERYADVANCEWIDTHS = BOOL (*)(DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG);
using PFN_GETGLYPHMODE = ULONG (*)(DHPDEV, FONTOBJ*);

// Whether two logical fonts ask for the same font: every field equal, the
// face names up to their ends.
bool SameLogFont(const LOGFONTW& a, const LOGFONTW& b) {
  if (a.lfHeight != b.lfHeight || a.lfWidth != b.lfWidth || a.lfEscapement != b.lfEscapement ||
      a.lfOrientation != b.lfOrientation || a.lfWeight != b.lfWeight || a.lfItalic != b.lfItalic ||
      a.lfUnderline != b.lfUnderline || a.lfStrikeOut != b.lfStrikeOut || a.lfCharSet != b.lfCharSet ||
      a.lfOutPrecision != b.lfOutPrecision || a.lfClipPrecision != b.lfClipPrecision ||
      a.lfQuality != b.lfQuality || a.lfPitchAndFamily != b.lfPitchAndFamily)
    return false;
  for (size_t i = 0; i < LF_FACESIZE; ++i) {
    if (a.lfFaceName[i] != b.lfFaceName[i]) return false;
    // Stops at the common end of both names. What lies behind the terminator may be leftover
    // memory and must not make equal fonts differ.
    if (a.lfFaceName[i] == 0) return true;
  }
  return true;
}

// More device fonts than any printer holds are not taken.
constexpr ULONG kMostDeviceFaces = 1024;
// Limits the size a driver may claim for one font's metrics. A larger or too small claim is
// replaced by the fixed structure alone; its names are then out of reach, and LoadDeviceFaces
// skips the face.
constexpr ULONG kMostMetricsBytes = 0x10000;

// A name inside the metrics, ending inside them; empty when absent.
std::u16string NameIn(const std::vector<BYTE>& ifi, LONG dp) {
  // An offset inside the fixed structure or beyond the block is no name; zero, the mark for an
  // absent name, is caught by the same test.
  if (dp < static_cast<LONG>(sizeof(IFIMETRICS)) || static_cast<size_t>(dp) >= ifi.size()) return {};
  std::u16string name;
  // Two bytes are read at a time, and both must lie in the block, so a name without a terminator
  // ends with the block. memcpy allows an odd offset.
  for (size_t at = static_cast<size_t>(dp); at + 1 < ifi.size(); at += 2) {
    char16_t c;
    std::memcpy(&c, ifi.data() + at, 2);
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

// Compares without regard to case. `b` may fill its LF_FACESIZE characters without a terminator,
// so reading stops there, and an empty face name matches nothing.
bool SameFace(const std::u16string& a, const WCHAR* b) {
  size_t n = 0;
  while (n < LF_FACESIZE && b[n]) ++n;
  return !a.empty() && zv::ToUpper(a) == zv::ToUpper(std::u16string(b, n));
}

// The first match in the driver's order wins, by face name or by family. The pointer is good until
// LoadDeviceFaces runs again.
zv::engine::DeviceFace* FaceNamed(PrinterDevice& dev, const WCHAR* pszFace) {
  for (zv::engine::DeviceFace& f : dev.deviceFaces)
    if (SameFace(f.face, pszFace) || SameFace(f.family, pszFace)) return &f;
  return nullptr;
}

void ReadGlyphSet(PrinterDevice& dev, zv::engine::DeviceFace& face) {
  if (face.glyphSetRead) return;
  // Set before the driver is asked, so a driver without a glyph set is asked once per face and not
  // at every text call.
  face.glyphSetRead = true;
  auto tree = dev.Hook<PFN_QUERYFONTTREE>(INDEX_DrvQueryFontTree);
  ULONG_PTR id = 0;
  const auto* pSet = tree ? static_cast<const FD_GLYPHSET*>(tree(dev.pdev.dhpdev, 0, face.iFace, QFT_GLYPHSET, &id))
                          : nullptr;
  if (!pSet) return;
  for (ULONG r = 0; r < pSet->cRuns && r < 0x10000; ++r) {
    const WCRUN& run = pSet->awcrun[r];
    // Without a handle list the character code serves as the handle: wcLow 0x20 and g = 1 give
    // 0x21. A character found in two runs keeps its first handle, because emplace does not
    // overwrite.
    for (USHORT g = 0; g < run.cGlyphs; ++g)
      face.handles.emplace(static_cast<char16_t>(run.wcLow + g), run.phg ? run.phg[g] : static_cast<HGLYPH>(run.wcLow + g));
  }
}

// Falls back to 600 when the driver reports no resolution, so the sizes computed from it do not
// become zero.
ULONG Dpi(const PrinterDevice& dev) { return dev.pdev.gdi.ulLogPixelsY ? dev.pdev.gdi.ulLogPixelsY : 600; }

// The em of a logical font in pixels: the character height of a negative
// lfHeight, the cell height of a positive one, 12 points for 0.
LONG EmOf(const LOGFONTW& lf, const IFIMETRICS& ifi, ULONG dpi) {
  // Negating INT32_MIN would overflow, so the largest value stands in for it.
  if (lf.lfHeight < 0) return lf.lfHeight == INT32_MIN ? INT32_MAX : -lf.lfHeight;
  // 12 points are 12 / 72 = 1 / 6 inch, so 600 dpi gives 100 pixels.
  if (lf.lfHeight == 0) return static_cast<LONG>(dpi / 6);
  const LONG cell = ifi.rclFontBox.top - ifi.rclFontBox.bottom;
  const LONG units = ifi.fwdUnitsPerEm > 0 ? ifi.fwdUnitsPerEm : 1000;
  // Scales the cell height down to the em: lfHeight 120 with 1000 units an em and a font box 1200
  // units high gives 120 * 1000 / 1200 = 100. Without a usable box the height is taken as the em.
  return cell > 0 ? static_cast<LONG>(std::llround(double{1.0} * lf.lfHeight * units / cell)) : lf.lfHeight;
}

// Finds or makes the realisation of a face for one logical font. Returning the existing one keeps
// its iUniq, by which the driver knows the font. The pointer stays valid until dev.deviceFonts is
// cleared.
zv::engine::DeviceFontReal* Realise(PrinterDevice& dev, const LOGFONTW& lf, zv::engine::DeviceFace& face) {
  for (const auto& real : dev.deviceFonts)
    if (real->face == &face && SameLogFont(real->lf, lf)) return real.get();
  const IFIMETRICS& ifi = face.Metrics();
  auto real = std::make_shared<zv::engine::DeviceFontReal>();
  real->lf = lf;
  real->face = &face;
  // At least one pixel, because the scale derived from it would otherwise be 0 and shrink every
  // metric to nothing.
  real->em = std::max<LONG>(1, EmOf(lf, ifi, Dpi(dev)));
  const LONG units = ifi.fwdUnitsPerEm > 0 ? ifi.fwdUnitsPerEm : 1000;
  // Pixels for one font unit: an em of 100 over 1000 units gives 0.1, so a 500-unit width is 50
  // pixels.
  real->scale = static_cast<double>(real->em) / units;
  zv::engine::FontSpec spec;
  spec.iUniq = NextUniq();
  spec.iFace = face.iFace;
  spec.flFontType = FO_TYPE_DEVICE;
  // The name offsets in this copy refer to the driver's block; MakeFont lays the names out again
  // and replaces them.
  spec.metrics = ifi;
  spec.familyName = face.family;
  spec.styleName = face.style;
  spec.faceName = face.face;
  spec.uniqueName = face.unique;
  const FLOAT e = static_cast<FLOAT>(real->scale);
  spec.iXform = GX_SCALE;
  spec.xform = XFORML{e, 0, 0, e, 0, 0};
  real->fo = zv::engine::MakeFont(spec);
  if (!real->fo) return nullptr;
  real->fo->sizLogResPpi = SIZEL{static_cast<LONG>(dev.pdev.gdi.ulLogPixelsX ? dev.pdev.gdi.ulLogPixelsX : Dpi(dev)),
                                 static_cast<LONG>(Dpi(dev))};
  if (auto data = dev.Hook<PFN_QUERYFONTDATA>(INDEX_DrvQueryFontData)) {
    FD_DEVICEMETRICS dm{};
    // The answer counts only if the driver reports exactly the size of the structure; an error or
    // a shorter answer leaves the metrics to the font box.
    real->hasExtents = data(dev.pdev.dhpdev, real->fo.get(), QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm) ==
                       static_cast<LONG>(sizeof dm);
    if (real->hasExtents) real->dm = dm;
  }
  real->fo->cxMax = real->hasExtents ? real->dm.cxMax : 0;
  if (auto mode = dev.Hook<PFN_GETGLYPHMODE>(INDEX_DrvGetGlyphMode)) {
    real->glyphMode = mode(dev.pdev.dhpdev, real->fo.get());
  }
  ReadGlyphSet(dev, face);
  dev.deviceFonts.push_back(real);
  return real.get();
}

struct DeviceMetrics {
  LONG ascent = 0, descent = 0;
};

DeviceMetrics VerticalOf(const zv::engine::DeviceFontReal& real) {
  const IFIMETRICS& ifi = real.face->Metrics();
  DeviceMetrics m;
  if (real.hasExtents) {
    // The driver's extents are 28.4 values; adding 8 rounds them to the nearest pixel, so 250
    // gives 258 / 16 = 16.
    m.ascent = (real.dm.fxMaxAscender + 8) / 16;
    m.descent = (real.dm.fxMaxDescender + 8) / 16;
  } else {
    m.ascent = static_cast<LONG>(std::lround(ifi.rclFontBox.top * real.scale));
    // The font box has its bottom below the baseline as a negative number, so the sign is turned
    // to give a positive descent.
    m.descent = static_cast<LONG>(std::lround(-ifi.rclFontBox.bottom * real.scale));
  }
  return m;
}

// The handles of a string's characters; a character the glyph set lacks
// takes the default character's handle.
std::vector<HGLYPH> HandlesOf(const zv::engine::DeviceFontReal& real, LPCWSTR s, size_t n, bool glyphIndex) {
  std::vector<HGLYPH> out;
  out.reserve(n);
  const auto& handles = real.face->handles;
  // Looked up once for the whole string. If the default character is missing as well, the handle
  // is 0.
  const auto fallback = handles.find(real.face->Metrics().wcDefaultChar);
  for (size_t i = 0; i < n; ++i) {
    if (glyphIndex) {
      // With glyph indexes the application has already chosen the glyphs, and the values pass
      // through without the glyph set.
      out.push_back(s[i]);
      continue;
    }
    auto it = handles.find(s[i]);
    out.push_back(it != handles.end() ? it->second : fallback != handles.end() ? fallback->second : 0);
  }
  return out;
}

// Advances in 28.4 from the driver; the average width when it gives none.
std::vector<LONG> AdvancesOf(PrinterDevice& dev, const zv::engine::DeviceFontReal& real, std::vector<HGLYPH> glyphs) {
  std::vector<LONG> out(glyphs.size(), 0);
  if (glyphs.empty()) return out;
  std::vector<USHORT> widths(glyphs.size(), 0);
  auto f = dev.Hook<PFN_QUERYADVANCEWIDTHS>(INDEX_DrvQueryAdvanceWidths);
  if (f && f(dev.pdev.dhpdev, real.fo.get(), QAW_GETWIDTHS, glyphs.data(), widths.data(),
             static_cast<ULONG>(glyphs.size()))) {
    for (size_t i = 0; i < glyphs.size(); ++i) out[i] = widths[i];
  } else {
    // 28.4 as well, hence the 16: an average of 500 units at scale 0.1 gives 800, which is 50
    // pixels, for every glyph alike.
    const LONG ave = static_cast<LONG>(std::lround(real.face->Metrics().fwdAveCharWidth * real.scale * 16));
    std::fill(out.begin(), out.end(), ave);
  }
  return out;
}

void FillDeviceTextMetrics(const PrinterDevice& dev, const zv::engine::DeviceFontReal& real, TEXTMETRICW* ptm) {
  const IFIMETRICS& ifi = real.face->Metrics();
  const DeviceMetrics v = VerticalOf(real);
  TEXTMETRICW tm{};
  tm.tmAscent = v.ascent;
  tm.tmDescent = v.descent;
  tm.tmHeight = v.ascent + v.descent;
  // The part of the height that exceeds the em. It is kept from going negative for a font whose
  // ascent and descent together are smaller than the em.
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - real.em);
  tm.tmExternalLeading = real.hasExtents ? (real.dm.lNonLinearExtLeading + 8) / 16 : 0;
  tm.tmAveCharWidth = static_cast<LONG>(std::lround(ifi.fwdAveCharWidth * real.scale));
  tm.tmMaxCharWidth = real.hasExtents ? static_cast<LONG>(real.dm.cxMax)
                                      : static_cast<LONG>(std::lround(ifi.fwdMaxCharInc * real.scale));
  tm.tmWeight = ifi.usWinWeight;
  tm.tmDigitizedAspectX = static_cast<LONG>(dev.pdev.gdi.ulLogPixelsX ? dev.pdev.gdi.ulLogPixelsX : Dpi(dev));
  tm.tmDigitizedAspectY = static_cast<LONG>(Dpi(dev));
  tm.tmFirstChar = ifi.wcFirstChar;
  tm.tmLastChar = ifi.wcLastChar;
  tm.tmDefaultChar = ifi.wcDefaultChar;
  tm.tmBreakChar = ifi.wcBreakChar;
  tm.tmItalic = (ifi.fsSelection & FM_SEL_ITALIC) ? 1 : 0;
  // Underline and strike-out come from the logical font asked for, while weight and italic
  // describe the face the device really has.
  tm.tmUnderlined = real.lf.lfUnderline;
  tm.tmStruckOut = real.lf.lfStrikeOut;
  // TMPF_FIXED_PITCH set means a variable pitch.
  const bool bFixed = (ifi.jWinPitchAndFamily & 0x03) == FIXED_PITCH;
  tm.tmPitchAndFamily = static_cast<BYTE>((ifi.jWinPitchAndFamily & 0xF0) | TMPF_DEVICE | (bFixed ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = ifi.jWinCharSet;
  *ptm = tm;
}

}  // namespace

void zv::engine::LoadDeviceFaces(PrinterDevice& dev) {
  // Invalidates all DeviceFace pointers, so no realised font may be in use across this call.
  dev.deviceFaces.clear();
  if (dev.pdev.dev.cFonts != 0xFFFFFFFFu) return;
  auto query = dev.Hook<PFN_QUERYFONT>(INDEX_DrvQueryFont);
  if (!query) return;
  ULONG_PTR id = 0;
  // With face 0 the driver returns the number of its fonts in place of a pointer. It is cut to
  // kMostDeviceFaces before the loop relies on it.
  const ULONG_PTR count = reinterpret_cast<ULONG_PTR>(query(dev.pdev.dhpdev, 0, 0, &id));
  const ULONG cFaces = static_cast<ULONG>(std::min<ULONG_PTR>(count, kMostDeviceFaces));
  for (ULONG iFace = 1; iFace <= cFaces; ++iFace) {
    const IFIMETRICS* pifi = query(dev.pdev.dhpdev, 0, iFace, &id);
    if (!pifi) continue;
    const ULONG cj = pifi->cjThis >= sizeof(IFIMETRICS) && pifi->cjThis <= kMostMetricsBytes ? pifi->cjThis
                                                                                             : sizeof(IFIMETRICS);
    // Copied at once, since the memory is the driver's. The names are then read from the copy,
    // where their bounds are known.
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(pifi), reinterpret_cast<const BYTE*>(pifi) + cj);
    DeviceFace face;
    face.iFace = iFace;
    face.family = NameIn(bytes, pifi->dpwszFamilyName);
    face.style = NameIn(bytes, pifi->dpwszStyleName);
    face.face = NameIn(bytes, pifi->dpwszFaceName);
    face.unique = NameIn(bytes, pifi->dpwszUniqueName);
    // A face without a name of its own goes by its family name; with neither it could not be
    // selected, and it is left out.
    if (face.face.empty()) face.face = face.family;
    if (face.face.empty()) continue;
    face.ifi.assign((bytes.size() + 7) / 8, 0);
    std::memcpy(face.ifi.data(), bytes.data(), bytes.size());
    dev.deviceFaces.push_back(std::move(face));
  }
}

zv::engine::DeviceFontReal* zv::engine::DeviceFontOf(DcObject& dc) {
  if (!dc.printer || !dc.font) return nullptr;
  PrinterDevice& dev = *dc.printer;
  // Matches the name alone; size and style of the logical font enter when the face is realised.
  // Null tells the caller to use an installed font.
  DeviceFace* face = FaceNamed(dev, dc.font->lf.lfFaceName);
  return face ? Realise(dev, dc.font->lf, *face) : nullptr;
}

bool zv::engine::PrinterDeviceTextMetrics(DcObject& dc, TEXTMETRICW* ptm) {
  DeviceFontReal* real = DeviceFontOf(dc);
  if (!real) return false;
  FillDeviceTextMetrics(*dc.printer, *real, ptm);
  return true;
}

bool zv::engine::PrinterDeviceTextExtent(DcObject& dc, LPCWSTR s, int c, SIZE* psz) {
  DeviceFontReal* real = DeviceFontOf(dc);
  if (!real) return false;
  const std::vector<LONG> advances =
      AdvancesOf(*dc.printer, *real, HandlesOf(*real, s, c > 0 ? static_cast<size_t>(c) : 0, false));
  LONGLONG total = 0;
  for (LONG a : advances) total += a;
  const DeviceMetrics v = VerticalOf(*real);
  // Rounded once, on the sum: three advances of 105 make 315, and (315 + 8) / 16 = 20 pixels,
  // where rounding each to 7 would give 21.
  psz->cx = static_cast<LONG>((total + 8) / 16);
  psz->cy = v.ascent + v.descent;
  return true;
}

bool zv::engine::PrinterDeviceFace(DcObject& dc, std::u16string* pName) {
  if (!dc.printer || !dc.font) return false;
  // Looks up the face without realising it, so asking for the name does not call the driver.
  const DeviceFace* face = FaceNamed(*dc.printer, dc.font->lf.lfFaceName);
  if (face && pName) *pName = face->face;
  return face != nullptr;
}

int zv::engine::PrinterEnumDeviceFonts(DcObject& dc, const WCHAR* pszFace, BYTE charSet, FONTENUMPROCW proc,
                                       LPARAM lParam, bool* pbStopped) {
  *pbStopped = false;
  if (!dc.printer) return 0;
  PrinterDevice& dev = *dc.printer;
  int result = 0;
  for (DeviceFace& face : dev.deviceFaces) {
    // A null or empty name lists all faces; otherwise face or family must match. DEFAULT_CHARSET
    // lets every character set through.
    if (pszFace && pszFace[0] && !SameFace(face.face, pszFace) && !SameFace(face.family, pszFace)) continue;
    const IFIMETRICS& ifi = face.Metrics();
    if (charSet != DEFAULT_CHARSET && charSet != ifi.jWinCharSet) continue;
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(Dpi(dev) / 6);  // 12 points
    lf.lfWeight = ifi.usWinWeight;
    lf.lfItalic = (ifi.fsSelection & FM_SEL_ITALIC) ? 1 : 0;
    lf.lfCharSet = ifi.jWinCharSet;
    lf.lfOutPrecision = OUT_DEVICE_PRECIS;
    lf.lfPitchAndFamily = ifi.jWinPitchAndFamily;
    // Leaves room for the terminator, which is there already because `lf` was cleared. A longer
    // name is cut to 31 characters.
    const size_t n = std::min<size_t>(face.face.size(), LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, face.face.data(), n * sizeof(WCHAR));
    // The realisation stays in the device's cache, so listing the fonts again finds it and does
    // not ask the driver anew.
    DeviceFontReal* real = Realise(dev, lf, face);
    if (!real) continue;
    TEXTMETRICW tm;
    FillDeviceTextMetrics(dev, *real, &tm);
    // The result is what the callback last returned. A 0 ends the listing and is marked in
    // *pbStopped, since 0 also comes back when no face matched.
    result = proc(&lf, &tm, DEVICE_FONTTYPE, lParam);
    if (result == 0) {
      *pbStopped = true;
      break;
    }
  }
  return result;
}

BOOL zv::engine::PrinterDeviceTextOut(DcObject& dc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString,
                                      UINT c, const INT* lpDx) {
  PrinterDevice& dev = *dc.printer;
  DeviceFontReal* real = DeviceFontOf(dc);
  if (!real) return FALSE;
  // Without characters there is work only if an opaque rectangle has to be painted.
  if (c == 0 && !(lprect && (options & ETO_OPAQUE))) return TRUE;
  const std::vector<HGLYPH> glyphs = HandlesOf(*real, lpString, c, (options & ETO_GLYPH_INDEX) != 0);
  std::vector<LONG> advances;  // 28.4
  if (lpDx) {
    // The caller's distances are whole pixels and become 28.4. With ETO_PDY they come in pairs of
    // x and y, of which the x values at 0, 2, 4 are used.
    for (UINT i = 0; i < c; ++i) advances.push_back(lpDx[(options & ETO_PDY) ? 2 * i : i] * 16);
  } else {
    advances = AdvancesOf(dev, *real, glyphs);
  }
  LONGLONG total = 0;
  for (LONG a : advances) total += a;
  const LONG width = static_cast<LONG>((total + 8) / 16);
  const DeviceMetrics v = VerticalOf(*real);

  POINT at{x, y};
  if (dc.textAlign & TA_UPDATECP) at = dc.position;
  LONG startX = at.x;
  // The mask covers both alignment bits. Center contains the bit of right, so testing a single bit
  // would confuse the two; the default is left.
  switch (dc.textAlign & TA_CENTER) {
    case TA_CENTER: startX = at.x - width / 2; break;
    case TA_RIGHT: startX = at.x - width; break;
    default: break;
  }
  // The driver places glyphs by their baseline, so a reference point at the top moves down by the
  // ascent and one at the bottom moves up by the descent.
  LONG baseline = at.y;
  switch (dc.textAlign & TA_BASELINE) {
    case TA_BASELINE: break;
    case TA_BOTTOM: baseline = at.y - v.descent; break;
    default: baseline = at.y + v.ascent; break;
  }

  zv::engine::StringSpec spec;
  spec.glyphs = glyphs;
  LONGLONG pen = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // Rounds the running total and not each advance, so errors do not add up: advances of 105
    // place the glyphs at 0, 7, 13 and 20 pixels.
    spec.positions.push_back({static_cast<LONG>(startX + (pen + 8) / 16), baseline});
    pen += advances[i];
  }
  spec.text.assign(lpString ? lpString : u"", c);
  spec.flAccel = (options & ETO_GLYPH_INDEX) ? SO_GLYPHINDEX_TEXTOUT : 0;
  // The text's cell from ascent to descent. MakeTextCallObjects uses it for the clip's bounds and,
  // in opaque mode, as the background box.
  spec.rclBkGround = RECTL{startX, baseline - v.ascent, startX + width, baseline + v.descent};
  auto str = zv::engine::MakeString(real->fo.get(), spec);
  if (!str) return FALSE;

  CallObjects objs;
  TextCallObjects t = MakeTextCallObjects(dc, objs, options, lprect, c, spec.rclBkGround);
  const bool ok = CallDrvTextOut(dev, str.get(), real->fo.get(), &t);
  // Device text has no glyph images: a refused call draws nothing.
  dev.Log("ExtTextOutW", ok, ok ? "device font" : "refused (device font)");
  // A refused call draws nothing, so the current position stays where it was.
  if (ok && (dc.textAlign & TA_UPDATECP)) dc.position = {at.x + width, at.y};
  return ok ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Text.

namespace {

// The engine font of the DC's font, made on first use.
FONTOBJ* TextFont(DcObject& dc) {
  PrinterDevice& dev = *dc.printer;
  // The first of two caches, keyed by the GDI font object. When it misses, realizedFonts is
  // searched by attributes, so a font deleted and created again alike keeps its engine font.
  auto it = dev.textFonts.find(dc.font.get());
  if (it != dev.textFonts.end()) return it->second.second.get();
  // A font held in the printer is preferred to an installed one of the same name.
  if (zv::engine::DeviceFontReal* real = zv::engine::DeviceFontOf(dc)) {
    dev.textFonts[dc.font.get()] = {dc.font, real->fo};
    return real->fo.get();
  }
  const SIZEL dpi{static_cast<LONG>(dev.pdev.gdi.ulLogPixelsX ? dev.pdev.gdi.ulLogPixelsX : 600),
                  static_cast<LONG>(dev.pdev.gdi.ulLogPixelsY ? dev.pdev.gdi.ulLogPixelsY : 600)};
  const LOGFONTW& lf = dc.font->lf;
  std::shared_ptr<FONTOBJ> fo;
  for (const auto& [realizedLf, realized] : dev.realizedFonts)
    if (SameLogFont(realizedLf, lf)) fo = realized;
  if (!fo) {
    // A new number for a new realisation only; both caches return the old object with its old
    // number. When no installed font can be made the result is null, and nothing is cached.
    fo = zv::engine::MakeInstalledFont(lf, dpi, NextUniq());
    if (!fo) return nullptr;
    dev.realizedFonts.emplace_back(lf, fo);
  }
  dev.textFonts[dc.font.get()] = {dc.font, fo};
  return fo.get();
}

RECTL BoundsOf(const zv::gdi::TextLayout& layout, double ascent, double descent) {
  double xs[4], ys[4];
  // Visits the four corners of the text's box: bit 0 of i picks the start or the end along the
  // baseline, bit 1 the descent or the ascent. Using the direction vectors makes this work for
  // rotated text.
  for (int i = 0; i < 4; ++i) {
    const double a = (i & 1) ? layout.total : 0, u = (i & 2) ? ascent : -descent;
    xs[i] = layout.startX + layout.dirX * a + layout.upX * u;
    ys[i] = layout.startY + layout.dirY * a + layout.upY * u;
  }
  // Rounded outwards on all sides, so partly covered pixels belong to the box.
  return RECTL{static_cast<LONG>(std::floor(*std::min_element(xs, xs + 4))),
               static_cast<LONG>(std::floor(*std::min_element(ys, ys + 4))),
               static_cast<LONG>(std::ceil(*std::max_element(xs, xs + 4))),
               static_cast<LONG>(std::ceil(*std::max_element(ys, ys + 4)))};
}

// Refused text: each glyph's image goes to the driver as a 1-bpp bitmap
// that paints the text colour where it has ink.
bool DrawGlyphBitmaps(DcObject& dc, FONTOBJ* pfo, STROBJ* pstro, CLIPOBJ* pco, BRUSHOBJ* pboFore) {
  PrinterDevice& dev = *dc.printer;
  auto blt = dev.Hook<PFN_BITBLT>(INDEX_DrvBitBlt);
  if (!blt) return false;
  bool ok = true;
  for (ULONG i = 0; i < pstro->cGlyphs; ++i) {
    const GLYPHPOS& gp = pstro->pgp[i];
    HGLYPH hg = gp.hg;
    void* data = nullptr;
    // A glyph for which the font gives no bitmap is passed over and does not count as a failure.
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &data) != 1) continue;
    const GLYPHBITS* gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
    const LONG w = gb->sizlBitmap.cx, h = gb->sizlBitmap.cy;
    // Glyph rows are packed to whole bytes, DIB rows to four: a glyph 10 pixels wide has 2 bytes a
    // row here and 4 there. The rows are therefore copied one by one.
    const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8, stride = DibStride(w, 1);
    // Made anew for each glyph, so its bits and surface are released before the next one.
    CallObjects objs;
    objs.buffers.emplace_back(stride * static_cast<size_t>(h), 0);
    BYTE* bits = objs.buffers.back().data();
    for (LONG row = 0; row < h; ++row) std::memcpy(bits + row * stride, gb->aj + row * rowBytes, rowBytes);
    // Lays the two colours directly behind the header, where a BITMAPINFO has its colour table.
    // The negative height keeps the glyph's rows top-down.
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[2];
    } bi{{40, w, -h, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{255, 255, 255, 0}, {0, 0, 0, 0}}};
    XLATEOBJ* pxlo = nullptr;
    SURFOBJ* pso = MakeDibSurface(objs, reinterpret_cast<BITMAPINFO*>(&bi), bits, &pxlo, true);
    if (!pso) continue;
    // The glyph's origin is an offset from the pen position to the top left corner of its image,
    // and it may be negative.
    RECTL dest{gp.ptl.x + gb->ptlOrigin.x, gp.ptl.y + gb->ptlOrigin.y, gp.ptl.x + gb->ptlOrigin.x + w,
               gp.ptl.y + gb->ptlOrigin.y + h};
    POINTL at{0, 0};
    // Where the source has ink the brush paints; elsewhere the page stays.
    ok = blt(dev.pdev.pso, pso, nullptr, pco, pxlo, &dest, &at, nullptr, pboFore, nullptr, 0xE2E2) && ok;
  }
  return ok;
}

}  // namespace

BOOL zv::engine::PrinterTextOut(DcObject& dc, const std::shared_ptr<zv::fonts::RealFont>& font, int x, int y,
                                UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx) {
  PrinterDevice& dev = *dc.printer;
  if (c == 0 && !(lprect && (options & ETO_OPAQUE))) return TRUE;
  FONTOBJ* pfo = TextFont(dc);
  if (!pfo) return FALSE;
  const bool glyphIndex = (options & ETO_GLYPH_INDEX) != 0;
  const std::vector<uint32_t> glyphs = zv::gdi::GlyphsOf(*font, lpString, c, glyphIndex);
  // A shared_ptr that points to `dc` without owning it, because the layout wants one and this
  // function has only a reference. It must not be kept beyond the call.
  zv::gdi::TextCtx ctx{std::shared_ptr<DcObject>(std::shared_ptr<DcObject>(), &dc), font};
  zv::gdi::TextLayout layout;
  // The caller's distances belong to characters. If the glyph count differs they can no longer be
  // matched, and the font's own advances are used.
  zv::gdi::LayoutText(ctx, x, y, options, glyphs.data(), glyphs.size(), glyphs.size() == c ? lpDx : nullptr, &layout);
  zv::engine::StringSpec spec;
  spec.glyphs.reserve(layout.glyphs.size());
  spec.positions.reserve(layout.glyphs.size());
  for (const zv::gdi::PlacedGlyph& g : layout.glyphs) {
    spec.glyphs.push_back(g.glyph);
    // The layout is computed in fractions; the driver gets whole device pixels, so each position
    // is rounded on its own and no error is carried along.
    spec.positions.push_back({zv::engine::RoundPosition(g.x), zv::engine::RoundPosition(g.y)});
  }
  spec.text.assign(lpString ? lpString : u"", c);
  spec.flAccel = glyphIndex ? SO_GLYPHINDEX_TEXTOUT : 0;
  // Equal advances along a level baseline: a fixed advance.
  if (lpDx && c > 1 && !(options & ETO_PDY) && layout.dirY == 0 && layout.dirX > 0 && glyphs.size() == c &&
      std::all_of(lpDx, lpDx + c, [lpDx](INT d) { return d == lpDx[0] && d > 0; }))
    spec.ulCharInc = static_cast<ULONG>(lpDx[0]);
  // Taken from the layout, so rotated text is enclosed as well. It bounds the clip and serves as
  // the opaque box.
  spec.rclBkGround = BoundsOf(layout, font->Metrics().ascent, font->Metrics().descent);
  auto str = zv::engine::MakeString(pfo, spec);
  if (!str) return FALSE;
  CallObjects objs;
  TextCallObjects t = MakeTextCallObjects(dc, objs, options, lprect, c, spec.rclBkGround);
  const bool ok = CallDrvTextOut(dev, str.get(), pfo, &t);
  if (ok) {
    dev.Log("ExtTextOutW", true);
  } else {
    // The second attempt uses the same clip and text brush. The log entry stays marked as not
    // taken and its note tells how the text was drawn.
    const bool drawn = DrawGlyphBitmaps(dc, pfo, str.get(), t.pco, t.pboFore);
    dev.Log("ExtTextOutW", false, drawn ? "drawn as glyph bitmaps" : "refused");
  }
  if (dc.textAlign & TA_UPDATECP)
    dc.position = {static_cast<LONG>(std::lround(layout.endX)), static_cast<LONG>(std::lround(layout.endY))};
  // The call succeeds even when the driver refused the text; as with lines and paths, the refusal
  // is seen in the log.
  return TRUE;
}

// ---------------------------------------------------------------------------
// Escapes.

namespace {

using PFN_ESCAPE = ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);
using PFN_FONTMANAGEMENT = ULONG (*)(SURFOBJ*, FONTOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

bool IsFontEscape(int iEscape) { return iEscape >= kFirstFontEscape && iEscape <= kLastFontEscape; }

}  // namespace

int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  auto dc = PrinterDc(hdc);
  if (!dc) return 0;
  PrinterDevice& dev = *dc->printer;
  // A negative size counts as no data, so it does not turn into a huge unsigned length for the
  // driver.
  const ULONG cjIn = cjInput > 0 ? static_cast<ULONG>(cjInput) : 0;
  const ULONG cjOut = cjOutput > 0 ? static_cast<ULONG>(cjOutput) : 0;
  PVOID pvIn = const_cast<char*>(lpInData);
  DOCEVENT_ESCAPE escape{iEscape, static_cast<int>(cjIn), pvIn};
  // The library sees the escape before the driver and can stop it; the hook is then not called.
  if (dev.Event(hdc, DOCUMENTEVENT_ESCAPE, sizeof(escape), &escape, cjOut, lpOutData) == DOCUMENTEVENT_FAILURE)
    return SP_ERROR;
  // A query for a font escape, and the font escapes themselves, go to the
  // font driver with the DC's font.
  bool bFont = IsFontEscape(iEscape);
  if (iEscape == QUERYESCSUPPORT && lpInData && cjIn >= 2) {
    WORD wAsked;
    // The question carries the number of the escape asked about in its first two bytes. They are
    // copied because the buffer need not be aligned.
    std::memcpy(&wAsked, lpInData, 2);
    bFont = IsFontEscape(wAsked);
  }
  ULONG ulResult = 0;
  if (bFont) {
    auto f = dev.Hook<PFN_FONTMANAGEMENT>(INDEX_DrvFontManagement);
    // The font may be null when none could be made for the DC; the driver is called all the same.
    FONTOBJ* pfo = f ? TextFont(*dc) : nullptr;
    if (f) ulResult = f(dev.pdev.pso, pfo, static_cast<ULONG>(iEscape), cjIn, pvIn, cjOut, lpOutData);
    dev.Log("ExtEscape", f != nullptr, f ? "DrvFontManagement" : "no font management");
  } else {
    auto f = dev.Hook<PFN_ESCAPE>(INDEX_DrvEscape);
    if (f) ulResult = f(dev.pdev.pso, static_cast<ULONG>(iEscape), cjIn, pvIn, cjOut, lpOutData);
    dev.Log("ExtEscape", f != nullptr, f ? "" : "no escape hook");
  }
  // The driver's answer goes back unchanged. Without the hook it is 0, which for QUERYESCSUPPORT
  // means that the escape is not supported.
  return static_cast<int>(ulResult);
}

int Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) {
  // Escape has no parameter for the size of the output buffer, so the driver is told 0 and gets
  // the pointer only.
  return ExtEscape(hdc, iEscape, cjIn, pvIn, 0, static_cast<LPSTR>(pvOut));
}
