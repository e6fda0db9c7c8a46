// The Imaging page's colour settings (list 1077), colour reproduction (list
// 1080), trapping (list 1337), the CMYK processing mode of the TPDL (list
// 1021) and the option check boxes (overprint, super resolution, 1710,
// 1711, 1713); the chosen colour-list entry copied into pdMain.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "colour/color_adj_list.h"
#include "colour/color_list_store.h"
#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "imaging/imaging_bits.h"
#include "imaging/imaging_tab.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

using namespace imaging;
using namespace imaging::bits;

namespace {

constexpr char kColorDataValue[] = "ZVColorData2";
constexpr DWORD kColorDataMax = 1728;

struct ListItem {
  UINT nString;
  LONG nData;
};

}  // namespace

namespace imaging {

INT ColorReproductionIndexOf(DWORD dwColorCorrection, WORD wCode, bool bFixedColorTable) {
  if (!(dwColorCorrection & 1u)) return kColorCorrectionIndex;
  switch (wCode) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 10: return 4;
    case 11: return 5;
    case 12: return bFixedColorTable ? 0 : 7;
    case 13: return 8;
    case 14: return 9;
    case 15: return 10;
    default: return 0;
  }
}

}  // namespace imaging

bool CControlSetImagingv2::IsMonochromeState(bool bWithPolicy) const {
  if (!m_bColorCapable || !m_pdMain || !m_pPrinterSetup) return true;
  if ((m_pPrinterSetup->sAdminFlags.dwFlags & kLockBlackAndWhite) && !m_pdMain->bColorLockReleased) return true;
  if (bWithPolicy && (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceBlack)) return true;
  return ColorMode() == kBlackAndWhite;
}

void CControlSetImagingv2::ApplyForcedMonochrome() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  const bool bOptionLock =
      HeaderHas(model_header::kColourLockOption) && (m_pPrinterSetup->dwOptionFlags & (1u << 10));
  const bool bPolicy = (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceBlack) != 0;
  const bool bLock = m_bColorCapable && (m_pPrinterSetup->sAdminFlags.dwFlags & kLockBlackAndWhite) &&
                     !m_pdMain->bColorLockReleased;
  if (bOptionLock || bPolicy || bLock)
    m_pdMain->Color.wColorMode = static_cast<WORD>((m_pdMain->Color.wColorMode & ~7u) | kBlackAndWhite);
}

bool CControlSetImagingv2::TpdlOverprintInForce() const {
  return m_pdMain && m_pPrinterSetup && m_pdMain->wPdlId == 3 && m_pdMain->wOverPrint &&
         !(m_pPrinterSetup->dwRasterFlags & 1u) && (m_pPrinterSetup->wTpdlOptions & kTpdlOption) &&
         !(m_pdMain->dwFlags & kPrintGraysBit) && !(m_pdMain->dwFlags & kPosterBit);
}

bool CControlSetImagingv2::AddListItems(INT nListId, const UINT* pStrings, const LONG* pData, INT n, bool bStrip) {
  if (ListFill* f = FillOf(nListId)) f->bValid = false;
  HWND h = GetPageWindow();
  if (!h || !GetDlgItem(h, nListId)) return false;
  for (INT i = 0; i < n; ++i) {
    WCHAR text[260] = {};
    LoadTabString(pStrings[i], text, 260);
    if (bStrip) StripMnemonic(text);
    const LRESULT idx = SendDlgItemMessageW(h, nListId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (idx < 0) return false;  // a failed add ends the filling
    SendDlgItemMessageW(h, nListId, CB_SETITEMDATA, static_cast<WPARAM>(idx), pData[i]);
  }
  return true;
}

void CControlSetImagingv2::ClearList(INT nListId) {
  if (ListFill* f = FillOf(nListId)) f->bValid = false;
  if (HWND h = GetPageWindow()) SendDlgItemMessageW(h, nListId, CB_RESETCONTENT, 0, 0);
}

CControlSetImagingv2::ListFill* CControlSetImagingv2::FillOf(INT nListId) {
  if (nListId == kColorSettingsList) return &m_settingsFill;
  if (nListId == kColorReproList) return &m_reproFill;
  return nullptr;
}

void CControlSetImagingv2::RefillList(INT nListId, const UINT* pStrings, const LONG* pData, INT n, bool bStrip) {
  ListFill* f = FillOf(nListId);
  HWND h = GetPageWindow();
  if (f && f->bValid && m_bEntering && h && f->bStrip == bStrip && f->strings.size() == static_cast<size_t>(n) &&
      std::equal(f->strings.begin(), f->strings.end(), pStrings) && std::equal(f->data.begin(), f->data.end(), pData) &&
      SendDlgItemMessageW(h, nListId, CB_GETCOUNT, 0, 0) == n &&
      SendDlgItemMessageW(h, nListId, CB_GETCURSEL, 0, 0) == f->sel &&
      SendDlgItemMessageW(h, nListId, CB_GETTOPINDEX, 0, 0) == f->top)
    return;
  ClearList(nListId);
  const bool bFilled = AddListItems(nListId, pStrings, pData, n, bStrip);
  if (!f || !bFilled || !m_bEntering) return;
  f->strings.assign(pStrings, pStrings + n);
  f->data.assign(pData, pData + n);
  f->bStrip = bStrip;
  f->bValid = true;
  f->sel = f->top = -1;
}

void CControlSetImagingv2::NoteListFilled(INT nListId) {
  ListFill* f = FillOf(nListId);
  HWND h = GetPageWindow();
  if (!f || !f->bValid || !h) return;
  f->sel = SendDlgItemMessageW(h, nListId, CB_GETCURSEL, 0, 0);
  f->top = SendDlgItemMessageW(h, nListId, CB_GETTOPINDEX, 0, 0);
}

void CControlSetImagingv2::FillColorSettingsList() {
  if (!m_pdMain || !m_pPrinterSetup || PdlClass() == 7) {
    ClearList(kColorSettingsList);
    return;
  }
  if (m_bColorCapable && ColorMode() != kBlackAndWhite) {
    static const UINT s[] = {300, 6460, 6461, 6462, 6463};
    static const LONG d[] = {0, 1, 2, 3, 4};
    RefillList(kColorSettingsList, s, d, 5, false);
  } else {
    static const UINT s[] = {300, 398};
    static const LONG d[] = {0, 5};
    RefillList(kColorSettingsList, s, d, 2, false);
  }
  const PDMAIN& m = *m_pdMain;
  if (HeaderHas(model_header::kColorTunerOverprint) && HeaderHas(model_header::kColorDevice) && m.wOverPrint &&
      PdlClass() == 3 && !(m.dwFlags & kPosterBit) && !(m_pPrinterSetup->dwRasterFlags & 1u) &&
      (m_pPrinterSetup->wTpdlOptions & kTpdlOption) && !m_bPrintGrays)
    m_nColorListSel = 0;
  else
    m_nColorListSel = static_cast<LONG>(static_cast<WORD>(m.ColorAdj.nCustomId));
  if (IsMonochromeState(true)) SelectListItemByData(kColorSettingsList, &m_nGreyMarker);
  else SelectListItemByData(kColorSettingsList, &m_nColorListSel);
  NoteListFilled(kColorSettingsList);
}

void CControlSetImagingv2::FillColorReproductionList() {
  if (PdlClass() == 7 || !m_pdMain) return;
  std::vector<UINT> s;
  std::vector<LONG> d;
  auto add = [&](UINT id, LONG data) {
    s.push_back(id);
    d.push_back(data);
  };
  if (HeaderHas(model_header::kSecurityColorTable)) {
    for (LONG i = 0; i < 6; ++i) add(1180 + static_cast<UINT>(i), i);
    if (PdlClass() == 3 && m_bPantone) add(6472, 9);
    if (m_pdMain->bRedStamp) add(1192, 10);
    if (Header().CustomColorTables() != 0) add(6471, 8);
    add(6470, 6);
  } else {
    for (LONG i = 0; i < 6; ++i) add(1160 + static_cast<UINT>(i), i);
    add(1166, 7);
    add(6470, 6);
  }
  RefillList(kColorReproList, s.data(), d.data(), static_cast<INT>(s.size()), true);
  LONG sel = m_nColorRepro;
  SelectListItemByData(kColorReproList, &sel);
  NoteListFilled(kColorReproList);
}

void CControlSetImagingv2::FillTrappingList() {
  ClearList(kTrappingList);
  static const UINT s[] = {6455, 6456, 6457, 6458, 6459};
  static const LONG d[] = {0, 1, 2, 3, 4};
  AddListItems(kTrappingList, s, d, 5, false);
  SelectListItemByData(kTrappingList, &m_nTrapping);
}

void CControlSetImagingv2::FillCmykModeList() {
  ClearList(kCmykList);
  HWND h = GetPageWindow();
  if (!h || !GetDlgItem(h, kCmykList)) return;
  static const UINT s[] = {1180, 6484, 6485};
  for (LONG i = 0; i < 3; ++i) {
    WCHAR text[260] = {};
    LoadTabString(s[i], text, 260);
    if (i == 0) StripMnemonic(text);
    const LRESULT idx = SendDlgItemMessageW(h, kCmykList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (idx < 0) return;
    SendDlgItemMessageW(h, kCmykList, CB_SETITEMDATA, static_cast<WPARAM>(idx), i);
  }
  SelectListItemByData(kCmykList, &m_nCmykMode);
}

void CControlSetImagingv2::UseColorReproduction() {
  if (!m_pdMain) return;
  m_pdMain->Color.dwColorCorrection = (m_pdMain->Color.dwColorCorrection | 1u) & ~0xEu;
  m_pdMain->Color.dwMonitorSimulation &= ~1u;
  if (m_pDevMode) m_pDevMode->dmICMIntent = DMICM_COLORIMETRIC;
}

void CControlSetImagingv2::ApplyColorReproductionIndex() {
  if (!m_pdMain) return;
  const INT code = ColorReproductionCode(m_nColorRepro);
  if (code >= 0) m_pdMain->wColorTableId = static_cast<WORD>(code);
}

void CControlSetImagingv2::MarkColorDataSeen() {
  if (!m_pPrinterData) return;
  const bool bClient = m_pPrinterData->IsThisClient();
  std::vector<BYTE> data(kColorDataMax, 0);
  DWORD cb = kColorDataMax;
  const bool bRead = bClient ? m_pPrinterData->GetUserReg(kColorDataValue, data.data(), &cb)
                             : m_pPrinterData->GetPrinterRegData(kColorDataValue, data.data(), &cb);
  // Only a value read whole and holding both words is written back.
  if (!bRead || cb < 8 || cb > kColorDataMax) return;
  std::memset(data.data(), 0, 8);
  if (bClient) m_pPrinterData->SetUserReg(kColorDataValue, data.data(), REG_BINARY, cb);
  else m_pPrinterData->SetPrinterRegData(kColorDataValue, REG_BINARY, data.data(), cb);
}

void CControlSetImagingv2::OnColorSettingsList(WORD wNotify) {
  HWND h = GetPageWindow();
  if (!m_bInitialized || !h || !m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  if (wNotify == CBN_SELCHANGE || wNotify == 5) {
    const LRESULT sel = SendDlgItemMessageW(h, kColorSettingsList, CB_GETCURSEL, 0, 0);
    LONG choice = sel < 0 ? 0 : static_cast<LONG>(SendDlgItemMessageW(h, kColorSettingsList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
    if (choice == 4 || choice == 5) {
      OnColorSettings();
      if (choice == 4) {
        choice = (m.ColorAdj.nCustomId >= 1 && m.ColorAdj.nCustomId <= 3) ? m.ColorAdj.nCustomId : 0;
        m_nColorListSel = choice;
      } else if (m.sMonoBrightness == 0 && m.sMonoContrast == 0) {
        choice = 0;
        m_nGreyMarker = 0;
      }
      LONG c = choice;
      SelectListItemByData(kColorSettingsList, &c);
    } else if (choice == 0) {
      if (const PDMAIN* d = DefaultMainBlock()) {
        m.sMonoBrightness = d->sMonoBrightness;
        m.sMonoContrast = d->sMonoContrast;
      }
    }
    const bool bMono = IsMonochromeState(true);
    LONG& current = bMono ? m_nGreyMarker : m_nColorListSel;
    const bool bDiffered = current != choice;
    if (bDiffered) current = choice;
    if (GetPanel(false)) ApplyColorListSelection();
    if (bDiffered) MarkChanged();
  }
  m.ColorAdj.nCustomId = m_nColorListSel;
  RefreshPanel();
  if (m.ColorAdj.nCustomId != 300) MarkColorDataSeen();
}

void CControlSetImagingv2::OnColorReproductionList(WORD wNotify) {
  HWND h = GetPageWindow();
  if (!m_bInitialized || !h || !m_pdMain) return;
  if (wNotify != CBN_SELCHANGE && wNotify != 5) return;
  const LRESULT sel = SendDlgItemMessageW(h, kColorReproList, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  const LONG data = static_cast<LONG>(SendDlgItemMessageW(h, kColorReproList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  if (data < 0 || data > 10) return;
  if (data == kColorCorrectionIndex) OnColorCorrection();
  else UseColorReproduction();
  if (data == m_nColorRepro) return;
  MarkChanged();
  m_nColorRepro = static_cast<INT>(data);
  if (data == 9) {
    // Pantone reproduction: no colour settings, the fixed quality kind 0.
    SendDlgItemMessageW(h, kColorSettingsList, CB_SETCURSEL, 0, 0);
    DisableDlgItem(h, kColorSettingsList);
    LONG k = kQualityHigh;
    SelectListItemByData(kQualityList, &k);
    m_bCustomDialog = false;
    DisableDlgItem(h, kLeanPrintSettings);
    DisableLeanPrintLevels();
    DisableDlgItem(h, kQualityList);
    ResetColorListSelection();
  } else {
    EnableDlgItem(h, kColorSettingsLabel);
    EnableDlgItem(h, kColorSettingsList);
    if (m_pPrinterSetup && !(m_pPrinterSetup->sAdminFlags.dwFlags & kLeanPrintLock) &&
        !(m_pPrinterSetup->sAdminFlags3.dwFlags & kLockWordLeanPrint)) {
      EnableDlgItem(h, kQualityList);
      EnableDlgItem(h, kQualityLabel);
    }
  }
  ApplyColorReproductionIndex();
  UpdateImagingDefaultFlag();
  RefreshPanel();
}

void CControlSetImagingv2::OnTrappingList(WORD wNotify) {
  HWND h = GetPageWindow();
  if (!m_bInitialized || !h || !m_pdMain || (wNotify != CBN_SELCHANGE && wNotify != 5)) return;
  const LRESULT sel = SendDlgItemMessageW(h, kTrappingList, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  const LONG data = static_cast<LONG>(SendDlgItemMessageW(h, kTrappingList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  if (data == m_nTrapping || data < 0 || data > 4) return;
  MarkChanged();
  m_nTrapping = data;
  m_pdMain->Trapping.wLevel = static_cast<WORD>(data);
  RefreshPanel();
}

void CControlSetImagingv2::OnCmykList(WORD wNotify) {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || wNotify != CBN_SELCHANGE) return;
  const LRESULT sel = SendDlgItemMessageW(h, kCmykList, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  const LONG data = static_cast<LONG>(SendDlgItemMessageW(h, kCmykList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  const bool bChanged = data != m_nCmykMode;
  m_nCmykMode = data;
  m_pdMain->Graphics.wFlags =
      static_cast<WORD>((m_pdMain->Graphics.wFlags & ~0xC000u) | ((static_cast<DWORD>(data) & 3u) << 14));
  RefreshPanel();
  if (bChanged) MarkChanged();
}

void CControlSetImagingv2::OnOptionCheck(INT nId) {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  switch (nId) {
    case kOverprintCheck:
      m_bOverprint = !m_bOverprint;
      m.wOverPrint = m_bOverprint ? 1 : 0;
      UpdateOverprintState();
      MarkChanged();
      if (GetPanel(false)) {
        // The panel shows the colour-list entry; pdMain keeps its choice.
        const LONG nSaved = m.ColorAdj.nCustomId;
        ApplyColorListSelection();
        m.ColorAdj.nCustomId = nSaved;
      }
      break;
    case kSuperResolutionCheck:
      m_bSuperResolution = !m_bSuperResolution;
      m.wSuperResolution = m_bSuperResolution ? 1 : 0;
      UpdateSuperResolutionState();
      break;
    // The saved copy follows the choice, so that black and white and back
    // keeps what was ticked.
    case kOption1710Check: m_bSaved1710 = m_bOption1710 = !m_bOption1710; break;
    case kOption1711Check: m_bSaved1711 = m_bOption1711 = !m_bOption1711; break;
    case kHalfSpeedCheck: m_bHalfSpeed = !m_bHalfSpeed; break;
    default: return;
  }
  MarkChanged();
  RefreshPanel();
}

void CControlSetImagingv2::UpdateSuperResolutionState() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterSetup || !HeaderHas(model_header::kSuperResolution)) return;
  if (m_pPrinterSetup->dwRasterFlags & 1u) {
    DisableDlgItem(h, kSuperResolutionCheck);
    m_bSuperResolution = false;
    m_pdMain->wSuperResolution = 0;
  } else if (m_bEditable) {
    EnableDlgItem(h, kSuperResolutionCheck);
  }
  CheckDlgButton(h, kSuperResolutionCheck, m_bSuperResolution ? BST_CHECKED : BST_UNCHECKED);
}

void CControlSetImagingv2::OnColorSettings() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  const bool bColour = m_bColorCapable &&
                       (!(m_pPrinterSetup->sAdminFlags.dwFlags & kLockBlackAndWhite) || m_pdMain->bColorLockReleased) &&
                       !(m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceBlack) && ColorMode() != kBlackAndWhite;
  RunDialog(bColour ? "advanced-colour" : "colour-adjustment");
  UpdateDefaultButton();
}

void CControlSetImagingv2::OnColorCorrection() {
  OpenColorCorrectionDialog();
  UpdateDefaultButton();
}

void CControlSetImagingv2::OpenColorCorrectionDialog() { RunDialog("colour-correction"); }

void CControlSetImagingv2::OnFontSettings() {
  RunDialog("font");
  UpdateDefaultButton();
}

void CControlSetImagingv2::OnGraphicsSettings() {
  RunDialog("graphics");
  UpdateDefaultButton();
}

void CControlSetImagingv2::RefreshFontAndGraphicsButtons() {
  HWND h = GetPageWindow();
  if (!h || !m_pPrinterData) return;
  const BYTE pdl = PdlClass();
  // No font settings for XPS, on models without the font module (+206 bit
  // 31) nor from the universal driver on another maker's device.
  const bool bNoFonts = FontSettingsUnavailable();
  if (bNoFonts) {
    HideDlgItem(h, kFontButton);
    DisableDlgItem(h, kFontButton);
  } else {
    ShowDlgItem(h, kFontButton);
    if (pdl == 7 || !m_bEditable) DisableDlgItem(h, kFontButton);
    else EnableDlgItem(h, kFontButton);
  }
  ShowDlgItem(h, kGraphicsButton);
  if (pdl == 4 || pdl == 7 || !m_bEditable) DisableDlgItem(h, kGraphicsButton);
  else EnableDlgItem(h, kGraphicsButton);
}

// ---- The colour-list entry ------------------------------------------------------------

void CControlSetImagingv2::ClearColorListValues() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  m.ColorAdj.nHue = 0;
  FLOAT* pValues[] = {&m.ColorAdj.fHueRed, &m.ColorAdj.fHueYellow, &m.ColorAdj.fHueGreen, &m.ColorAdj.fHueCyan,
                      &m.ColorAdj.fHueBlue, &m.ColorAdj.fHueMagenta, &m.ColorAdj.fLightness, &m.ColorAdj.fContrast,
                      &m.ColorAdj.fSaturation, &m.ColorAdj.fRed, &m.ColorAdj.fGreen, &m.ColorAdj.fBlue};
  for (FLOAT* p : pValues) *p = 0.0f;
}

void CControlSetImagingv2::LoadColorListEntry() {
  if (!m_pdMain) return;
  ColorAdjEntry entry;
  CColorAdjList::InitEntry(&entry);
  ColorListStore::FindEntry(m_pPrinterData, m_pdMain->ColorAdj.nCustomId, &entry);
  ColorListStore::ApplyEntry(entry, m_pdMain);
}

void CControlSetImagingv2::ApplyColorListSelection() {
  if (!GetPanel(false) || !m_pdMain) return;
  if (IsMonochromeState(false)) {
    if (m_nGreyMarker == 0) {
      m_pdMain->sMonoBrightness = 0;
      m_pdMain->sMonoContrast = 0;
    }
  } else {
    m_pdMain->ColorAdj.nCustomId = m_nColorListSel;
    if (m_nColorListSel == 0) ClearColorListValues();
    else LoadColorListEntry();
  }
  RefreshPanel();
}

void CControlSetImagingv2::ResetColorListSelection() {
  if (IsMonochromeState(false)) m_nGreyMarker = 0;
  else m_nColorListSel = 0;
  ApplyColorListSelection();
}

// ---- The PDL-change markers ------------------------------------------------------------

void CControlSetImagingv2::ClearPdlChangeMarkers() {
  if (!m_pPrinterData || m_pPrinterData->IsThisClient()) return;
  char name[2 * MAX_PATH] = {};
  LPCWSTR pszPrinter = m_pPrinterData->GetPrinterName();
  if (pszPrinter) CopyString(name, static_cast<INT>(sizeof(name)), pszPrinter);
  m_pPrinterData->ConvertPrinterNameToRegPrinterNameA(name);
  // The printer's key is one key below "Printers": a backslash left in the
  // name would name another key.
  for (char* p = name; *p; ++p)
    if (*p == '\\') *p = ',';
  const std::string key = std::string("System\\CurrentControlSet\\Control\\Print\\Printers\\") + name + "\\PrinterDriverData";
  DeleteRegValue(key.c_str(), "JtIsPDLChange");
  if (m_pdMain && m_pPrinterSetup && m_pdMain->wPdlId != m_pPrinterSetup->bPdlId) m_pdMain->wPdlId = m_pPrinterSetup->bPdlId;
  DeleteRegValue(key.c_str(), "IsPDLChange");
}

// ---- Initialisation, activation and leaving --------------------------------------------

void CControlSetImagingv2::InitColourControls() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  const PDMAIN& m = *m_pdMain;
  if (Header().ImagingModelClass() == 1) {
    HideDlgItem(h, kColorSettingsLabel);
    HideDlgItem(h, kColorSettingsList);
  }
  if (!m_bColorCapable) {
    for (INT id : {kColorReproLabel, kColorReproList, kOption1711Check, kOption1710Check}) {
      HideDlgItem(h, id);
      DisableDlgItem(h, id);
    }
  }
  if (HeaderHas(model_header::kColorTunerOverprint) && HeaderHas(model_header::kColorDevice)) {
    m_bOverprint = m.wOverPrint != 0;
  } else {
    HideDlgItem(h, kOverprintCheck);
    DisableDlgItem(h, kOverprintCheck);
  }
  if (HeaderHas(model_header::kSuperResolution)) {
    m_bSuperResolution = m.wSuperResolution != 0;
  } else {
    HideDlgItem(h, kSuperResolutionCheck);
    DisableDlgItem(h, kSuperResolutionCheck);
  }
  if (HeaderHas(model_header::kColorTrapping)) {
    const BYTE pdl = PdlClass();
    if (pdl != 0 && pdl != 3 && pdl != 7 && pdl != 11 && pdl != 13) DisableDlgItem(h, kTrappingList);
  } else {
    HideDlgItem(h, kTrappingLabel);
    HideDlgItem(h, kTrappingList);
  }
  if (!HeaderHas(model_header::kHalfSpeedOption)) HideDlgItem(h, kHalfSpeedCheck);
  if (!HeaderHas(model_header::kCmykProcessing) || PdlClass() == 11) {
    for (INT id : {kCmykLabel, kCmykList}) {
      HideDlgItem(h, id);
      DisableDlgItem(h, id);
    }
  } else if (PdlClass() != 3) {
    DisableDlgItem(h, kCmykList);
  }
  m_nCmykMode = (PdlClass() == 3 && HeaderHas(model_header::kCmykProcessing)) ? ((m.Graphics.wFlags >> 14) & 3u) : 0;
}

void CControlSetImagingv2::ReadColourWorkingCopies() {
  if (!m_pdMain) return;
  const PDMAIN& m = *m_pdMain;
  m_nCmykMode = (m.Graphics.wFlags >> 14) & 3u;
  m_bHalfSpeed = m.bHalfSpeed != 0;
  m_bOverprint = m.wOverPrint != 0;
  m_bSuperResolution = m.wSuperResolution != 0;
  m_bOption1710 = (m.Color.wFlags & (1u << 3)) != 0;
  m_bOption1711 = (m.Color.wFlags & (1u << 4)) != 0;
  m_nTrapping = m.Trapping.wLevel;
}

void CControlSetImagingv2::RefreshColourControls() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterSetup) return;
  PDMAIN& m = *m_pdMain;
  const BYTE pdl = PdlClass();
  const DWORD locks = m_pPrinterSetup->sAdminFlags.dwFlags;
  ReadColourWorkingCopies();
  // Trapping.
  if (pdl != 1 && pdl != 2) FillTrappingList();
  // The reproduction index from pdMain.
  m_nColorRepro = ColorReproductionIndexOf(m.Color.dwColorCorrection, m.wColorTableId,
                                           HeaderHas(model_header::kSecurityColorTable));
  // Colour settings.
  if (!TpdlOverprintInForce()) {
    FillColorSettingsList();
    m_nGreyMarker = (m.sMonoBrightness || m.sMonoContrast) ? 5 : 0;
    m_nColorListSel = pdl == 7 ? 0 : static_cast<LONG>(static_cast<WORD>(m.ColorAdj.nCustomId));
    if (IsMonochromeState(true)) SelectListItemByData(kColorSettingsList, &m_nGreyMarker);
    else SelectListItemByData(kColorSettingsList, &m_nColorListSel);
    FillColorReproductionList();
  }
  const bool bRedStamp = m.bRedStamp && m.wColorTableId == 15 && ColorMode() != kBlackAndWhite;
  if (locks & kSettingsLock) {
    if (HeaderHas(model_header::kSecurityColorTable)) DisableDlgItem(h, kColorReproList);
    DisableDlgItem(h, kColorSettingsList);
  } else if (Header().ImagingModelClass() == 1 || m.wColorTableId == 14) {
    DisableDlgItem(h, kColorSettingsList);
  } else if (!bRedStamp && m_bEditable && pdl != 7 && pdl != 4) {
    EnableDlgItem(h, kColorSettingsLabel);
    EnableDlgItem(h, kColorSettingsList);
    if (TpdlOverprintInForce() && ColorMode() != kBlackAndWhite) DisableDlgItem(h, kColorSettingsList);
  }
  if (bRedStamp) DisableDlgItem(h, kColorSettingsList);
  if (m_bEditable && m_bColorCapable && pdl != 7 && !(locks & kSettingsLock && HeaderHas(model_header::kSecurityColorTable)))
    EnableDlgItem(h, kColorReproList);
  if (m_nColorRepro == 9) {
    DisableDlgItem(h, kColorSettingsList);
    DisableDlgItem(h, kQualityList);
  }
  // The option check boxes.
  const DWORD cls = Header().ImagingModelClass();
  if (cls != 2) {
    m_bOption1710 = false;
    HideDlgItem(h, kOption1710Check);
    DisableDlgItem(h, kOption1710Check);
  }
  if (cls == 5 && (ColorMode() == kFullColor || ColorMode() == kAutoColor) &&
      !HeaderHas(model_header::kNoOption1711))
    ShowDlgItem(h, kOption1711Check);
  if (pdl == 11) {
    DisableDlgItem(h, kOption1710Check);
    DisableDlgItem(h, kOption1711Check);
    m.Color.wFlags &= static_cast<WORD>(~((1u << 11) | (1u << 12)));
  }
  if (m.Color.wFlags & (1u << 11)) m_bOption1710 = true;
  if (m.Color.wFlags & (1u << 12)) m_bOption1711 = true;
  m_bSaved1710 = m_bOption1710;
  m_bSaved1711 = m_bOption1711;
  if (cls == 5) DisableDlgItem(h, kOption1711Check);
  if ((ColorMode() != kFullColor && ColorMode() != 3 && ColorMode() != kAutoColor) ||
      !HeaderHas(model_header::kColorDevice)) {
    for (INT id : {kOption1710Check, kOption1711Check}) {
      DisableDlgItem(h, id);
      HideDlgItem(h, id);
    }
  }
  if (HeaderHas(model_header::kHalfSpeedOption)) {
    if (m_bEditable) EnableDlgItem(h, kHalfSpeedCheck);
  } else {
    m.bHalfSpeed = 0;
    m_bHalfSpeed = false;
    DisableDlgItem(h, kHalfSpeedCheck);
    HideDlgItem(h, kHalfSpeedCheck);
  }
  if (cls == 7)
    for (INT id : {kOption1710Check, kOption1711Check, kGlossCheck}) {
      DisableDlgItem(h, id);
      HideDlgItem(h, id);
    }
  if (HeaderHas(model_header::kNoOption1711)) HideDlgItem(h, kOption1711Check);
  CheckDlgButton(h, kOption1710Check, m_bOption1710 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, kOption1711Check, m_bOption1711 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, kHalfSpeedCheck, m_bHalfSpeed ? BST_CHECKED : BST_UNCHECKED);
  // The CMYK processing mode of the TPDL.
  if (HeaderHas(model_header::kCmykProcessing)) {
    if (pdl == 3) {
      FillCmykModeList();
      if (TpdlOverprintInForce()) {
        DisableDlgItem(h, kCmykList);
      } else if (m.wPdlId != 3 || ColorMode() != kBlackAndWhite) {
        if (m_bEditable) {
          EnableDlgItem(h, kCmykLabel);
          EnableDlgItem(h, kCmykList);
        }
      } else {
        m.Graphics.wFlags &= static_cast<WORD>(~0xC000u);
        m_nCmykMode = 0;
        SelectListItemByData(kCmykList, &m_nCmykMode);
        DisableDlgItem(h, kCmykList);
      }
    } else {
      DisableDlgItem(h, kCmykList);
    }
  }
  // Trapping by PDL class.
  if (HeaderHas(model_header::kColorTrapping)) {
    if (pdl != 0 && pdl != 3 && pdl != 7 && pdl != 11 && pdl != 13) {
      DisableDlgItem(h, kTrappingList);
    } else if (m_bEditable) {
      EnableDlgItem(h, kTrappingLabel);
      EnableDlgItem(h, kTrappingList);
    }
  }
  // Overprint and super resolution.
  if (HeaderHas(model_header::kColorTunerOverprint) && HeaderHas(model_header::kColorDevice)) {
    CheckDlgButton(h, kOverprintCheck, m_bOverprint ? BST_CHECKED : BST_UNCHECKED);
    if (m_bEditable) EnableDlgItem(h, kOverprintCheck);
  }
  UpdateSuperResolutionState();
  if (!m_bEditable) {
    for (INT id : {kColorSettingsList, kColorReproList, kTrappingList, kCmykList, kOverprintCheck,
                   kSuperResolutionCheck, kOption1710Check, kOption1711Check, kHalfSpeedCheck})
      DisableDlgItem(h, id);
  }
  ApplyColorListSelection();
}

void CControlSetImagingv2::WriteColourWorkingCopies() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  const WORD b1710 = (1u << 3) | (1u << 11), b1711 = (1u << 4) | (1u << 12);
  m.Color.wFlags = static_cast<WORD>(m_bOption1710 ? (m.Color.wFlags | b1710) : (m.Color.wFlags & ~b1710));
  // Model class 5 without its own option prints with both bits set.
  const bool b1711On =
      m_bOption1711 || (Header().ImagingModelClass() == 5 && !HeaderHas(model_header::kNoOption1711));
  m.Color.wFlags = static_cast<WORD>(b1711On ? (m.Color.wFlags | b1711) : (m.Color.wFlags & ~b1711));
  if (PdlClass() != 1 && PdlClass() != 2) m.Trapping.wLevel = static_cast<WORD>(m_nTrapping & 0xFFFF);
  m.bHalfSpeed = m_bHalfSpeed ? 1 : 0;
  if (m_nGreyMarker == 0) {
    m.sMonoBrightness = 0;
    m.sMonoContrast = 0;
  }
  m.ColorAdj.nCustomId = m_nColorListSel;
  if (m_nColorListSel) LoadColorListEntry();
  else ClearColorListValues();
  if (PdlClass() == 3 && HeaderHas(model_header::kCmykProcessing))
    m.Graphics.wFlags = static_cast<WORD>((m.Graphics.wFlags & ~0xC000u) | ((static_cast<DWORD>(m_nCmykMode) & 3u) << 14));
  m.wOverPrint = m_bOverprint ? 1 : 0;
  if (HeaderHas(model_header::kSuperResolution)) m.wSuperResolution = m_bSuperResolution ? 1 : 0;
}

// ---- Option lists and codes -----------------------------------------------------------

namespace imaging {

std::u16string MoveCompositePrefix(const std::u16string& text) {
  static const std::u16string kPrefix = u"&Composite ";
  const size_t at = text.find(kPrefix);
  if (at == std::u16string::npos) return text;
  // "&Composite" goes to the front; the space behind it stays in place.
  std::u16string rest = text;
  rest.erase(at, kPrefix.size() - 1);
  std::u16string result = kPrefix + rest;
  if (result.size() > 260) result.resize(260);
  return result;
}

LONG StorageModeForResolution(const StorageModeInputs& in) {
  const DWORD m = in.dwStoredMode & 0xFFFFFu;
  const DWORD r = in.dwResolutionKind;
  const bool bSpecial300 = r == 3 && in.dwDeviceClass == 2 && in.wModelNumber == 20;
  const bool bOption1 = (in.dwSetupOptions & (1u << 1)) != 0;
  const bool bOption2 = (in.dwSetupOptions & (1u << 2)) != 0;
  auto keep = [m](std::initializer_list<DWORD> kept, DWORD other) -> LONG {
    for (DWORD k : kept)
      if (m == k) return static_cast<LONG>(m);
    return static_cast<LONG>(other);
  };
  if ((in.wModelClass == 3 || in.wModelClass == 5) && in.bDeviceStorage) {
    if (bOption1) {
      if (r == 2 || bSpecial300) return m == 9 ? 5 : static_cast<LONG>(m);
      if (r == 3) return (m == 8 || m == 9) ? 5 : static_cast<LONG>(m);
      return static_cast<LONG>(m);
    }
    if (bOption2 && in.bMemoryStorage) {
      if (r == 0 || r == 1) return keep({1, 3, 8, 9}, 8);
      if (r == 2 || bSpecial300) return keep({1, 3, 8}, 8);
      return keep({1, 3}, 1);
    }
    if (r == 0 || r == 1) return keep({8, 9}, 8);
    if (r == 2 || bSpecial300) return keep({8}, 8);
    return -1;
  }
  if (in.bMemoryStorage && bOption2) return keep({1, 3}, 1);
  return (m == 8 || m == 9) ? -1 : static_cast<LONG>(m);
}

}  // namespace imaging

LONG CControlSetImagingv2::GetStorageModeForResolution() {
  if (!m_pModelHeader || !m_pdMain || !m_pPrinterSetup) return -1;
  StorageModeInputs in;
  in.dwStoredMode = m_pdMain->dwJobRetention;
  in.dwResolutionKind = m_pdMain->dwResolutionIdx;
  in.wModelClass = Header().ModelClass();
  in.bDeviceStorage = HeaderHas(model_header::kDeviceStorage);
  in.bMemoryStorage = HeaderHas(model_header::kMemoryStorage);
  in.dwDeviceClass = Header().DeviceClassNibble();
  in.wModelNumber = Header().ModelNumber();
  in.dwSetupOptions = m_pPrinterSetup->dwOptionFlags;
  return StorageModeForResolution(in);
}
