// The device page's 3-D media-source picture of the preview panel.
#include "uifeat/panel_3d.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/file_replace.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_metrics.h"

namespace zv::uifeat {

namespace {

// Reads byte by byte, so p needs no alignment. The top byte is widened to DWORD before the shift,
// since a value of 128 or more would otherwise be shifted into the sign bit of an int.
DWORD Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

// bFrom and bTo are both included. bLeft asks for the left side to be shown before the distance is
// set.
struct DistanceRow {
  BYTE bFrom, bTo;
  float fDistance;
  bool bLeft;
};
// Camera distances by model family, one table a device class.
constexpr DistanceRow kClass1[] = {
    {1, 1, 1.6f, false},   {2, 2, 1.4f, false},   {3, 4, 1.6f, false},   {5, 5, 2.6f, false},
    {6, 7, 1.25f, false},  {9, 9, 1.4f, false},   {10, 12, 1.5f, false}, {13, 13, 2.6f, false},
    {14, 14, 1.5f, false}, {15, 15, 2.6f, false}, {16, 16, 1.5f, true},  {17, 17, 1.5f, false},
    {18, 18, 2.8f, false}, {19, 19, 1.5f, false}, {20, 20, 2.6f, false}, {21, 22, 2.0f, false},
    {23, 23, 1.2f, false}, {24, 24, 1.5f, false}, {25, 25, 1.2f, false}, {26, 26, 1.5f, false},
    {27, 27, 1.2f, false}, {28, 28, 2.6f, false}, {29, 29, 2.5f, false}, {30, 30, 1.5f, false},
    {31, 32, 1.2f, false}, {33, 35, 1.6f, false}, {36, 37, 1.2f, false}, {38, 39, 1.5f, false},
    {40, 40, 1.2f, false}, {41, 41, 2.5f, false}, {42, 45, 1.5f, false}, {46, 46, 2.6f, false},
    {47, 100, 2.0f, false},
};
// Only families 6 to 8 show the left side in this class, as family 16 does in class 1; class 3 has
// no such row. Families 1, 2, 5, 11 and 12 have no distance.
constexpr DistanceRow kClass2[] = {
    {3, 3, 2.4f, false},   {4, 4, 2.5f, false},   {6, 7, 2.0f, true},    {8, 8, 1.75f, true},
    {9, 9, 2.3f, false},   {10, 10, 2.5f, false}, {13, 14, 2.9f, false}, {15, 15, 2.3f, false},
    {16, 16, 2.8f, false}, {17, 17, 2.5f, false}, {18, 18, 1.5f, false}, {19, 19, 2.0f, false},
    {20, 20, 3.2f, false}, {21, 21, 1.5f, false}, {22, 22, 2.5f, false}, {23, 24, 2.0f, false},
    {25, 28, 2.5f, false}, {29, 29, 1.5f, false}, {30, 31, 2.0f, false}, {32, 32, 3.2f, false},
    {33, 33, 2.0f, false}, {34, 38, 2.5f, false}, {39, 39, 3.0f, false}, {40, 41, 1.5f, false},
    {42, 44, 3.0f, false}, {45, 50, 1.5f, false}, {51, 51, 2.5f, false}, {52, 52, 2.0f, false},
    {53, 56, 3.0f, false}, {57, 58, 2.0f, false}, {59, 60, 2.5f, false}, {61, 63, 1.5f, false},
    {64, 65, 2.5f, false}, {66, 67, 1.6f, false}, {68, 70, 1.2f, false}, {71, 74, 1.5f, false},
    {75, 76, 1.35f, false}, {77, 78, 1.6f, false}, {79, 80, 3.0f, false}, {81, 82, 1.5f, false},
    {83, 83, 1.2f, false}, {84, 85, 1.5f, false}, {86, 87, 1.2f, false}, {88, 90, 2.0f, false},
    {91, 91, 2.5f, false}, {92, 95, 3.0f, false}, {96, 97, 2.5f, false}, {98, 100, 2.0f, false},
};
constexpr DistanceRow kClass3[] = {
    {30, 31, 1.5f, false}, {32, 33, 2.5f, false}, {34, 36, 3.0f, false}, {42, 43, 1.5f, false},
    {47, 47, 2.5f, false}, {51, 52, 3.0f, false}, {54, 54, 3.0f, false}, {55, 55, 1.5f, false},
    {58, 59, 3.0f, false}, {61, 65, 3.0f, false}, {79, 79, 2.5f, false}, {81, 83, 1.5f, false},
};

// Writes both outputs on a hit and neither on a miss, so the caller has to give them their
// defaults first.
template <size_t N>
bool Find(const DistanceRow (&rows)[N], DWORD dwFamily, float* pf, bool* pbLeft) {
  for (const DistanceRow& r : rows)
    if (dwFamily >= r.bFrom && dwFamily <= r.bTo) {
      *pf = r.fDistance;
      *pbLeft = r.bLeft;
      return true;
    }
  return false;
}

}  // namespace

// Accepts an uncompressed bottom-up bitmap of 24 or 32 bits whose headers and pixel rows lie
// wholly inside the cb bytes. The tests build on each other, so their order matters. pView may be
// null; it is filled only on success, and its pBits points into p, so it lasts no longer than that
// buffer.
bool CheckBitmapStream(const BYTE* p, size_t cb, LONG lMaxWidth, LONG lMaxHeight, BitmapStreamView* pView) {
  constexpr size_t kFileHeader = 14, kInfoHeader = 40;
  // The lower bound of 54 bytes covers the fixed-offset reads that follow and keeps cb -
  // kFileHeader from wrapping.
  if (!p || cb > kMaxBitmapStream || cb < kFileHeader + kInfoHeader) return false;
  if (p[0] != 'B' || p[1] != 'M') return false;
  const DWORD dwOffBits = Le32(p + 10);
  BITMAPINFOHEADER bih;
  // The header starts 14 bytes into the stream and so may be misaligned for its 32-bit fields; it
  // is copied out rather than read through a cast pointer.
  std::memcpy(&bih, p + kFileHeader, sizeof bih);
  if (bih.biSize < kInfoHeader || bih.biSize > cb - kFileHeader) return false;
  // A negative height marks a top-down bitmap and is refused here. Past this line width and height
  // are positive, so the casts to unsigned below keep their value.
  if (bih.biWidth <= 0 || bih.biHeight <= 0 || bih.biWidth > lMaxWidth || bih.biHeight > lMaxHeight) return false;
  if (bih.biPlanes != 1 || (bih.biBitCount != 24 && bih.biBitCount != 32) || bih.biCompression != BI_RGB)
    return false;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which makes (120 + 31) / 32 = 4
  // words, or 16 bytes. The arithmetic is in 64 bits so that a large width doesn't overflow the
  // product.
  const uint64_t stride = ((static_cast<uint64_t>(bih.biWidth) * bih.biBitCount + 31) / 32) * 4;
  const uint64_t cbImage = stride * static_cast<uint64_t>(bih.biHeight);
  // dwOffBits > cb is tested before cb - dwOffBits is formed, because that unsigned difference
  // would wrap to a huge number. The first test keeps the pixels from starting inside the headers.
  if (dwOffBits < kFileHeader + bih.biSize || dwOffBits > cb || cbImage > cb - dwOffBits) return false;
  if (pView) {
    pView->header = bih;
    pView->pBits = p + dwOffBits;
    pView->lWidth = bih.biWidth;
    pView->lHeight = bih.biHeight;
  }
  return true;
}

// Either output may be null. Unlike Find, this writes them on a miss too, as 0 and false, so the
// return value is what tells a found distance from the default.
bool ViewDistanceFor(DWORD dwClass, DWORD dwFamily, float* pf, bool* pbLeft) {
  float f = 0.0f;
  bool bLeft = false, bFound = false;
  if (dwClass == 1) bFound = Find(kClass1, dwFamily, &f, &bLeft);
  if (dwClass == 2) bFound = Find(kClass2, dwFamily, &f, &bLeft);
  if (dwClass == 3) bFound = Find(kClass3, dwFamily, &f, &bLeft);
  if (pf) *pf = f;
  if (pbLeft) *pbLeft = bLeft;
  return bFound;
}

// Translates a paper source code into the bits to highlight, by class c, family f and the
// installed options. kMask means *pdwMask was written, kNone a known code with nothing to
// highlight, kUnknown a code without a case. pdwMask is written without a null test, so it must
// point somewhere.
HighlightResult HighlightMaskFor(WORD wCode, DWORD c, DWORD f, bool bVariant, DWORD dwInstalled, DWORD* pdwMask) {
  // Bits 1, 3 and 4 of the installed options shift the masks. Where a branch tests both o3 and o4,
  // o3 comes first and so decides when both are set.
  const bool o1 = dwInstalled & (1u << 1), o3 = dwInstalled & (1u << 3), o4 = dwInstalled & (1u << 4);
  const bool m1 = (c == 1 && f == 18) || (c == 2 && f == 16);
  const bool m2 = c == 2 && (f == 4 || f == 14) && !bVariant;
  auto mask = [&](DWORD m) {
    *pdwMask = m;
    return HighlightResult::kMask;
  };
  constexpr HighlightResult kNone = HighlightResult::kNone;
  switch (wCode) {
    case 2:
      if (m2) return mask(8);
      // With bit 3 alone (0x08) code 2 gives 16, with bits 1 and 3 (0x0A) 8, with bit 4 alone
      // (0x10) 256 and with bits 1 and 4 (0x12) 64. If neither bit 3 nor bit 4 is set, the result
      // is 4, as for other models.
      if (m1) {
        if (o3 && !o1) return mask(16);
        if (o3 && o1) return mask(8);
        if (o4 && !o1) return mask(256);
        if (o4 && o1) return mask(64);
        return mask(4);
      }
      return mask(4);
    case 3:
      if (m2) return mask(4);
      if (m1) {
        if (o3 && !o1) return mask(8);
        if (o4 && !o1) return mask(64);
        return mask(2);
      }
      return mask(2);
    case 4:
      // The two classes have opposite defaults: class 1 gives 2048 unless the family is listed or
      // at least 40, class 2 gives 4096 except for 18 and 29. Family 18 thus gets 4096 in class 1
      // and 2048 in class 2.
      if (c == 1) return mask((f == 15 || f == 18 || f == 20 || f == 28 || f == 29 || f >= 40) ? 4096 : 2048);
      if (c == 2) return mask((f == 18 || f == 29) ? 2048 : 4096);
      if (c == 3) return mask(4096);
      return kNone;
    case 5: case 260: return mask(4096);
    // A mask of 0 is not the same as kNone: Highlight3DPaperSource passes the 0 on in place of the
    // last mask, whereas kNone leaves the last highlight standing.
    case 7: return mask(0);
    case 11: case 262: case 263: return mask(c == 2 && f == 13 ? 512 : 256);
    case 14: return mask(1);
    case 257:
      if (m1) {
        if (o3 && !o1) return mask(32);
        if (o3 && o1) return mask(16);
        if (o4 && !o1) return mask(512);
        if (o4 && o1) return mask(256);
        return kNone;
      }
      return mask(8);
    case 258:
      if (m1) {
        if (o3 && o1) return mask(32);
        if (o4 && o1) return mask(512);
        return kNone;
      }
      return mask(16);
    case 259: return mask(32);
    case 261: {
      // Pairs of class and family that take 16 for this code; a model not listed gets 512.
      static constexpr BYTE k16[][2] = {{1, 46}, {2, 39}, {2, 42}, {2, 43}, {2, 44}, {2, 53}, {2, 54}, {2, 55},
                                        {2, 56}, {2, 92}, {2, 93}, {2, 94}, {2, 95}, {3, 34}, {3, 51}, {3, 52},
                                        {3, 58}, {3, 59}, {3, 61}, {3, 62}, {3, 63}, {3, 64}, {3, 65}};
      for (const auto& p : k16)
        if (p[0] == c && p[1] == f) return mask(16);
      return mask(512);
    }
    // Codes 264, 265 and 266 use the same choices as the m1 branches of codes 2, 257 and 258, but
    // for every model. A change to one of these ladders usually concerns its twin.
    case 264:
      if (o3 && !o1) return mask(16);
      if (o3 && o1) return mask(8);
      if (o4 && !o1) return mask(256);
      if (o4 && o1) return mask(64);
      return mask(4);
    case 265:
      if (o3 && !o1) return mask(32);
      if (o3 && o1) return mask(16);
      if (o4 && !o1) return mask(512);
      if (o4 && o1) return mask(256);
      return kNone;
    case 266:
      if (o3 && o1) return mask(32);
      if (o4 && o1) return mask(512);
      return kNone;
    case 267: return mask(1024);
    case 268: return mask(2);
    case 269: case 273: return mask(4);
    case 270: case 274: return mask(8);
    case 271: return mask(16);
    case 272: case 276: return mask(64);
    case 275: return mask(32);
    default: return HighlightResult::kUnknown;
  }
}

// Splits the name at spaces and normally returns the second word: "A B C" gives "B". If the second
// word is "ZV" the first is taken, so "A ZV C" gives "A"; after "Quel" it is the third, or "VQ-"
// when there is none. Null and blank names give an empty string.
std::string ModelWordOf(const char* pszDriverName) {
  std::vector<std::string> words;
  for (const char* p = pszDriverName ? pszDriverName : ""; *p;) {
    while (*p == ' ') ++p;
    const char* q = p;
    while (*q && *q != ' ') ++q;
    // After trailing spaces p and q are equal at the end of the string; the test keeps an empty
    // word out of the list.
    if (q > p) words.emplace_back(p, q);
    p = q;
  }
  if (words.empty()) return std::string();
  if (words.size() == 1) return words[0];
  if (words[1] == "ZV") return words[0];
  if (words[1] == "Quel") return words.size() > 2 ? words[2] : "VQ-";
  return words[1];
}

// ---------------------------------------------------------------------------

CPanel3D::CPanel3D(CPrinterData* pData, COLORREF crBackground)
    : m_pData(pData),
      m_crBackground(crBackground),
      m_list{{"RX3Da_Create", &m_e.Create},           {"RX3Da_SetPicture", &m_e.SetPicture},
             {"RX3Da_SetHighlight", &m_e.SetHighlight}, {"RX3Da_SetColor", &m_e.SetColor},
             {"RX3Da_SetOption", &m_e.SetOption},     {"RX3Da_ShowLeftSide", &m_e.ShowLeftSide},
             {"RX3Da_SetDistance", &m_e.SetDistance}, {"RX3Da_GetBitmapStream", &m_e.GetBitmapStream},
             {"RX3Da_CreateBmp", &m_e.CreateBmp},     {"RX3Da_SetDataPath", &m_e.SetDataPath},
             {"RX3Da_SetAlert", &m_e.SetAlert}},
      m_binding(pData, m_list, 11, [this] { ReadMedia3DCache(); }) {
  // Without printer data m_pSetup is null, so the methods that use it test it and fall back to 0
  // for the installed options.
  m_pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  m_cache.Attach(pData, &m_binding, false);
}

CPanel3D::~CPanel3D() {
  if (m_hNo3DBitmap) DeleteObject(m_hNo3DBitmap);
}

// Starts from the source in the DEVMODE, or 0 without one, and lets the printer data replace it
// when bit 8 of the setup's option flags is set.
WORD CPanel3D::CurrentPaperSource() {
  const DEVMODEW* pdm = m_pData ? m_pData->GetDevModeW() : nullptr;
  WORD w = pdm ? static_cast<WORD>(pdm->dmDefaultSource) : 0;
  if (m_pSetup && (m_pSetup->dwOptionFlags & (1u << 8)) && m_pData)
    w = static_cast<WORD>(m_pData->GetReassignedSource(w));
  return w;
}

// May be called again for the same page: the setup, first rendering and cache save are guarded by
// flags, while the window, the area and the repaint are renewed on each call. Returns 0 only when
// hPage is null.
INT CPanel3D::InitPicturePage(HWND hPage, const RECT& rcArea) {
  if (!hPage) return 0;
  m_hPage = hPage;
  m_rcArea = rcArea;
  // A universal driver shows no 3-D picture: nothing is loaded.
  if (m_pData && !m_pData->GetUniversalDriverFlag()) m_binding.Load3DLibrary();
  // The result is dropped here, but the call also refreshes m_wFinisherClass, and it does so even
  // when Mode() is 0 and the block below is skipped.
  GetMedia3DOptions();
  if (Mode() != 0 && !m_bPageInitialised) {
    m_dwMediaOptions = GetMedia3DOptions();
    // m_bPictureReady has to be set before the rendering, which returns at once without it.
    // PaintDevicePage in turn draws no picture while the cache is stale, hence the SetStale(false)
    // afterwards.
    m_bPictureReady = SetupMediaPicture();
    RenderMediaPicture();
    m_cache.SetStale(false);
    m_bPageInitialised = true;
  }
  if (!m_bCacheSaved) {
    // Saved after the rendering, so that the new image goes into the cache; if none was made, the
    // pointer passed is null.
    SaveMedia3DCache();
    m_bCacheSaved = true;
  }
  ShowWindow(m_hPage, SW_SHOW);
  InvalidateRect(m_hPage, &m_rcArea, TRUE);
  UpdateWindow(m_hPage);
  return 1;
}

// Gathers the option bits in two steps: the device option table gives the first bits, which are
// then handed to the lookup in the paper source table. If that second table can't be had, the
// first bits are returned alone. m_wFinisherClass is set on the way and is 0 after any early exit.
DWORD CPanel3D::GetMedia3DOptions() {
  m_wFinisherClass = 0;
  if (!m_pData) return 0;
  if (!m_pCommon) m_pCommon = std::make_unique<CPrinterCommonData>(m_pData);
  CommonOptionEntry* pOptions = nullptr;
  INT nOptions = 0;
  if (!m_pCommon->GetDeviceOptionTable(&pOptions, &nOptions)) {
    pOptions = nullptr;
    nOptions = 0;
  }
  const DWORD dwBits = pOptions ? m_pCommon->GetOptionFlags(pOptions, nOptions, false) : 0;
  if (pOptions) m_wFinisherClass = static_cast<WORD>(m_pCommon->GetFinisherClass(pOptions, nOptions));
  CommonRecordEntry* pSources = nullptr;
  INT nSources = 0;
  if (!m_pCommon->GetPaperSourceTable(&pSources, &nSources) || !pSources) return dwBits;
  // The installed options are applied to the source table before the next call reads its flags.
  m_pCommon->SetMediaSourceInstallFlag(pSources, nSources, m_pSetup ? m_pSetup->dwInstalledOptions : 0);
  return m_pCommon->GetOptionFlagsById(pSources, nSources, dwBits);
}

// Tells the 3-D view which model to show. It returns true once the mode, class and family are
// nonzero, even if the library lacks some of the entry points, so true does not prove that the
// view was given a picture.
bool CPanel3D::SetupMediaPicture() {
  if (Mode() == 0) return false;
  if (m_e.SetDataPath) Fn<view3d::PfnSetDataPath>(m_e.SetDataPath)(m_pView, m_binding.DriverFolder());
  const DWORD dwOptions = GetMedia3DOptions();
  const DWORD dwClass = m_binding.DeviceClass(), dwFamily = m_binding.ModelFamily();
  if (dwClass == 0 || dwFamily == 0) return false;
  // The three calls go together: with one entry point absent none is made, and the view distance
  // isn't set either.
  if (m_e.SetPicture && m_e.SetColor && m_e.SetOption) {
    const WORD wVariant = PictureVariantOf(m_pData->GetModelHeader());
    Fn<view3d::PfnSetPicture>(m_e.SetPicture)(m_pView, static_cast<WORD>(dwClass), static_cast<WORD>(dwFamily),
                                              dwOptions, wVariant);
    Fn<view3d::PfnSetColor>(m_e.SetColor)(m_pView, 1, m_crBackground);
    Fn<view3d::PfnSetColor>(m_e.SetColor)(m_pView, 2, kSecondColour);
    Set3DViewDistance();
    Fn<view3d::PfnSetOption>(m_e.SetOption)(m_pView, 16);
  }
  return true;
}

// Renders a new image for m_rcArea and drops the old one first, so after a failure there is no
// image rather than an outdated one. The highlight is set beforehand, as the stream is fetched
// from the view afterwards.
void CPanel3D::RenderMediaPicture() {
  if (!m_hPage || !m_bPictureReady || !m_e.GetBitmapStream) return;
  Highlight3DPaperSource(CurrentPaperSource());
  // m_pShown does not own its buffer. It is cleared before the reset frees m_pMedia, or a later
  // paint would read freed memory; a picture lent through ShowPicture is left in place.
  if (m_pShown == m_pMedia.get()) m_pShown = nullptr;
  m_pMedia.reset();
  m_cbMedia = 0;
  const LONG lw = m_rcArea.right - m_rcArea.left, lh = m_rcArea.bottom - m_rcArea.top;
  if (lw <= 0 || lh <= 0) return;
  DWORD w = static_cast<DWORD>(lw), h = static_cast<DWORD>(lh);
  // Keeps the width at 19/20 of the height inside the area. For 400 by 400, t is 380 and the image
  // becomes 380 by 400; for 200 by 400 the height shrinks to 200 * 20 / 19 = 210.
  const DWORD t = h * 19 / 20;
  if (w < t) h = std::min(h, w * 20 / 19);
  else if (w > t) w = t;
  RenderSized(w, h);
}

// Calls the library twice: with a null buffer to learn the size, then with a buffer of that size
// to fill. A size of 0 or above kMaxBitmapStream, or a failed allocation, returns without touching
// m_pMedia, which both callers have already emptied.
void CPanel3D::RenderSized(DWORD w, DWORD h) {
  const auto pfn = Fn<view3d::PfnGetBitmapStream>(m_e.GetBitmapStream);
  DWORD cb = 0;
  pfn(w, h, nullptr, &cb);
  if (cb == 0 || cb > kMaxBitmapStream) return;
  std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[cb]);
  if (!p) return;
  DWORD cbFilled = cb;
  pfn(w, h, p.get(), &cbFilled);
  m_pMedia = std::move(p);
  m_cbMedia = cb;
  m_pShown = m_pMedia.get();
}

// Runs as the callback that the constructor gives to m_binding, and lets the cache write straight
// into the members.
void CPanel3D::ReadMedia3DCache() {
  m_cache.Read(&m_dwMediaOptions, &m_cbMedia, &m_dwHighlightSource, CurrentPaperSource());
}

void CPanel3D::NewMedia3DBmpName() { m_cache.NewName(); }

void CPanel3D::SaveMedia3DCache() {
  m_cache.Save(m_dwMediaOptions, m_cbMedia, CurrentPaperSource(), m_pMedia.get());
}

// Needs both entry points, even when the row doesn't ask for the left side. A family without a row
// leaves the view's distance unchanged and returns false.
bool CPanel3D::Set3DViewDistance() {
  if (!m_e.ShowLeftSide || !m_e.SetDistance) return false;
  float f = 0.0f;
  bool bLeft = false;
  if (!ViewDistanceFor(m_binding.DeviceClass(), m_binding.ModelFamily(), &f, &bLeft)) return false;
  if (bLeft) Fn<view3d::PfnShowLeftSide>(m_e.ShowLeftSide)(m_pView);
  Fn<view3d::PfnSetDistance>(m_e.SetDistance)(m_pView, f);
  return true;
}

// True means the code is known, not that a highlight was sent: an absent entry point and kNone
// also return true. False stands for mode 0 or an unknown code.
bool CPanel3D::Highlight3DPaperSource(WORD wCode) {
  if (Mode() == 0) return false;
  if (!m_e.SetHighlight) return true;
  DWORD dwMask = 0;
  const HighlightResult r = HighlightMaskFor(wCode, m_binding.DeviceClass(), m_binding.ModelFamily(),
                                             m_binding.ModelVariant(),
                                             m_pSetup ? m_pSetup->dwInstalledOptions : 0, &dwMask);
  if (r == HighlightResult::kUnknown) return false;
  if (r == HighlightResult::kNone) return true;
  // The library takes the previous mask along with the new one, so m_dwLastHighlight must change
  // only here, right after a mask has been sent.
  Fn<view3d::PfnSetHighlight>(m_e.SetHighlight)(m_pView, m_dwLastHighlight, dwMask);
  m_dwLastHighlight = dwMask;
  return true;
}

// Paints the background, then either the substitute drawing (mode 0) or the current picture.
// Returns 0 when another page is up or a handle is null, and 1 otherwise, even if only the
// background could be drawn.
INT CPanel3D::PaintDevicePage(HDC hdc) {
  if (m_nPicturePage != 0 || !m_hPage || !hdc) return 0;
  const int w = m_rcArea.right - m_rcArea.left, h = m_rcArea.bottom - m_rcArea.top;
  // The area is black first, so it is still covered when the brush can't be created.
  PatBlt(hdc, m_rcArea.left, m_rcArea.top, w, h, BLACKNESS);
  if (HBRUSH hbr = CreateSolidBrush(m_crBackground)) {
    FillRect(hdc, &m_rcArea, hbr);
    DeleteObject(hbr);
  }
  if (Mode() == 0) {
    DrawNo3DPicture(hdc);
  } else if (!m_cache.Stale() && m_pShown) {
    // The drawer's image is drawn only when its headers and bits lie in the
    // buffer and it fits the picture area.
    const DWORD cb = m_pShown == m_pMedia.get() ? m_cbMedia : m_cbShown;
    BitmapStreamView v;
    // A negative width or height of the area becomes 0, which makes the check refuse the image.
    if (cb && CheckBitmapStream(m_pShown, cb, w > 0 ? w : 0, h > 0 ? h : 0, &v)) {
      // Centres the image across and keeps it at the top: 380 pixels in an area of 400 start 10
      // pixels from the left edge.
      const int x = m_rcArea.left + std::max(0, (w - static_cast<int>(v.lWidth)) / 2);
      // The headers follow the 14-byte file header and the bits may start
      // anywhere: both are drawn from aligned copies.
      BITMAPINFO bi{};
      bi.bmiHeader = v.header;
      // Only the 40-byte header was copied, so a longer biSize from the stream must not be passed
      // on.
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      const size_t cbBits = static_cast<size_t>(m_pShown + cb - v.pBits);
      // Rounds up to whole 32-bit words, so 10 bytes take 3 words. cbBits runs from the pixels to
      // the end of the stream and can't be negative, as the check has placed pBits inside it.
      std::vector<uint32_t> bits((cbBits + 3) / 4);
      std::memcpy(bits.data(), v.pBits, cbBits);
      SetDIBitsToDevice(hdc, x, m_rcArea.top, static_cast<DWORD>(v.lWidth), static_cast<DWORD>(v.lHeight), 0, 0, 0,
                        static_cast<UINT>(v.lHeight), bits.data(), &bi, DIB_RGB_COLORS);
    } else if (cb) {
      DebugPrint("CPanelDlg: the 3-D picture stream is not drawable\n");
    }
  }
  return 1;
}

// Draws the substitute for mode 0: a black field over the picture control, or over m_rcArea if the
// page has no such control, with two centred lines of text.
void CPanel3D::DrawNo3DPicture(HDC hdc) {
  if (!m_hPage || !hdc) return;
  RECT rc = m_rcArea;
  if (HWND hCtl = GetDlgItem(m_hPage, kPictureId)) {
    // The control's rectangle comes in screen coordinates; its corner is converted to the page's
    // and the size is kept.
    GetWindowRect(hCtl, &rc);
    POINT pt{rc.left, rc.top};
    ScreenToClient(m_hPage, &pt);
    rc = RECT{pt.x, pt.y, pt.x + (rc.right - rc.left), pt.y + (rc.bottom - rc.top)};
  }
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  HDC hMem = CreateCompatibleDC(hdc);
  if (!hMem) return;
  // The bitmap of the last paint serves again when a new one would be the
  // same: it is filled whole before it is copied.
  if (!zv::ui::SameWindowBitmap(m_hNo3DBitmap, m_bNo3DBitmapOfWindow, hdc, w, h)) {
    // The old bitmap can be deleted here because each paint selects it out of its memory DC again.
    // If creating the new one fails, the handle is null, the black field is skipped and the text
    // is still drawn.
    if (m_hNo3DBitmap) DeleteObject(m_hNo3DBitmap);
    m_hNo3DBitmap = CreateCompatibleBitmap(hdc, w, h);
    m_bNo3DBitmapOfWindow = WindowFromDC(hdc) != nullptr;
  }
  if (m_hNo3DBitmap) {
    HGDIOBJ hOld = SelectObject(hMem, m_hNo3DBitmap);
    PatBlt(hMem, 0, 0, w, h, BLACKNESS);
    BitBlt(hdc, rc.left, rc.top, w, h, hMem, 0, 0, SRCCOPY);
    SelectObject(hMem, hOld);
  }
  DeleteDC(hMem);
  // Zeroed so that both texts are empty strings when there is no printer data.
  WCHAR sz25[400] = {}, sz26[400] = {};
  if (m_pData) {
    m_pData->GetString(25, sz25, 400, nullptr, 0);
    m_pData->GetString(26, sz26, 400, nullptr, 0);
  }
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = 20;
  lf.lfWeight = 600;
  const char16_t kArial[] = u"Arial";
  // sizeof counts the terminating zero too, so the face name is complete after the copy.
  std::memcpy(lf.lfFaceName, kArial, sizeof kArial);
  HFONT hFont = CreateFontIndirectW(&lf);
  // The saved state brings back the caller's text colours, background mode and alignment at
  // RestoreDC.
  const int nSaved = SaveDC(hdc);
  HGDIOBJ hOldFont = hFont ? SelectObject(hdc, hFont) : nullptr;
  SetTextColor(hdc, RGB(100, 100, 100));
  SetBkColor(hdc, RGB(0, 0, 0));
  SetBkMode(hdc, TRANSPARENT);
  SetTextAlign(hdc, TA_CENTER);
  const int cx = (m_rcArea.left + m_rcArea.right) / 2, cy = (m_rcArea.top + m_rcArea.bottom) / 2;
  auto len = [](const WCHAR* p) {
    int n = 0;
    while (p[n]) ++n;
    return n;
  };
  // The first line sits 20 units higher, which is the font height set above, so the two lines meet
  // at the centre of m_rcArea.
  TextOutW(hdc, cx, cy - 20, sz25, len(sz25));
  TextOutW(hdc, cx, cy, sz26, len(sz26));
  // The font must leave the DC before it is deleted.
  if (hOldFont) SelectObject(hdc, hOldFont);
  RestoreDC(hdc, nSaved);
  if (hFont) DeleteObject(hFont);
}

// Sends the current options and model to the view again and renders a new image. The rendering
// still depends on m_bPictureReady, which InitPicturePage sets.
void CPanel3D::UpdateMediaSource3D() {
  if (!m_hPage) return;
  ZV_TRACE_SCOPE("CPanelDlg::UpdateMediaSource3D");
  SetupMediaPicture();
  RenderMediaPicture();
  if (m_nPicturePage == 0) {
    // No background erase is requested, since PaintDevicePage fills the whole area itself.
    InvalidateRect(m_hPage, &m_rcArea, FALSE);
    UpdateWindow(m_hPage);
  }
}

// Switches back to the media image already in memory and repaints; it doesn't render again, so a
// new source shows up only after a rendering. Universal drivers are left out, as in
// InitPicturePage.
void CPanel3D::UpdatePaperSource3D() {
  if (!m_pData || m_pData->GetUniversalDriverFlag()) return;
  ZV_TRACE_SCOPE("CPanelDlg::UpdatePaperSource3D");
  if (!m_hPage) return;
  m_pShown = m_pMedia.get();
  if (m_nPicturePage == 0) {
    InvalidateRect(m_hPage, &m_rcArea, TRUE);
    UpdateWindow(m_hPage);
  }
}

// rcOutput goes into the debug message and nowhere else; the repaint covers m_rcArea with the
// media image.
void CPanel3D::ShowMediaPicture(const RECT& rcOutput) {
  if (!m_hPage) return;
  DebugPrint("CPanelDlg::UpdateDestination3D: output picture (%d, %d, %d, %d) keeps the media picture\n",
             static_cast<int>(rcOutput.left), static_cast<int>(rcOutput.top), static_cast<int>(rcOutput.right),
             static_cast<int>(rcOutput.bottom));
  m_pShown = m_pMedia.get();
  if (m_nPicturePage == 0) {
    InvalidateRect(m_hPage, &m_rcArea, TRUE);
    UpdateWindow(m_hPage);
  }
}

// Shows a picture that belongs to the caller. Only the pointer is kept and later paints read
// through it, so the buffer must live until another picture is set. Null leaves just the
// background.
void CPanel3D::ShowPicture(const BYTE* pPicture, DWORD cbPicture) {
  if (!m_hPage) return;
  m_pShown = pPicture;
  m_cbShown = pPicture ? cbPicture : 0;
  if (m_nPicturePage == 0) {
    InvalidateRect(m_hPage, &m_rcArea, TRUE);
    UpdateWindow(m_hPage);
  }
}

// Builds the path from the driver folder, the model word and a fixed ending: a driver named "A B
// C" gives "BEnvMode.bmp". An empty string means no usable folder or name, and the caller must
// then stop.
std::string CPanel3D::EnvironmentFileName() {
  const std::string folder = m_binding.DriverFolder();
  char szDriver[260] = {};
  if (const LPCWSTR psz = m_pData ? m_pData->GetDriverName() : nullptr)
    ui::CopyString(szDriver, sizeof(szDriver), psz, 0, false);
  szDriver[sizeof(szDriver) - 1] = '\0';
  const std::string name = ModelWordOf(szDriver) + "EnvMode.bmp";
  // Only a plain file name of our own making in the driver folder.
  if (folder.empty() || name == "EnvMode.bmp" || !IsPlainFileName(name.c_str())) return std::string();
  std::string path = folder;
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  return path + name;
}

// Renders a picture into a file in the driver folder and records its path. True means the file was
// written by this call; if it already exists, nothing is done and the result is false.
bool CPanel3D::PrepareEnvironmentPicture() {
  if (!m_pData || Mode() == 0) return false;
  const std::string path = EnvironmentFileName();
  if (path.empty() || GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  if (!SetupMediaPicture() || !m_e.GetBitmapStream) return false;
  if (m_e.SetAlert) {
    const WORD w250 = ModelHeader(m_pData->GetModelHeader()).ModelNumber();
    // Model numbers 33 and 34 use alert 60001, 37 and 38 use 40034, and others pass 0, which is
    // sent as well and so replaces an earlier alert.
    const WORD wAlert = (w250 == 33 || w250 == 34) ? 60001 : (w250 == 37 || w250 == 38) ? 40034 : 0;
    Fn<view3d::PfnSetAlert>(m_e.SetAlert)(m_pView, wAlert);
  }
  Highlight3DPaperSource(CurrentPaperSource());
  if (m_pShown == m_pMedia.get()) m_pShown = nullptr;
  m_pMedia.reset();
  m_cbMedia = 0;
  // The size is fixed and doesn't follow m_rcArea. The result becomes m_pMedia and m_pShown, so it
  // also replaces the page's image until the next rendering.
  RenderSized(200, 200);
  if (!m_pMedia || m_cbMedia == 0) return false;
  WCHAR szWide[260] = {};
  ui::CopyString(szWide, 260, path.c_str(), 0, false);
  size_t n = 0;
  while (szWide[n]) ++n;
  // The size is in bytes and includes the terminator: a path of 10 characters makes 22.
  const DWORD cbName = static_cast<DWORD>((n + 1) * 2);
  const bool bClient = m_pData->IsThisClient();
  // A client stores the path in the user's registry data, otherwise it goes to the printer's. It
  // is stored before the file is written, so a failed write has to remove the entry again, in the
  // same place.
  const bool bStored = bClient ? m_pData->SetUserReg("EnvMode3DBmpName", szWide, REG_SZ, cbName)
                               : m_pData->SetPrinterRegData("EnvMode3DBmpName", REG_SZ, szWide, cbName);
  if (WriteFileReplacing(szWide, {{m_pMedia.get(), m_cbMedia}})) return true;
  if (bStored) {
    if (bClient)
      m_pData->DeleteUserReg("EnvMode3DBmpName");
    else
      m_pData->DeletePrinterRegData("EnvMode3DBmpName");
  }
  return false;
}

// An OEM model starts as variant 1, but falls back to 0 for model codes 3, 7 and 8 or with the 3-D
// colour type. A nonzero ThreeDColour() overrides either result, so it is tested last.
WORD PictureVariantOf(const ModelDataRecord* pHeader) {
  const ModelHeaderWords words(pHeader);
  WORD wVariant = words.Has(model_header::kOemModel) ? 1 : 0;
  if (wVariant == 1) {
    const DWORD dwLow = words.ModelCode();
    if (dwLow == 3 || dwLow == 7 || dwLow == 8 || words.Has(model_header::kThreeDColourType)) wVariant = 0;
  }
  if (words.ThreeDColour() != 0) wVariant = words.ThreeDColour();
  return wVariant;
}

// Accepts a path only if it is the folder followed directly by a plain file name. The folder is
// compared byte for byte, so a difference in case is a mismatch; an empty folder is refused.
bool IsCacheFileInFolder(const char* pszPath, const std::string& folder) {
  if (!pszPath) return false;
  const size_t nName = std::strlen(pszPath), nFolder = folder.size();
  if (!nFolder || nName <= nFolder || std::strncmp(pszPath, folder.c_str(), nFolder) != 0) return false;
  const char* pszRest = pszPath + nFolder;
  // If the folder lacks a final separator, the next character must be a backslash, and the ++
  // steps past it. This refuses "C:\ab\x.bmp" for the folder "C:\a". With a separator at the end
  // the && stops early and pszRest stays put.
  if (folder.back() != '\\' && folder.back() != '/' && *pszRest++ != '\\') return false;
  return IsPlainFileName(pszRest);
}

// The top left corner stays fixed. An area of 500 by 400 is wider than t = 380, so its right edge
// moves in to left + 380 and the height stays 400.
RECT FitOutputPicture(const RECT& rcArea) {
  RECT rc = rcArea;
  const LONG w = rcArea.right - rcArea.left, h = rcArea.bottom - rcArea.top;
  const LONG t = h * 19 / 20;
  if (w < t) rc.bottom = rc.top + t;
  else if (w > t) rc.right = rc.left + t;
  return rc;
}

}  // namespace zv::uifeat
