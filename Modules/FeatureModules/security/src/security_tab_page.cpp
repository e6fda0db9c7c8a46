// The security tab's page: its template, dialog procedure, set-up, reset,
// painting and layout; the lists and toolbars that show the current
// definition (security_tab.h).
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/module_mgr.h"
#include "framework/page_list.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_handler.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_toolbar.h"
#include "platform/commctrl_updown.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/window.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/winuser_controls.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_metrics.h"
#include "platform/ximage.h"
#include "security/security_definition_store.h"
#include "security/security_dialogs.h"
#include "security/security_tab.h"

using namespace sectab;
using namespace zv::ui;

namespace {

// The string of the page's window text; InitPage loads it once the controls' own texts are set.
constexpr UINT kStrTitle = 8200;
// The value name handed to HasStoredPassword; CreateUnlockButton shows the lock picture only when
// that call reports a stored password.
constexpr char kIdtPasswordValue[] = "IDTPassword";

// Bits count from 0 at the low end, so Bit(0x40000, 18) is true and Bit(0x40000, 17) is false. The
// setup and policy tests of this page go through it.
bool Bit(DWORD v, int n) { return (v >> n) & 1u; }

// The structure starts zeroed and the call's result is not looked at, so a failed query gives 0.
// The caller only asks whether the number is above 5, and 0 then counts as an old system.
DWORD MajorVersion() {
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  GetVersionExW(&vi);
  return vi.dwMajorVersion;
}

// The array size comes from the destination's type, so this works on real arrays and not on
// pointers. At most N - 1 characters are copied and the rest is zeroed: with N = 4, "abcdef"
// becomes "abc" and a terminator. A null source clears the destination. Zeroing the whole tail
// leaves no remains of a longer earlier text in a definition that is copied as raw bytes.
template <size_t N>
void CopyWide(WCHAR (&dst)[N], LPCWSTR src) {
  size_t i = 0;
  for (; i + 1 < N && src && src[i]; ++i) dst[i] = src[i];
  for (; i < N; ++i) dst[i] = 0;
}

// The texts the page sets at set-up: control and string.
constexpr struct {
  INT nCtrl;
  UINT uString;
} kPageTexts[] = {{kDefinitionLabel, 8001}, {kDelete, 8211},       {kNew, 8412},         {kLinesLabel, 8401},
                  {kGuard, 8402},           {kOverprint, 8066},    {kPatternLabel, 8403}, {kDensityLabel, 8405},
                  {kContrastLabel, 8406},   {kPrintSample, 8134},  {kNameLabel, 8052},    {kSave, 8413},
                  {kPrintOntoLabel, 8409},  {kHint, 8410},         {kCover, 8407},        {kFooter, 8411},
                  {kColorLabel, 8259},      {kFontLabel, 8063},    {kAngleLabel, 8056}};

// The controls editing may not reach.
constexpr INT kEditingControls[] = {kNew,       kDelete,      kPrintOntoLabel, kPrintOnto,  kDefinitionLabel,
                                    kLinesLabel, kLineSource1, kLineSource2,   kLineSource3, kLine1,
                                    kLine2,      kLine3,       kFont,          kSize,        kAngle,
                                    kAngleUpDown, kAngleLabel, kFontLabel,     kDefinitions, kGuard,
                                    kPatternLabel, kColorLabel, kPattern,      kColor,       kDensityLabel,
                                    kContrastLabel, kDensity,  kContrast,      kPrintSample, kFooter,
                                    kOverprint,  kPageList,    kHint,          kCover};

// The resource text becomes the caption and dwValue the number stored in a definition. Only the
// wide text is kept, because the combo boxes are filled through the wide message calls.
void AddItem(std::vector<SecurityListItem>* pList, ApiCtrlSetSecurityPkg* pTab, UINT uId, DWORD dwValue) {
  SecurityListItem item{};
  WCHAR wide[260] = {};
  CHAR narrow[260] = {};
  pTab->LoadResString(uId, wide, narrow);
  CopyWide(item.wszText, wide);
  item.dwValue = dwValue;
  pList->push_back(item);
}

// The value is attached at the index that CB_ADDSTRING returns and not at the loop's position,
// since a sorting combo box may insert the text elsewhere. A negative index means the string was
// not added, and filling stops there. A template without the control is skipped quietly, as
// several templates share this code.
void FillCombo(HWND hPage, INT nCtrl, const std::vector<SecurityListItem>& items) {
  HWND h = GetDlgItem(hPage, nCtrl);
  if (!h) return;
  SendMessageW(h, CB_RESETCONTENT, 0, 0);
  for (const SecurityListItem& item : items) {
    const LRESULT i = SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.wszText));
    if (i < 0) return;
    SendMessageW(h, CB_SETITEMDATA, static_cast<WPARAM>(i), item.dwValue);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The template and the dialog procedure.

WORD ApiCtrlSetSecurityPkg::SelectPageTemplate() {
  // Returning 0 means that no template could be chosen. This method also leaves behind
  // m_wLanguage, m_pStrings and m_uCodePage, which InitPage and the text conversions rely on, so
  // it has to run before the page is set up.
  CApiPrinterData* pd = PrinterData();
  if (!pd) return 0;
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  WORD wLanguage = pd->GetLanguageId();
  const BYTE b0 = static_cast<BYTE>(wLanguage & 0xFF);
  const bool bFixedScript = b0 == 17 || b0 == 18 || b0 == 192 || b0 == 193 || b0 == 30 || b0 == 42 || b0 == 25 ||
                            b0 == 8 || b0 == 1 || b0 == 13;
  // For the listed low bytes the user's language choice is switched off in the shared setup record
  // itself, not just for this call. AdjustLayoutForLanguage and SetDroppedWidth later read the
  // same flag and so settle on the printer data's language too. For other languages the user's
  // choice replaces it when the flag is set.
  if (pSetup) {
    if (bFixedScript)
      pSetup->bUserSetChange = 0;
    else if (pSetup->bUserSetChange)
      wLanguage = LOWORD(pSetup->dwUserLangID);
  }
  m_wLanguage = wLanguage;
  // The strings are opened once and kept for later calls. This comes after the block above because
  // the flag passed here may just have been cleared. If opening yields nothing the template is
  // still chosen, but InitPage then refuses to run.
  if (!m_pStrings) {
    if (!pd->GetModuleMgr()) return 0;
    m_pStrings = OpenSecurityModuleStrings(pd, pSetup ? pSetup->bUserSetChange : 0,
                                           pSetup ? LOWORD(pSetup->dwUserLangID) : 0, IsNarrow(),
                                           "ApiCtrlSetSecurityPkg");
  }
  const DWORD dwMajor = MajorVersion();
  const BYTE b = static_cast<BYTE>(m_wLanguage & 0xFF);
  bool bSegoe = false;
  // UsesSegoeTemplate is asked only for languages outside this list and on a major version above
  // 5. With low byte 9, for example, bSegoe stays false whatever the system is.
  if (b != 9 && b != 2 && b != 25 && b != 30 && b != 39 && b != 1 && b != 41 && b != 13 && b != 17 && b != 18 &&
      b != 192 && b != 193)
    bSegoe = dwMajor > 5 && UsesSegoeTemplate();
  const SecurityTemplateChoice c = ChooseSecurityTemplate(m_wLanguage, dwMajor, bSegoe);
  m_uCodePage = c.uCodePage;
  return c.wTemplate;
}

// Finds the tab object from a window that may be the page or one of its ancestors. A window counts
// as the page when its dialog procedure is SecurityPageDlgProc; only then is its user data read as
// a tab pointer. Otherwise the children are searched depth first, and null comes back when no
// branch holds a page.
ApiCtrlSetSecurityPkg* ApiCtrlSetSecurityPkg::FromPageWindow(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (GetWindowLongPtrW(hWnd, DWLP_DLGPROC) == reinterpret_cast<LONG_PTR>(&SecurityPageDlgProc))
    return reinterpret_cast<ApiCtrlSetSecurityPkg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  for (HWND h = ::GetWindow(hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (ApiCtrlSetSecurityPkg* p = FromPageWindow(h)) return p;
  return nullptr;
}

INT_PTR ApiCtrlSetSecurityPkg::SecurityPageDlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The tab pointer is read from the window's user data, which this procedure does not set itself.
  // Until it is there, messages get 0 and the dialog manager's default handling.
  auto* pTab = reinterpret_cast<ApiCtrlSetSecurityPkg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pTab) return 0;
  switch (uMsg) {
    case WM_COMMAND:
      pTab->OnCommand(wParam, lParam);
      return 0;
    case WM_NOTIFY:
      pTab->OnNotify(wParam, lParam);
      return 0;
    // BeginPaint and EndPaint enclose the drawing so that the update region is validated; without
    // them Windows would keep sending WM_PAINT. The 1 tells the dialog manager that the message
    // has been dealt with.
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      BeginPaint(hWnd, &ps);
      pTab->OnPaint(&ps);
      EndPaint(hWnd, &ps);
      return 1;
    }
    case WM_HELP:
      pTab->OnHelp(hWnd, reinterpret_cast<const HELPINFO*>(lParam));
      return 1;
    // Answering 1 without doing anything ends the message here, so default handling does not pass
    // it up to the property sheet.
    case WM_CONTEXTMENU:
      return 1;
    case WM_DESTROY:
      pTab->OnDestroy();
      return 0;
    case WM_HOTKEY: {
      // The high word of WM_HOTKEY's lParam is the virtual key code. It is compared with the
      // letters of the three buttons, and a key that matches none leaves nCtrl at 0 and does
      // nothing.
      const INT nKey = HIWORD(lParam);
      INT nCtrl = 0;
      if (nKey == pTab->m_nKeyNew) nCtrl = kNew;
      if (nKey == pTab->m_nKeyDelete) nCtrl = kDelete;
      if (nKey == pTab->m_nKeyEdit) nCtrl = kEdit;
      HWND hButton = nCtrl ? GetDlgItem(hWnd, nCtrl) : nullptr;
      if (hButton && IsWindowEnabled(hButton)) {
        SetFocus(hButton);
        // The command is posted, so the hot key message finishes before the action starts, which
        // may open a dialog. A high word of 0 in wParam equals BN_CLICKED, so it reads as a button
        // click. A disabled button gets neither focus nor command.
        PostMessageW(hWnd, WM_COMMAND, static_cast<WPARAM>(nCtrl), 0);
      }
      return 0;
    }
    default:
      return 0;
  }
}

void ApiCtrlSetSecurityPkg::OnPaint(const PAINTSTRUCT* pPaint) {
  if (!pPaint) return;
  // The icons are refreshed before the overlap test, because they lie outside the preview and
  // would otherwise be left out when only their part of the page is repainted.
  PaintTabIcons(pPaint);
  const RECT& a = pPaint->rcPaint;
  const RECT& b = m_rcPreview;
  // The preview is drawn only if the paint rectangle really meets it. Edges that merely touch do
  // not count: a paint area ending at x = 100 and a preview starting at 100 give 100 >= 100, and
  // the method returns.
  if (std::max(a.left, b.left) >= std::min(a.right, b.right) || std::max(a.top, b.top) >= std::min(a.bottom, b.bottom))
    return;
  CApiPrinterData* pd = PrinterData();
  CSPKGSettings* pSettings = nullptr;
  // The preview works on a copy of the current definition's bytes, held in a settings object of
  // the matching kind. Type 2 selects the ID tracking layout and its size, other types the
  // watermark layout, so kind, target and length must change together. With no current definition
  // the preview receives a null pointer instead.
  CSPKGSettings settings(m_nSecurityType == 2 ? kSPKGKindIDTracking : kSPKGKindWatermark);
  if (m_pCurrent) {
    std::memcpy(m_nSecurityType == 2 ? static_cast<void*>(settings.GetIDTracking())
                                     : static_cast<void*>(settings.GetWatermark()),
                m_pCurrent->abDefinition,
                m_nSecurityType == 2 ? sizeof(IDTrackingDefinition) : sizeof(SecurityWmarkDefinition));
    pSettings = &settings;
  }
  // Type 0, which resetMenuParam sets when security is off, matches neither branch, so no preview
  // is drawn then.
  if (m_nSecurityType == 1) {
    CDrawPreview preview(m_hWnd, m_pMain, UIManager(), pd, m_pDevMode, pSettings, m_bSecurityOn);
    preview.Draw(pPaint, kPreview);
  } else if (m_nSecurityType == 2) {
    CIDTPreview preview(m_hWnd, m_pMain, UIManager(), pd, m_pDevMode, pSettings, 1);
    preview.Draw(pPaint, kPreview);
  }
}

// ---------------------------------------------------------------------------
// Set-up and reset.

bool ApiCtrlSetSecurityPkg::InitPage() {
  if (m_bInitialised) return true;
  if (!m_pStrings || !m_hWnd) return false;
  CApiPrinterData* pd = PrinterData();
  if (!pd) return false;
  // Texts and the page font.
  SelectDialogFont();
  if (!m_hFont) {
    HDC hdc = GetDC(nullptr);
    const int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    if (hdc) ReleaseDC(nullptr, hdc);
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading, converted from
    // points to pixels. For 9 points this gives -12 at 96 dpi (9 * 96 / 72) and -18 at 144 dpi. If
    // no screen DC can be had, 96 dpi is assumed.
    lf.lfHeight = -MulDiv(m_nFontPoints, dpi, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(m_nFontCharset);
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_EMBEDDED;
    lf.lfQuality = PROOF_QUALITY;
    // The structure was zeroed and the loop stops one place short of LF_FACESIZE, so a long face
    // name is cut and still ends in a terminator.
    for (size_t i = 0; i < m_fontFace.size() && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = m_fontFace[i];
    m_hFont = CreateFontIndirectW(&lf);
  }
  WCHAR wide[260];
  CHAR narrow[260];
  // Controls that the chosen template does not contain are skipped. Hosts for which IsNarrow is
  // true get the narrow text through the A call, the others the wide text.
  for (const auto& t : kPageTexts) {
    HWND h = GetDlgItem(m_hWnd, t.nCtrl);
    if (!h) continue;
    LoadResString(t.uString, wide, narrow);
    if (m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    if (IsNarrow())
      SetWindowTextA(h, narrow);
    else
      SetWindowTextW(h, wide);
  }
  LoadResString(kStrTitle, wide, narrow);
  if (IsNarrow())
    SetWindowTextA(m_hWnd, narrow);
  else
    SetWindowTextW(m_hWnd, wide);
  for (INT id : {kName, kLine1, kLine2, kLine3}) {
    // The limit keeps typed text within kNameChars, the same bound at which CheckTextProperty cuts
    // what it reads back.
    SendDlgItemMessageW(m_hWnd, id, EM_LIMITTEXT, kNameChars, 0);
    if (m_hFont) SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  }
  SetButtonLetters();
  m_pDevMode = pd->GetDevModeW();
  m_pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (!m_pDevMode || !m_pMain) return false;
  // The working copy is loaded only if there is none yet. It has to exist before the stores are
  // created below, because both are handed its address.
  if (!m_pWorking && !LoadPrivateData()) return false;
  GetDlgItemClientRect(m_hWnd, kPreview, &m_rcPreview);
  m_bTabOnFocus = false;
  CHAR a[260];
  LoadResString(8000, m_wszCheckCaption, a);
  LoadResString(8029, m_wszNoName, a);
  LoadResString(8030, m_wszNoText, a);
  // m_pMain must be set by now: the colour mode and the colour lock are read from it. The result
  // lands in m_bColorAllowed, which FillColorList reads.
  ColorsAllowed();
  GetDlgItemClientRect(m_hWnd, kPattern, &m_rcPattern);
  // The custom background pattern of the driver folder.
  m_bCustomPattern = false;
  if (LPCWSTR pszDir = pd->GetDriverDirectory()) {
    // The file is opened only to learn whether it exists, and closed again at once. Directory and
    // name are joined without a separator, so the directory text has to end in one. The flag
    // decides whether FillPatternList offers the entry with value 22.
    std::u16string path = std::u16string(pszDir) + u"VQSWCUBG.BGP";
    HANDLE hFile = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) {
      m_bCustomPattern = true;
      CloseHandle(hFile);
    }
  }
  DWORD dwSolid = 0;
  DWORD cbSolid = sizeof(dwSolid);
  // The option counts only if the value can be read, has the size of a DWORD and is not zero. It
  // adds the entry with value 20 to the pattern list, so it must be known before InitListControls
  // runs.
  m_bSolid = pd->GetPrinterRegData("Zv_SWMSolid", &dwSolid, &cbSolid) && cbSolid == sizeof(dwSolid) && dwSolid;
  m_bClient = pd->IsThisClient();
  m_pSetup = pd->GetPrinterSetup();
  m_pSWMStore = std::make_unique<CSecurityPkgLinkFromToReg>(m_pMain, m_pWorking.get(), pd);
  m_pIDTStore = std::make_unique<CSecurityPkgLinkFromToReg>(m_pMain, m_pWorking.get(), pd);
  // Both stores are told the tab state and the auto-save rule before they load their lists.
  // resetMenuParam keeps the same order when it reloads.
  for (auto* s : {m_pSWMStore.get(), m_pIDTStore.get()}) {
    s->SetTabState(m_bState);
    s->SetNoAutoSave(m_bClient);
  }
  m_pSWMStore->LoadSWMList();
  m_pIDTStore->LoadIDTList();
  m_nSWMCount = m_pSWMStore->GetCount();
  m_nIDTCount = m_pIDTStore->GetCount();
  m_pWorking->dwReserved = 0;
  // This has to be settled before resetMenuParam, which disables the editing controls when it is
  // false. A non-zero m_bState allows editing without asking for the write permission.
  m_bMayEdit = m_bState != 0 || pd->HasWritePermission();
  // The stores were loaded just above, so no reload is asked for; only the controls and flags are
  // brought into line with the working data.
  resetMenuParam(false);
  // The toolbars come first, since SubclassToolbars works on the two handles stored here and
  // passes over a null one.
  m_hStyleToolbar = CreateStyleToolbar();
  m_hAlignToolbar = CreateAlignmentToolbar();
  SubclassToolbars();
  SubclassButtons();
  CreateUnlockButton();
  // Help paths.
  char szDir[520] = {};
  char szHelp[520] = {};
  if (LPCWSTR p = pd->GetDriverDirectory()) WideCharToMultiByte(CP_ACP, 0, p, -1, szDir, 519, nullptr, nullptr);
  if (LPCWSTR p = pd->GetHelpFileName()) WideCharToMultiByte(CP_ACP, 0, p, -1, szHelp, 519, nullptr, nullptr);
  // Both buffers are zeroed and converted with room for 519 characters plus a terminator.
  // Directory and file name are joined as they stand, so the directory has to bring its own
  // trailing separator. A missing directory or name contributes an empty part.
  m_helpPath = std::string(szDir) + szHelp;
  m_contextHelp = m_helpPath;
  const size_t nHelp = std::strlen(szHelp);
  m_bHtmlHelp = false;
  // The last three characters decide the help format, and a name shorter than that is left as the
  // older kind. For HTML Help, "::/" followed by a file name addresses a file inside the compiled
  // help, so the context path differs from the plain help path.
  if (nHelp >= 3 && (std::strcmp(szHelp + nHelp - 3, "CHM") == 0 || std::strcmp(szHelp + nHelp - 3, "chm") == 0)) {
    m_contextHelp += "::/context.txt";
    m_bHtmlHelp = true;
  }
  // The lists are filled before the definition is shown, because SelectFromDefinition can only
  // pick entries that are already there.
  InitListControls();
  RefreshFromDefinition();
  UpdatePageSelection();
  const DWORD dwSetup = m_pSetup ? m_pSetup->sAdminFlags.dwFlags : 0;
  // These are the three conditions under which resetMenuParam disables the definition list. Focus
  // is given only when none of them holds, as a disabled window could not take keyboard input.
  if (!Bit(dwSetup, 18) && !Bit(dwSetup, 19) && !Bit(m_pMain->Vqpm.dwPolicyFlags, 5))
    SetFocus(GetDlgItem(m_hWnd, kDefinitions));
  // The shifts are relative to where the controls stand, so a second run would move them again.
  // The m_bInitialised test at the top of this method keeps it to one run per completed set-up.
  AdjustLayoutForLanguage();
  // Set last on purpose: until now ShowLineSourceText leaves typed line edits uncleared, and
  // RefreshFromDefinition leaves m_bOnInit as it is.
  m_bInitialised = true;
  return true;
}

void ApiCtrlSetSecurityPkg::CreateUnlockButton() {
  CApiPrinterData* pd = PrinterData();
  // One lock picture at most: an existing window, or a missing sheet window to hold it, ends the
  // call.
  if (!pd || !m_hParent || m_hUnlock) return;
  const DWORD dwSetup = m_pSetup ? m_pSetup->sAdminFlags.dwFlags : 0;
  CxImage image;
  HRSRC hRes = FindResourceW(m_hModule, MAKEINTRESOURCEW(kLockPicture), u"PNGS");
  if (!hRes || !image.LoadResource(hRes, CXIMAGE_FORMAT_PNG, m_hModule) || !image.IsValid()) return;
  HBITMAP hBitmap = image.MakeBitmap(nullptr);
  if (!hBitmap) return;
  // The picture appears only if a password is stored and bit 18 of the setup flags, one of the
  // bits that lock the page, is set. Otherwise the bitmap is merely deleted again below.
  if (HasStoredPassword(kIdtPasswordValue) && Bit(dwSetup, 18)) {
    BITMAP bm{};
    GetObjectW(hBitmap, sizeof(bm), &bm);
    SIZE page{};
    GetSize(&page);
    RECT rcOk{}, rcCancel{};
    if (HWND h = GetDlgItem(m_hParent, IDOK)) GetWindowRect(h, &rcOk);
    if (HWND h = GetDlgItem(m_hParent, IDCANCEL)) GetWindowRect(h, &rcCancel);
    // The place is measured from the page width and the sheet's OK and Cancel buttons. With a page
    // 500 wide and both buttons 75 wide, x is 500 - 75 - 150 + 21 = 296. A button that is not
    // found counts as width 0.
    const int x = page.cx - (rcOk.right - rcOk.left) - 2 * (rcCancel.right - rcCancel.left) + 21;
    // Just below the page, wherever the sheet placed it.
    int top = 0;
    if (m_hWnd) {
      RECT rcPage{};
      GetWindowRect(m_hWnd, &rcPage);
      POINT pt{rcPage.left, rcPage.top};
      ScreenToClient(m_hParent, &pt);
      top = pt.y;
    }
    const int y = top + page.cy + 2;
    m_hUnlock = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_BITMAP, x, y, bm.bmWidth,
                                bm.bmHeight, m_hParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUnlockButton)),
                                m_hModule, nullptr);
    if (m_hUnlock) {
      m_lockPicture.CreateFromBitmap(hBitmap);
      // The tab pointer is stored before the window procedure is replaced, because
      // UnlockButtonWndProc looks it up for each message and falls back to default handling while
      // it is missing. The previous procedure is kept so that other messages can be passed on to
      // it.
      SetWindowLongPtrW(m_hUnlock, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      m_pfnUnlockProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(m_hUnlock, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UnlockButtonWndProc)));
      AdjustLockPicturePosition();
    }
  }
  DeleteObject(hBitmap);
}

// Brings flags, lists and controls into line with the working data. With bReload the device mode,
// private data, setup and both stores are fetched anew first; without it, what is already loaded
// is used. Running without a page window is allowed, since the control helpers are then simply
// given a null window.
void ApiCtrlSetSecurityPkg::resetMenuParam(bool bReload) {
  // Without a page window only the state is brought into line.
  CApiPrinterData* pd = PrinterData();
  if (!pd) return;
  if (bReload) {
    m_pDevMode = pd->GetDevModeW();
    m_pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
    if (!m_pWorking) LoadPrivateData();
    m_pSetup = pd->GetPrinterSetup();
    if (!m_pDevMode || !m_pMain || !m_pWorking || !m_pSetup) return;
    // The current definition and the name lists point into the stores' nodes.
    m_pCurrent = nullptr;
    m_swmNames.clear();
    m_idtNames.clear();
    // Each store is emptied after the pointers into it have been dropped, and then loaded again
    // below. Changing that order would leave m_pCurrent or the name lists pointing at removed
    // nodes.
    for (auto* s : {m_pSWMStore.get(), m_pIDTStore.get()}) {
      if (!s) continue;
      s->SetTabState(m_bState);
      s->SetNoAutoSave(m_bClient);
      s->RemoveAll();
    }
    if (m_pSWMStore) m_pSWMStore->LoadSWMList(), m_nSWMCount = m_pSWMStore->GetCount();
    if (m_pIDTStore) m_pIDTStore->LoadIDTList(), m_nIDTCount = m_pIDTStore->GetCount();
  }
  if (!m_pWorking || !m_pMain) return;
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  // The working data gives the switch, but a setup whose bPdlId is 7 turns security off on the
  // page regardless. m_bSecurityOff is kept as its exact opposite, and m_nSecurityType below
  // becomes 0 whenever security is off.
  m_bSecurityOn = m_pWorking->bSecurityOn != 0;
  if (pSetup && pSetup->bPdlId == 7) m_bSecurityOn = false;
  m_bSecurityOff = !m_bSecurityOn;
  const ModelHeader mh(pd->GetModelHeader());
  SendDlgItemMessageW(m_hWnd, kPageList, EM_LIMITTEXT, kPageListChars, 0);
  // The name lists are rebuilt before FillWatermarkCombo runs, so that nothing from before a
  // reload is left in them.
  RebuildNameLists();
  m_bCover = m_pWorking->bPrintOnCover != 0;
  CheckDlgButton(m_hWnd, kCover, m_bCover ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItemClientRect(m_hWnd, kPreview, &m_rcPreview);
  HasStoredPassword(kIdtPasswordValue);
  m_nSecurityType = m_bSecurityOn ? m_pWorking->nSecurityType : 0;
  FillWatermarkCombo();
  if (m_pSWMStore) {
    m_pSWMStore->NormalizeColors();
    m_pSWMStore->RestrictColors();
  }
  const DWORD dwSetup = pSetup ? pSetup->sAdminFlags.dwFlags : 0;
  // Setup bits 18 and 19 and policy bit 5 each lock the page on their own, and they are tested
  // first so that the later branches cannot enable it again. The definition list is handled
  // separately from LockControls and UpdateControls in each branch.
  if (Bit(dwSetup, 18) || Bit(dwSetup, 19) || Bit(m_pMain->Vqpm.dwPolicyFlags, 5)) {
    LockControls(m_hWnd);
    DisableDlgItem(m_hWnd, kDefinitions);
  } else if (Bit(dwSetup, 16) && (m_pMain->dwJobRetention & 0xFFFFFu) == 10) {
    if (mh.DeviceClassNibble() == 2 && (mh.ModelNumber() == 39 || mh.ModelNumber() >= 42)) {
      UpdateControls(m_hWnd, true);
      EnableDlgItem(m_hWnd, kDefinitions);
    } else {
      LockControls(m_hWnd);
      DisableDlgItem(m_hWnd, kDefinitions);
    }
  } else {
    UpdateControls(m_hWnd, true);
    EnableDlgItem(m_hWnd, kDefinitions);
  }
  // This has to follow the branches above, because UpdateControls and the enabling of the
  // definition list would undo it. The list includes kDefinitions and kCover, so a user who may
  // not edit cannot choose another definition here either.
  if (!m_bMayEdit && m_pSWMStore)
    for (INT id : kEditingControls) DisableDlgItem(m_hWnd, id);
  if (bReload) {
    DebugPrint("*************** m_bOnInit resetMenuParam SecPkg **************\n");
    m_bOnInit = false;
  }
}

// The lists refer to entries inside the stores, so they must be rebuilt whenever a store has been
// reloaded or its entries have changed. The numbers 1 and 2 are the same type numbers that
// m_nSecurityType uses. A store that does not exist leaves its list empty.
void ApiCtrlSetSecurityPkg::RebuildNameLists() {
  m_swmNames.clear();
  m_idtNames.clear();
  if (m_pSWMStore) m_pSWMStore->CopyEntriesTo(&m_swmNames, 1);
  if (m_pIDTStore) m_pIDTStore->CopyEntriesTo(&m_idtNames, 2);
}

// Shifts and widens controls for languages whose texts need more room. The amounts are relative,
// so each call adds to the last one. Three sets exist, for high, medium and normal screen
// resolution, and a language without a case keeps the template's layout.
void ApiCtrlSetSecurityPkg::AdjustLayoutForLanguage() {
  CApiPrinterData* pd = PrinterData();
  if (!pd || !m_hWnd) return;
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  WORD wLanguage = pSetup ? pd->GetLanguageId() : 0;
  // The user's language counts only while its flag is set. The result also replaces m_wLanguage,
  // and without a setup record it becomes 0, which matches no case below.
  if (pSetup && pSetup->bUserSetChange) wLanguage = LOWORD(pSetup->dwUserLangID);
  m_wLanguage = wLanguage;
  const BYTE b = static_cast<BYTE>(wLanguage & 0xFF);
  HWND w = m_hWnd;
  // The source lists grow by a, and the edits beside them move right by a and shrink by a, so
  // their right edge stays put. With a = 30, an edit from x = 100 to 300 ends up from 130 to 300.
  auto LineSources = [&](INT a) {
    for (INT id : {kLineSource1, kLineSource2, kLineSource3}) ResizeDlgItemBy(w, id, a, 0);
    for (INT id : {kLine1, kLine2, kLine3}) {
      MoveDlgItemBy(w, id, a, 0);
      ResizeDlgItemBy(w, id, -a, 0);
    }
  };
  // The four lists grow by a; those of the right-hand column, their labels and the contrast
  // picture also move by a, so that the widened left column does not run into them.
  auto PatternGroup = [&](INT a) {
    for (INT id : {kPattern, kColor, kDensity, kContrast}) ResizeDlgItemBy(w, id, a, 0);
    for (INT id : {kColor, kContrast, kColorLabel, kContrastLabel, kContrastPicture}) MoveDlgItemBy(w, id, a, 0);
  };
  auto Footer = [&](INT a) {
    ResizeDlgItemBy(w, kFooter, a, 0);
    MoveDlgItemBy(w, kAlignToolbar, a, 0);
  };
  // The box moves up by 10 and grows in height by a, which gives its text room for more lines, and
  // it gains 25 in width.
  auto Guard = [&](INT a) {
    MoveDlgItemBy(w, kGuard, 0, -10);
    ResizeDlgItemBy(w, kGuard, 25, a);
  };
  // Only the opened lists become wider; the closed boxes keep their size. This suits long entries
  // where the page has no room for a wider control.
  auto DropWidths = [&](INT nLines, INT nOnto) {
    for (INT id : {kLineSource1, kLineSource2, kLineSource3})
      SendDlgItemMessageW(w, id, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(nLines), 0);
    SendDlgItemMessageW(w, kPrintOnto, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(nOnto), 0);
  };
  // The footer check box grows by t and the alignment toolbar next to it moves by the same amount,
  // so the gap between them stays as it was.
  auto Tail = [&](INT t) {
    ResizeDlgItemBy(w, kFooter, t, 0);
    MoveDlgItemBy(w, kAlignToolbar, t, 0);
  };
  if (pd->IsHighDpiScreen()) {
    switch (b) {
      case 30:
        Guard(15);
        Tail(70);
        break;
      case 3:
      case 6:
      case 10:
      case 14:
      case 20:
      case 25:
      case 29:
        Tail(10);
        break;
      case 22:
        // The low byte alone does not tell variants of a language apart: 2070 is 8 * 256 + 22, so
        // it reaches case 22 together with other IDs. The full ID is compared where only that
        // variant needs the shift.
        if (wLanguage == 2070) Tail(10);
        break;
      default:
        break;
    }
  } else if (pd->IsMediumDpiScreen()) {
    switch (b) {
      case 12:
        DropWidths(200, 250);
        break;
      case 10:
      case 14:
      case 18:
      case 30:
        Tail(10);
        break;
      case 22:
        if (wLanguage == 2070) Tail(10);
        break;
      default:
        break;
    }
  } else {
    switch (b) {
      case 3:
        LineSources(5);
        ResizeDlgItemBy(w, kPrintOnto, 33, 0);
        ResizeDlgItemBy(w, kPageList, 33, 0);
        SendDlgItemMessageW(w, kPrintOnto, CB_SETDROPPEDWIDTH, 130, 0);
        PatternGroup(15);
        Tail(80);
        break;
      case 22:
        LineSources(30);
        ResizeDlgItemBy(w, kPrintOnto, 63, 0);
        ResizeDlgItemBy(w, kPageList, 38, 0);
        if (wLanguage == 2070) {
          PatternGroup(25);
          ResizeDlgItemBy(w, kFooter, 50, 15);
          MoveDlgItemBy(w, kAlignToolbar, 50, 0);
          MoveDlgItemBy(w, kOverprint, 0, 8);
          MoveDlgItemBy(w, 1044, 0, 8);
        } else {
          PatternGroup(15);
          Footer(50);
          ResizeDlgItemBy(w, kPrintSample, 30, 0);
        }
        break;
      case 42:
        PatternGroup(15);
        Footer(50);
        DropWidths(160, 250);
        break;
      case 5:
      case 6:
      case 7:
      case 8:
      case 10:
      case 11:
      case 12:
      case 16:
      case 19:
      case 20:
      case 21:
      case 24:
      case 25:
      case 30:
      case 31:
        Tail(30);
        break;
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// The cover rule and the page list.

bool ApiCtrlSetSecurityPkg::IsCoverChoiceFree() {
  if (!m_pMain) return true;
  const WORD wSource = m_pMain->Cover.wSource;
  const WORD wKind = static_cast<WORD>(wSource >> 1);
  return !Bit(m_pMain->Cover.dwPrintSides, 2) && (!(wSource & 1u) || (wKind != 279 && wKind != 280));
}

bool ApiCtrlSetSecurityPkg::IsFirstPageListed() {
  if (!m_pWorking) return false;
  return IsPageInList(1, m_pWorking->szPageList, sizeof(m_pWorking->szPageList));
}

// Matters only once IsCoverChoiceFree has said no; it then decides which way the box is forced. On
// needs all of this: bit 2 of dwPrintSides, a kind other than 279 and 280, and a page mode that
// reaches the first page. Modes 0 and 1 do, mode 3 does when page 1 is in the list, and mode 2
// does not.
bool ApiCtrlSetSecurityPkg::GetForcedCoverState() {
  if (!m_pMain || !m_pWorking) return false;
  const WORD wKind = static_cast<WORD>(m_pMain->Cover.wSource >> 1);
  const INT nMode = m_pWorking->nPageMode;
  const bool bFirst = nMode == 0 || nMode == 1 || (nMode == 3 && IsFirstPageListed());
  return wKind != 279 && wKind != 280 && bFirst && Bit(m_pMain->Cover.dwPrintSides, 2);
}

// The check mark, m_bCover and the working data are changed together, so that what is shown and
// what is stored agree, and the box is disabled because the user has no say. ForceCoverOff is its
// mirror image.
void ApiCtrlSetSecurityPkg::ForceCoverOn() {
  CheckDlgButton(m_hWnd, kCover, BST_CHECKED);
  m_bCover = true;
  if (m_pWorking) m_pWorking->bPrintOnCover = 1;
  DisableDlgItem(m_hWnd, kCover);
}

void ApiCtrlSetSecurityPkg::ForceCoverOff() {
  CheckDlgButton(m_hWnd, kCover, BST_UNCHECKED);
  m_bCover = false;
  if (m_pWorking) m_pWorking->bPrintOnCover = 0;
  DisableDlgItem(m_hWnd, kCover);
}

// While the choice is free, only the enabled state follows bEnable and the user's tick is left
// alone. Once it is forced, bEnable is ignored and the box ends up disabled. Call this again after
// a change of cover source, page mode or page list, since the result hangs on them.
void ApiCtrlSetSecurityPkg::UpdateCoverCheckbox(bool bEnable) {
  if (!m_hWnd) return;
  if (IsCoverChoiceFree()) {
    EnableWindow(GetDlgItem(m_hWnd, kCover), bEnable);
    return;
  }
  if (GetForcedCoverState())
    ForceCoverOn();
  else
    ForceCoverOff();
}

// Writes the text a source stands for at this moment into the caller's buffer; both callers
// provide 401 characters. False means a source without a text to fetch here, such as typed text or
// the job name, and the callers then leave the definition untouched. On narrow hosts the date and
// time calls fill the narrow buffer, which is widened afterwards.
bool ApiCtrlSetSecurityPkg::SourceText(CSPKGSettings& s, DWORD dwSource, LPWSTR text) {
  const BYTE bAnsi = IsNarrow() ? 1 : 0;
  CHAR narrow[401] = {};
  switch (dwSource) {
    case kSPKGSourceComputerName:
      s.GetComputerName(text, 260, bAnsi);
      break;
    case kSPKGSourceMACAddress:
      s.GetMACAddress(text);
      break;
    case kSPKGSourceDateTime:
      s.GetDateTimeString(text, narrow, bAnsi, 400);
      if (bAnsi) CopyStringToWide(narrow, text);
      break;
    case kSPKGSourceUserName:
      s.GetUserName(text, 260, bAnsi);
      break;
    case kSPKGSourceDate:
      s.GetDateFormat(text, narrow, bAnsi, 400);
      if (bAnsi) CopyStringToWide(narrow, text);
      break;
    case kSPKGSourceIPAddress:
      // The address is looked up through the printer data, so it must be handed over before
      // GetIPAddress is called.
      s.SetPrinterData(PrinterData());
      s.GetIPAddress(text);
      break;
    case kSPKGSourceTime:
      s.GetTimeFormat(text, narrow, bAnsi, 400);
      if (bAnsi) CopyStringToWide(narrow, text);
      break;
    default:
      return false;
  }
  text[kSPKGTextChars - 1] = 0;
  return true;
}

void ApiCtrlSetSecurityPkg::SetLineSourceText(INT nLine, DWORD dwSource) {
  if (!m_pCurrent || nLine < 1 || nLine > 3) return;
  CSPKGSettings s(kSPKGKindWatermark);
  std::memcpy(s.GetWatermark(), m_pCurrent->abDefinition, sizeof(SecurityWmarkDefinition));
  WCHAR text[401] = {};
  if (!SourceText(s, dwSource, text)) return;
  CopyWide(m_pCurrent->Watermark()->wszLine[nLine - 1], text);
}

// The ID tracking counterpart of SetLineSourceText, with slots 1 to 9 mapped to array indexes 0 to
// 8. The caller must be sure that the current definition is of the ID tracking kind, because its
// type is not checked here.
void ApiCtrlSetSecurityPkg::SetItemSourceText(INT nSlot, DWORD dwSource) {
  if (!m_pCurrent || nSlot < 1 || nSlot > 9) return;
  CSPKGSettings s(kSPKGKindIDTracking);
  std::memcpy(s.GetIDTracking(), m_pCurrent->abDefinition, sizeof(IDTrackingDefinition));
  WCHAR text[401] = {};
  if (!SourceText(s, dwSource, text)) return;
  CopyWide(m_pCurrent->IDTracking()->wszItem[nSlot - 1], text);
}

// ---------------------------------------------------------------------------
// The page's DEVMODE copy.

bool ApiCtrlSetSecurityPkg::AllocPageDevMode(DWORD cbSize) {
  void* p = nullptr;
  HGLOBAL h = nullptr;
  // The new block is obtained before the old one is released, so a failed allocation leaves the
  // previous handle and pointer valid.
  if (!AllocGlobalBlock(&p, &h, cbSize)) return false;
  if (m_hPageDevMode) FreeGlobalBlock(m_hPageDevMode);
  m_hPageDevMode = h;
  m_pPageDevMode = static_cast<DEVMODEW*>(p);
  return true;
}

// Builds a wide DEVMODE from a narrow one. The fixed part grows from 156 to 220 bytes because the
// two name fields of 32 characters each double in size, which moves what follows them. The numeric
// fields are therefore copied in two stretches, the names are converted separately, and the
// driver's private bytes are appended.
bool ApiCtrlSetSecurityPkg::ConvertDevModeAToW(const DEVMODEA* pSource) {
  if (!pSource) return false;
  constexpr DWORD kWideSize = 220;
  if (!AllocPageDevMode(kWideSize + pSource->dmDriverExtra)) return false;
  const BYTE* src = reinterpret_cast<const BYTE*>(pSource);
  BYTE* dst = reinterpret_cast<BYTE*>(m_pPageDevMode);
  // These 36 bytes run from the driver version up to the form name: offset 34 in the narrow
  // layout, 66 in the wide one. They include the source's dmSize and dmDriverExtra, which is why
  // both are set again further down.
  std::memcpy(dst + 66, src + 34, 36);
  const DWORD cbSourcePublic = pSource->dmSize;
  // The stretch behind the form name is copied only as far as the source has it. A dmSize of 148
  // gives 148 - 102 = 46 bytes and the full 156 gives 54, which exactly fills the wide layout from
  // 166 to 220. Larger sizes are capped at 156.
  if (cbSourcePublic > 102) std::memcpy(dst + 166, src + 102, std::min<DWORD>(cbSourcePublic, 156) - 102);
  char name[33] = {};
  // The narrow name may fill its 32 bytes without a terminator, so it goes through a 33-byte
  // buffer whose last byte stays zero.
  std::memcpy(name, pSource->dmDeviceName, 32);
  MultiByteToWideChar(m_uCodePage, 0, name, -1, m_pPageDevMode->dmDeviceName, 32);
  m_pPageDevMode->dmDeviceName[31] = 0;
  std::memcpy(name, pSource->dmFormName, 32);
  MultiByteToWideChar(m_uCodePage, 0, name, -1, m_pPageDevMode->dmFormName, 32);
  m_pPageDevMode->dmFormName[31] = 0;
  m_pPageDevMode->dmSpecVersion = 0x401;
  m_pPageDevMode->dmSize = kWideSize;
  m_pPageDevMode->dmDriverExtra = 0;
  if (pSource->dmDriverExtra) {
    // The private data begins right after the source's public part, at its own dmSize, and goes to
    // offset 220 here. The allocation above already counted these bytes, and dmDriverExtra is set
    // only once they are in place.
    std::memcpy(dst + kWideSize, src + cbSourcePublic, pSource->dmDriverExtra);
    m_pPageDevMode->dmDriverExtra = pSource->dmDriverExtra;
  }
  return true;
}

bool ApiCtrlSetSecurityPkg::LoadPageDevMode() {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return false;
  if (IsNarrow()) {
    // The printer's DEVMODE comes narrow on such hosts.
    return ConvertDevModeAToW(reinterpret_cast<const DEVMODEA*>(pd->GetPrinterInfoDevMode()));
  }
  m_pPageDevMode = pd->GetDefaultSettingFromRegW();
  return m_pPageDevMode != nullptr;
}

// ---------------------------------------------------------------------------
// Lists.

bool ApiCtrlSetSecurityPkg::ColorsAllowed() {
  CApiPrinterData* pd = PrinterData();
  m_bColorAllowed = false;
  if (!pd) return false;
  const ModelHeader mh(pd->GetMDRecord(1, 0));
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  const DWORD s16 = pSetup ? pSetup->sAdminFlags.dwFlags : 0;
  const DWORD s8 = pSetup ? pSetup->dwOptionFlags : 0;
  const WORD wMode = m_pMain ? static_cast<WORD>(m_pMain->Color.wColorMode & 7u) : 0;
  const WORD w428 = m_pMain ? m_pMain->Color.wFlags : 0;
  if (!mh.IsColorDevice()) return false;
  if (Bit(s16, 7) && m_pMain && m_pMain->bColorLockReleased == 0) return false;
  if (mh.HonoursColourLockOption() && Bit(s8, 10)) return false;
  // The mode is the low three bits of wColorMode. Mode 2 rules colour out; mode 3 does so only
  // together with bit 6 of the colour flags.
  if (wMode == 2 || (wMode == 3 && Bit(w428, 6))) return false;
  m_bColorAllowed = true;
  return true;
}

// Gives the lists their font and first contents. ColorsAllowed comes first because FillColorList
// offers only one entry while m_bColorAllowed is false. Selecting the entries is left to
// RefreshFromDefinition.
void ApiCtrlSetSecurityPkg::InitListControls() {
  if (!PrinterData() || !m_hWnd) return;
  ColorsAllowed();
  for (INT id : {kDefinitions, kFont, kSize, kAngleList, kDensity, kPrintOnto, kPattern, kColor, kContrast})
    if (m_hFont) SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  GetDlgItemClientRect(m_hWnd, kContrast, &m_rcContrast);
  GetDlgItemClientRect(m_hWnd, kDensity, &m_rcDensity);
  FillLineSourceLists(m_hWnd);
  FillFontList(m_hWnd);
  FillSizeList(m_hWnd);
  FillAngleList(m_hWnd);
  FillShadingList(m_hWnd);
  FillPrintOntoList(m_hWnd);
  FillColorList(m_hWnd);
  FillPatternList(m_hWnd);
  FillContrastList(m_hWnd);
}

void ApiCtrlSetSecurityPkg::FillLineSourceLists(HWND hPage) {
  m_lineSources.clear();
  // The numbers are the values kept in nLineSource, and ShowLineSources finds the entry by that
  // number. The string IDs do not run parallel to the values (8080 goes with 0, 8079 with 1, 8070
  // with 2), so the pairs have to be kept together.
  const struct {
    UINT id;
    DWORD v;
  } kItems[] = {{8080, 0}, {8079, 1}, {8070, 2}, {8071, 3}, {8072, 4}, {8073, 5},
                {8074, 6}, {8075, 7}, {8076, 8}, {8077, 9}, {8078, 10}};
  for (const auto& e : kItems) AddItem(&m_lineSources, this, e.id, e.v);
  for (INT id : {kLineSource1, kLineSource2, kLineSource3}) FillCombo(hPage, id, m_lineSources);
}

// The number beside each string is what goes into nFontSize. SelectFromDefinition looks for
// exactly these values, so another size stored in a definition is replaced by the first entry.
void ApiCtrlSetSecurityPkg::FillSizeList(HWND hPage) {
  m_sizes.clear();
  AddItem(&m_sizes, this, 8090, 36);
  AddItem(&m_sizes, this, 8091, 48);
  AddItem(&m_sizes, this, 8092, 72);
  FillCombo(hPage, kSize, m_sizes);
}

void ApiCtrlSetSecurityPkg::FillAngleList(HWND hPage) {
  m_angles.clear();
  const DWORD kAngles[] = {0, 30, 45, 60, 90, 120, 135, 150, 180};
  // The strings must lie in the order of the angles: index 3 takes string 8103 and the value 60.
  for (UINT i = 0; i < 9; ++i) AddItem(&m_angles, this, 8100 + i, kAngles[i]);
  FillCombo(hPage, kAngleList, m_angles);
}

void ApiCtrlSetSecurityPkg::FillShadingList(HWND hPage) {
  m_shadings.clear();
  AddItem(&m_shadings, this, 8140, 0);
  AddItem(&m_shadings, this, 8145, 1);
  AddItem(&m_shadings, this, 8144, 2);
  FillCombo(hPage, kDensity, m_shadings);
}

void ApiCtrlSetSecurityPkg::FillContrastList(HWND hPage) {
  m_contrasts.clear();
  for (UINT i = 0; i < 9; ++i) AddItem(&m_contrasts, this, 8415 + i, i);
  FillCombo(hPage, kContrast, m_contrasts);
}

void ApiCtrlSetSecurityPkg::FillPrintOntoList(HWND hPage) {
  HWND h = GetDlgItem(hPage, kPrintOnto);
  if (!h) return;
  SendMessageW(h, CB_RESETCONTENT, 0, 0);
  for (UINT i = 0; i < 4; ++i) {
    WCHAR wide[260] = {};
    CHAR narrow[260] = {};
    LoadResString(8003 + i, wide, narrow);
    // The resource texts may carry a keyboard marker, which a combo box would show as a plain
    // character, so it is removed by the rule of the page's language first.
    StripSecurityMnemonic(wide, LanguageByte());
    // A text of another script's form (the English fallback on a
    // right-to-left or Asian page) keeps no marker either.
    for (const WCHAR* p = wide; *p; ++p)
      if (*p == u'&') {
        StripSecurityMnemonic(wide, 9);
        break;
      }
    const LRESULT n = SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
    if (n < 0) return;
    SendMessageW(h, CB_SETITEMDATA, static_cast<WPARAM>(n), i);
  }
}

void ApiCtrlSetSecurityPkg::FillColorList(HWND hPage) {
  m_colors.clear();
  auto Add = [&](UINT id, DWORD cr) {
    SecurityColorItem c{};
    WCHAR wide[260] = {};
    CHAR narrow[260] = {};
    LoadResString(id, wide, narrow);
    CopyWide(c.wszName, wide);
    c.crColor = cr;
    c.dwNameId = id;
    m_colors.push_back(c);
  };
  Add(1870, 0x000000);
  // The further colours are offered only when m_bColorAllowed is set, so ColorsAllowed must have
  // run since the last change of colour mode. A definition that names a colour no longer in the
  // list is moved to the first entry by SelectFromDefinition.
  if (m_bColorAllowed) {
    Add(1875, 0xFFFF00);
    Add(1877, 0xFF00FF);
  }
  HWND h = GetDlgItem(hPage, kColor);
  if (!h) return;
  SendMessageW(h, CB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < m_colors.size(); ++i) {
    const LRESULT n = SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_colors[i].wszName));
    if (n < 0) return;
    // Here the item data is the position in m_colors and not the colour itself, so m_colors must
    // not be reordered without filling the list again.
    SendMessageW(h, CB_SETITEMDATA, static_cast<WPARAM>(n), i);
  }
}

// With the guard on, the list shrinks to the one entry with value 21; otherwise it holds the
// ordinary patterns and up to two that depend on this printer and driver folder. m_bGuardOn has to
// be right before the call, which is why RefreshFromDefinition sets it first. The table's order is
// the order in which entries are added, not that of the values.
void ApiCtrlSetSecurityPkg::FillPatternList(HWND hPage) {
  m_patterns.clear();
  if (m_bGuardOn) {
    AddItem(&m_patterns, this, 8383, 21);
  } else {
    const struct {
      UINT id;
      DWORD v;
    } kItems[] = {{8127, 7},  {8120, 0},  {8121, 1},  {8125, 5},  {8126, 6},  {8122, 2},  {8124, 4},
                  {8123, 3},  {8360, 8},  {8361, 9},  {8362, 10}, {8363, 11}, {8364, 12}, {8365, 13},
                  {8366, 14}, {8367, 15}, {8368, 16}, {8369, 17}, {8370, 18}, {8371, 19}};
    for (const auto& e : kItems) AddItem(&m_patterns, this, e.id, e.v);
    if (m_bSolid) AddItem(&m_patterns, this, 8372, 20);
    if (m_bCustomPattern) AddItem(&m_patterns, this, 8373, 22);
  }
  FillCombo(hPage, kPattern, m_patterns);
}

namespace {
// Compares two names with the letters A to Z folded to lower case; other bytes must match exactly.
// The result therefore does not depend on the process locale.
bool SameFace(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char ca = a[i], cb = b[i];
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  return true;
}

// Returning 1 continues the enumeration and 0 ends it, which happens only without a list to fill.
// Fonts that are not TrueType are passed over, as are names beginning with '@', the variants for
// vertical writing. The linear search drops faces already found, including those from the earlier
// pass over another character set.
int EnumFontProc(const LOGFONTA* plf, const TEXTMETRICA* /*ptm*/, DWORD dwType, LPARAM lParam) {
  auto* pFonts = reinterpret_cast<std::vector<std::string>*>(lParam);
  if (!pFonts) return 0;
  if (!(dwType & TRUETYPE_FONTTYPE) || !plf) return 1;
  std::string face(plf->lfFaceName, strnlen(plf->lfFaceName, LF_FACESIZE));
  if (face.empty() || face[0] == '@') return 1;
  for (const std::string& f : *pFonts)
    if (SameFace(f, face)) return 1;
  pFonts->push_back(face);
  return 1;
}
}  // namespace

void ApiCtrlSetSecurityPkg::FillFontList(HWND hPage) {
  m_fonts.clear();
  // The faces of the system's character set first, then those of ANSI_CHARSET
  // that are not listed yet.
  HDC hdc = GetDC(hPage);
  if (hdc) {
    for (const INT nCharset : {CodePageToCharset(GetACP()), static_cast<INT>(ANSI_CHARSET)}) {
      LOGFONTA lf{};
      lf.lfCharSet = static_cast<BYTE>(nCharset);
      EnumFontFamiliesExA(hdc, &lf, EnumFontProc, reinterpret_cast<LPARAM>(&m_fonts), 0);
    }
    ReleaseDC(hPage, hdc);
  }
  // Sorting must come before the combo box is filled, because each entry's item data is its index
  // in m_fonts. Without a DC the vector is empty and so is the box.
  std::sort(m_fonts.begin(), m_fonts.end());
  HWND h = GetDlgItem(hPage, kFont);
  if (!h) return;
  SendMessageW(h, CB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    WCHAR wide[LF_FACESIZE + 1] = {};
    // The faces were enumerated as narrow names and are widened with the page's code page, the
    // same one SelectFromDefinition uses for the definition's font. A different code page in one
    // of the two places would make the search miss names outside ASCII.
    MultiByteToWideChar(m_uCodePage, 0, m_fonts[i].c_str(), -1, wide, LF_FACESIZE);
    const LRESULT n = SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
    if (n < 0) break;
    SendMessageW(h, CB_SETITEMDATA, static_cast<WPARAM>(n), i);
  }
  SetDroppedWidth(hPage, kFont);
}

// A code page the table lacks yields DEFAULT_CHARSET, for which the font enumeration reports faces
// of every character set.
INT ApiCtrlSetSecurityPkg::CodePageToCharset(UINT uCodePage) {
  static const struct {
    UINT uCodePage;
    INT nCharset;
  } kTable[] = {{1, 255},    {42, 2},     {866, 204},  {874, 222},  {932, 128},  {936, 134},
                {949, 129},  {950, 136},  {1250, 238}, {1252, 163}, {1253, 161}, {1254, 162},
                {1255, 177}, {1256, 178}, {1257, 186}, {1361, 130}};
  for (const auto& e : kTable)
    if (e.uCodePage == uCodePage) return e.nCharset;
  return DEFAULT_CHARSET;
}

// Replaces a default face by its localised name from the strings. Both language and face must
// match: language byte 17 with "MS PGothic" reads string 1885, while the same face under another
// language returns false. The buffer is written only if the new name fits with its terminator; in
// the failing cases it keeps its old contents.
bool ApiCtrlSetSecurityPkg::TranslateFontName(LPSTR pszName, size_t cbName) {
  CApiPrinterData* pd = PrinterData();
  if (!pd || !pszName || cbName == 0) return false;
  static const struct {
    BYTE bLanguage;
    const char* pszFace;
    UINT uString;
  } kTable[] = {{17, "MS PGothic", 1885}, {18, "Gulim", 1888}, {192, "SimSun", 1886}, {193, "MingLiU", 1887}};
  const BYTE bLanguage = LOBYTE(pd->GetLanguageId());
  for (const auto& e : kTable) {
    if (e.bLanguage != bLanguage || std::strcmp(pszName, e.pszFace) != 0) continue;
    WCHAR wsz[401] = {};
    if (pd->GetString(e.uString, wsz, 400, nullptr, 0) <= 0) return false;
    char sz[401] = {};
    if (WideCharToMultiByte(m_uCodePage, 0, wsz, -1, sz, sizeof sz, nullptr, nullptr) <= 0) return false;
    if (std::strlen(sz) >= cbName) return false;
    std::memcpy(pszName, sz, std::strlen(sz) + 1);
    return true;
  }
  return false;
}

INT ApiCtrlSetSecurityPkg::MeasureTextOutline(HWND hWnd, LPCWSTR pszText) {
  if (!m_hFont || !hWnd || !pszText) return 0;
  HDC hdc = GetDC(hWnd);
  if (!hdc) return 0;
  HGDIOBJ hOld = SelectObject(hdc, m_hFont);
  // In transparent mode only the glyph outlines enter the path; an opaque background would add the
  // text's box and distort the measurement.
  const int nMode = SetBkMode(hdc, TRANSPARENT);
  INT nExtent = 0;
  size_t cch = 0;
  while (pszText[cch]) ++cch;
  if (BeginPath(hdc)) {
    TextOutW(hdc, 0, 0, pszText, static_cast<int>(cch));
    if (EndPath(hdc) && FlattenPath(hdc)) {
      const int n = GetPath(hdc, nullptr, nullptr, 0);
      if (n > 0) {
        std::vector<POINT> points(static_cast<size_t>(n));
        std::vector<BYTE> types(static_cast<size_t>(n));
        // The first GetPath call with size 0 only reports the number of points, so that the two
        // vectors can be sized for the second one. If the second count differs, the extent stays
        // 0.
        if (GetPath(hdc, points.data(), types.data(), n) == n) {
          LONG xMin = points[0].x, xMax = points[0].x;
          for (const POINT& pt : points) {
            xMin = std::min(xMin, pt.x);
            xMax = std::max(xMax, pt.x);
          }
          // The leftmost ink position is added to the rightmost one, so the gap in front of the
          // text is allowed for behind it too: ink from 2 to 100 gives 102. Text without outlines,
          // such as blanks, gives 0.
          nExtent = static_cast<INT>(xMax + xMin);
        }
      }
    }
  }
  SetBkMode(hdc, nMode);
  SelectObject(hdc, hOld);
  ReleaseDC(hWnd, hdc);
  return nExtent;
}

// Makes the opened definition list wide enough for its longest name, but no narrower than the
// closed box. With outlines of 130 and 180 the widest becomes 180 + 20 = 200; a closed box of 120
// plus a 17 wide button is 137, so 200 is used. An entry whose text cannot be read is left out.
void ApiCtrlSetSecurityPkg::SetDefinitionDropWidth() {
  HWND h = m_hWnd ? GetDlgItem(m_hWnd, kDefinitions) : nullptr;
  if (!h) return;
  INT nWidest = 0;
  const LRESULT nCount = SendMessageW(h, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < nCount; ++i) {
    const LRESULT cch = SendMessageW(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (cch < 0) continue;
    std::vector<WCHAR> text(static_cast<size_t>(cch) + 1, 0);
    if (SendMessageW(h, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data())) < 0) continue;
    nWidest = std::max(nWidest, MeasureTextOutline(h, text.data()) + 20);
  }
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  LONG cx = 0;
  if (GetComboBoxInfo(h, &info))
    cx = (info.rcItem.right - info.rcItem.left) + (info.rcButton.right - info.rcButton.left);
  if (cx < nWidest) cx = nWidest;
  SendMessageW(h, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(cx), 0);
}

void ApiCtrlSetSecurityPkg::SetDroppedWidth(HWND hDlg, INT nCtrlId) {
  HWND h = GetDlgItem(hDlg, nCtrlId);
  if (!h) return;
  RECT rc{};
  if (!GetDlgItemClientRect(hDlg, nCtrlId, &rc)) return;
  CApiPrinterData* pd = PrinterData();
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  WORD wLanguage = 0;
  if (pSetup) wLanguage = pSetup->bUserSetChange ? LOWORD(pSetup->dwUserLangID) : pd->GetLanguageId();
  const BYTE bLanguage = LOBYTE(wLanguage);
  // The width is the closed box plus a margin and the vertical scroll bar. For a box 100 wide and
  // a scroll bar of 17 that makes 100 + 13 + 2 + 17 = 132, or 144 with language byte 17 or 192.
  LONG cx = rc.right - rc.left + ((bLanguage == 17 || bLanguage == 192) ? 25 : 13) + 2;
  const INT cxScroll = GetSystemMetrics(SM_CXVSCROLL);
  if (cxScroll > 0) cx += cxScroll;
  SendMessageW(h, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(cx), 0);
}

DWORD ApiCtrlSetSecurityPkg::PropertyValue(INT nProperty, DWORD dwDefault) {
  if (!m_pCurrent || m_nSecurityType == 2) return dwDefault;
  const SecurityWmarkDefinition* d = m_pCurrent->Watermark();
  switch (nProperty) {
    case 4:
    case 5:
    case 6:
      return d->nLineSource[nProperty - 4];
    case 11:
      return d->nFontSize;
    case 12:
      return d->dwFontStyle;
    case 14:
      return static_cast<DWORD>(d->nAngle);
    case 15:
      return d->bFooter;
    case 16:
      return d->nFooterAlign;
    case 17:
      return d->nPattern;
    case 18:
      return d->nShading;
    case 19:
      return d->nContrast;
    case 20:
      return d->bOverprint;
    case 21:
      return d->bOverprintUser;
    case 23:
      return d->nType;
    default:
      return dwDefault;
  }
}

// Changes only the current definition in memory; no control is updated here. Byte-sized fields
// keep the low 8 bits of v. Calls without a definition or for ID tracking are ignored, as those
// bytes have another layout.
void ApiCtrlSetSecurityPkg::SetPropertyValue(INT nProperty, DWORD v) {
  if (!m_pCurrent || m_nSecurityType == 2) return;
  SecurityWmarkDefinition* d = m_pCurrent->Watermark();
  switch (nProperty) {
    case 4:
    case 5:
    case 6:
      d->nLineSource[nProperty - 4] = v;
      break;
    case 11:
      d->nFontSize = v;
      break;
    case 12:
      d->dwFontStyle = v;
      break;
    case 13:
      d->bOutline = 1;
      break;
    case 14:
      d->nAngle = static_cast<INT>(v);
      break;
    case 15:
      d->bFooter = static_cast<BYTE>(v);
      break;
    case 16:
      d->nFooterAlign = v;
      break;
    case 17:
      d->nPattern = v;
      break;
    case 18:
      d->nShading = v;
      break;
    case 19:
      d->nContrast = v;
      break;
    case 20:
      d->bOverprint = static_cast<BYTE>(v);
      break;
    case 21:
      d->bOverprintUser = static_cast<BYTE>(v);
      break;
    default:
      break;
  }
}

// Selects the list entry that matches the definition. Font and colour are looked up by name, the
// others by item data. If nothing matches, the first entry is selected and written back into the
// definition, so that what the user sees is what will be used. An empty list leaves the definition
// unchanged.
void ApiCtrlSetSecurityPkg::SelectFromDefinition(INT nCtrlId) {
  if (!m_pCurrent || !m_hWnd) return;
  HWND h = GetDlgItem(m_hWnd, nCtrlId);
  if (!h) return;
  SecurityWmarkDefinition* d = m_pCurrent->Watermark();
  const LRESULT nCount = SendMessageW(h, CB_GETCOUNT, 0, 0);
  if (nCount <= 0) return;
  if (nCtrlId == kFont || nCtrlId == kColor) {
    WCHAR text[260] = {};
    if (nCtrlId == kFont) {
      // The buffer is one byte longer than the field, so a font name that fills the whole field is
      // still terminated.
      char face[sizeof(d->szFontName) + 1] = {};
      std::memcpy(face, d->szFontName, sizeof(d->szFontName));
      MultiByteToWideChar(m_uCodePage, 0, face, -1, text, 259);
    } else {
      CopyWide(text, d->wszColorName);
    }
    LRESULT i = text[0] ? SendMessageW(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text))
                        : CB_ERR;
    // A font not found as stored may be listed under its localised name, so the search is repeated
    // with the translation before giving up on it. The definition keeps its stored name if that
    // second search succeeds.
    if (i == CB_ERR && nCtrlId == kFont && text[0]) {
      // A default East-Asian face under its localised name.
      char face[LF_FACESIZE + 260] = {};
      WideCharToMultiByte(m_uCodePage, 0, text, -1, face, sizeof face - 1, nullptr, nullptr);
      if (TranslateFontName(face, sizeof face)) {
        WCHAR translated[260] = {};
        MultiByteToWideChar(m_uCodePage, 0, face, -1, translated, 259);
        i = SendMessageW(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(translated));
      }
    }
    if (i == CB_ERR) {
      i = 0;
      WCHAR first[260] = {};
      SendMessageW(h, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
      if (nCtrlId == kFont) {
        std::memset(d->szFontName, 0, sizeof(d->szFontName));
        WideCharToMultiByte(m_uCodePage, 0, first, -1, d->szFontName, sizeof(d->szFontName) - 1, nullptr, nullptr);
      } else {
        CopyWide(d->wszColorName, first);
      }
    }
    SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    return;
  }
  INT nProperty = 0;
  if (nCtrlId == kSize) nProperty = 11;
  if (nCtrlId == kDensity) nProperty = 18;
  if (nCtrlId == kContrast) nProperty = 19;
  if (nCtrlId == kPattern) nProperty = 17;
  if (!nProperty) return;
  // Only the low 16 bits are compared, on both sides.
  const WORD wValue = static_cast<WORD>(PropertyValue(nProperty, 0));
  for (LRESULT i = 0; i < nCount; ++i) {
    if (static_cast<WORD>(SendMessageW(h, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == wValue) {
      SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      if (nProperty == 18) m_dwShading = wValue;
      return;
    }
  }
  SendMessageW(h, CB_SETCURSEL, 0, 0);
  const DWORD dwFirst = static_cast<DWORD>(SendMessageW(h, CB_GETITEMDATA, 0, 0));
  // Suppose the stored size is 40: it is not among 36, 48 and 72, so the first entry is selected
  // and 36 is written into the definition. The exception is pattern 21, which the ordinary list
  // does not contain; overwriting it here would lose the guard setting.
  if (!(nProperty == 17 && wValue == 21)) SetPropertyValue(nProperty, dwFirst);
  if (nProperty == 18) m_dwShading = dwFirst;
}

void ApiCtrlSetSecurityPkg::ShowDefinitionText(INT nCtrlId) {
  if (!m_pCurrent || !m_hWnd) return;
  // Setting an edit's text sends EN_CHANGE at once, before the call returns. The flag makes
  // CheckNumberProperty ignore it, so that displaying a value is not mistaken for an entry by the
  // user.
  m_bNumberGuard = true;
  if (nCtrlId == kName) {
    const LPCWSTR pszName = m_nSecurityType == 2 ? m_pCurrent->IDTracking()->wszName : m_pCurrent->Watermark()->wszName;
    WCHAR text[kSPKGTextChars] = {};
    CopyWide(text, pszName);
    SetDlgItemTextW(m_hWnd, kName, text);
    const LRESULT n = static_cast<LRESULT>(std::u16string(text).size());
    SendDlgItemMessageW(m_hWnd, kName, EM_SETSEL, static_cast<WPARAM>(n > 0 ? n - 1 : 0), n > 0 ? n - 1 : 0);
  } else if (nCtrlId == kAngle) {
    const INT nAngle = static_cast<INT>(PropertyValue(14, 0));
    char text[16];
    std::snprintf(text, sizeof(text), "%d", nAngle);
    SetDlgItemTextA(m_hWnd, kAngle, text);
    SendDlgItemMessageW(m_hWnd, kAngleUpDown, UDM_SETPOS, 0, nAngle);
  }
  m_bNumberGuard = false;
}

void ApiCtrlSetSecurityPkg::ShowLineSources() {
  if (!m_pCurrent || !m_hWnd) return;
  m_bTextGuard = true;
  const SecurityWmarkDefinition* d = m_pCurrent->Watermark();
  const INT kSources[3] = {kLineSource1, kLineSource2, kLineSource3};
  const INT kEdits[3] = {kLine1, kLine2, kLine3};
  // The first loop selects each line's source and lets ShowLineSourceText enable or disable the
  // edit, which may also put a freshly fetched text into it. The second loop then shows the text
  // stored in the definition, so the order decides which of the two stays visible. m_bTextGuard
  // keeps CheckTextProperty from taking these changes as typing.
  for (int k = 0; k < 3; ++k) {
    for (size_t i = 0; i < m_lineSources.size(); ++i)
      if (m_lineSources[i].dwValue == d->nLineSource[k]) {
        SendDlgItemMessageW(m_hWnd, kSources[k], CB_SETCURSEL, i, 0);
        ShowLineSourceText(kEdits[k], d->nLineSource[k]);
      }
  }
  for (int k = 0; k < 3; ++k) {
    WCHAR text[kSPKGTextChars] = {};
    CopyWide(text, d->wszLine[k]);
    SetDlgItemTextW(m_hWnd, kEdits[k], text);
  }
  m_bTextGuard = false;
}

// Prepares the edit beside a source list. For typed text the edit is enabled, and emptied once the
// page is set up; a watermark whose image is in the driver folder leaves the edit as it is. Other
// sources show their present text in a disabled edit, since it cannot be typed over.
void ApiCtrlSetSecurityPkg::ShowLineSourceText(INT nEditId, DWORD dwKind) {
  if (!m_hWnd) return;
  HWND h = GetDlgItem(m_hWnd, nEditId);
  if (!h) return;
  if (dwKind == kSPKGSourceText) {
    if (!m_pCurrent || m_pCurrent->Watermark()->bImageInDriverFolder) return;
    if (m_bInitialised) SetWindowTextW(h, u"");
    EnableWindow(h, TRUE);
    return;
  }
  CSPKGSettings s(kSPKGKindWatermark);
  s.SetPrinterData(PrinterData());
  const BYTE bAnsi = IsNarrow() ? 1 : 0;
  WCHAR text[401] = {};
  CHAR narrow[401] = {};
  // Computer name, user name and the two addresses are fetched once and reused while the tab
  // lives. An empty result is not remembered as such, so it is tried again next time. Without a
  // current definition nothing is fetched. Date and time bypass the cache because they change.
  auto Cached = [&](std::u16string* pCache, auto fill) {
    if (pCache->empty() && m_pCurrent) {
      WCHAR buf[401] = {};
      fill(buf);
      *pCache = buf;
    }
    CopyWide(text, pCache->c_str());
  };
  switch (dwKind) {
    case kSPKGSourceComputerName:
      Cached(&m_computerName, [&](LPWSTR b) { s.GetComputerName(b, 260, bAnsi); });
      break;
    case kSPKGSourceMACAddress:
      Cached(&m_macAddress, [&](LPWSTR b) { s.GetMACAddress(b); });
      break;
    case kSPKGSourceDateTime:
      s.GetDateTimeString(text, narrow, bAnsi, 400);
      if (bAnsi) CopyStringToWide(narrow, text);
      break;
    case kSPKGSourceUserName:
      Cached(&m_userName, [&](LPWSTR b) { s.GetUserName(b, 260, bAnsi); });
      break;
    case kSPKGSourceJobName:
      // The job's name and number are shown by their captions from the source list, strings 8074
      // and 8077, in place of a value.
      LoadResString(8074, text, narrow);
      break;
    case kSPKGSourceDate:
      s.GetDateFormat(text, narrow, bAnsi, 400);
      if (bAnsi) CopyStringToWide(narrow, text);
      break;
    case kSPKGSourceIPAddress:
      Cached(&m_ipAddress, [&](LPWSTR b) { s.GetIPAddress(b); });
      break;
    case kSPKGSourceJobNumber:
      LoadResString(8077, text, narrow);
      break;
    case kSPKGSourceTime:
      s.GetTimeFormat(text, narrow, bAnsi, 400);
      if (bAnsi) CopyStringToWide(narrow, text);
      break;
    default:
      break;
  }
  text[400] = 0;
  SetWindowTextW(h, text);
  EnableWindow(h, FALSE);
}

void ApiCtrlSetSecurityPkg::SetToolbarButtonState(HWND hToolbar, INT nButton, bool bChecked, bool bEnabled) {
  if (!hToolbar) return;
  // TB_SETSTATE replaces the button's whole state, so the check mark and the enabled flag have to
  // be sent together; leaving one out would clear it.
  const BYTE st = static_cast<BYTE>((bChecked ? TBSTATE_CHECKED : 0) | (bEnabled ? TBSTATE_ENABLED : 0));
  SendMessageW(hToolbar, TB_SETSTATE, static_cast<WPARAM>(nButton), MAKELONG(st, 0));
}

void ApiCtrlSetSecurityPkg::ShowFontStyle() {
  if (!m_hStyleToolbar) return;
  const DWORD dwStyle = PropertyValue(12, 0);
  const bool bOn = m_pCurrent && m_nSecurityType == 1 && m_pCurrent->Watermark()->nType != 2;
  m_bStyleGuard = true;
  // The style number is read as 4 for bold, 2 for italic and 6 for both; other values leave both
  // buttons up. The buttons work only for watermarks whose type is not 2. The guard flag marks
  // these changes as the page's own.
  SetToolbarButtonState(m_hStyleToolbar, kBold, dwStyle == 4 || dwStyle == 6, bOn);
  SetToolbarButtonState(m_hStyleToolbar, kItalic, dwStyle == 2 || dwStyle == 6, bOn);
  m_bStyleGuard = false;
}

void ApiCtrlSetSecurityPkg::ShowFooterAlignment() {
  if (!m_hAlignToolbar) return;
  // With the footer off, or without a watermark, the three buttons are both disabled and shown
  // unpressed. The stored alignment is not altered, so it shows again when the footer is switched
  // back on.
  const bool bOn = m_pCurrent && m_nSecurityType == 1 && PropertyValue(15, 0) != 0;
  const DWORD dwAlign = PropertyValue(16, 0);
  SetToolbarButtonState(m_hAlignToolbar, kAlignLeft, bOn && dwAlign == 0, bOn);
  SetToolbarButtonState(m_hAlignToolbar, kAlignCenter, bOn && dwAlign == 1, bOn);
  SetToolbarButtonState(m_hAlignToolbar, kAlignRight, bOn && dwAlign == 2, bOn);
}

namespace {
HWND MakeToolbar(HWND hPage, HINSTANCE hModule, INT nId, WORD wBitmap, std::initializer_list<INT> ids) {
  // The template holds the toolbar window; it gets its buttons here.
  HWND h = GetDlgItem(hPage, nId);
  if (!h) return nullptr;
  // The toolbar must learn the size of TBBUTTON before it is given buttons, as it uses that size
  // to read the array.
  SendMessageW(h, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBADDBITMAP ab{};
  ab.hInst = hModule;
  ab.nID = wBitmap;
  SendMessageW(h, TB_ADDBITMAP, ids.size(), reinterpret_cast<LPARAM>(&ab));
  std::vector<TBBUTTON> buttons;
  int i = 0;
  for (INT id : ids) {
    TBBUTTON b{};
    // Button n uses picture n of the bitmap, so the order of the IDs must follow the order of the
    // pictures. TB_ADDBUTTONSW appends: calling this twice for one toolbar would double its
    // buttons.
    b.iBitmap = i++;
    b.idCommand = id;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = TBSTYLE_CHECK;
    buttons.push_back(b);
  }
  SendMessageW(h, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  return h;
}
}  // namespace

HWND ApiCtrlSetSecurityPkg::CreateStyleToolbar() {
  if (!m_hWnd) return nullptr;
  return MakeToolbar(m_hWnd, m_hModule, kStyleToolbar, kToolbarStyle, {kBold, kItalic});
}

HWND ApiCtrlSetSecurityPkg::CreateAlignmentToolbar() {
  if (!m_hWnd) return nullptr;
  return MakeToolbar(m_hWnd, m_hModule, kAlignToolbar, kToolbarAlign,
                     {kAlignLeft, kAlignCenter, kAlignRight});
}

void ApiCtrlSetSecurityPkg::AdjustLockPicturePosition() {
  if (!m_hUnlock) return;
  // Languages whose sheet buttons are wider move the picture left.
  const BYTE b = LanguageByte();
  // The shift is relative to the present position, so repeated calls would keep moving the
  // picture. CreateUnlockButton calls this once, right after creating the window.
  INT dx = 0;
  if (b == 7 || b == 12 || b == 16 || b == 10) dx = -10;
  if (b == 1 || b == 13) dx = 10;
  if (!dx) return;
  RECT rc{};
  GetWindowRect(m_hUnlock, &rc);
  HWND hParent = ::GetParent(m_hUnlock);
  // GetWindowRect gives screen coordinates, while SetWindowPos expects a child's position in its
  // parent's client area.
  MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rc), 2);
  SetWindowPos(m_hUnlock, nullptr, rc.left + dx, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Takes over text from an edit after EN_CHANGE and returns 1 only if it differs from the
// definition. Property 0 is the name and 1 to 3 are the watermark's lines; ID tracking accepts
// only the name. Text shorter than nMin, and changes the page makes itself under m_bTextGuard, are
// ignored.
INT ApiCtrlSetSecurityPkg::CheckTextProperty(HWND hPage, WORD wCode, INT nProperty, INT nEditId, INT nMin,
                                             INT nMax) {
  if (!m_pCurrent || m_bTextGuard || wCode != EN_CHANGE) return 0;
  WCHAR text[260] = {};
  GetDlgItemTextW(hPage, nEditId, text, 260);
  text[std::min(nMax, kNameChars)] = 0;
  const INT n = static_cast<INT>(std::u16string(text).size());
  if (n < nMin) return 0;
  LPWSTR pDest = nullptr;
  if (m_nSecurityType == 2 && nProperty == 0) pDest = m_pCurrent->IDTracking()->wszName;
  if (m_nSecurityType != 2) {
    if (nProperty == 0) pDest = m_pCurrent->Watermark()->wszName;
    if (nProperty >= 1 && nProperty <= 3) pDest = m_pCurrent->Watermark()->wszLine[nProperty - 1];
  }
  if (!pDest) return 0;
  if (std::u16string(pDest) == std::u16string(text)) return 0;
  // The name is never written here: saving renames the definition it was
  // listed under (a name written at once would be a second definition of
  // that name when it is saved, and the save would replace the one by the
  // other).
  if (nProperty == 0) return 1;
  WCHAR clipped[kSPKGTextChars] = {};
  CopyWide(clipped, text);
  // The whole field of kSPKGTextChars characters is written, zeros included, so nothing of a
  // longer earlier line remains behind the terminator.
  std::memcpy(pDest, clipped, sizeof(clipped));
  return 1;
}

// Reads a number from an edit into the definition and returns 1 if it changed. An empty edit is
// let be, so that the user can clear it and type anew.
INT ApiCtrlSetSecurityPkg::CheckNumberProperty(HWND hPage, WORD wCode, INT nProperty, INT nEditId, INT nMin,
                                               INT nMax) {
  if (!m_pCurrent || m_bNumberGuard) return 0;
  if (wCode != EN_CHANGE && wCode != EN_KILLFOCUS) return 0;
  char text[16] = {};
  GetDlgItemTextA(hPage, nEditId, text, sizeof(text));
  if (!text[0]) return 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end || v < nMin || v > nMax) {
    // A character that is not part of a number brings the stored value back at once. A number out
    // of range is tolerated while typing and put right only when the edit loses focus: with a
    // range of 10 to 90, the "4" on the way to "45" must not be wiped out.
    if (wCode == EN_KILLFOCUS || *end) ShowDefinitionText(nEditId);
    return 0;
  }
  if (static_cast<long>(static_cast<INT>(PropertyValue(nProperty, 0))) == v) return 0;
  SetPropertyValue(nProperty, static_cast<DWORD>(v));
  SendDlgItemMessageW(hPage, kAngleUpDown, UDM_SETPOS, 0, v);
  return 1;
}

// Null and the empty text count as blank. Only the space character is skipped; a tab or another
// kind of blank makes the text non-blank.
bool ApiCtrlSetSecurityPkg::IsBlankText(LPCWSTR pszText) {
  if (!pszText) return true;
  for (; *pszText; ++pszText)
    if (*pszText != u' ') return false;
  return true;
}

namespace {
// The picture of each icon control.
WORD IconPicture(INT nCtrl) {
  switch (nCtrl) {
    case kAnglePicture:
      return kIconAngle;
    case kPatternPicture:
      return kIconPattern;
    case kDensityPicture:
      return kIconDensity;
    case kContrastPicture:
      return kIconContrast;
    default:
      return 0;
  }
}

// Paints the control's picture centred into its own client area, the
// picture's key colour left out.
void PaintIcon(HWND hControl, HINSTANCE hModule) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hControl, &ps);
  RECT rc{};
  GetClientRect(hControl, &rc);
  // The parent is asked for the background brush just as a static control would ask, so the
  // picture stands on the page's own background. If it offers none, the button face colour is
  // used.
  HBRUSH hBrush = reinterpret_cast<HBRUSH>(SendMessageW(::GetParent(hControl), WM_CTLCOLORSTATIC,
                                                        reinterpret_cast<WPARAM>(hdc),
                                                        reinterpret_cast<LPARAM>(hControl)));
  FillRect(hdc, &rc, hBrush ? hBrush : GetSysColorBrush(COLOR_BTNFACE));
  CxImage image;
  const WORD wPicture = IconPicture(GetDlgCtrlID(hControl));
  HRSRC hRes = wPicture ? FindResourceW(hModule, MAKEINTRESOURCEW(wPicture), u"PNGS") : nullptr;
  if (hRes && image.LoadResource(hRes, CXIMAGE_FORMAT_PNG, hModule) && image.IsValid()) {
    if (HBITMAP hBitmap = image.MakeBitmap(hdc)) {
      CTransparentBitmap picture;
      picture.CreateFromBitmap(hBitmap);
      const LONG cx = static_cast<LONG>(image.GetWidth());
      const LONG cy = static_cast<LONG>(image.GetHeight());
      // Centred, but never at a negative position: a picture 20 wide sits at 6 in a control 32
      // wide, and at 0 in one 16 wide, where the right side is cut off instead of both.
      picture.Draw(hdc, POINT{std::max<LONG>(0, (rc.right - cx) / 2), std::max<LONG>(0, (rc.bottom - cy) / 2)});
      picture.Release();
      DeleteObject(hBitmap);
    }
  }
  EndPaint(hControl, &ps);
}

// One previous procedure serves the pattern, density and contrast pictures together, so these
// controls must share a window class. It is kept for the process, not for a single page.
WNDPROC g_pfnIconProc = nullptr;

LRESULT IconWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_PAINT) {
    PaintIcon(hWnd, reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hWnd, GWLP_HINSTANCE)));
    return 0;
  }
  return g_pfnIconProc ? CallWindowProcW(g_pfnIconProc, hWnd, uMsg, wParam, lParam) : 0;
}
}  // namespace

void ApiCtrlSetSecurityPkg::PaintTabIcons(const PAINTSTRUCT* /*pPaint*/) {
  // The pictures sit in their own controls (a drawing of the page itself
  // would lie under them): each control paints its picture; the page's
  // paint asks them to.
  if (!m_hWnd) return;
  // Invalidating only marks the controls; each gets its own WM_PAINT later and fills its
  // background itself, so no erasing is asked for.
  for (INT id : {kAnglePicture, kPatternPicture, kDensityPicture, kContrastPicture})
    if (HWND h = GetDlgItem(m_hWnd, id)) InvalidateRect(h, nullptr, FALSE);
}

// Shows the current definition in the controls and corrects the definition where the printer or
// the lists do not allow its values. Call it after m_pCurrent or m_nSecurityType has changed.
// Without a watermark the controls are emptied, and of an ID tracking definition only the name is
// shown.
void ApiCtrlSetSecurityPkg::RefreshFromDefinition() {
  if (!m_hWnd) return;
  if (!m_pCurrent || m_nSecurityType == 2) {
    for (INT id : {kFont, kColor, kSize, kContrast, kDensity, kPattern, kLineSource1, kLineSource2, kLineSource3})
      SendDlgItemMessageW(m_hWnd, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Both guards are raised while the edits are emptied; otherwise the change messages would
    // store empty lines in the current definition.
    m_bTextGuard = m_bNumberGuard = true;
    for (INT id : {kAngle, kName, kLine1, kLine2, kLine3}) SetDlgItemTextW(m_hWnd, id, u"");
    m_bTextGuard = m_bNumberGuard = false;
    for (INT id : {kGuard, kOverprint, kFooter}) CheckDlgButton(m_hWnd, id, BST_UNCHECKED);
    if (m_pCurrent) ShowDefinitionText(kName);
    ShowFontStyle();
    ShowFooterAlignment();
    return;
  }
  SecurityWmarkDefinition* d = m_pCurrent->Watermark();
  // This comes before the lists are filled, because FillPatternList builds a different list for
  // the guard. Only the low byte of the pattern number is compared.
  m_bGuardOn = (d->nPattern & 0xFF) == 21;
  FillContrastList(m_hWnd);
  FillShadingList(m_hWnd);
  FillPatternList(m_hWnd);
  FillColorList(m_hWnd);
  if (m_fonts.empty()) FillFontList(m_hWnd);
  FillSizeList(m_hWnd);
  FillLineSourceLists(m_hWnd);
  ShowDefinitionText(kName);
  ShowLineSources();
  SelectFromDefinition(kColor);
  SelectFromDefinition(kFont);
  SelectFromDefinition(kSize);
  ShowDefinitionText(kAngle);
  SelectFromDefinition(kDensity);
  SelectFromDefinition(kContrast);
  ShowFooterAlignment();
  ShowFontStyle();
  m_bFooterOn = d->bFooter != 0;
  m_bOverprint = d->bOverprint;
  // If the model demands overprint or the setup bit asks for it, the definition is switched to
  // overprint here and the box is disabled below, so the user cannot undo it.
  if (OverprintMandatory() || (SetupOverprintBit() && !m_bOverprint)) {
    m_bOverprint = 1;
    d->bOverprint = 1;
  }
  if (!SetupOverprintBit() && m_bOverprint != d->bOverprintUser) d->bOverprintUser = m_bOverprint;
  CheckDlgButton(m_hWnd, kFooter, m_bFooterOn ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, kOverprint, m_bOverprint ? BST_CHECKED : BST_UNCHECKED);
  if (SetupOverprintBit() || OverprintMandatory()) DisableDlgItem(m_hWnd, kOverprint);
  // The guard requires pattern 21, overprint and outline. The block stands after the general
  // overprint handling so that its values prevail over what was set there.
  if (m_bGuardOn) {
    d->nPattern = 21;
    m_bOverprint = 1;
    d->bOverprint = 1;
    CheckDlgButton(m_hWnd, kOverprint, BST_CHECKED);
    DisableDlgItem(m_hWnd, kOverprint);
    d->bOutline = 1;
  }
  CheckDlgButton(m_hWnd, kGuard, m_bGuardOn ? BST_CHECKED : BST_UNCHECKED);
  // With the guard on, the list has a single entry, so index 0 is selected directly. Otherwise the
  // pattern is searched for by value.
  if (!m_bGuardOn) SelectFromDefinition(kPattern);
  else SendDlgItemMessageW(m_hWnd, kPattern, CB_SETCURSEL, 0, 0);
  // Once set-up has finished, the first refresh clears this flag; during InitPage it keeps its
  // value.
  m_bOnInit = m_bOnInit && !m_bInitialised;
}

bool ApiCtrlSetSecurityPkg::OverprintMandatory() {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return false;
  return ModelHeader(pd->GetMDRecord(1, 0)).OverprintIsMandatory();
}

bool ApiCtrlSetSecurityPkg::SetupOverprintBit() const {
  CApiPrinterData* pd = PrinterData();
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  return pSetup && (pSetup->dwRasterFlags & 1u);
}

// ---------------------------------------------------------------------------
// Subclassed controls.

void ApiCtrlSetSecurityPkg::SubclassToolbars() {
  if (!m_hWnd) return;
  for (INT id : {kPatternPicture, kDensityPicture, kContrastPicture}) {
    HWND h = GetDlgItem(m_hWnd, id);
    if (!h) continue;
    // IconWndProc has no tab pointer to ask, so the module holding the pictures is stored in the
    // control's instance field, where PaintIcon's caller reads it.
    SetWindowLongPtrW(h, GWLP_HINSTANCE, reinterpret_cast<LONG_PTR>(m_hModule));
    const auto pfn = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(IconWndProc)));
    // If the control already runs IconWndProc, storing the returned procedure would make it call
    // itself without end.
    if (pfn != IconWndProc) g_pfnIconProc = pfn;
  }
  if (HWND h = GetDlgItem(m_hWnd, kAnglePicture)) {
    // The angle picture has its own procedure because it shows a tool tip and therefore needs the
    // tab. As with the toolbars below, the pointer is stored before the procedure is exchanged,
    // since the new procedure reads it with each message.
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pfnAngleProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AngleIconWndProc)));
  }
  if (m_hStyleToolbar) {
    SetWindowLongPtrW(m_hStyleToolbar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pfnStyleProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hStyleToolbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FontStyleToolbarWndProc)));
  }
  if (m_hAlignToolbar) {
    SetWindowLongPtrW(m_hAlignToolbar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pfnAlignProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hAlignToolbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AlignToolbarWndProc)));
  }
}

LRESULT ApiCtrlSetSecurityPkg::AngleIconWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pTab = reinterpret_cast<ApiCtrlSetSecurityPkg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pTab) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  // The tool tip is shown in addition to normal handling: the mouse message still reaches the
  // control's former procedure. Only WM_PAINT ends here.
  if (uMsg == WM_MOUSEMOVE) pTab->ShowToolTip(4286, hWnd);
  if (uMsg == WM_PAINT) {
    PaintIcon(hWnd, pTab->m_hModule);
    return 0;
  }
  return pTab->m_pfnAngleProc ? CallWindowProcW(pTab->m_pfnAngleProc, hWnd, uMsg, wParam, lParam) : 0;
}

LRESULT ApiCtrlSetSecurityPkg::FontStyleToolbarWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pTab = reinterpret_cast<ApiCtrlSetSecurityPkg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pTab) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  if (uMsg == WM_MOUSEMOVE) {
    // The button under the mouse is told from x alone: up to 22 it is bold, beyond that italic.
    // The cast to SHORT keeps positions left of the window negative instead of turning them into
    // large numbers. The limits belong to the button width and must follow it.
    const INT x = static_cast<SHORT>(LOWORD(lParam));
    pTab->m_nHotButton = x <= 22 ? kBold : kItalic;
    pTab->ShowToolTip(x <= 22 ? 1882 : 1881, hWnd);
  }
  return pTab->m_pfnStyleProc ? CallWindowProcW(pTab->m_pfnStyleProc, hWnd, uMsg, wParam, lParam) : 0;
}

LRESULT ApiCtrlSetSecurityPkg::AlignToolbarWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pTab = reinterpret_cast<ApiCtrlSetSecurityPkg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pTab) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  if (uMsg == WM_MOUSEMOVE) {
    const INT x = static_cast<SHORT>(LOWORD(lParam));
    // Same method for three buttons: x = 20 is still left, 21 to 41 is centre, 42 and more is
    // right. m_nHotButton and the tool tip use the same limits and must be changed together.
    pTab->m_nHotButton = x <= 20 ? kAlignLeft : x <= 41 ? kAlignCenter : kAlignRight;
    pTab->ShowToolTip(x <= 20 ? 8113 : x <= 41 ? 8114 : 8115, hWnd);
  }
  return pTab->m_pfnAlignProc ? CallWindowProcW(pTab->m_pfnAlignProc, hWnd, uMsg, wParam, lParam) : 0;
}

namespace {

// The subclassed push buttons: each button's previous procedure and its
// has-focus flag, kept for the process (two pages of one process share them).
struct SubclassedButton {
  INT nCtrlId;
  WNDPROC pfnPrevious;
  bool bFocus;
};
// The order here, the kButton constants and the procs array in SubclassButtons must agree, as one
// index is used for all three. Swapping two entries would let a button call another one's action.
SubclassedButton g_buttons[] = {{kEdit, nullptr, false},
                                {kDelete, nullptr, false},
                                {kNew, nullptr, false},
                                {kPrintSample, nullptr, false},
                                {kSave, nullptr, false}};
constexpr INT kButtonEdit = 0, kButtonDelete = 1, kButtonNew = 2, kButtonPrintSample = 3, kButtonSave = 4;

}  // namespace

void ApiCtrlSetSecurityPkg::SubclassButtons() {
  if (!m_hWnd) return;
  const WNDPROC procs[] = {EditButtonProc, DeleteButtonProc, NewButtonProc, PrintSampleButtonProc, SaveButtonProc};
  for (size_t i = 0; i < std::size(g_buttons); ++i) {
    HWND h = GetDlgItem(m_hWnd, g_buttons[i].nCtrlId);
    if (!h) continue;
    const auto pfn = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procs[i])));
    // On a second page or a repeated call the control may already carry the new procedure. It is
    // not stored as the previous one, as that would end in endless recursion.
    if (pfn && pfn != procs[i]) g_buttons[i].pfnPrevious = pfn;
  }
}

LRESULT ApiCtrlSetSecurityPkg::EditButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return PushButtonProc(kButtonEdit, hWnd, uMsg, wParam, lParam);
}
LRESULT ApiCtrlSetSecurityPkg::DeleteButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return PushButtonProc(kButtonDelete, hWnd, uMsg, wParam, lParam);
}
LRESULT ApiCtrlSetSecurityPkg::NewButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return PushButtonProc(kButtonNew, hWnd, uMsg, wParam, lParam);
}
LRESULT ApiCtrlSetSecurityPkg::PrintSampleButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return PushButtonProc(kButtonPrintSample, hWnd, uMsg, wParam, lParam);
}
LRESULT ApiCtrlSetSecurityPkg::SaveButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return PushButtonProc(kButtonSave, hWnd, uMsg, wParam, lParam);
}

// Common handling for the five buttons. The tab comes from the user data of the parent page, not
// of the button. Apart from the Return key on Delete, messages go on to the button's previous
// procedure, even after an action has run.
LRESULT ApiCtrlSetSecurityPkg::PushButtonProc(INT nButton, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  SubclassedButton& button = g_buttons[nButton];
  auto* pTab = reinterpret_cast<ApiCtrlSetSecurityPkg*>(GetWindowLongPtrW(::GetParent(hWnd), GWLP_USERDATA));
  auto previous = [&]() -> LRESULT {
    return button.pfnPrevious ? CallWindowProcW(button.pfnPrevious, hWnd, uMsg, wParam, lParam)
                              : DefWindowProcW(hWnd, uMsg, wParam, lParam);
  };
  if (!pTab) return previous();
  switch (uMsg) {
    case WM_SETFOCUS:
      button.bFocus = true;
      break;
    case WM_KEYDOWN: {
      const INT nLetter = nButton == kButtonEdit ? pTab->m_nKeyEdit
                          : nButton == kButtonDelete ? pTab->m_nKeyDelete
                                                     : pTab->m_nKeyNew;
      const INT nLower = nLetter >= 'A' && nLetter <= 'Z' ? nLetter - 'A' + 'a' : nLetter;
      const INT nKey = static_cast<INT>(wParam);
      if (nKey == VK_TAB) {
        keybd_event(VK_TAB, 69, KEYEVENTF_EXTENDEDKEY, 0);
        keybd_event(VK_TAB, 69, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
        button.bFocus = false;
      } else if ((nKey == VK_RETURN || nKey == nLetter || nKey == nLower) && IsWindowEnabled(hWnd)) {
        pTab->RunButtonAction(button.nCtrlId, false);
      }
      break;
    }
    case WM_GETDLGCODE:
      // The dialog manager asks with this message before it handles a key, and wParam then holds
      // that key. Acting here lets Return work the focused button before the manager turns it into
      // the sheet's default button.
      if (button.bFocus && wParam == VK_RETURN) {
        // Delete claims the key instead, so Return arrives as WM_KEYDOWN and the deletion is run
        // from there. Running it here as well would do it twice.
        if (nButton == kButtonDelete) return DLGC_WANTMESSAGE;
        pTab->RunButtonAction(button.nCtrlId, true);
      }
      break;
    default:
      break;
  }
  return previous();
}

void ApiCtrlSetSecurityPkg::RunButtonAction(INT nCtrlId, bool bReturn) {
  HWND hPage = m_hWnd;
  if (!hPage) return;
  switch (nCtrlId) {
    case kEdit:
      if (m_nSecurityType == 1) EditWatermark(nullptr, nullptr);
      else if (m_nSecurityType == 2) EditIDTracking(nullptr, nullptr);
      // Editing may open a dialog, so the focus is set back to the button afterwards; Delete and
      // New do the same.
      SetFocus(GetDlgItem(hPage, kEdit));
      break;
    case kDelete:
      if (m_nSecurityType == 1) DeleteWatermark(false);
      else if (m_nSecurityType == 2) RemoveIDTracking();
      SetFocus(GetDlgItem(hPage, kDelete));
      break;
    case kNew:
      if (bReturn) {
        // Templates without the security-option list 2526 and the list 1082
        // take these steps on no control: Save stays disabled.
        m_nSecurityType = 1;
        SendDlgItemMessageW(hPage, kSecurityOption, CB_SETCURSEL, 1, 0);
        NewWatermark();
        UpdateControls(hPage, true);
        HWND hList = GetDlgItem(hPage, kWatermarkListView);
        const bool bItem = hList && SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                 LVNI_SELECTED | LVNI_FOCUSED) >= 0;
        EnableWindow(GetDlgItem(hPage, kSave), bItem ? TRUE : FALSE);
      } else {
        NewWatermark();
      }
      SetFocus(GetDlgItem(hPage, kNew));
      break;
    case kPrintSample:
      PrintSample();
      break;
    case kSave:
      // Saving depends on the check, but the steps after it are taken either way.
      if (ValidateWatermark()) SaveWatermark();
      if (HWND hParent = ::GetParent(hPage)) {
        if (HWND hOk = GetDlgItem(hParent, IDOK)) {
          SetFocus(hOk);
          SendMessageW(hOk, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
      }
      // The Return that saved must not also apply and close the sheet.
      m_bReturnToOk = true;
      // This comes after the focus went to OK, so that a name in need of correction wins and the
      // user lands in the name edit. With TRUE as the last argument, wParam is taken as the handle
      // of the control to focus. The flag is cleared so that the next save starts afresh.
      if (m_bCorrectName) {
        SendMessageW(hPage, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hPage, kName)), TRUE);
        m_bCorrectName = false;
      }
      break;
    default:
      break;
  }
}

LRESULT ApiCtrlSetSecurityPkg::UnlockButtonWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pTab = reinterpret_cast<ApiCtrlSetSecurityPkg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pTab) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  if (uMsg == WM_SETCURSOR) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    // A non-zero answer ends the cursor handling, so the hand is not replaced by the default
    // arrow.
    return 1;
  }
  if (uMsg == WM_MOUSEMOVE) {
    pTab->ShowToolTip(8034, hWnd);
    return 0;
  }
  if (uMsg == WM_LBUTTONUP) {
    // The click is taken on button release and handed to CheckControlAccess; the static control's
    // own procedure does not see it.
    pTab->CheckControlAccess(hWnd);
    return 0;
  }
  const LRESULT r = pTab->m_pfnUnlockProc ? CallWindowProcW(pTab->m_pfnUnlockProc, hWnd, uMsg, wParam, lParam) : 0;
  // The previous procedure paints first and has then validated the window, so the lock is drawn
  // over the result through a DC from GetDC. Drawing before that call would be painted over.
  if (uMsg == WM_PAINT) {
    HDC hdc = GetDC(hWnd);
    RECT rc{};
    GetClientRect(hWnd, &rc);
    pTab->DrawLockPicture(hdc, rc);
    ReleaseDC(hWnd, hdc);
  }
  return r;
}

void ApiCtrlSetSecurityPkg::DrawLockPicture(HDC hdc, const RECT& rcClient) {
  if (!hdc) return;
  // The picture is set 2 to the right and 1 down from the client area's corner.
  m_lockPicture.Draw(hdc, POINT{rcClient.left + 2, rcClient.top + 1});
}
