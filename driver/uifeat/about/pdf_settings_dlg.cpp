// The PDF settings dialog (uifeat/pdf_settings_dlg.h): save to file and
// its modes, the fixed folder, encryption and the two passwords. Its texts
// come from the PDF output module's "Strings" tables.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "about/output_dialogs.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/module_mgr_impl.h"
#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_handler.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/memory.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/pdf_settings_dlg.h"

using namespace zv::uifeat;
using zv::ui::MoveDlgItemBy;
using zv::ui::ResizeDlgItemBy;

namespace {

PDFSettingsDlg* g_pPdfDialog = nullptr;
constexpr DWORD kMinusOne = static_cast<DWORD>(-1);
constexpr DWORD kPdfHelpIds[] = {1062, 884, 1063, 884, 1078, 100, 1054, 885, 1069, 885, 1055, 885, 1067, 885,
                                 1064, 885, 1052, 886, 1068, 886, 1053, 886, 1066, 886, 1061, 886, 1042, kMinusOne,
                                 IDOK,  124, IDCANCEL, 125, 0, 0};
constexpr INT kPasswordEdits[] = {PDFSettingsDlg::kOpen, PDFSettingsDlg::kOpenConfirm, PDFSettingsDlg::kPerm,
                                  PDFSettingsDlg::kPermConfirm};
// The model-data header record's word that offers four encryption levels.
constexpr DWORD kFourLevelsOffset = 294;
constexpr WORD kLevels[] = {1, 2, 3, 5};

}  // namespace

PDFSettingsDlg::PDFSettingsDlg() { g_pPdfDialog = this; }

PDFSettingsDlg::~PDFSettingsDlg() {
  WipeSecret(m_szOpen, sizeof(m_szOpen));
  WipeSecret(m_szOpenConfirm, sizeof(m_szOpenConfirm));
  WipeSecret(m_szPerm, sizeof(m_szPerm));
  WipeSecret(m_szPermConfirm, sizeof(m_szPermConfirm));
  delete m_pStrings;
  if (m_hPasswordFont) DeleteObject(m_hPasswordFont);
  if (g_pPdfDialog == this) g_pPdfDialog = nullptr;
}

INT_PTR PDFSettingsDlg::DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData,
                                CApiCtrlSetCollection* pCollection) {
  g_pPdfDialog = this;
  Init(nullptr, hParent, hInstance, pPrivateData, pCollection);
  return RunOutputDialog(this, hParent, hInstance, kTemplate, kTemplateRtl, &DialogProc);
}

INT_PTR PDFSettingsDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return OutputDialogMessage(g_pPdfDialog, kPdfHelpIds, hDlg, uMsg, wParam, lParam);
}

// ---- Texts -------------------------------------------------------------------

bool PDFSettingsDlg::OpenStringSource() {
  if (m_pStrings) return true;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetDriverDirectory()) return false;
  std::string file = kModulePattern;
  if (CModuleMgr* pMgr = pd->GetModuleMgr()) {
    if (IsModuleMgrSignatureValid(pMgr)) {
      const LPCSTR pszName = pMgr->GetModNameA(kModulePattern);
      if (pszName && pszName[0]) file = pszName;
    }
  }
  WCHAR wszFile[MAX_PATH] = {};
  CopyString(wszFile, std::size(wszFile), file.c_str());
  const std::u16string path = std::u16string(pd->GetDriverDirectory()) + wszFile;
  const bool bOverride = m_pSetup && m_pSetup->bUserSetChange;
  m_pStrings = new CResourceHandler(path.c_str(), bOverride ? 1 : 0,
                                    bOverride ? static_cast<WORD>(m_pSetup->dwUserLangID) : 0, 0);
  return true;
}

void PDFSettingsDlg::ModuleString(UINT uId, LPWSTR pszText, size_t cchText) {
  if (!pszText || cchText == 0) return;
  pszText[0] = u'\0';
  if (!OpenStringSource()) return;
  WCHAR text[kResourceHandlerBufferChars] = {};
  m_pStrings->GetString(static_cast<WORD>(uId), text, kResourceHandlerBufferChars, nullptr, 0);
  const size_t n = std::min(std::find(text, text + kResourceHandlerBufferChars, u'\0') - text,
                            static_cast<ptrdiff_t>(cchText - 1));
  std::copy(text, text + n, pszText);
  pszText[n] = u'\0';
}

void PDFSettingsDlg::LoadLanguage(HWND hDlg) {
  DebugPrint("JtPdlPdf, PdFDLG LoadLanguage()\n");
  static const zv::ui::DlgControlString kTexts[] = {
      {kOptionA, 2610},     {kOptionB, 2606},     {kLevelLabel, 2617},  {kSecurityGroup, 2660},
      {kOpenOn, 2658},      {kOpenLabel, 2659},   {kOpenConfirmLabel, 2621}, {kPermOn, 2657},
      {kPermLabel, 2659},   {kPermConfirmLabel, 2621}, {kSaveToFile, 2607}, {kModeAsk, 2648},
      {kModeName, 2649},    {kModeLabel, 2664},   {kOption61371, 2666}, {kFixedFolder, 2632},
      {kFolderLabel, 2635}, {kBrowse, 2636},      {kFolderOption, 2656}, {IDOK, 915},
      {IDCANCEL, 916}};
  CreateSmallFont(hDlg);
  for (const zv::ui::DlgControlString& t : kTexts) {
    HWND h = GetDlgItem(hDlg, t.wCtrlId);
    if (!h) continue;
    WCHAR text[kResourceHandlerBufferChars] = {};
    ModuleString(t.wStringId, text, std::size(text));
    SetWindowTextW(h, text);
    if (HFONT hFont = GetSmallFont()) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), 0);
    if (GetFontPoints() == 9) ResizeDlgItemBy(hDlg, t.wCtrlId, 0, 2);
  }
  ModuleString(2611, m_wszCaption, std::size(m_wszCaption));
  for (INT id : kPasswordEdits) SendDlgItemMessageW(hDlg, id, EM_LIMITTEXT, 16, 0);
}

void PDFSettingsDlg::FillLevelList() {
  HWND hList = GetDlgItem(m_hDlg, kLevelList);
  CApiPrinterData* pd = GetPrinterData();
  const ModelDataRecord* pRecord = pd ? pd->GetMDRecord(1, 0) : nullptr;
  if (!hList || !pRecord || !m_pStrings) return;
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  const BYTE bLanguage = static_cast<BYTE>(GetLanguage() & 0xFFu);
  auto add = [&](UINT id) {
    WCHAR text[kResourceHandlerBufferChars] = {};
    ModuleString(id, text, std::size(text));
    StripListMnemonic(text, std::size(text), bLanguage);
    SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  };
  add(2665);
  const bool bFour = ReadMDField<WORD>(pRecord, kFourLevelsOffset) != 0;
  static constexpr UINT kFourLevelTexts[] = {2654, 2655, 2652, 2653};
  static constexpr UINT kTwoLevelTexts[] = {2619, 2620};
  if (bFour)
    for (UINT id : kFourLevelTexts) add(id);
  else
    for (UINT id : kTwoLevelTexts) add(id);
  LRESULT sel = 0;
  for (size_t i = 0; i < std::size(kLevels); ++i)
    if (m_wLevel == kLevels[i]) sel = static_cast<LRESULT>(i + 1);
  if (!m_bSecurity) sel = 0;
  // A stored level the list does not offer leaves it without a selection.
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(sel < SendMessageW(hList, CB_GETCOUNT, 0, 0) ? sel : -1), 0);
  if (m_bSecurity)
    ApplySecurityOn();
  else
    ApplySecurityOff();
}

void PDFSettingsDlg::FillModeList() {
  HWND hList = GetDlgItem(m_hDlg, kModeList);
  if (!hList || !m_pStrings) return;
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  const BYTE bLanguage = static_cast<BYTE>(GetLanguage() & 0xFFu);
  for (UINT id : {2663u, 2648u, 2649u}) {
    if (id == 2649u && m_bPermOn) break;
    WCHAR text[kResourceHandlerBufferChars] = {};
    ModuleString(id, text, std::size(text));
    StripListMnemonic(text, std::size(text), bLanguage);
    SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendMessageW(hList, CB_SETCURSEL, m_bIndex, 0);
}

// ---- Enabling rules ----------------------------------------------------------

void PDFSettingsDlg::ShowPasswords() {
  auto show = [&](INT id, const char* psz) {
    WCHAR text[40] = {};
    CopyString(text, std::size(text), psz);
    SetDlgItemTextW(m_hDlg, id, text);
  };
  show(kOpen, m_szOpen);
  show(kOpenConfirm, m_szOpenConfirm);
  show(kPerm, m_szPerm);
  show(kPermConfirm, m_szPermConfirm);
}

void PDFSettingsDlg::ClearPermissionGroup() {
  m_bPermOn = 0;
  SetCheck(m_hDlg, kPermOn, false);
  EnableIds(m_hDlg, {kPermOn, kPermConfirm, kPermConfirmLabel, kPerm, kPermLabel}, false);
  WipeSecret(m_szPerm, sizeof(m_szPerm));
  WipeSecret(m_szPermConfirm, sizeof(m_szPermConfirm));
  SetDlgItemTextW(m_hDlg, kPerm, u"");
  SetDlgItemTextW(m_hDlg, kPermConfirm, u"");
}

void PDFSettingsDlg::ApplySecurityOn() {
  HWND h = m_hDlg;
  EnableIds(h, {kLevelLabel, kLevelList, kSecurityGroup, kOpenOn, kOpenLabel, kOpenConfirmLabel}, true);
  const bool bMode2 = m_bSaveToFile && m_bSaveMode == 2;
  if (!bMode2) EnableIds(h, {kPermOn, kPermLabel, kPermConfirmLabel}, true);
  if (m_bOpenOn) {
    EnableIds(h, {kOpen, kOpenConfirm}, true);
    if (m_szOpen[0]) ShowPasswords();
  }
  if (m_bSaveMode == 2) {
    ClearPermissionGroup();
  } else if (m_bPermOn) {
    EnableIds(h, {kPerm, kPermConfirm}, true);
    if (m_szPerm[0]) ShowPasswords();
  }
}

void PDFSettingsDlg::ApplySecurityOff() {
  HWND h = m_hDlg;
  WipeSecret(m_szOpen, sizeof(m_szOpen));
  WipeSecret(m_szOpenConfirm, sizeof(m_szOpenConfirm));
  WipeSecret(m_szPerm, sizeof(m_szPerm));
  WipeSecret(m_szPermConfirm, sizeof(m_szPermConfirm));
  ShowPasswords();
  m_bOpenOn = m_bPermOn = 0;
  SetCheck(h, kOpenOn, false);
  SetCheck(h, kPermOn, false);
  EnableIds(h, {kSecurityGroup, kOpenOn, kOpen, kPermOn, kPerm, kOpenConfirm, kPermConfirm, kOpenConfirmLabel,
                kPermConfirmLabel, kOpenLabel, kPermLabel},
            false);
}

void PDFSettingsDlg::UpdateModeButtons() {
  if (m_bPermOn) {
    m_bSaveMode = 0;
    EnableIds(m_hDlg, {kModeName}, false);
  } else if (m_bSaveToFile) {
    EnableIds(m_hDlg, {kModeName}, true);
  }
  SetCheck(m_hDlg, kModeAsk, m_bSaveMode == 0);
  SetCheck(m_hDlg, kModeName, m_bSaveMode == 2);
  SetCheck(m_hDlg, kFixedFolder, m_bFixedFolder != 0);
}

void PDFSettingsDlg::UpdateFolderControls() {
  EnableIds(m_hDlg, {kFolderLabel, kFolder, kBrowse, kFolderOption}, m_bFixedFolder != 0);
  if (!m_bFixedFolder) {
    m_wszFolder[0] = u'\0';
    SetDlgItemTextW(m_hDlg, kFolder, u"");
  }
}

void PDFSettingsDlg::ApplyOutputMode(BYTE bIndex) {
  HWND h = m_hDlg;
  if (bIndex == 0) {
    m_bIndex = 0;
    m_bSaveToFile = 0;
    m_bSecurity = 0;
    FillLevelList();
    EnableIds(h, {kLevelLabel, kLevelList, kSecurityGroup}, false);
    EnableIds(h, {kModeAsk, kModeName, kFixedFolder, kFolderLabel, kFolder, kBrowse, kFolderOption}, false);
    FillModeList();
    m_bFixedFolder = 0;
    UpdateFolderControls();
    EnableIds(h, {kOption61371}, false);
    if (HWND h61371 = GetDlgItem(h, kOption61371)) ShowWindow(h61371, SW_HIDE);
    return;
  }
  if (bIndex != 1 && bIndex != 2) return;
  m_bIndex = bIndex;
  m_bSaveToFile = 1;
  m_bSaveMode = bIndex == 2 ? 2 : 0;
  EnableIds(h, {kFixedFolder, kLevelLabel, kLevelList}, true);
  if (m_bSecurity) ApplySecurityOn();
  UpdateFolderControls();
  if (bIndex == 1) {
    EnableIds(h, {kOption61371}, true);
    SetCheck(h, kOption61371, m_bOption61371 == 0);
  } else {
    const PDMAIN* pMain = static_cast<const PDMAIN*>(m_pPrivateData);
    const bool bMono = pMain && (pMain->Color.wColorMode & 7u) == 2;
    EnableIds(h, {kOption61371}, bMono);
    SetCheck(h, kOption61371, bMono ? m_bOption61371 == 0 : true);
  }
  if (HWND h61371 = GetDlgItem(h, kOption61371)) ShowWindow(h61371, SW_SHOW);
}

// ---- Initialisation ----------------------------------------------------------

INT PDFSettingsDlg::OnInitDialog(HWND hDlg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  DebugPrint("JtPdlPDF, PDFDLG OnInitDialog() Begin\n");
  m_hDlg = hDlg;
  LoadLanguage(hDlg);
  OpenStringSource();
  SetWindowTextW(hDlg, m_wszCaption);
  if (m_pSetup) {
    const PRINTER_SETUP& s = *m_pSetup;
    m_bOptionA = s.wPdfFlags & 1u;
    m_bSecurity = (s.wPdfFlags >> 1) & 1u;
    m_bOptionB = (s.wPdfFlags >> 2) & 1u;
    m_bSaveToFile = s.wPdfSaveToFile & 1u;
    m_wLevel = s.wPdfEncryption;
    m_bOpenOn = s.wPdfPasswordFlags & 1u;
    m_bPermOn = (s.wPdfPasswordFlags >> 1) & 1u;
    m_wKeptPasswordFlags = s.wPdfPasswordFlags & 0x3Cu;
    ReadStoredPassword(s.szPdfOpenPassword, 32, m_szOpen, sizeof(m_szOpen));
    ReadStoredPassword(s.szPdfPermissionsPassword, 32, m_szPerm, sizeof(m_szPerm));
    std::memcpy(m_szOpenConfirm, m_szOpen, sizeof(m_szOpen));
    std::memcpy(m_szPermConfirm, m_szPerm, sizeof(m_szPerm));
    m_bSaveMode = static_cast<BYTE>(s.dwPdfSaveOptions & 0xFFu);
    m_bFolderOption = static_cast<BYTE>((s.dwPdfSaveOptions >> 8) & 0xFFu);
    m_bFixedFolder = (s.dwPdfSaveOptions >> 16) & 1u;
    m_bOption61371 = (s.dwPdfSaveOptions >> 17) & 1u;
    const size_t n = std::find(s.wszPdfFolder, s.wszPdfFolder + 259, u'\0') - s.wszPdfFolder;
    std::copy(s.wszPdfFolder, s.wszPdfFolder + n, m_wszFolder);
    m_wszFolder[n] = u'\0';
    AppendFolderBackslash(m_wszFolder, std::size(m_wszFolder));
  }
  SetCheck(hDlg, kOptionA, m_bOptionA);
  SetCheck(hDlg, kOptionB, m_bOptionB);
  SetCheck(hDlg, kSaveToFile, m_bSaveToFile);
  SetCheck(hDlg, kSecurity, m_bSecurity);
  SetCheck(hDlg, kFolderOption, m_bFolderOption);
  SetCheck(hDlg, kOption61371, m_bOption61371 == 0);
  m_bIndex = !m_bSaveToFile ? 0 : (m_bSaveMode ? 2 : 1);
  FillModeList();
  ApplyOutputMode(m_bIndex);
  UpdateModeButtons();
  SetDlgItemTextW(hDlg, kFolder, m_wszFolder);
  if (m_bSaveMode == 2) ClearPermissionGroup();
  SetCheck(hDlg, kOpenOn, m_bOpenOn);
  SetCheck(hDlg, kPermOn, m_bPermOn);
  FillLevelList();
  const BYTE b = static_cast<BYTE>(GetLanguage() & 0xFFu);
  HFONT hFont = GetSmallFont();
  if (b == 17 || b == 192 || b == 193) {
    if (!m_hPasswordFont) {
      LOGFONTW lf{};
      lf.lfHeight = -MulDiv(8, 96, 72);
      lf.lfWeight = FW_NORMAL;
      lf.lfCharSet = DEFAULT_CHARSET;
      lf.lfOutPrecision = OUT_TT_PRECIS;
      lf.lfQuality = PROOF_QUALITY;
      const std::u16string face = IsWinVistaOrLater() ? u"Segoe UI" : u"Microsoft Sans Serif";
      face.copy(lf.lfFaceName, std::size(lf.lfFaceName) - 1);
      m_hPasswordFont = CreateFontIndirectW(&lf);
    }
    hFont = m_hPasswordFont;
  }
  if (hFont)
    for (INT id : kPasswordEdits) SendDlgItemMessageW(hDlg, id, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), 0);
  SetFocus(GetDlgItem(hDlg, IDOK));
  if (CApiPrinterData* pd = GetPrinterData()) {
    m_bHighDpi = pd->IsHighDpiScreen();
    m_bMediumDpi = !m_bHighDpi && pd->IsMediumDpiScreen();
  }
  AdjustLayout();
  ShowWindow(hDlg, SW_SHOW);
  return 1;
}

void PDFSettingsDlg::Widen(INT n) {
  zv::ui::ResizeWindowBy(m_hDlg, n, 0);
  for (INT id : {61351, kFixedFolder, kFolder, kBrowse, kFolderOption, kLevelLabel, kLevelList, kSecurityGroup,
                 kPermOn, kPermLabel, kPerm, kPermConfirmLabel, kPermConfirm, kOpenOn, kOpenLabel, kOpen,
                 kOpenConfirmLabel, kOpenConfirm, static_cast<INT>(IDOK), static_cast<INT>(IDCANCEL)})
    MoveDlgItemBy(m_hDlg, id, n, 0);
  ResizeDlgItemBy(m_hDlg, 1037, n, 0);
}

void PDFSettingsDlg::AdjustLayout() {
  HWND h = m_hDlg;
  CApiPrinterData* pd = GetPrinterData();
  const WORD wLanguage = GetLanguage();
  const BYTE b = static_cast<BYTE>(wLanguage & 0xFFu);
  const bool bOverride = m_pSetup && m_pSetup->bUserSetChange;
  const bool bDiffers = bOverride && pd && static_cast<WORD>(m_pSetup->dwUserLangID) != pd->GetLanguageId();
  auto R = [&](INT id, INT dx, INT dy) { ResizeDlgItemBy(h, id, dx, dy); };
  auto M = [&](INT id, INT dx, INT dy) { MoveDlgItemBy(h, id, dx, dy); };
  auto shiftMode = [&](INT dx, INT dy, INT dy61371) {
    R(kModeLabel, dx, dy);
    M(kModeList, 0, dy);
    M(kOption61371, 0, dy61371);
  };
  if (m_bHighDpi) {
    if (b == 12) {
      R(kModeLabel, 0, 40);
      M(kModeList, 0, 40);
    }
    return;
  }
  if (m_bMediumDpi) {
    if (b == 3 && bDiffers) shiftMode(-10, 15, 15);
    if (b == 7 && bDiffers) R(kBrowse, 10, 0);
    if (b == 12) {
      R(kModeLabel, 0, 20);
      M(kModeList, 0, 20);
    }
    if (b == 18) R(kBrowse, 10, 0);
    if (b == 22) {
      if (wLanguage == 1046)
        shiftMode(-10, 20, 15);
      else if (!bOverride || bDiffers)
        shiftMode(-10, 15, 15);
    }
    return;
  }
  switch (b) {
    case 3:
      if (bDiffers) shiftMode(-10, 15, 15);
      break;
    case 7:
      if (bDiffers) R(kBrowse, 10, 0);
      break;
    case 8:
      Widen(50);
      R(kModeLabel, 30, 0);
      R(kModeList, 50, 0);
      R(kOptionA, 30, 0);
      break;
    case 12:
      R(kModeLabel, 0, 13);
      M(kModeList, 0, 14);
      M(kOption61371, 0, 14);
      R(kFixedFolder, 5, 0);
      break;
    case 14:
      Widen(20);
      R(kModeList, 20, 0);
      break;
    case 18:
      R(kBrowse, 2, 0);
      break;
    case 19:
      Widen(30);
      R(kModeLabel, 20, 0);
      R(kModeList, 30, 0);
      break;
    case 22:
      if (wLanguage == 1046)
        shiftMode(0, 15, 15);
      else if (bDiffers)
        shiftMode(-10, 15, 15);
      break;
    case 25:
      Widen(50);
      R(kModeLabel, 20, 0);
      R(kModeList, 50, 0);
      break;
    case 31:
      R(kModeLabel, 0, 13);
      M(kModeList, 0, 14);
      M(kOption61371, 0, 14);
      break;
    default:
      break;
  }
}

// ---- Commands ----------------------------------------------------------------

void PDFSettingsDlg::ReadEdit(INT nId, char* pszBuffer) {
  WCHAR text[40] = {};
  GetDlgItemTextW(m_hDlg, nId, text, 17);
  char narrow[64] = {};
  CopyString(narrow, sizeof(narrow), text);
  WipeSecret(pszBuffer, 32);
  std::memcpy(pszBuffer, narrow, strnlen(narrow, 31));
  WipeSecret(narrow, sizeof(narrow));
  WipeSecret(text, sizeof(text));
}

void PDFSettingsDlg::Message(UINT uText, UINT uCaption) {
  WCHAR text[kResourceHandlerBufferChars] = {}, caption[kResourceHandlerBufferChars] = {};
  ModuleString(uText, text, std::size(text));
  ModuleString(uCaption, caption, std::size(caption));
  UINT style = MB_OK | MB_ICONWARNING;
  if (IsRTLLanguage()) style |= MB_RTLREADING | MB_RIGHT;
  MessageBoxW(m_hDlg, text, caption, style);
}

INT PDFSettingsDlg::OnCommand(HWND hDlg, WPARAM wCommand, LPARAM /*lParam*/) {
  DebugPrint("JtPdlPDF, PDFSettingsDlg OnCommand() Begin\n");
  const WORD id = LOWORD(wCommand), code = HIWORD(wCommand);
  auto selOf = [&](INT list) { return SendDlgItemMessageW(hDlg, list, CB_GETCURSEL, 0, 0); };
  switch (id) {
    case kOptionA:
      m_bOptionA = !m_bOptionA;
      break;
    case kOptionB:
      m_bOptionB = !m_bOptionB;
      break;
    case kSecurity:
      m_bSecurity = !m_bSecurity;
      if (m_bSecurity)
        ApplySecurityOn();
      else
        ApplySecurityOff();
      UpdateModeButtons();
      break;
    case kLevelList:
      if (code == CBN_SELCHANGE || code == CBN_SELENDOK) {
        const LRESULT sel = selOf(kLevelList);
        if (sel < 0) break;
        m_bSecurity = sel != 0;
        if (sel >= 1 && sel <= 4) m_wLevel = kLevels[sel - 1];
        if (m_bSecurity) {
          ApplySecurityOn();
        } else {
          ApplySecurityOff();
          FillModeList();
        }
      }
      break;
    case kOpenOn:
      m_bOpenOn = !m_bOpenOn;
      EnableIds(hDlg, {kOpen, kOpenConfirm}, m_bOpenOn != 0);
      if (!m_bOpenOn) {
        WipeSecret(m_szOpen, sizeof(m_szOpen));
        WipeSecret(m_szOpenConfirm, sizeof(m_szOpenConfirm));
      }
      ShowPasswords();
      break;
    case kPermOn:
      m_bPermOn = !m_bPermOn;
      if (m_bPermOn) {
        EnableIds(hDlg, {kPerm, kPermConfirm, kPermLabel, kPermConfirmLabel}, true);
      } else {
        EnableIds(hDlg, {kPerm, kPermConfirm}, false);
        WipeSecret(m_szPerm, sizeof(m_szPerm));
        WipeSecret(m_szPermConfirm, sizeof(m_szPermConfirm));
      }
      ShowPasswords();
      UpdateModeButtons();
      FillModeList();
      ApplyOutputMode(m_bIndex);
      break;
    case kOpen:
    case kOpenConfirm:
    case kPerm:
    case kPermConfirm:
      if (code == EN_KILLFOCUS)
        ReadEdit(id, id == kOpen ? m_szOpen : id == kOpenConfirm ? m_szOpenConfirm : id == kPerm ? m_szPerm
                                                                                                 : m_szPermConfirm);
      break;
    case kSaveToFile:
      m_bSaveToFile = !m_bSaveToFile;
      if (m_bSaveToFile) {
        EnableIds(hDlg, {kModeAsk, kModeName, kFixedFolder}, true);
        UpdateFolderControls();
      } else {
        EnableIds(hDlg, {kModeAsk, kModeName, kFixedFolder, kFolderLabel, kFolder, kBrowse, kFolderOption}, false);
        EnableIds(hDlg, {kPermOn}, true);
        if (m_bPermOn) EnableIds(hDlg, {kPermConfirm, kPermConfirmLabel, kPerm, kPermLabel}, true);
      }
      UpdateModeButtons();
      break;
    case kModeAsk:
      m_bSaveMode = 0;
      EnableIds(hDlg, {kPermLabel, kPermConfirmLabel, kPermOn}, true);
      if (m_bPermOn) EnableIds(hDlg, {kPermConfirm, kPerm}, true);
      break;
    case kModeName:
      m_bSaveMode = 2;
      ClearPermissionGroup();
      break;
    case kModeList:
      if (code == CBN_SELCHANGE || code == CBN_SELENDOK) {
        const LRESULT sel = selOf(kModeList);
        if (sel >= 0 && sel <= 2 && static_cast<BYTE>(sel) != m_bIndex) ApplyOutputMode(static_cast<BYTE>(sel));
      }
      break;
    case kOption61371:
      if (m_bSaveToFile) m_bOption61371 = !m_bOption61371;
      break;
    case kFixedFolder:
      m_bFixedFolder = !m_bFixedFolder;
      UpdateFolderControls();
      break;
    case kFolderOption:
      m_bFolderOption = !m_bFolderOption;
      break;
    case kBrowse: {
      WCHAR title[kResourceHandlerBufferChars] = {};
      ModuleString(2637, title, std::size(title));
      if (BrowseForOutputFolder(hDlg, title, m_wszFolder, std::size(m_wszFolder)))
        SetDlgItemTextW(hDlg, kFolder, m_wszFolder);
      break;
    }
    case IDOK: {
      for (INT edit : kPasswordEdits)
        ReadEdit(edit, edit == kOpen ? m_szOpen : edit == kOpenConfirm ? m_szOpenConfirm : edit == kPerm ? m_szPerm
                                                                                                 : m_szPermConfirm);
      if (std::strcmp(m_szPerm, m_szPermConfirm) != 0) {
        Message(994, 2644);
        WipeSecret(m_szPerm, 32);
        WipeSecret(m_szPermConfirm, 32);
        ShowPasswords();
        SetFocus(GetDlgItem(hDlg, kPerm));
        break;
      }
      if (std::strcmp(m_szOpen, m_szOpenConfirm) != 0) {
        Message(994, 2645);
        WipeSecret(m_szOpen, 32);
        WipeSecret(m_szOpenConfirm, 32);
        ShowPasswords();
        SetFocus(GetDlgItem(hDlg, kOpen));
        break;
      }
      if (m_bPermOn && !m_szPerm[0]) {
        Message(2646, 2627);
        SetFocus(GetDlgItem(hDlg, kPerm));
        break;
      }
      if (m_bOpenOn && !m_szOpen[0]) {
        Message(2646, 2627);
        SetFocus(GetDlgItem(hDlg, kOpen));
        break;
      }
      if (m_bPermOn && m_bOpenOn && std::strcmp(m_szOpen, m_szPerm) == 0) {
        Message(2647, 2627);
        break;
      }
      m_nAccepted = 1;
      GetDlgItemTextW(hDlg, kFolder, m_wszFolder, 259);
      const size_t n = std::find(m_wszFolder, m_wszFolder + 259, u'\0') - m_wszFolder;
      if (n >= 2) AppendFolderBackslash(m_wszFolder, std::size(m_wszFolder));
      const INT nCheck = CheckFolderPath(m_wszFolder);
      if (m_bFixedFolder && nCheck != 0) {
        Message(nCheck == 2 ? 2643 : nCheck == 3 ? 2650 : 2641, 2629);
        SetFocus(GetDlgItem(hDlg, kFolder));
        break;
      }
      if (nCheck != 0) m_wszFolder[0] = u'\0';
      EndDialog(hDlg, 1);
      break;
    }
    case IDCANCEL:
      m_nAccepted = 0;
      EndDialog(hDlg, 0);
      break;
    default:
      break;
  }
  SetCheck(hDlg, kModeAsk, m_bSaveMode == 0);
  SetCheck(hDlg, kModeName, m_bSaveMode == 2);
  SetCheck(hDlg, kFixedFolder, m_bFixedFolder != 0);
  return 1;
}

INT PDFSettingsDlg::SaveSettings(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (m_nAccepted != 1 || !m_pSetup) return 0;
  PRINTER_SETUP& s = *m_pSetup;
  s.wPdfPasswordFlags = static_cast<WORD>((s.wPdfPasswordFlags & ~0x3Fu) | (m_bOpenOn ? 1u : 0u) |
                                          (m_bPermOn ? 2u : 0u) | m_wKeptPasswordFlags);
  s.wPdfEncryption = m_wLevel;
  s.nPdfPermissions = m_bPermOn ? 192 : -4;
  WriteStoredPassword(s.szPdfPermissionsPassword, 32, m_szPerm);
  WriteStoredPassword(s.szPdfOpenPassword, 32, m_szOpen);
  s.wPdfFlags = static_cast<WORD>((s.wPdfFlags & ~7u) | (m_bOptionA ? 1u : 0u) | (m_bOptionB ? 4u : 0u) |
                                  (m_bSecurity ? 2u : 0u));
  s.wPdfSaveToFile = static_cast<WORD>((s.wPdfSaveToFile & ~1u) | (m_bSaveToFile ? 1u : 0u));
  if (CApiPrinterData* pd = GetPrinterData()) {
    const BYTE b = m_bSaveToFile;
    pd->SetUserReg("ZvPDFSaveToFile", &b, REG_BINARY, 1);
  }
  s.wPdfMarker = 1;
  s.dwPdfSaveOptions = (s.dwPdfSaveOptions & ~0x1FFFFu) | m_bSaveMode | (static_cast<DWORD>(m_bFolderOption) << 8) |
                       (m_bFixedFolder ? 1u << 16 : 0u);
  m_wszFullFolder[0] = u'\0';
  if (m_wszFolder[0]) {
    const DWORD n = GetFullPathNameW(m_wszFolder, 260, m_wszFullFolder, nullptr);
    if (n == 0 || n >= 260) m_wszFullFolder[0] = u'\0';
  }
  std::memset(s.wszPdfFolder, 0, sizeof(s.wszPdfFolder));
  const size_t n = std::find(m_wszFullFolder, m_wszFullFolder + 259, u'\0') - m_wszFullFolder;
  std::copy(m_wszFullFolder, m_wszFullFolder + n, s.wszPdfFolder);
  s.dwPdfSaveOptions = (s.dwPdfSaveOptions & ~(1u << 17)) | (m_bOption61371 ? 1u << 17 : 0u);
  return 0;
}
