// Recolours a small picture with arbitrary colour settings: pdMain's colour
// fields, the model class and engine bits, a stored colour list and the
// picture's bytes go through RefreshState (the list brought into pdMain)
// and Recolor with both engines, the grey table, the curve setters and the
// colour math with raw amounts.
//
// Input: a switch byte (bit 0 colour device, bit 1 the newer engine, bits
// 2-5 the colour UI type, bit 6 a stored list, bit 7 monochrome mode), the
// device class and family, the picture's depth selector (0: 4 bits, 1: 8
// bits, else 24), width and height (1 to 64), pdMain's 64 bytes from +552,
// its grey brightness and contrast (16 bits each), the stored list's count
// (32 bits), then bytes that fill the picture and, after it, the list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/color_list_record.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "fuzz_input.h"
#include "platform/wingdi.h"
#include "uifeat/color_math.h"
#include "uifeat/color_preview.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::Take;

class FuzzPrinterData : public CPrinterData {
 public:
  std::vector<BYTE> header = std::vector<BYTE>(MD_MODEL_HEADER_SIZE + 16, 0);
  std::vector<BYTE> main = std::vector<BYTE>(sizeof(PDMAIN), 0);
  std::vector<BYTE> list;
  DWORD dwCount = 0;
  bool bList = false;

  ModelDataRecord* GetModelHeader() override { return reinterpret_cast<ModelDataRecord*>(header.data()); }
  PrivateBlockHeader* GetMainPrivateData() override { return reinterpret_cast<PrivateBlockHeader*>(main.data()); }
  PRINTER_SETUP* GetPrinterSetup() override { return nullptr; }
  bool IsThisClient() override { return false; }
  bool GetUserReg(LPCSTR, LPVOID, LPDWORD) override { return false; }
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    if (!bList || !pszName || !pcb) return false;
    const DWORD check = 1;
    const BYTE* src = nullptr;
    DWORD n = 0;
    if (std::strcmp(pszName, kColorListCheckName) == 0) {
      src = reinterpret_cast<const BYTE*>(&check);
      n = 4;
    } else if (std::strcmp(pszName, kColorListLengthName) == 0) {
      src = reinterpret_cast<const BYTE*>(&dwCount);
      n = 4;
    } else if (std::strcmp(pszName, kColorListName) == 0) {
      src = list.data();
      n = static_cast<DWORD>(list.size());
    } else {
      return false;
    }
    const bool ok = !pData || *pcb >= n;
    if (pData && n) std::memcpy(pData, src, std::min(n, *pcb));
    *pcb = n;
    return ok;
  }
  void Put(DWORD offset, DWORD v) { std::memcpy(header.data() + offset, &v, 4); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  const BYTE flags = Take<BYTE>(p, n);
  const BYTE devClass = Take<BYTE>(p, n);
  const BYTE family = Take<BYTE>(p, n);
  const BYTE depth = Take<BYTE>(p, n);
  const LONG w = 1 + Take<BYTE>(p, n) % 64;
  const LONG h = 1 + Take<BYTE>(p, n) % 64;
  BYTE adj[64] = {};
  for (BYTE& b : adj) b = Take<BYTE>(p, n);
  const SHORT sBrightness = Take<SHORT>(p, n);
  const SHORT sContrast = Take<SHORT>(p, n);
  const DWORD dwCount = Take<DWORD>(p, n);

  FuzzPrinterData pd;
  const DWORD len = MD_MODEL_HEADER_SIZE;
  std::memcpy(pd.header.data() + 4, &len, 4);
  pd.Put(190, flags & 1u);
  pd.Put(194, (static_cast<DWORD>((flags >> 2) & 0xF) << 26) | ((devClass & 0xFu) << 5));
  pd.Put(198, 1u << 30);
  pd.Put(210, (flags & 2) ? (1u << 26) : 0);
  const WORD wFamily = family;
  std::memcpy(pd.header.data() + 250, &wFamily, 2);
  PDMAIN* pMain = reinterpret_cast<PDMAIN*>(pd.main.data());
  std::memcpy(&pMain->ColorAdj, adj, std::min(sizeof(adj), sizeof(pMain->ColorAdj)));
  pMain->sMonoBrightness = sBrightness;
  pMain->sMonoContrast = sContrast;
  pMain->Color.wColorMode = (flags & 0x80) ? 2 : 1;

  const WORD bpp = depth == 0 ? 4 : (depth == 1 ? 8 : 24);
  const size_t row = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  const size_t pictureBytes = row * static_cast<size_t>(h);
  const size_t tableEntries = bpp <= 8 ? (size_t{1} << bpp) : 0;
  std::vector<BYTE> fill(pictureBytes + tableEntries * 4);
  for (size_t i = 0; i < fill.size(); ++i) fill[i] = n ? p[i % n] : static_cast<BYTE>(i);
  const size_t used = std::min(n, fill.size());
  pd.bList = (flags & 0x40) != 0;
  pd.dwCount = dwCount;
  pd.list.assign(p + used, p + n);

  CMainControlSets sets{nullptr};
  sets.SetPrinterData(&pd);
  CColorPreview preview(&sets, nullptr);
  preview.RefreshState();

  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader = BITMAPINFOHEADER{40, w, h, 1, bpp, BI_RGB, 0, 0, 0, static_cast<DWORD>(tableEntries), 0};
  if (tableEntries) std::memcpy(bi->bmiColors, fill.data() + pictureBytes, tableEntries * 4);
  HDC hdc = CreateCompatibleDC(nullptr);
  void* pBits = nullptr;
  HBITMAP hbm = CreateDIBSection(hdc, bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
  if (hdc && hbm && pBits) {
    std::memcpy(pBits, fill.data(), pictureBytes);
    HGDIOBJ old = SelectObject(hdc, hbm);
    preview.Recolor(hdc, hbm);
    preview.AdjustGrayscale(hdc);
    CColorPreview::Settings s;
    std::memcpy(&s.values, adj + 8, sizeof(s.values));
    s.nMode = 1 + (adj[0] & 2);
    s.nHue = adj[1] % 8;
    preview.Recolor(hdc, hbm, s);
    SelectObject(hdc, old);
  }
  if (hbm) DeleteObject(hbm);
  if (hdc) DeleteDC(hdc);

  // The curve setters and the colour math with the raw amounts.
  ColorAdjValues v;
  std::memcpy(&v, adj + 8, sizeof(v));
  std::vector<FLOAT> triples;
  for (size_t i = 0; i + 2 < std::min<size_t>(fill.size(), 96); i += 3)
    for (int c = 0; c < 3; ++c) triples.push_back(static_cast<FLOAT>(fill[i + c]) / 255.0f);
  for (INT mode : {CColorPreview::kCurvesHls, CColorPreview::kCurvesRgb}) {
    if (!preview.PrepareCurves(triples.data(), triples.size() / 3, mode)) continue;
    preview.SetCurveFlags(0x1FFF);
    preview.SetHueRotation(v.nHueRotation);
    for (INT k = 0; k < 6; ++k) preview.SetHueShift(k, v.fHueShift[k]);
    preview.SetBrightness(v.fBrightness);
    preview.SetContrast(v.fContrast);
    preview.SetSaturation(v.fSaturation);
    preview.SetChannelLevel(v.fRed, 0);
    preview.SetChannelLevel(v.fGreen, 2);
    preview.SetChannelLevel(v.fBlue, 4);
    std::vector<FLOAT> out(triples.size());
    preview.ApplyCurves(out.data(), triples.size() / 3, mode);
    preview.FreeCurves();
  }
  CColorMath math;
  math.SetModelClass(devClass, family);
  CColorMath::HueAdjustment hue;
  hue.nSelected = static_cast<INT>(adj[2] % 8) - 1;
  std::memcpy(&hue.fSelected, adj + 12, 4);
  std::memcpy(hue.afValue, adj + 16, sizeof(hue.afValue));
  INT ints[3];
  std::memcpy(ints, adj + 44, sizeof(ints));
  std::vector<BYTE> run(fill.begin(), fill.begin() + static_cast<ptrdiff_t>(std::min<size_t>(fill.size(), 96)));
  math.AdjustPixels(ints[0], ints[1], ints[2], hue, run.size() / 3, run.data(), 3);
  CColorMath::AdjustChannels(ints, run.size() / 4, run.data(), 4);
  return 0;
}
