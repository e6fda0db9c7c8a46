/*
 * Prints one page of colour variations through the printer's own driver. PrintColorTable copies
 * the printer's DEVMODE, has PrepareColorTableDevMode rewrite the copy, creates a DC with it and
 * hands the DC to DrawColorTable. The printer's stored settings stay as they are, because only the
 * copy is changed. The copy must be ready before the DC is created, since the DC takes its
 * settings from it. Cell colours come from ComputeVariation, so the labels and codes drawn here
 * must follow its order of rows and columns.
 */
#include "colortuner/color_table.h"

#include <cstring>
#include <string>

#include "colortuner/plugin_module.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "platform/screen.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"

namespace zv::ZV_COLOR_NS {

namespace {

constexpr DWORD kFeatureColorMode = 50;
constexpr DWORD kTimeStampSubId = 0;

// Clears the bits in clear, then sets those in set, and leaves the rest: clearing 0x7 and setting
// 0x1 turns 0x0012 into 0x0011. Going through memcpy lets a field sit at any byte offset.
template <typename T>
void Update(BYTE* pMain, size_t offset, T clear, T set) {
  T v{};
  std::memcpy(&v, pMain + offset, sizeof(v));
  v = static_cast<T>((v & static_cast<T>(~clear)) | set);
  std::memcpy(pMain + offset, &v, sizeof(v));
}

template <typename T>
void Put(BYTE* pMain, size_t offset, T value) {
  std::memcpy(pMain + offset, &value, sizeof(value));
}

// The size in the block's header is not checked here, so a caller must compare it with the bytes
// left in the area before going past the header.
PrivateBlockHeader* FindBlock(DEVMODEW* pDevMode, WORD wId, WORD wSubId) {
  PrivateBlockWalk rule;
  rule.bUsableOnly = false;
  return WalkPrivateBlocks(GetPrivateArea(pDevMode), pDevMode->dmDriverExtra, wId, wSubId, rule).pBlock;
}

// The angle is in tenths of a degree, so 900 makes a line read upwards.
HFONT TableFont(int height, int weight, int escapement, BYTE charset, const char16_t* face) {
  return CreateFontW(height, 0, escapement, escapement, weight, FALSE, FALSE, FALSE, charset, 0, 0, PROOF_QUALITY,
                     FIXED_PITCH | FF_MODERN, face);
}

void Text(HDC hdc, int x, int y, const std::u16string& s) {
  TextOutW(hdc, x, y, s.c_str(), static_cast<int>(s.size()));
}

}  // namespace

WORD TableReproduction(int position) {
  switch (position) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 10;
    case 5: return 11;
    default: return 0;  // position 6 (and anything else) prints with the printer's settings
  }
}

const char16_t* TableReproductionName(int position) {
  if (kRedStamp) return u"Red Stamp";
  switch (position) {
    case 1: return u"Text and Graphics";
    case 2: return u"Text and Photos";
    case 3: return u"Vivid Colors";
    case 4: return u"Publications";
    case 5: return u"Line Art";
    case 6: return u"Vivid";
    default: return u"Printer Settings";
  }
}

// The strings list the steps in page order: rows fall from 5 to -5, columns rise from -5 to 5. Row
// 0, column 0 has steps 5 and -5 and so reads 5E; the centre reads 00, and row 10, column 10 reads
// E5. Both indices must be 0 to 10.
void CellCode(int row, int column, char16_t out[3]) {
  static constexpr char16_t kRows[] = u"543210ABCDE";
  static constexpr char16_t kColumns[] = u"EDCBA012345";
  out[0] = kRows[row];
  out[1] = kColumns[column];
  out[2] = 0;
}

// Each refusal comes before the first write, so a false result leaves the buffer as it was.
bool PrepareColorTableDevMode(std::vector<BYTE>* pBuffer, const DEVMODEW* pHostDevMode, DWORD dwColorMode,
                              int profilePosition) {
  if (pBuffer->size() < sizeof(DEVMODEW)) return false;
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(pBuffer->data());
  // The block walks below go by dmDriverExtra, so the two declared sizes must fit in the buffer
  // together.
  if (static_cast<size_t>(pDevMode->dmSize) + pDevMode->dmDriverExtra > pBuffer->size()) return false;
  PrivateBlockHeader* pHeader = FindBlock(pDevMode, kBlockIdMain, 0);
  if (!pHeader) return false;
  // Every field written lies below the red-stamp flag.
  if (pHeader->dwSize < offsetof(PDMAIN, bRedStamp) + 1 ||
      BytesLeftInPrivateArea(pDevMode, pHeader) < offsetof(PDMAIN, bRedStamp) + 1)
    return false;
  BYTE* pMain = reinterpret_cast<BYTE*>(pHeader);

  // Only the low three bits change, so a mode of 9 goes in as 1.
  Update<WORD>(pMain, offsetof(PDMAIN, Color.wColorMode), 0x7, static_cast<WORD>(dwColorMode & 0x7));
  if (kRedStamp) {
    Put<WORD>(pMain, offsetof(PDMAIN, wColorTableId), kRedStampReproduction);
    Put<BYTE>(pMain, offsetof(PDMAIN, bRedStamp), 1);
  } else {
    Put<WORD>(pMain, offsetof(PDMAIN, wColorTableId), TableReproduction(profilePosition));
  }
  // The masks clear single bits because the other bits of these fields keep the printer's own
  // settings.
  Update<DWORD>(pMain, offsetof(PDMAIN, dwFlags), (1u << 8) | (1u << 10) | (0xFu << 20) | (1u << 28), 0);
  for (size_t at : {offsetof(PDMAIN, Duplex.wFlags), offsetof(PDMAIN, Booklet.wFlags), offsetof(PDMAIN, wFullBleed)})
    Update<WORD>(pMain, at, 1, 0);
  for (size_t at : {offsetof(PDMAIN, dwDeviceCover), offsetof(PDMAIN, dwDeviceInsert), offsetof(PDMAIN, dwSeparator),
                    offsetof(PDMAIN, Cover.dwFlags), offsetof(PDMAIN, Insert.dwFlags),
                    offsetof(PDMAIN, Interleave.dwFlags), offsetof(PDMAIN, ChapterInsert.dwFlags)})
    Update<DWORD>(pMain, at, 1, 0);
  Update<WORD>(pMain, offsetof(PDMAIN, wMailbox), 1u << 12, 0);
  Update<DWORD>(pMain, offsetof(PDMAIN, dwPlugInColor), 0, 1);
  Update<DWORD>(pMain, offsetof(PDMAIN, Nup.dwFlags), 1u << 3, 0);
  Update<DWORD>(pMain, offsetof(PDMAIN, Fold.dwFold), 0x3, 0);
  Update<DWORD>(pMain, offsetof(PDMAIN, dwJobRetention), 1u << 20, 0);
  Put<WORD>(pMain, offsetof(PDMAIN, Scale.wScalePercent), 100);
  Update<WORD>(pMain, offsetof(PDMAIN, wFeedingEdge), 1u << 9, 0);
  Update<WORD>(pMain, offsetof(PDMAIN, Staple.wStaple), 1u << 9, 0);
  Update<WORD>(pMain, offsetof(PDMAIN, Punch.wPunch), 1u << 15, 0);
  Put<WORD>(pMain, offsetof(PDMAIN, Nup.wPagesPerSheet), 1);
  Put<float>(pMain, offsetof(PDMAIN, fEffectiveScale), 1.0f);
  std::memset(pMain + offsetof(PDMAIN, Binding.dGutter), 0, 16);
  Put<BYTE>(pMain, offsetof(PDMAIN, TabPrintSettings.bTabInsert), 0);
  Put<BYTE>(pMain, offsetof(PDMAIN, bCarbonCopy), 0);
  pDevMode->dmOrientation = DMORIENT_PORTRAIT;
  pDevMode->dmDuplex = DMDUP_SIMPLEX;

  for (WORD id : {kBlockIdSecurityPackage, kBlockIdWatermark}) {
    PrivateBlockHeader* pBlock = FindBlock(pDevMode, id, 0);
    // The value cleared lies at bytes 20 to 23, hence the minimum of 24. A missing or shorter
    // block is left alone and does not stop the page.
    if (pBlock && pBlock->dwSize >= 24 && BytesLeftInPrivateArea(pDevMode, pBlock) >= 24) {
      const DWORD zero = 0;
      std::memcpy(reinterpret_cast<BYTE*>(pBlock) + 20, &zero, sizeof(zero));
    }
  }

  // The time stamp of the settings the host is editing.
  if (pHostDevMode && pHostDevMode->dmDriverExtra > 0) {
    auto* pHost = const_cast<DEVMODEW*>(pHostDevMode);  // only read
    const PrivateBlockHeader* pStamp = FindBlock(pHost, kBlockIdPdlSetting, kTimeStampSubId);
    if (pStamp && pStamp->dwSize <= BytesLeftInPrivateArea(pHost, pStamp)) {
      PrivateBlockHeader* pOwn = FindBlock(pDevMode, kBlockIdPdlSetting, kTimeStampSubId);
      // A block of equal size is overwritten in place. One of another size stays as it is, because
      // a copy would run into what follows or leave old bytes behind.
      if (pOwn && pOwn->dwSize == pStamp->dwSize) {
        std::memmove(pOwn, pStamp, pStamp->dwSize);
      } else if (!pOwn) {
        BYTE* pArea = GetPrivateArea(pDevMode);
        const DWORD used = GetPrivateAreaUsedSize(pArea, pDevMode->dmDriverExtra);
        // A missing block is added behind the used part if it fits: with 1000 bytes of area and
        // 960 used, 40 bytes go in and 41 are left out. The function returns true in both cases.
        if (used + pStamp->dwSize <= pDevMode->dmDriverExtra) std::memcpy(pArea + used, pStamp, pStamp->dwSize);
      }
    }
  }
  return true;
}

void DrawColorTable(HDC hdc, int cx, colortuner::Rgb target, int kind, int profilePosition,
                    const std::u16string& driver) {
  if (kRedStamp) kind = kColorKindHueSaturation;
  HBRUSH hBlack = CreateSolidBrush(RGB(0, 0, 0));
  if (!hBlack) return;
  // Centring serves the header and footer lines. The old alignment is put back before the labels
  // and codes, whose positions are not centred on cx.
  const UINT oldAlign = SetTextAlign(hdc, TA_CENTER);
  HFONT hTitle = TableFont(180, FW_BOLD, 0, ANSI_CHARSET, u"Univers");
  HFONT hLine = TableFont(70, FW_NORMAL, 0, ANSI_CHARSET, u"Univers");
  HGDIOBJ hOld = SelectObject(hdc, hTitle);
  Text(hdc, cx, 0, kTableTitle);
  SelectObject(hdc, hLine);
  Text(hdc, cx, 175,
       u"R = " + zv::Utf8ToUtf16(std::to_string(target.red)) + u" / G = " + zv::Utf8ToUtf16(std::to_string(target.green)) +
           u" / B = " + zv::Utf8ToUtf16(std::to_string(target.blue)));
  Text(hdc, cx, 245, std::u16string(u"Color Reproduction = ") + TableReproductionName(profilePosition));
  Text(hdc, cx, 6200, u"Printed by " + driver);
  SelectObject(hdc, hOld);
  // Surrounds cell (5, 5), the target itself, with a gap of 45 units: that cell runs from 2300 to
  // 2600 across and from 3100 to 3400 down.
  const RECT centre{2255, 3055, 2645, 3445};
  FrameRect(hdc, &centre, hBlack);
  SetTextAlign(hdc, oldAlign);
  if (kind >= 1 && kind <= 3) {
    for (int r = 0; r < colortuner::kGridCells; ++r) {
      for (int c = 0; c < colortuner::kGridCells; ++c) {
        const RECT cell{300 + 400 * c, 600 + 500 * r, 600 + 400 * c, 900 + 500 * r};
        const colortuner::Variation v = colortuner::ComputeVariation(target, kind, c, r);
        // An invalid cell keeps its frame and code but gets no fill, since the colour returned for
        // it is only the target again.
        if (!v.invalid) {
          colortuner::Rgb fill = v.color;
          if (fill == colortuner::Rgb{255, 0, 0}) fill.red = 254;  // pure red prints as (254, 0, 0)
          HBRUSH hCell = CreateSolidBrush(RGB(fill.red, fill.green, fill.blue));
          if (hCell) {
            FillRect(hdc, &cell, hCell);
            DeleteObject(hCell);
          }
        }
        FrameRect(hdc, &cell, hBlack);
      }
    }
    static constexpr const char16_t* kRowNames[] = {u"", u"Lightness = ", u"Satu = ", u"Lightness = "};
    static constexpr const char16_t* kColumnNames[] = {u"", u"Hue = ", u"Hue = ", u"Satu = "};
    HFONT hRow = TableFont(60, FW_NORMAL, 900, SHIFTJIS_CHARSET, u"MS Gothic");
    HFONT hColumn = TableFont(60, FW_NORMAL, 0, SHIFTJIS_CHARSET, u"MS Gothic");
    hOld = SelectObject(hdc, hRow);
    // These labels run from the bottom up: i = 0 writes -5 at y 5900, the lower edge of row 10,
    // which matches the row step of 5 - row.
    for (int i = 0; i < colortuner::kGridCells; ++i)
      Text(hdc, 120, 5900 - 500 * i, kRowNames[kind] + zv::Utf8ToUtf16(std::to_string(i - 5)));
    SelectObject(hdc, hColumn);
    for (int i = 0; i < colortuner::kGridCells; ++i)
      Text(hdc, 310 + 400 * i, 6000, kColumnNames[kind] + zv::Utf8ToUtf16(std::to_string(i - 5)));
    // The label fonts must be out of the DC before they are deleted below.
    SelectObject(hdc, hOld);
    for (int r = 0; r < colortuner::kGridCells; ++r) {
      for (int c = 0; c < colortuner::kGridCells; ++c) {
        char16_t code[3];
        CellCode(r, c, code);
        TextOutW(hdc, 410 + 400 * c, 500 + 500 * r, code, 2);
      }
    }
    DeleteObject(hRow);
    DeleteObject(hColumn);
  }
  DeleteObject(hTitle);
  DeleteObject(hLine);
  DeleteObject(hBlack);
}

bool PrintColorTable(ZV_COLOR_DESCRIPTOR* pModule, colortuner::Rgb target, int kind, int profilePosition) {
  if (kRedStamp) kind = kColorKindHueSaturation;
  CApiPlugInUtil_123* pUtil = pModule ? pModule->GetUtil() : nullptr;
  if (!pUtil) return false;
  HBRUSH hBlack = CreateSolidBrush(RGB(0, 0, 0));
  if (!hBlack) return false;
  HANDLE hPrinter = pModule->OpenPrinterHandle();
  if (!hPrinter) {
    DeleteObject(hBlack);
    return false;
  }
  std::vector<BYTE> devMode;
  DWORD cbNeeded = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &cbNeeded);
  std::vector<BYTE> info(cbNeeded);
  if (cbNeeded > 0 && GetPrinterW(hPrinter, 2, info.data(), cbNeeded, &cbNeeded)) {
    const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (pInfo->pDevMode) {
      // pDevMode points into info, so the bytes are copied out. The private area goes along,
      // because PrepareColorTableDevMode looks for its blocks there.
      const size_t cb = static_cast<size_t>(pInfo->pDevMode->dmSize) + pInfo->pDevMode->dmDriverExtra;
      const auto* p = reinterpret_cast<const BYTE*>(pInfo->pDevMode);
      devMode.assign(p, p + cb);
    }
  }
  ClosePrinter(hPrinter);
  DWORD colorRecord[64] = {};
  pUtil->GetData(kFeatureColorMode, colorRecord);
  if (devMode.empty() || !PrepareColorTableDevMode(&devMode, pUtil->GetDevMode(), colorRecord[0], profilePosition)) {
    DeleteObject(hBlack);
    return false;
  }
  const std::u16string printer = pModule->GetPrinterNameW();
  HDC hdc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devMode.data()));
  if (!hdc) {
    DeleteObject(hBlack);
    return false;
  }
  DOCINFOW doc{sizeof(DOCINFOW), kColorTableDocument, nullptr, nullptr, 0};
  bool bPrinted = false;
  if (StartDocW(hdc, &doc) > 0) {
    if (StartPage(hdc) > 0) {
      LPCSTR pszDriver = pUtil->GetDriverNameA();
      std::u16string driver;
      // The cast keeps bytes above 0x7F from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
      // A null name gives an empty string.
      for (const char* p = pszDriver; p && *p; ++p) driver.push_back(static_cast<unsigned char>(*p));
      DrawColorTable(hdc, GetDeviceCaps(hdc, PHYSICALWIDTH) / 2, target, kind, profilePosition, driver);
      bPrinted = EndPage(hdc) > 0;
    }
    // EndDoc runs even when StartPage failed, to close the job that was started. The result is
    // true only when EndPage and EndDoc both succeed.
    if (EndDoc(hdc) <= 0) bPrinted = false;
  }
  DeleteDC(hdc);
  DeleteObject(hBlack);
  return bPrinted;
}

}  // namespace zv::ZV_COLOR_NS
