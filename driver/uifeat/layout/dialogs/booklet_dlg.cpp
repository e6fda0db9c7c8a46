// The booklet settings dialog: finishing, sheets per set, imposition and the
// fold bin.
#include "layout/dialogs/booklet_dlg.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/commctrl.h"
#include "platform/winuser_dialog.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"
#include "uifeat/tab_base.h"

using namespace zv::uifeat::booklet;

namespace {
// Runs the booklet settings as a modal dialog: DoModal passes the object through DialogBoxParamW,
// and DialogProc routes the messages to it. OnInitDialog unpacks the booklet word of PDMAIN into
// members, and the radio buttons then change only those members and the count list. PDMAIN is
// written on OK, by ApplyFinishing and ApplyImposition while the window still exists, so Cancel
// leaves it alone. Saddle stitch and bi-fold also search the model's bin and finisher tables for
// an output bin, where 0 stands for none found.
constexpr UINT kTitleChars = 400;
constexpr WORD kStapleOnBit = 1u << 9;
constexpr DWORD kFoldFaceBit = 1u << 12;
}  // namespace

CBookletSettingsDlg::CBookletSettingsDlg() : m_szTitle(new WCHAR[kTitleChars]()) {}

CBookletSettingsDlg::~CBookletSettingsDlg() = default;

INT_PTR CBookletSettingsDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                                     CAPIMainControlSet* pLayout) {
  if (!pLayout) return 0;
  Init(hParent, pMain, pCollection);
  m_pLayout = pLayout;
  m_pPanel = pLayout->GetPanel(false);
  const UINT uTemplate = GetTemplateId();
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, &DialogProc,
                                    reinterpret_cast<LPARAM>(this));
  return r == 1 ? 1 : 0;
}

UINT CBookletSettingsDlg::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  // The low byte of the language id is the primary language: 0x0401 gives 1, Arabic, while 13 is
  // Hebrew and 41 Persian. Without printer data the fallback 9 selects the left-to-right template.
  const BYTE primary = static_cast<BYTE>((pd ? pd->GetLanguageId() : 9) & 0xFFu);
  return (primary == 1 || primary == 13 || primary == 41) ? kTemplateRtl : kTemplate;
}

INT_PTR CBookletSettingsDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CBookletSettingsDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam);
      return FALSE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return TRUE;
    case WM_CONTEXTMENU:
      // The booklet dialog offers no context help.
      return TRUE;
    default:
      return FALSE;
  }
}

void CBookletSettingsDlg::LoadDlgTexts() {
  const zv::ui::DlgControlString controls[] = {
      {1, 915},          {2, 916},           {kFinishingLabel, 9048}, {kNoFinishing, 8572},
      {kSaddleStitch, 8571}, {kBiFold, 9047}, {kCountLabel, 6361},    {kImpositionLabel, 8573},
      {kImpositionOne, 8575}, {kImpositionZero, 8574},
  };
  const zv::ui::DlgCaptionString captions[] = {{8577, m_szTitle.get(), kTitleChars}};
  LoadDlgStrings(m_hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
}

// Loads the stored settings, narrows them to what the layout tab and the media type allow, and
// only then sets the controls. The early FALSE returns leave the window open with m_bLoaded false,
// so OK then closes it without storing.
BOOL CBookletSettingsDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  ShowWindow(hDlg, SW_SHOW);
  LoadDlgTexts();
  CApiPrinterData* pd = GetPrinterData();
  PDMAIN* pMain = Main();
  if (!pd || !pMain) return FALSE;
  m_pCommonData.reset(new (std::nothrow) CPrinterCommonData(pd));
  if (!m_pCommonData) return FALSE;
  m_bLoaded = pd->GetModelHeader() != nullptr;

  const WORD w = pMain->Booklet.wFlags;
  // Mode 0 is saddle stitch, 1 no finishing and 2 bi-fold. A word of 0x6050 unpacks to mode 2,
  // imposition 1 and, through CountOf, 5 sheets.
  m_nFinishMode = FinishingOf(w);
  m_nImposition = ImpositionOf(w);
  if (!m_pLayout->HasFoldingOutputTray()) {
    DisableDlgItem(hDlg, kSaddleStitch);
    DisableDlgItem(hDlg, kBiFold);
    m_nFinishMode = 1;
  } else if (!m_pLayout->IsBiFoldAvailable()) {
    DisableDlgItem(hDlg, kBiFold);
  }
  const ModelDataRecord* pMediaType = pd->GetCurrentMediaTypeRecord();
  const bool bMediaStitches = pMediaType && pMediaType->dwLength > 16 && ReadMDField<BYTE>(pMediaType, 16) != 0;
  // Saddle stitch needs all three conditions, bi-fold support included, so losing bi-fold also
  // takes stitching away. A stored mode 0 then falls back to no finishing.
  if (!(m_pLayout->IsStapleAllowedForPaperSize() && bMediaStitches && m_pLayout->IsBiFoldAvailable())) {
    DisableDlgItem(hDlg, kSaddleStitch);
    if (m_nFinishMode == 0) m_nFinishMode = 1;
  }
  ReLayOutControls(hDlg, kHelpContext);
  HFONT hFont = GetSmallFont() ? GetSmallFont() : GetUIFont();
  SendDlgItemMessageW(hDlg, kCountList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), 0);

  const INT radio = m_nFinishMode == 1 ? kNoFinishing : (m_nFinishMode == 2 ? kBiFold : kSaddleStitch);
  // An id of 0 checks nothing and only clears. The numeric range 1011 to 61368 also spans the
  // imposition buttons 5247 and 5248, so ShowImpositionChoice has to run later than this.
  CheckRadioButton(hDlg, kNoFinishing, kBiFold, 0);
  for (INT id : {kNoFinishing, kSaddleStitch, kBiFold}) CheckDlgButton(hDlg, id, id == radio ? BST_CHECKED : BST_UNCHECKED);
  FillCountList(radio);
  HWND hList = GetDlgItem(hDlg, kCountList);
  const INT n = static_cast<INT>(SendMessageW(hList, CB_GETCOUNT, 0, 0));
  INT sel = 0;
  for (INT i = 0; i < n; ++i) {
    if (static_cast<WORD>(SendMessageW(hList, CB_GETITEMDATA, i, 0)) == CountOf(w)) {
      sel = i;
      break;
    }
  }
  SendMessageW(hList, CB_SETCURSEL, sel, 0);
  // With covers the set is the whole document: the first entry, fixed. The
  // count is cleared when OK stores the settings, so Cancel leaves it.
  m_bCoversOn = (pMain->dwDeviceCover & 1u) || (pMain->Cover.dwFlags & 1u);
  if (m_bCoversOn) {
    SendMessageW(hList, CB_SETCURSEL, 0, 0);
    DisableDlgItem(hDlg, kCountList);
  }
  ShowImpositionChoice();
  return TRUE;
}

// The count goes into the item data at the index the combo box returned, so readers never parse
// the text. Count 0 shows a resource text, for which FillCountList must have set m_pPrinterData
// first.
void CBookletSettingsDlg::AddCountItem(INT nCount) {
  HWND hList = GetDlgItem(m_hDlg, kCountList);
  WCHAR szText[BaseDlg::kResStringChars] = {};
  if (nCount == 0) {
    if (m_pPrinterData) m_pPrinterData->GetString(8578, szText, BaseDlg::kResStringChars, nullptr, 0);
  } else {
    char sz[16];
    std::snprintf(sz, sizeof sz, "%d", nCount);
    for (size_t i = 0; sz[i] && i < 15; ++i) szText[i] = static_cast<WCHAR>(sz[i]);
  }
  const LRESULT at = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szText));
  if (at >= 0) SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(at), nCount);
}

// Rebuilds the list for a finishing mode and keeps the chosen count by value, since its index can
// move: 4 is at index 4 without finishing but at 3 under saddle stitch, which leaves out 1. A
// count missing from the new list, say 8 after a change to bi-fold, falls back to the first entry.
void CBookletSettingsDlg::FillCountList(INT nRadioId) {
  HWND hList = GetDlgItem(m_hDlg, kCountList);
  if (!hList) return;
  const LRESULT cur = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  const LRESULT kept = cur >= 0 ? SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(cur), 0) : -1;
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  m_pPrinterData = GetPrinterData();
  m_pListHeader = m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr;
  // Counts above what the booklet word holds cannot be stored.
  const WORD wMaxSheets = ReadMDField<WORD>(m_pListHeader, offsetof(MDModelHeaderRecord, wMaxSheetBooklet));
  const INT N = std::min<INT>(wMaxSheets, kLargestCount);
  if (nRadioId == kBiFold) {
    for (INT i = 0; i <= 5; ++i) AddCountItem(i);
  } else {
    for (INT i = 0; i <= N; ++i)
      if (!(nRadioId == kSaddleStitch && i == 1)) AddCountItem(i);
  }
  const INT n = static_cast<INT>(SendMessageW(hList, CB_GETCOUNT, 0, 0));
  INT sel = 0;
  for (INT i = 0; i < n && kept >= 0; ++i) {
    if (SendMessageW(hList, CB_GETITEMDATA, i, 0) == kept) {
      sel = i;
      break;
    }
  }
  SendMessageW(hList, CB_SETCURSEL, sel, 0);
}

void CBookletSettingsDlg::ShowImpositionChoice() {
  CheckDlgButton(m_hDlg, kImpositionOne, m_nImposition == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hDlg, kImpositionZero, m_nImposition == 1 ? BST_UNCHECKED : BST_CHECKED);
}

void CBookletSettingsDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  switch (id) {
    case kNoFinishing:
      m_nFinishMode = 1;
      FillCountList(id);
      return;
    case kSaddleStitch:
      m_nFinishMode = 0;
      FillCountList(id);
      return;
    case kBiFold:
      m_nFinishMode = 2;
      FillCountList(id);
      return;
    case kImpositionOne:
      m_nImposition = 1;
      return;
    case kImpositionZero:
      m_nImposition = 0;
      return;
    case 1:
      m_nResult = 1;
      // ApplyFinishing reads the selection from the count list, so both calls come before
      // EndDialog. They write separate bits of the booklet word and each keeps the other's.
      if (m_bLoaded) {
        ApplyFinishing();
        ApplyImposition();
      }
      EndDialog(m_hDlg, 1);
      return;
    case 2:
      m_nResult = 0;
      EndDialog(m_hDlg, 0);
      return;
    default:
      return;
  }
}

// Reads the bin from PDMAIN, so the new wOutputBin has to be stored before this call.
void CBookletSettingsDlg::UpdatePanelDestination() {
  if (!m_pPanel) return;
  PDMAIN* pMain = Main();
  if (auto* pList = m_pPanel->GetSettingsList()) pList->UpdateDestination(pMain->wOutputBin, nullptr);
  m_pPanel->UpdateDocumentView();
}

// Stores mode and count, then brings the bin and the staple word in line with them. Mode 1 returns
// to bin 0; the other modes look for a new bin and keep the present one when the search fails.
void CBookletSettingsDlg::ApplyFinishing() {
  PDMAIN* pMain = Main();
  if (!pMain) return;
  HWND hList = GetDlgItem(m_hDlg, kCountList);
  const LRESULT sel = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  LRESULT count = sel >= 0 ? SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0) : 0;
  if (m_bCoversOn) count = 0;
  WORD w = pMain->Booklet.wFlags;
  // Mode 2 with 5 sheets puts in 0x2000 and 0x0050, giving 0x2050. Bits 0 to 3 and the imposition
  // bits 14 and 15 pass through both masks.
  w = static_cast<WORD>((w & ~0x3000u) | ((m_nFinishMode & 3u) << 12));
  w = static_cast<WORD>((w & ~0x0FF0u) | ((static_cast<WORD>(count) & 0xFFu) << 4));
  pMain->Booklet.wFlags = w;
  // FindFoldOutputBin hands pMain to the staple probe, so the bin is remembered first and
  // wOutputBin is set again after the search.
  const WORD wKeptBin = pMain->wOutputBin;
  auto* pList = m_pPanel ? m_pPanel->GetSettingsList() : nullptr;
  switch (m_nFinishMode) {
    case 1:
      pMain->Staple.wStaple &= static_cast<WORD>(~kStapleOnBit);
      pMain->wOutputBin = 0;
      if (pList) pList->UpdateStaple(-1, nullptr);
      UpdatePanelDestination();
      break;
    case 2: {
      pMain->Staple.wStaple &= static_cast<WORD>(~kStapleOnBit);
      const WORD d = FindFoldOutputBin();
      pMain->wOutputBin = d ? d : wKeptBin;
      if (d) {
        if (pList) pList->UpdateStaple(-1, nullptr);
        UpdatePanelDestination();
      }
      break;
    }
    default: {
      // The low byte becomes 1 and the high byte stays until a bin is found: 0x0403 turns into
      // 0x0401 here and into 0x0601 once kStapleOnBit is added below.
      pMain->Staple.wStaple = static_cast<WORD>((pMain->Staple.wStaple & 0xFF00u) | 1u);
      const bool bSaddle = HasSaddleFinisher();
      const WORD d = bSaddle ? FindFoldOutputBin() : 0;
      if (!bSaddle || d == 0) {
        pMain->wOutputBin = wKeptBin;
        break;
      }
      pMain->wOutputBin = d;
      pMain->Staple.wStaple = static_cast<WORD>((pMain->Staple.wStaple & 0xFF00u) | kStapleOnBit | 1u);
      if (pList) pList->UpdateStaple(1, nullptr);
      const ModelDataRecord* pBin = m_pPrinterData ? m_pPrinterData->GetMDRecord(MD_SECTION_OUTPUT_BIN, d) : nullptr;
      // The field fills bytes 18 and 19, hence the length above 19. Any other value, or no record,
      // clears kFoldFaceBit, so a setting from an earlier bin does not linger.
      const bool bFace = pBin && pBin->dwLength > 19 && ReadMDField<WORD>(pBin, 18) == 2;
      pMain->dwFlags = bFace ? (pMain->dwFlags | kFoldFaceBit) : (pMain->dwFlags & ~kFoldFaceBit);
      UpdatePanelDestination();
      break;
    }
  }
}

void CBookletSettingsDlg::ApplyImposition() {
  PDMAIN* pMain = Main();
  if (!pMain) return;
  pMain->Booklet.wFlags = static_cast<WORD>((pMain->Booklet.wFlags & ~0xC000u) | ((m_nImposition & 3u) << 14));
}

// Follows the finisher index in bytes 16 and 17 of a bin record into the finisher table. A short
// record or an index past the table gives null, which the callers treat as a bin without a
// matching finisher.
const BYTE* CBookletSettingsDlg::FinisherOf(const ModelDataRecord* pBin, CommonFinisherEntry* pFinishers,
                                            INT nFinishers) const {
  if (!pBin || !pFinishers || pBin->dwLength < 18) return nullptr;
  const WORD wIndex = ReadMDField<WORD>(pBin, 16);
  if (wIndex >= nFinishers) return nullptr;
  return pFinishers[wIndex].abRecord;
}

// Searches the enabled bins that name a finisher, first for a unit with byte 19 set, then, if the
// result is still 0, for one with byte 13 set. The table index is itself the bin number stored in
// wOutputBin, so index 0 cannot be told from none found.
WORD CBookletSettingsDlg::FindFoldOutputBin() {
  CApiPrinterData* pd = GetPrinterData();
  const ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
  PDMAIN* pMain = Main();
  if (!m_pCommonData || !pHeader || !pMain || !m_pSetup) return 0;
  CommonRecordEntry* pBins = nullptr;
  INT nBins = 0;
  if (!m_pCommonData->GetOutputBinTable(&pBins, &nBins) || !pBins) return 0;
  m_pCommonData->ApplyBinMask(pBins, nBins, m_pSetup->dwInstalledOptions);
  CommonFinisherEntry* pFinishers = nullptr;
  INT nFinishers = 0;
  if (!m_pCommonData->GetFinisherTable(&pFinishers, &nFinishers) || !pFinishers) return 0;
  const WORD wClass = ModelHeader(pHeader).ModelClass();
  const bool bFoldClass = wClass >= 3 && wClass <= 5;
  const auto probe = [&](INT i) { return zv::uifeat::layoutdlg::ProbeStapleAtBin(m_pLayout, pMain, static_cast<WORD>(i)); };

  INT result = 0;
  bool ok = false;
  for (INT i = 0; i < nBins; ++i) {
    if (!pBins[i].bFlag || !pBins[i].pRecord || ReadMDField<WORD>(pBins[i].pRecord, 16) == 0) continue;
    const BYTE* pUnit = FinisherOf(pBins[i].pRecord, pFinishers, nFinishers);
    if (pUnit && pUnit[19]) {
      // Outside classes 3 to 5 the first matching bin is final, even if the probe refuses it.
      // Within them the search goes on past a bin that passes, and stops at one that passes with
      // id kFoldBinId.
      if (!bFoldClass) {
        result = i;
        ok = probe(i);
        break;
      }
      ok = probe(i);
      if (ok) {
        result = i;
        if (ReadMDField<WORD>(pBins[i].pRecord, 12) == kFoldBinId) break;
      }
    } else {
      result = 0;
      ok = false;
    }
  }
  if (result == 0) {
    for (INT i = 0; i < nBins; ++i) {
      if (!pBins[i].bFlag || !pBins[i].pRecord || ReadMDField<WORD>(pBins[i].pRecord, 16) == 0) continue;
      const BYTE* pUnit = FinisherOf(pBins[i].pRecord, pFinishers, nFinishers);
      if (pUnit && pUnit[13]) {
        result = i;
        ok = probe(i);
        break;
      }
      ok = false;
    }
  }
  return ok ? static_cast<WORD>(result) : 0;
}

// Asks only whether some bin in the table leads to such a finisher: bFlag is not consulted, so
// true does not promise an enabled bin. ApplyFinishing therefore also checks the result of
// FindFoldOutputBin.
bool CBookletSettingsDlg::HasSaddleFinisher() {
  if (!m_pCommonData) return false;
  CommonRecordEntry* pBins = nullptr;
  INT nBins = 0;
  CommonFinisherEntry* pFinishers = nullptr;
  INT nFinishers = 0;
  if (!m_pCommonData->GetOutputBinTable(&pBins, &nBins) || !pBins) return false;
  if (!m_pCommonData->GetFinisherTable(&pFinishers, &nFinishers) || !pFinishers) return false;
  for (INT i = 0; i < nBins; ++i) {
    const BYTE* pUnit = FinisherOf(pBins[i].pRecord, pFinishers, nFinishers);
    if (pUnit && pUnit[13]) return true;
  }
  return false;
}
