// The poster size and poster mode lists of the Layout tab.
#include "layout/dialogs/poster_lists.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "platform/winuser_combobox.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "uifeat/panel_settings_list.h"

namespace zv::uifeat::posterlist {

namespace {

// Builds the entries of two combo boxes and turns the user's choice back into poster block fields.
// For the size list, the paper and model decide which tilings are offered, each tiling is
// formatted as text, and the packed tiling travels with its entry as item data. The mode list
// works the same way with the mode number. The read functions take the value from the item data,
// not from the text, so wording and language don't affect what is stored. Nothing is kept here
// between calls, so a list must be filled before it is read.
constexpr WORD kPaperA4 = 9;

// Returns an empty string without printer data. The buffer is cut at its first null, so the
// padding never reaches the caller.
std::u16string LoadText(CApiPrinterData* pd, UINT uId, UINT cch) {
  std::u16string text(cch, u'\0');
  if (pd) pd->GetString(uId, text.data(), cch, nullptr, 0);
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

std::u16string Ascii(const char* psz) {
  std::u16string s;
  // Going through unsigned char keeps bytes above 0x7F from being sign-extended into 0xFFxx
  // characters.
  for (; *psz; ++psz) s.push_back(static_cast<char16_t>(static_cast<unsigned char>(*psz)));
  return s;
}

// A whole number of the poster's size: truncated toward zero, within 32 bits.
long long Whole(float v) {
  // Only NaN differs from itself. It must be caught here because the range tests below are false
  // for NaN and the cast would be undefined.
  if (!(v == v)) return 0;
  const double d = std::trunc(static_cast<double>(v));
  if (d > 2147483647.0) return 2147483647;
  if (d < -2147483648.0) return -2147483648LL;
  return static_cast<long long>(d);
}

}  // namespace

bool IsA4WithA3Poster(CApiPrinterData* pPrinterData, const PDMAIN* pMain) {
  if (!pPrinterData || !pMain) return false;
  const WORD wSize = pMain->Paper.wPaperSizeIdx;
  // The stored size is an index into the media size records, not a paper id, so it is checked
  // against the record count before use.
  if (wSize >= pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE)) return false;
  const ModelDataRecord* pRecord = pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, wSize);
  const ModelHeaderWords words(pPrinterData->GetModelHeader());
  return pRecord && words.Has(model_header::kA3PosterForA4) && ReadMDField<WORD>(pRecord, 16) == kPaperA4;
}

// Portrait with A3 posters gives 1x2, 2x2, 2x4, 3x3, 4x4, 5x5. Any orientation other than 1 counts
// as landscape and swaps the first and third. Without A3 posters the list is square only and
// orientation has no effect.
std::vector<DWORD> PosterTilings(bool bA4WithA3, SHORT dmOrientation) {
  std::vector<DWORD> tilings;
  const size_t count = bA4WithA3 ? 6 : 4;
  WORD c = 2, r = 2;
  if (bA4WithA3) {
    c = dmOrientation == 1 ? 1 : 2;
    r = dmOrientation == 1 ? 2 : 1;
  }
  while (tilings.size() < count) {
    tilings.push_back(Tiling(c, r));
    if ((c == 1 && r == 2) || (c == 2 && r == 1)) {
      // The A3 tilings are detours from the square series: 1x2 leads to 2x2, and 2x4 resumes at
      // 3x3.
      c = 2, r = 2;
    } else if (c == 2 && r == 2 && bA4WithA3) {
      c = dmOrientation == 1 ? 2 : 4;
      r = dmOrientation == 1 ? 4 : 2;
    } else if ((c == 2 && r == 4) || (c == 4 && r == 2)) {
      c = 3, r = 3;
    } else {
      ++c, ++r;
    }
  }
  return tilings;
}

std::u16string PosterSizeText(CApiPrinterData* pPrinterData, const PDMAIN* pMain, const PRINTER_SETUP* pSetup,
                              SHORT dmOrientation, DWORD dwTiling) {
  const WORD c = Columns(dwTiling), r = Rows(dwTiling);
  float w = GetPosterWidth(pPrinterData, pMain, pSetup, dmOrientation, c);
  float h = GetPosterHeight(pPrinterData, pMain, pSetup, dmOrientation, r);
  // Unequal counts mark the A3 tilings, and the side with fewer sheets is doubled. For 2 x 4, the
  // width of two columns is doubled while the sheet count stays 8.
  if (c < r) w *= 2;
  if (r < c) h *= 2;
  const WORD wLanguage = pPrinterData ? pPrinterData->GetLanguageId() : 9;
  if (layoutdlg::UsesDecimalComma(layoutdlg::CommaList::kPosterSizeAndCustomPaper, wLanguage)) {
    char szX[16], szY[16];
    std::snprintf(szX, sizeof szX, "%.2f", static_cast<double>(w));
    std::snprintf(szY, sizeof szY, "%.2f", static_cast<double>(h));
    for (char* q : {szX, szY})
      for (; *q; ++q)
        if (*q == '.') *q = ',';
    DebugPrint("m_szDecimalCommaX = %s", szX);
  }
  // A missing setup record reads as inches, like sUnits 0.
  const std::u16string unit = LoadText(pPrinterData, (pSetup && pSetup->sUnits != 0) ? kUnitMm : kUnitInch, 260);
  char szHead[64];
  std::snprintf(szHead, sizeof szHead, "%d - %lld x %lld ", static_cast<int>(c) * static_cast<int>(r), Whole(w),
                Whole(h));
  return Ascii(szHead) + unit;
}

bool FillPosterSizeList(HWND hList, CApiPrinterData* pPrinterData, const PDMAIN* pMain, SHORT dmOrientation,
                        bool bPosterOn, DWORD* pdwTiles) {
  if (!pPrinterData || !pMain || !pPrinterData->GetModelHeader()) return false;
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  if (!pSetup) return false;
  // The checks above come first, so a refused call leaves the old entries in place.
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  const DWORD dwWanted = pdwTiles ? *pdwTiles : 0;
  INT nSelect = 0;
  INT nIndex = 0;
  for (DWORD dwTiling : PosterTilings(IsA4WithA3Poster(pPrinterData, pMain), dmOrientation)) {
    const std::u16string text = PosterSizeText(pPrinterData, pMain, pSetup, dmOrientation, dwTiling);
    const LRESULT at = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at == CB_ERR || at == CB_ERRSPACE) return false;
    SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(dwTiling));
    // Without a match the first entry stays selected. A stored 2x4 is not offered in landscape,
    // which has 4x2, so the selection falls to 2x1.
    if (dwTiling == dwWanted) nSelect = nIndex;
    ++nIndex;
  }
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0);
  // With the poster off, the caller's tiling is kept even if the list shows another one.
  if (bPosterOn && pdwTiles)
    *pdwTiles = static_cast<DWORD>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(nSelect), 0));
  return true;
}

bool ReadPosterSize(HWND hList, PosterBlock* pBlock, DWORD* pdwTiles) {
  LRESULT sel = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) {
    SendMessageW(hList, CB_SETCURSEL, 0, 0);
    sel = 0;
  }
  const LRESULT data = SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  // An empty list ends here: it still returns true, and the block and *pdwTiles keep their values.
  if (data == CB_ERR) return true;
  const DWORD dwTiling = static_cast<DWORD>(data);
  if (pdwTiles) *pdwTiles = dwTiling;
  if (pBlock) {
    pBlock->dwTiling = dwTiling;
    // The cast makes the product unsigned 32-bit; two WORDs alone would multiply as signed int.
    // Tiling 0x00040002 gives 2 * 4 = 8 sheets.
    pBlock->dwTileCount = static_cast<DWORD>(Columns(dwTiling)) * Rows(dwTiling);
  }
  return true;
}

// Works without printer data too: the three entries then have empty texts but still carry modes 0
// to 2.
bool FillPosterModeList(HWND hList, CApiPrinterData* pPrinterData, WORD wMode) {
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  INT nSelect = 0;
  for (WORD v = 0; v < 3; ++v) {
    const std::u16string text = LoadText(pPrinterData, kModeStrings[v], 400);
    const LRESULT at = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at == CB_ERR || at == CB_ERRSPACE) return false;
    SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(at), v);
    if (v == wMode) nSelect = static_cast<INT>(at);
  }
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0);
  const PRINTER_SETUP* pSetup = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  WORD wLanguage = 9;
  // A language set by the user wins over the printer data's own; with neither, 9 (English)
  // remains.
  if (pSetup && pSetup->bUserSetChange)
    wLanguage = static_cast<WORD>(pSetup->dwUserLangID & 0xFFFFu);
  else if (pPrinterData)
    wLanguage = pPrinterData->GetLanguageId();
  // The low byte drops the regional part: 0x0419 gives 25 (Russian), 0x0402 gives 2 (Bulgarian).
  const BYTE primary = static_cast<BYTE>(wLanguage & 0xFFu);
  if (primary == 2) SendMessageW(hList, CB_SETDROPPEDWIDTH, 220, 0);
  if (primary == 25) SendMessageW(hList, CB_SETDROPPEDWIDTH, 210, 0);
  return true;
}

bool ReadPosterMode(HWND hList, PosterBlock* pBlock, WORD* pwMode) {
  LRESULT sel = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) {
    SendMessageW(hList, CB_SETCURSEL, 0, 0);
    sel = 0;
  }
  const LRESULT data = SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  // As with the size list, an empty list counts as success and changes neither output.
  if (data == CB_ERR) return true;
  const WORD wMode = static_cast<WORD>(data);
  if (pwMode) *pwMode = wMode;
  if (pBlock) pBlock->wPrintFormat = wMode;
  return true;
}

}  // namespace zv::uifeat::posterlist
