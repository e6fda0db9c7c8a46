// The preview panel's row updates: the rows of plain choices, the rows whose
// value follows a rule of its own (values from uifeat/panel_rows.h) and the
// colour group's two views.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/base_dlg.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_listview.h"
#include "platform/strings.h"
#include "uifeat/panel_rows.h"
#include "uifeat/panel_settings_list.h"

namespace zv::uifeat {

namespace mh = model_header;

namespace {

// The bytes are copied out instead of casting the pointer, so a field at an offset not aligned for
// T can still be read. Neither null nor the offset is checked: the caller tests the block first
// and keeps offset + sizeof(T) inside it. T must match the stored width, since it decides how many
// bytes are taken.
template <typename T>
T Rd(const void* p, size_t offset) {
  T v{};
  std::memcpy(&v, static_cast<const BYTE*>(p) + offset, sizeof(T));
  return v;
}

// Counterpart of Rd with the same duties for the caller. Name T explicitly, as UpdatePoster does
// with DWORD; a T deduced from the value could be wider or narrower than the field and overwrite
// its neighbour.
template <typename T>
void Wr(void* p, size_t offset, T v) {
  std::memcpy(static_cast<BYTE*>(p) + offset, &v, sizeof(T));
}

// Bits count from 0 at the low end, so Bit(v, 2) tests mask 4. A WORD argument widens with zero
// upper bits. b has to stay below 32, because a longer shift of a DWORD is undefined.
bool Bit(DWORD v, int b) { return (v >> b) & 1u; }


std::u16string Widen(const std::string& s) { return zv::Utf8ToUtf16(s); }

// Both constants are compared with the low byte of m_wLanguage, so the sublanguage in the upper
// byte plays no part: 0x0411 & 0xFF gives 0x11.
constexpr WORD kJapanese = 0x11;
constexpr WORD kVietnamese = 0x2A;

}  // namespace

// ---- Rows of plain choices ---------------------------------------------------------

void CPanelSettingsList::UpdatePaperSize(LPCSTR pszName) {
  CTraceScope trace("CPanelDlg::UpdatePaperSize");
  // A null name leaves the row as it was; it doesn't blank it. m_pDlg is needed as well because
  // its CopyString turns the narrow text into the wide text the row takes.
  if (!Ready() || !pszName || !m_pDlg) return;
  WCHAR sz[400] = {};
  m_pDlg->CopyString(sz, 400, pszName);
  UpdateRowText(6150, sz, true, nullptr, false);
}

// A non-null pGroup does two jobs here and in many methods below: it is passed on as the group,
// and its presence sets the selection flag. The title id depends on the language, 410 for Japanese
// and 4316 otherwise, so both ids must stay in step with the list's rows.
void CPanelSettingsList::UpdateScaling(LPCSTR pszText, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdateScaling");
  if (!Ready() || !pszText || !m_pDlg) return;
  WCHAR sz[400] = {};
  m_pDlg->CopyString(sz, 400, pszText);
  UpdateRowText((m_wLanguage & 0xFFu) == kJapanese ? 410 : 4316, sz, pGroup != nullptr, pGroup, false);
}

// The count is shown as plain decimal text with no range check, so zero or a negative number would
// appear as it is. Selection comes from bSelect, since there is no group argument to derive it
// from.
void CPanelSettingsList::UpdateCopies(LONG lCopies, bool bSelect) {
  CTraceScope trace("CPanelDlg::UpdateCopies");
  if (!Ready()) return;
  UpdateRowText((m_wLanguage & 0xFFu) == kJapanese ? 6121 : 6120, Widen(std::to_string(lCopies)).c_str(), bSelect,
                nullptr, false);
}

// UpdateTreeListItem takes the title as text, not as an id, so the title is loaded here and loses
// its colon before the call. Of the values, 562 is the same off text that other rows use, and
// modes 2 and 3 have texts of their own.
void CPanelSettingsList::UpdateDuplex(LONG lMode, bool bSelect, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdateDuplex");
  if (!Ready()) return;
  WCHAR szTitle[kTitleChars] = {}, szValue[kTitleChars] = {};
  LoadTitle(6137, szTitle, kTitleChars);
  RemoveToken(szTitle, u":");
  LoadTitle(lMode == 0 ? 562 : lMode == 2 ? 201 : lMode == 3 ? 200 : 0, szValue, kTitleChars);
  UpdateTreeListItem(szTitle, szValue, bSelect, pGroup, false);
}

// Mode 5 depends on the model: with the dual-colour capability it shows 9137, otherwise it shares
// text 148 with mode 0. A mode without a case keeps the initial id 1.
void CPanelSettingsList::UpdateColor(LONG lMode, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdateColor");
  if (!Ready()) return;
  UINT uValue = 1;
  switch (lMode) {
    case 0: uValue = 148; break;
    case 2: uValue = 563; break;
    case 4: uValue = 9049; break;
    case 5: uValue = ModelHeader(Header()).Has(model_header::kDualColor) ? 9137 : 148; break;
    default: break;
  }
  WCHAR szValue[kTitleChars] = {};
  LoadTitle(uValue, szValue, kTitleChars);
  if (lMode == 0) StripMnemonicW(szValue);
  UpdateRowText(8426, szValue, pGroup != nullptr, pGroup, false);
}

// One page per sheet counts as off and shows text 562. Other counts show as the number itself, so
// 4 gives "4".
void CPanelSettingsList::UpdateN_Up(LONG lPages, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdateN_Up");
  if (!Ready()) return;
  const UINT uTitle = (m_wLanguage & 0xFFu) == kJapanese ? 6210 : 6211;
  if (lPages == 1)
    UpdateRowById(uTitle, 562, pGroup != nullptr, pGroup);
  else
    UpdateRowText(uTitle, Widen(std::to_string(lPages)).c_str(), pGroup != nullptr, pGroup, false);
}

// The second LONG is accepted but has no effect. Bit 2 of dwFlags selects the rotated texts, and a
// missing main block counts as not rotated.
void CPanelSettingsList::UpdateOrientation(LONG lOrientation, LONG, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdateOrientation");
  if (!Ready()) return;
  const PDMAIN* pMain = Main();
  SetOrientationRow(pGroup, static_cast<SHORT>(lOrientation), pMain && Bit(Rd<DWORD>(pMain, offsetof(PDMAIN, dwFlags)), 2));
}

// Returns false, leaving the row untouched, for orientations other than 1 and 2 or when the list
// or model data isn't there. Orientation 2 gives 8561 when rotated and 6112 when not.
bool CPanelSettingsList::SetOrientationRow(const TreeListNode* pGroup, SHORT sOrientation, bool bRotated) {
  if (!Ready() || !m_pData) return false;
  UINT uValue = 0;
  if (sOrientation == 1) uValue = bRotated ? 8560 : 6111;
  else if (sOrientation == 2) uValue = bRotated ? 8561 : 6112;
  else return false;  // only portrait and landscape have a text
  UpdateRowById(6110, uValue, pGroup != nullptr, pGroup);
  return true;
}

// lBin is the index of a record in the output bin section, not a code to search for. The range
// test has to come before the cast to WORD: 65536 would otherwise wrap to 0 and show the first
// bin. The text id is the word at byte 12 of the record.
void CPanelSettingsList::UpdateDestination(LONG lBin, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdateDestination");
  if (!Ready() || !m_pData || lBin < 0 || lBin > 0xFFFF) return;
  const ModelDataRecord* pRec = m_pData->GetMDRecord(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(lBin));
  if (!pRec) return;
  UpdateRowById(6103, ReadMDField<WORD>(pRec, 12), pGroup != nullptr, pGroup);
}

// With PDL id 11 the row is left alone, not switched off. A missing setup block doesn't stop the
// update.
void CPanelSettingsList::UpdateCarbonCopy(bool bOn, const TreeListNode* pGroup) {
  if (!Ready()) return;
  const PRINTER_SETUP* pSetup = Setup();
  if (pSetup && pSetup->bPdlId == 11) return;
  UpdateOnOffRow(8980, bOn, pGroup);
}

void CPanelSettingsList::UpdateRow9100(bool bOn, const TreeListNode* pGroup) {
  if (!Ready() || !Setup()) return;
  UpdateOnOffRow(9100, bOn, pGroup);
}

// The two flags give four states. Collated and reversed shows 8562, reversed alone 8563, collated
// alone 561, and neither shows the off text 562.
void CPanelSettingsList::UpdateCollate(bool bCollate, bool bReverse, const TreeListNode* pGroup) {
  if (!Ready()) return;
  const UINT u = bCollate ? (bReverse ? 8562 : 561) : (bReverse ? 8563 : 562);
  UpdateRowById(6122, u, pGroup != nullptr, pGroup);
}

void CPanelSettingsList::UpdateRow6141(bool bOn, const TreeListNode* pGroup) {
  if (Ready()) UpdateOnOffRow(6141, bOn, pGroup);
}
void CPanelSettingsList::UpdateGlossMode(bool bOn, const TreeListNode* pGroup) {
  if (Ready()) UpdateOnOffRow(6417, bOn, pGroup);
}
void CPanelSettingsList::UpdateRow8516(bool bOn, const TreeListNode* pGroup) {
  if (Ready()) UpdateOnOffRow(8516, bOn, pGroup);
}

// Text 6455 serves both as level 0 and as the fallback, and levels 1 to 4 follow it by id, so
// level 3 shows 6458. A model without trapping, a PDL id outside the list or a level above 4 falls
// back to 6455. A missing setup block reads as 0xFF, which isn't in the list, and so falls back
// too.
void CPanelSettingsList::UpdateTrapping(WORD wLevel, const TreeListNode* pGroup) {
  if (!Ready()) return;
  UINT u = 6455;
  const PRINTER_SETUP* pSetup = Setup();
  const DWORD dwPdl = pSetup ? pSetup->bPdlId : 0xFFu;
  if (ModelHeader(Header()).Has(model_header::kColorTrapping) &&
      (dwPdl == 0 || dwPdl == 3 || dwPdl == 7 || dwPdl == 11 || dwPdl == 13) && wLevel <= 4)
    u = 6455 + wLevel;
  UpdateRowById(6424, u, pGroup != nullptr, pGroup);
}

void CPanelSettingsList::UpdateMirrorImage(bool bOn, const TreeListNode* pGroup) {
  if (Ready()) UpdateOnOffRow(6415, bOn, pGroup);
}

// On a colour device the row can show on just when the low three bits of the colour mode equal 2;
// in other modes the request is overridden to off. A device without the colour capability keeps
// the caller's value.
void CPanelSettingsList::UpdateNegativeImage(bool bOn, const TreeListNode* pGroup) {
  if (!Ready() || !Header() || !Main() || !m_pData) return;
  if (ModelHeader(Header()).Has(model_header::kColorDevice) && (Rd<WORD>(Main(), offsetof(PDMAIN, Color.wColorMode)) & 7u) != 2) bOn = false;
  UpdateOnOffRow(6416, bOn, pGroup);
}

void CPanelSettingsList::UpdatePrintGrays(bool bOn, const TreeListNode* pGroup) {
  if (Ready()) UpdateOnOffRow(6405, bOn, pGroup);
}

// The request is overridden to off if one condition fails: PDL id 3, colour mode other than 2,
// flag bits 28 and 30 clear, raster flag 0 clear and bit 2 of wTpdlOptions set. Bit 28 is the one
// UpdatePoster may clear, so this row's value depends on that call having run. If either block is
// missing, bOn passes through unchanged.
void CPanelSettingsList::UpdateRow8985(bool bOn, const TreeListNode* pGroup) {
  const PDMAIN* pMain = Main();
  const PRINTER_SETUP* pSetup = Setup();
  if (pMain && pSetup) {
    const DWORD dwFlags = Rd<DWORD>(pMain, offsetof(PDMAIN, dwFlags));
    if ((Rd<WORD>(pMain, offsetof(PDMAIN, Color.wColorMode)) & 7u) == 2 || pSetup->bPdlId != 3 || Bit(dwFlags, 28) || Bit(dwFlags, 30) ||
        Bit(pSetup->dwRasterFlags, 0) || !Bit(Rd<WORD>(pSetup, offsetof(PRINTER_SETUP, wTpdlOptions)), 2))
      bOn = false;
  }
  UpdateOnOffRow(8985, bOn, pGroup);
}

void CPanelSettingsList::UpdateSuperResolution(bool bOn, const TreeListNode* pGroup) {
  UpdateOnOffRow(9157, bOn, pGroup);
}

// True when bit 0 is set and bits 12 and 13 hold the value 2: 0x2001 qualifies, 0x2000 and 0x1001
// don't. A null block reads as 0 and gives false.
static bool BookletMode2(const PDMAIN* pMain) {
  const WORD w = pMain ? Rd<WORD>(pMain, offsetof(PDMAIN, Booklet.wFlags)) : 0;
  return (w & 1u) && ((w >> 12) & 3u) == 2;
}

// Booklet mode 2 overrides the caller, so the row can show on even when bOn is false. A model
// without the bi-fold unit leaves the row untouched.
void CPanelSettingsList::UpdateBiFold(bool bOn, const TreeListNode* pGroup) {
  if (!Ready() || !ModelHeader(Header()).Has(model_header::kBiFoldUnit)) return;
  UpdateOnOffRow(6359, bOn || BookletMode2(Main()), pGroup);
}

// Writes the same row 6359 as UpdateBiFold, so the later of the two calls decides the text. Here
// the on state names the fold face, 6364 or 6363, in place of a plain on; bFace is ignored when
// the fold is off.
void CPanelSettingsList::UpdateBiFoldEx(bool bOn, bool bFace, const TreeListNode* pGroup) {
  if (!Ready() || !Header() || !ModelHeader(Header()).Has(model_header::kBiFoldUnit)) return;
  if (BookletMode2(Main())) bOn = true;
  UpdateRowById(6359, !bOn ? 562 : bFace ? 6364 : 6363, pGroup != nullptr, pGroup);
}

// Shares the two face texts with UpdateBiFoldEx but has its own row, and no booklet setting
// overrides bOn.
void CPanelSettingsList::UpdateTriFold(bool bOn, bool bDirection, const TreeListNode* pGroup) {
  if (!Ready() || !Header() || !ModelHeader(Header()).Has(model_header::kTriFoldUnit)) return;
  UpdateRowById(6360, !bOn ? 562 : bDirection ? 6364 : 6363, pGroup != nullptr, pGroup);
}

void CPanelSettingsList::UpdateZFold(bool bOn, const TreeListNode* pGroup) {
  if (Header() && ModelHeader(Header()).Has(model_header::kZFoldUnit)) UpdateOnOffRow(9161, bOn, pGroup);
}

void CPanelSettingsList::UpdateRow9162(bool bOn, const TreeListNode* pGroup) {
  if (Header() && ModelHeader(Header()).Has(model_header::kFold9162Unit)) UpdateOnOffRow(9162, bOn, pGroup);
}

// This row and the spool row below test the panel handle themselves before reading the header, and
// a model without the capability leaves the row as it stands.
void CPanelSettingsList::UpdateRow986(bool bOn, const TreeListNode* pGroup) {
  if (!m_hPanel || !Header() || !ModelHeader(Header()).Has(mh::kTandemPrinting)) return;
  UpdateOnOffRow(986, bOn, pGroup);
}

void CPanelSettingsList::UpdateJobSpoolPrint(bool bOn, const TreeListNode* pGroup) {
  if (!m_hPanel || !Header() || !ModelHeader(Header()).Has(mh::kSpoolAndPrint)) return;
  UpdateOnOffRow(6700, bOn, pGroup);
}

// The row tells whether a custom job name is in use, text 242 or 248; the name itself isn't passed
// in or shown.
void CPanelSettingsList::UpdateJobName(bool bCustom, const TreeListNode* pGroup) {
  if (!Ready() || !m_pData) return;
  UpdateRowById(247, bCustom ? 242 : 248, pGroup != nullptr, pGroup);
}

// bSecond matters just while bOn is set: on with bSecond gives 501, on without it 502, and off
// gives 562 either way. The unnamed third flag is ignored.
void CPanelSettingsList::UpdateCover(bool bOn, bool bSecond, bool, const TreeListNode* pGroup) {
  if (!m_hList) return;
  UpdateRowById(500, !bOn ? 562 : bSecond ? 501 : 502, pGroup != nullptr, pGroup);
}

void CPanelSettingsList::UpdatePageInsert(bool bOn, const TreeListNode* pGroup) { UpdateOnOffRow(505, bOn, pGroup); }
void CPanelSettingsList::UpdateTransparencyInterleave(bool bOn, const TreeListNode* pGroup) {
  UpdateOnOffRow(509, bOn, pGroup);
}
void CPanelSettingsList::UpdateRow61000(bool bOn, const TreeListNode* pGroup) { UpdateOnOffRow(61000, bOn, pGroup); }
void CPanelSettingsList::UpdateChapterInsert(bool bOn, const TreeListNode* pGroup) {
  UpdateOnOffRow(61334, bOn, pGroup);
}

// Combinations 0 to 5 map to the consecutive texts 9130 to 9135, so 3 shows 9133. The upper bound
// matters because 6 would reach 9136, the row's own title. Values outside the range, negative ones
// included, show the off text.
void CPanelSettingsList::UpdateColorCombination(LONG lCombination, const TreeListNode* pGroup, bool bSelect) {
  CTraceScope trace("CPanelDlg::UpdateColorCombination");
  if (!Ready()) return;
  const UINT u = (lCombination >= 0 && lCombination <= 5) ? 9130 + static_cast<UINT>(lCombination) : 562;
  UpdateRowById(9136, u, bSelect, pGroup);
}

void CPanelSettingsList::UpdateListEnhancement(bool bOn, const TreeListNode* pGroup, bool bSelect) {
  CTraceScope trace("CPanelDlg::UpdateListEnhancement");
  if (!Ready()) return;
  UpdateRowById(9152, bOn ? 561 : 562, bSelect, pGroup);
}

// ---- Rows with derived values ---------------------------------------------------------

static UINT PaperSourceTitle(WORD wLanguage) {
  // The primary languages Arabic (0x01), Hebrew (0x0D) and Persian (0x29) use title 123, the rest
  // 114. The three UpdatePaperSource overloads all take the title from here, so they address the
  // same row.
  const WORD p = wLanguage & 0xFFu;
  return (p == 0x01 || p == 0x0D || p == 0x29) ? 123 : 114;
}

// lSource is a code compared with the word at byte 14 of each source record, not a record index,
// and the first match wins. The text id is at byte 12. A source that no record carries shows text
// 2124.
void CPanelSettingsList::UpdatePaperSource(LONG lSource, LONG lMediaType, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdatePaperSource");
  if (!Ready() || !m_pData) return;
  WCHAR szValue[400] = {};
  bool bFound = false;
  const INT nSources = m_pData->GetMDRecordCount(MD_SECTION_PAPER_SOURCE);
  // The second bound keeps the index inside the WORD that GetMDRecord is given; past 0xFFFF the
  // cast would wrap and read the first records again.
  for (INT i = 0; i < nSources && i <= 0xFFFF; ++i) {
    const ModelDataRecord* pRec = m_pData->GetMDRecord(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i));
    if (!pRec || ReadMDField<WORD>(pRec, 14) != static_cast<WORD>(lSource)) continue;
    LoadTitle(ReadMDField<WORD>(pRec, 12), szValue, 400);
    bFound = true;
    break;
  }
  if (bFound) {
    const PRINTER_SETUP* pSetup = Setup();
    if (!pSetup) return;
    // For source 7 with option bit 15 set, the plain source name is replaced by text 2820 followed
    // by the media type in brackets. If no media record carries lMediaType, the source name loaded
    // above stays. Unlike the source loop this one runs to the end, so among records with the same
    // code the last decides.
    if (lSource == 7 && Bit(pSetup->dwOptionFlags, 15)) {
      const INT nMedia = m_pData->GetMDRecordCount(MD_SECTION_MEDIA_TYPE);
      for (INT i = 0; i < nMedia && i <= 0xFFFF; ++i) {
        const ModelDataRecord* pRec = m_pData->GetMDRecord(MD_SECTION_MEDIA_TYPE, static_cast<WORD>(i));
        if (!pRec || ReadMDField<WORD>(pRec, 14) != static_cast<WORD>(lMediaType)) continue;
        WCHAR szAuto[kTitleChars] = {}, szOption[400] = {};
        LoadTitle(2820, szAuto, kTitleChars);
        // GetOptionText is given the buffer size in bytes, not in characters. The last element is
        // then set to the terminator by hand, so building the string below can't read past the
        // buffer.
        m_pData->GetOptionText(ReadMDField<WORD>(pRec, 12), szOption, sizeof szOption);
        szOption[399] = u'\0';
        const std::u16string s = std::u16string(szAuto) + u" (" + szOption + u")";
        BaseDlg::CopyWideString(szValue, 400, s.c_str());
      }
    }
  } else {
    LoadTitle(2124, szValue, 400);
  }
  UpdateRowText(PaperSourceTitle(m_wLanguage), szValue, pGroup != nullptr, pGroup, true);
}

void CPanelSettingsList::UpdatePaperSource(LPCWSTR pszName, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdatePaperSource");
  if (!m_hList || !pszName) return;
  UpdateRowText(PaperSourceTitle(m_wLanguage), pszName, pGroup != nullptr, pGroup, true);
}

// A narrow name has to be converted through the dialog, so this overload needs m_pDlg, where the
// wide one makes do with the list handle.
void CPanelSettingsList::UpdatePaperSource(LPCSTR pszName, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdatePaperSource");
  if (!Ready() || !pszName || !m_pDlg) return;
  WCHAR sz[400] = {};
  m_pDlg->CopyString(sz, 400, pszName);
  UpdateRowText(PaperSourceTitle(m_wLanguage), sz, pGroup != nullptr, pGroup, false);
}

void CPanelSettingsList::UpdateFeedEdge(LONG lEdge, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdateFeedEdge");
  if (!Ready() || !Main()) return;
  // The rows functions get plain numbers and return a text id, so the choice is made without
  // touching the list. This one weighs the requested edge against the stored word and the model's
  // capability.
  const UINT u = rows::FeedEdgeRow(static_cast<DWORD>(lEdge), Rd<WORD>(Main(), offsetof(PDMAIN, wFeedingEdge)), ModelHeader(Header()).Has(model_header::kFeedingEdge));
  UpdateRowById(rows::kFeedEdgeTitle, u, pGroup != nullptr, pGroup);
}

// Unlike UpdateFeedEdge, this uses neither the stored edge nor the capability, so it works without
// a main block. Orientation 1 is passed as 1 and any other value as 2. The row is updated without
// being selected.
void CPanelSettingsList::UpdateFeedEdgeByOrientation(LONG lEdge, LONG lOrientation) {
  if (!Ready()) return;
  UpdateRowById(rows::kFeedEdgeTitle, rows::FeedEdgeText(static_cast<DWORD>(lEdge), lOrientation == 1 ? 1 : 2), false,
                nullptr);
}

void CPanelSettingsList::UpdateStaple(LONG lCode, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdateStaple");
  if (!Ready() || !Main()) return;
  // The code comes from the caller while the staple word and feeding edge come from the current
  // main block, so the two may differ while a change is under way; StapleText gets both and
  // decides.
  rows::StapleInputs in;
  in.dwCode = static_cast<DWORD>(lCode);
  in.wFeedingEdge = Rd<WORD>(Main(), offsetof(PDMAIN, wFeedingEdge));
  in.wStaple = Rd<WORD>(Main(), offsetof(PDMAIN, Staple.wStaple));
  in.dwFinisherClass = m_dwFinisherClass;
  in.dwDeviceClass = m_dwDeviceClass;
  in.dwModelFamily = m_dwModelFamily;
  in.bEdgeCapable = ModelHeader(Header()).Has(model_header::kFeedingEdge);
  in.bStapleCapable = ModelHeader(Header()).Has(model_header::kStapler);
  UpdateRowById(rows::kStapleTitle, rows::StapleText(in), pGroup != nullptr, pGroup);
}

// Reads the block it is given, not the current main block, and takes the code from that block's
// own staple word: the low byte, so 0x0103 gives code 3. bFromDevmode tells StapleText which of
// the two callers it serves, and the row is not selected.
void CPanelSettingsList::UpdateStapleInfoFromDevmode(const PDMAIN* pBlock) {
  if (!Ready() || !pBlock) return;
  rows::StapleInputs in;
  in.wStaple = Rd<WORD>(pBlock, offsetof(PDMAIN, Staple.wStaple));
  in.dwCode = in.wStaple & 0xFFu;
  in.wFeedingEdge = Rd<WORD>(pBlock, offsetof(PDMAIN, wFeedingEdge));
  in.dwFinisherClass = m_dwFinisherClass;
  in.dwDeviceClass = m_dwDeviceClass;
  in.dwModelFamily = m_dwModelFamily;
  in.bEdgeCapable = ModelHeader(Header()).Has(model_header::kFeedingEdge);
  in.bStapleCapable = ModelHeader(Header()).Has(model_header::kStapler);
  in.bFromDevmode = true;
  UpdateRowById(rows::kStapleTitle, rows::StapleText(in), false, nullptr);
}

void CPanelSettingsList::UpdatePunch(LONG lCode, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdatePunch");
  if (!Ready() || !Main() || !Setup()) return;
  const UINT u = rows::PunchRow(Setup()->wFinisherType, static_cast<DWORD>(lCode), Rd<WORD>(Main(), offsetof(PDMAIN, Punch.wPunch)),
                                ModelHeader(Header()).Has(model_header::kPunchUnit));
  UpdateRowById(rows::kPunchTitle, u, pGroup != nullptr, pGroup);
}

void CPanelSettingsList::UpdatePunch(LPCSTR pszText, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdatePunch");
  if (!Ready() || !pszText || !m_pDlg) return;
  // An empty text means off and shows the off text, whereas a null pointer was already turned away
  // above and changes nothing.
  if (!*pszText) {
    UpdateRowById(rows::kPunchTitle, rows::kOffText, pGroup != nullptr, pGroup);
    return;
  }
  WCHAR sz[400] = {};
  m_pDlg->CopyString(sz, 400, pszText);
  UpdateRowText(rows::kPunchTitle, sz, pGroup != nullptr, pGroup, false);
}

// Goes straight to the punch table with the finisher type and code. The stored punch word and the
// punch unit capability, which UpdatePunch(LONG) also weighs, have no say here.
void CPanelSettingsList::UpdatePunchByCode(LONG lCode) {
  if (!Ready() || !Setup()) return;
  UpdateRowById(rows::kPunchTitle,
                rows::PunchTable(Setup()->wFinisherType, static_cast<DWORD>(lCode), rows::PunchForm::kCodeOnly), false,
                nullptr);
}

void CPanelSettingsList::UpdatePunchInfoFromDevmode() {
  CTraceScope trace("CPanelDlg::UpdatePunchInfoFromDevmode");
  if (!Ready() || !Main() || !Setup()) return;
  // PunchRowFromDevmode reports through bShown whether there is anything to show. While it stays
  // false the row keeps its text, and u must not be used.
  bool bShown = false;
  const UINT u = rows::PunchRowFromDevmode(Setup()->wFinisherType, Rd<WORD>(Main(), offsetof(PDMAIN, Punch.wPunch)),
                                           ModelHeader(Header()).Has(model_header::kPunchUnit), &bShown);
  if (bShown) UpdateRowById(rows::kPunchTitle, u, false, nullptr);
}

// Needs both the model capability and a current paper whose size record holds 9 in the word at
// byte 16. The stored paper index is used directly as the record number, and a missing record
// gives false.
bool CPanelSettingsList::CanTilePosterUnevenly() {
  if (!m_pData || !Main() || !ModelHeader(Header()).Has(model_header::kA3PosterForA4)) return false;
  const ModelDataRecord* pRec = m_pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, Rd<WORD>(Main(), offsetof(PDMAIN, Paper.wPaperSizeIdx)));
  return pRec && ReadMDField<WORD>(pRec, 16) == 9;
}

void CPanelSettingsList::UpdatePoster(DWORD dwTiling, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdatePoster");
  if (!Ready() || !Main() || !Setup()) return;
  // The member holds the requested tiling while the rule is worked out and then the tiling the
  // rule wants stored. Both assignments come before the exit for off, so the member is up to date
  // on that path as well.
  m_dwPosterTiling = dwTiling;
  const rows::PosterShown shown = rows::PosterFor(dwTiling, ModelHeader(Header()).Has(model_header::kA3PosterForA4),
                                                  Rd<WORD>(Main(), offsetof(PDMAIN, wPdlId)) == 11, CanTilePosterUnevenly());
  // This update can change the settings and not just the display: bit 28 of dwFlags is cleared in
  // the live main block. UpdateRow8985 and Pdl3ColourOption test that bit, so rows refreshed
  // afterwards can come out differently.
  if (shown.bClearPosterBit) Wr<DWORD>(Main(), offsetof(PDMAIN, dwFlags), Rd<DWORD>(Main(), offsetof(PDMAIN, dwFlags)) & ~(1u << 28));
  m_dwPosterTiling = shown.dwStoredTiling;
  if (shown.bOff) {
    m_bPosterMode = 0;
    UpdateRowById(rows::kPosterTitle, rows::kOffText, pGroup != nullptr, pGroup);
    return;
  }
  std::string unit = "mm.";
  // "mm." stands unless sUnits is 0 or the language is one of the three listed, when the unit is
  // loaded as text. sUnits 0 takes 1377; a listed language with another unit takes 1376, so
  // language 0x041E with sUnits 1 shows 1376.
  if (Setup()->sUnits == 0 || (m_wLanguage & 0xFFu) == 0x1E || (m_wLanguage & 0xFFu) == 192 ||
      (m_wLanguage & 0xFFu) == 193) {
    WCHAR sz[kTitleChars] = {};
    LoadTitle(Setup()->sUnits == 0 ? 1377 : 1376, sz, kTitleChars);
    char szNarrow[kTitleChars * 2] = {};
    if (m_pDlg) m_pDlg->CopyString(szNarrow, sizeof szNarrow, sz);
    unit = szNarrow;
  }
  // The text is composed as narrow characters, which is why the unit was narrowed above, and
  // converted to wide once at the end. Width and height are looked up by the column and row counts
  // the rule returned, not by the requested tiling.
  const std::string text = rows::PosterText(shown, GetPosterWidth(static_cast<INT>(shown.dwColumns)),
                                            GetPosterHeight(static_cast<INT>(shown.dwRows)), unit.c_str());
  WCHAR szValue[400] = {};
  if (m_pDlg) m_pDlg->CopyString(szValue, 400, text.c_str());
  UpdateRowText(rows::kPosterTitle, szValue, pGroup != nullptr, pGroup, false);
}

void CPanelSettingsList::UpdateJobStorage(DWORD dwMode, const TreeListNode* pGroup) {
  CTraceScope trace("CPanelDlg::UpdateJobStorage");
  if (!Ready() || !Header() || !Main() || !m_pData || !Setup()) return;
  rows::StorageInputs in;
  in.dwPdlClass = Setup()->bPdlId;
  in.bJobStorageFlag = ModelHeader(Header()).Has(model_header::kDiskStorage);
  in.bBuiltIn = ModelHeader(Header()).Has(model_header::kDeviceStorage);
  in.bOptional = ModelHeader(Header()).Has(model_header::kMemoryStorage);
  in.dwSetupFlags = Setup()->dwOptionFlags;
  // Of the stored retention word just the low 20 bits are passed on. ShownStorageMode settles
  // which mode to show, and CanStoreJobs separately settles whether the model can store jobs;
  // JobStorageText needs both answers.
  const DWORD dwShown = rows::ShownStorageMode(dwMode, Rd<DWORD>(Main(), offsetof(PDMAIN, dwJobRetention)) & 0xFFFFFu, in.dwSetupFlags);
  const UINT u = rows::JobStorageText(rows::CanStoreJobs(in), dwShown);
  WCHAR szValue[kTitleChars] = {};
  LoadTitle(u, szValue, kTitleChars);
  const WORD p = m_wLanguage & 0xFFu;
  // In Arabic and Hebrew, texts 1104 and 499 are rearranged by MoveStorageTag before display. The
  // number passed, 7 or 8, belongs to the particular text, so a change to either text has to be
  // checked against it.
  if ((u == 1104 || u == 499) && (p == 0x01 || p == 0x0D)) {
    const std::u16string moved = rows::MoveStorageTag(szValue, u == 1104 ? 7 : 8);
    BaseDlg::CopyWideString(szValue, kTitleChars, moved.c_str());
  }
  UpdateRowText(rows::kJobStorageTitle, szValue, pGroup != nullptr, pGroup, false);
}

// When this holds, UpdateColorAdjustment shows its row as off and UpdateRow6483 resets its own.
// All conditions must be met: PDL id 3, a non-zero wOverPrint, raster flag 0 clear, bit 2 of
// wTpdlOptions set, and flag bits 28 and 30 clear. A missing block gives false.
static bool Pdl3ColourOption(const PDMAIN* pMain, const PRINTER_SETUP* pSetup) {
  if (!pMain || !pSetup) return false;
  const DWORD dwFlags = Rd<DWORD>(pMain, offsetof(PDMAIN, dwFlags));
  return pSetup->bPdlId == 3 && Rd<WORD>(pMain, offsetof(PDMAIN, wOverPrint)) != 0 && !Bit(pSetup->dwRasterFlags, 0) &&
         Bit(Rd<WORD>(pSetup, offsetof(PRINTER_SETUP, wTpdlOptions)), 2) && !Bit(dwFlags, 28) && !Bit(dwFlags, 30);
}

void CPanelSettingsList::ClearColorRows() {
  if (Ready()) UpdateRowById(rows::kColorAdjustmentTitle, rows::kOffText, false, nullptr);
}

void CPanelSettingsList::UpdateColorAdjustment(BYTE bOn, WORD wAdjustment, const TreeListNode* pGroup) {
  if (!Ready() || !Setup()) return;
  if (Setup()->bPdlId == 7 || Pdl3ColourOption(Main(), Setup())) {
    ClearColorRows();
    return;
  }
  rows::ColorAdjInputs in;
  in.bCapable = ModelHeader(Header()).Has(mh::kColourReproductionModes);
  in.wAdjust13Count = ModelHeader(Header()).CustomColorTables();
  in.dwPdlClass = Setup()->bPdlId;
  // The registry value is looked up for adjustment 14 alone. A failed read sets dw back to 0, so
  // whatever the call may have left there isn't used.
  if (m_pData && wAdjustment == 14) {
    DWORD dw = 0, cb = sizeof dw;
    if (!m_pData->GetPrinterRegData("PantoneSupport", &dw, &cb)) dw = 0;
    in.dwPantoneSupport = dw;
  }
  in.bColorAdjFlag = Main() ? Rd<BYTE>(Main(), offsetof(PDMAIN, bRedStamp)) : 0;
  UpdateRowById(rows::kColorAdjustmentTitle, rows::ColorAdjustmentText(bOn != 0, wAdjustment, in), pGroup != nullptr,
                pGroup);
}

void CPanelSettingsList::ResetRow6483() {
  if (Ready()) UpdateRowById(6483, 4126, false, nullptr);
}

void CPanelSettingsList::UpdateRow6483(WORD wLevel, const TreeListNode* pGroup) {
  if (!Ready()) return;
  const PRINTER_SETUP* pSetup = Setup();
  const PDMAIN* pMain = Main();
  // The row applies to PDL id 3 in a colour mode other than 2, and not while Pdl3ColourOption
  // holds. In other cases, a missing block included, it is reset to text 4126 so that no earlier
  // level stays visible.
  const bool bShown =
      pSetup && pMain && pSetup->bPdlId == 3 && (Rd<WORD>(pMain, offsetof(PDMAIN, Color.wColorMode)) & 7u) != 2 && !Pdl3ColourOption(pMain, pSetup);
  if (!bShown) {
    ResetRow6483();
    return;
  }
  if (!Header() || !m_pData) return;
  // Levels 1 and 2 have their own texts; 0 and anything above 2 share 1180.
  const UINT u = wLevel == 1 ? 6484 : wLevel == 2 ? 6485 : 1180;
  WCHAR szValue[400] = {};
  LoadTitle(u, szValue, 400);
  UpdateRowText(6483, szValue, pGroup != nullptr, pGroup, false);
}

void CPanelSettingsList::UpdateColorSettings(const PDMAIN* pBlock, const TreeListNode* pGroup) {
  if (!Ready() || !pBlock) return;
  const ModelDataRecord* pHeader = Header();
  const ModelHeader header(pHeader);
  if (header.Field(mh::kColourUiTypeBits) == 1 || !header.Has(mh::kColorDevice)) return;
  const PRINTER_SETUP* pSetup = Setup();
  if (header.Has(mh::kColourLockOption) && pSetup && Bit(pSetup->dwOptionFlags, 10)) return;
  static constexpr UINT kTexts[] = {300, 6460, 6461, 6462};
  // The list number is read as unsigned, so a negative value becomes a large one, fails the test
  // against 4 and shows text 300 without indexing the table. A value of 2 shows 6461.
  const DWORD dwList = Rd<DWORD>(pBlock, offsetof(PDMAIN, ColorAdj.nCustomId));
  WCHAR szValue[400] = {};
  LoadTitle(dwList < 4 ? kTexts[dwList] : 300, szValue, 400);
  UpdateRowText(6423, szValue, pGroup != nullptr, pGroup, false);
  // The subordinate rows are filled from the same block as the heading, which keeps the two
  // consistent even when pBlock isn't the current main block.
  UpdateColorAdjustmentGroup(pBlock);
}

// Uses the same heading row 6423 as UpdateColorSettings, and the group below it then switches to
// its brightness and contrast view. Whichever of the two methods runs last decides what the group
// shows. One non-zero value is enough for text 398; both zero gives 300.
void CPanelSettingsList::UpdateBrightnessContrast(LONG lBrightness, LONG lContrast, const TreeListNode* pGroup) {
  if (!Ready() || ModelHeaderWords(Header()).ColourUiType() == 1) return;
  UpdateRowById(6423, (lBrightness || lContrast) ? 398 : 300, pGroup != nullptr, pGroup);
  UpdateBrightnessContrastGroup(lBrightness, lContrast);
}

void CPanelSettingsList::UpdateLeanPrint(LONG lLevel, const TreeListNode* pGroup) {
  if (!Ready() || !Header() || ModelHeader(Header()).Has(model_header::kQualityRecordLift)) return;
  // An id of 0 from LeanPrintText means the level has no text of its own, and the number is shown
  // instead.
  const UINT u = rows::LeanPrintText(lLevel, ModelHeader(Header()).LeanPrintLevels(), m_wLanguage);
  if (u == 0)
    UpdateRowText(rows::kLeanPrintTitle, Widen(std::to_string(lLevel)).c_str(), pGroup != nullptr, pGroup, false);
  else
    UpdateRowById(rows::kLeanPrintTitle, u, pGroup != nullptr, pGroup);
}

void CPanelSettingsList::UpdateProfile(DWORD dwKind, LPCSTR pszName) {
  if (!m_hPanel) return;
  // The main block pointer is fetched afresh because this method both reads the stored name
  // through it and writes the name back at the end.
  if (m_pData) m_pMain = reinterpret_cast<PDMAIN*>(m_pData->GetMainPrivateData());
  if (!m_hList || !m_pDlg) return;
  if (m_pManager && m_pManager->GetPlatform() == kUIPlatformAnsi) return;
  CTraceScope trace("CPanelDlg::UpdateProfile");
  const bool bVietnamese = (m_wLanguage & 0xFFu) == kVietnamese;
  WCHAR szOff[kTitleChars] = {};
  LoadTitle(562, szOff, kTitleChars);
  // The mnemonic is removed with the narrow helper, so the off text goes to narrow characters and
  // back. Case 1 strips the stored name with the same helper, which makes the two texts
  // comparable.
  char szNarrow[kTitleChars * 2] = {};
  m_pDlg->CopyString(szNarrow, sizeof szNarrow, szOff);
  StripMnemonicA(szNarrow);
  m_pDlg->CopyString(szOff, kTitleChars, szNarrow);
  WCHAR szShown[400] = {};
  PDMAIN* pMain = m_pMain;
  switch (dwKind) {
    case 0:
      if (bVietnamese) {
        LoadTitle(562, szShown, 400);
        TrimLabelColon(szShown);
      } else {
        BaseDlg::CopyWideString(szShown, 400, szOff);
      }
      break;
    case 1: {
      if (!pMain) return;
      // The name field takes 32 bytes and need not be terminated when full. The 33rd byte stays
      // zero, so the string functions below stop inside the buffer.
      char szName[33] = {};
      std::memcpy(szName, reinterpret_cast<const BYTE*>(pMain) + 906, 32);
      char szStripped[33] = {};
      std::memcpy(szStripped, szName, sizeof szName);
      StripMnemonicA(szStripped);
      WCHAR szStrippedW[400] = {};
      m_pDlg->CopyString(szStrippedW, 400, szStripped);
      if (bVietnamese && BaseDlg::CopyWideString(szShown, 400, szStrippedW) && std::u16string(szStrippedW) == szOff) {
        BaseDlg::CopyWideString(szShown, 400, szOff);
      } else if (std::strcmp(szName, "Factory Default") == 0) {
        m_bFactoryDefault = 1;
        if (bVietnamese)
          m_pDlg->CopyString(szShown, 400, szName);
        else
          LoadTitle(1940, szShown, 400);
      } else {
        m_pDlg->CopyString(szShown, 400, szName);
      }
      break;
    }
    case 2:
      // Returning here, as the default case does, skips both the row and the write to the main
      // block, so a null name leaves the stored one intact.
      if (!pszName) return;
      m_pDlg->CopyString(szShown, 400, pszName);
      break;
    default:
      return;  // no other kind has a text
  }
  UpdateRowText(11, szShown, dwKind == 1, nullptr, true);
  // The text just shown also becomes the stored profile name, so kind 0 stores the off text and a
  // later call of kind 1 reads this field back.
  if (pMain) {
    char szStore[kTitleChars * 2] = {};
    m_pDlg->CopyString(szStore, sizeof szStore, szShown);
    char* pName = reinterpret_cast<char*>(pMain) + 906;
    // At most 31 bytes and the terminator: the name field holds 32.
    std::memset(pName, 0, 32);
    std::memcpy(pName, szStore, std::min<size_t>(std::strlen(szStore), 31));
  }
}

// ---- The colour group -------------------------------------------------------------------

template <typename Fill>
void CPanelSettingsList::WalkColorGroups(UINT uSubTitle, Fill fill) {
  // Finds the colour group under each top node and has fill update its rows. uSubTitle names an
  // item of the view about to be shown; whether that item is hidden at the moment tells if the
  // group must change views. Titles are cleaned first because the nodes are looked up by text.
  if (!Ready()) return;
  WCHAR szGroup[kTitleChars] = {}, szSub[kTitleChars] = {};
  LoadTitle(6423, szGroup, kTitleChars);
  CleanTitle(szGroup);
  LoadTitle(uSubTitle, szSub, kTitleChars);
  CleanTitle(szSub);
  ForEachTop([&](size_t c, TreeListNode* pTop) {
    TreeListNode* pGroup = FindFrom(c, pTop, szGroup, false);
    if (!pGroup) return true;
    const INT nRow = FindRow(pGroup);
    if (nRow >= 0 && pGroup->nState != kTreeNodeCollapsed) {
      TreeListNode* pSub = CTreeList::FindItem(pGroup->pChild, szSub, true);
      if (pSub && pSub->bHidden) {
        // Changing views alters which child rows exist, so the order matters: the group's rows are
        // removed while the tree still describes them, fill then changes the hidden marks, and the
        // rows are inserted anew. fill gets false because there are no rows to redraw in between.
        DeleteRows(pGroup, nRow);
        fill(pGroup, false);
        InsertRowsAt(pGroup, nRow);
        return true;
      }
    }
    // Reached when the view stays the same or the group is collapsed or has no row. The tree is
    // updated in place, and rows that are on screen are redrawn one by one.
    fill(pGroup, true);
    return true;
  });
}

// Switches the group to its colour adjustment view: the brightness row 6432 and contrast row 6433
// are hidden and the sub-groups 544 and 545 unhidden. Values are filled for both sub-groups,
// whichever one is in force.
void CPanelSettingsList::FillColorAdjustmentRows(TreeListNode* pGroup, const PDMAIN* pMain, bool bRedraw) {
  if (!pGroup || !pMain) return;
  TreeListNode* pBelow = pGroup->pChild;
  if (!pBelow) return;
  HideRowById(pBelow, 6432);
  HideRowById(pBelow, 6433);
  const DWORD dwMode = Rd<DWORD>(pMain, offsetof(PDMAIN, ColorAdj.dwMode));
  const bool bFlag = Rd<DWORD>(pMain, offsetof(PDMAIN, ColorAdj.nCustomId)) != 0;
  // Unhides one sub-group and marks it on when the low two bits of the mode equal dwLow and a
  // custom list is chosen; mode bits 3 put 544 on and 1 puts 545 on. False means the node doesn't
  // exist, and the caller then skips its values.
  auto subGroup = [&](UINT uTitle, DWORD dwLow) -> bool {
    WCHAR sz[kTitleChars] = {};
    LoadTitle(uTitle, sz, kTitleChars);
    CleanTitle(sz);
    TreeListNode* p = CTreeList::FindItem(pBelow, sz, true);
    if (!p) return false;
    p->bHidden = 0;
    WCHAR szValue[kTitleChars] = {};
    LoadTitle((dwMode & 3u) == dwLow && bFlag ? 561 : 562, szValue, kTitleChars);
    BaseDlg::CopyWideString(p->szValue, TreeListNode::kTextChars, szValue);
    // The value was written straight into the node, so the list has to be told to repaint. The
    // message takes a first and a last index, hence n twice, and a node without a row is passed
    // over.
    if (bRedraw)
      if (const INT n = FindRow(p); n >= 0) SendMessageW(m_hList, LVM_REDRAWITEMS, n, n);
    return true;
  };
  // Offsets are byte positions in the main block where a float is stored. Without a custom list
  // the stored number is ignored and "0.00" shown; 1.5 shows as "1.50".
  auto number = [&](UINT uTitle, size_t offset) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.2f", bFlag ? static_cast<double>(Rd<float>(pMain, offset)) : 0.0);
    SetRowValueById(pBelow, uTitle, Widen(sz).c_str(), bRedraw);
  };
  if (subGroup(544, 3)) {
    if (!bFlag) {
      SetRowValueById(pBelow, 6604, u"0", bRedraw);
    } else {
      static constexpr struct {
        UINT uName;
        size_t offset;
      } kModes[] = {{552, 560}, {1872, 564}, {1873, 568}, {1874, 572}, {556, 576}, {1876, 580}, {1877, 584}};
      // Bits 2 to 4 of the mode pick the table entry. For 0x0B the low two bits are 3, so
      // sub-group 544 is on, and 0x0B >> 2 gives 2: name 1873 with the value at offset 568. The
      // bits can also hold 7, which has no entry; the test below then leaves row 6604 as it was.
      const DWORD m = (dwMode >> 2) & 7u;
      if (m < 7) {
        WCHAR szName[kTitleChars] = {};
        LoadTitle(kModes[m].uName, szName, kTitleChars);
        char szN[kTitleChars * 2] = {};
        if (m_pDlg) m_pDlg->CopyString(szN, sizeof szN, szName);
        char sz[kTitleChars * 2 + 64];
        // Entry 0 is stored as an integer and the others as floats, so the format and the type
        // read must change together.
        if (m == 0)
          std::snprintf(sz, sizeof sz, "%s : %d", szN, Rd<INT>(pMain, kModes[m].offset));
        else
          std::snprintf(sz, sizeof sz, "%s : %.2f", szN, static_cast<double>(Rd<float>(pMain, kModes[m].offset)));
        WCHAR szW[400] = {};
        if (m_pDlg) m_pDlg->CopyString(szW, 400, sz);
        SetRowValueById(pBelow, 6604, szW, bRedraw);
      }
    }
    number(549, 596);
    number(550, 588);
    number(30, 592);
  }
  if (!subGroup(545, 1)) return;
  number(1872, 600);
  number(1874, 604);
  number(1876, 608);
}

// The reverse switch to FillColorAdjustmentRows: sub-groups 544 and 545 are hidden and the two
// number rows appear. SetRowValueById returns the node it set, or null if there is none, and the
// hidden mark is cleared through that result.
void CPanelSettingsList::FillBrightnessContrastRows(TreeListNode* pGroup, INT nBrightness, INT nContrast,
                                                    bool bRedraw) {
  if (!pGroup || !pGroup->pChild) return;
  TreeListNode* pBelow = pGroup->pChild;
  HideRowById(pBelow, 544);
  HideRowById(pBelow, 545);
  if (TreeListNode* p = SetRowValueById(pBelow, 6432, Widen(std::to_string(nBrightness)).c_str(), bRedraw))
    p->bHidden = 0;
  if (TreeListNode* p = SetRowValueById(pBelow, 6433, Widen(std::to_string(nContrast)).c_str(), bRedraw))
    p->bHidden = 0;
}

void CPanelSettingsList::UpdateColorAdjustmentGroup(const PDMAIN* pMain) {
  if (!pMain) return;
  // Item 544 stands for the whole colour adjustment view: if it is hidden, the group is showing
  // brightness and contrast and its rows are rebuilt. UpdateBrightnessContrastGroup tests 6432 for
  // the opposite switch.
  WalkColorGroups(544, [&](TreeListNode* pGroup, bool bRedraw) { FillColorAdjustmentRows(pGroup, pMain, bRedraw); });
}

void CPanelSettingsList::UpdateBrightnessContrastGroup(INT nBrightness, INT nContrast) {
  WalkColorGroups(6432, [&](TreeListNode* pGroup, bool bRedraw) {
    FillBrightnessContrastRows(pGroup, nBrightness, nContrast, bRedraw);
  });
}

}  // namespace zv::uifeat
