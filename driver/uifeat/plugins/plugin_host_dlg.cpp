// The plug-in dialog: a module's property page with OK and Cancel.
#include "uifeat/plugin_host_dlg.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/plugin_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_module_api.h"
#include "framework/ui/ui_language.h"
#include "platform/msgbox.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace {

constexpr UINT kOkText = 915, kCancelText = 916;

// The low byte of a Windows language id is the primary language: 1 is Arabic, 13 Hebrew and 41
// Persian, the languages laid out from right to left here. The regional variant in the high byte
// plays no part.
bool IsRtlByte(BYTE b) { return b == 1 || b == 13 || b == 41; }

// At most 31 characters and the terminator are written, the 32 that a Windows face name may take;
// a longer name is cut.
void CopyFace(PlugInDialogRecord* r, const char16_t* face) {
  size_t i = 0;
  for (; i < 31 && face[i]; ++i) r->faceName[i] = face[i];
  r->faceName[i] = 0;
}

// When bUserSetChange is set, dwUserLangID, cut to 16 bits, wins over the printer data's own
// language. Without printer data the answer is 9, the primary id of English, which leads to the
// left-to-right layout.
WORD DialogLanguage(const PlugInDialogRecord* r) {
  CApiPrinterData* pd = r->printerData;
  if (!pd) return 9;
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (pSetup && pSetup->bUserSetChange) return static_cast<WORD>(pSetup->dwUserLangID);
  return pd->GetLanguageId();
}

// Falls back to 96, the standard Windows screen density, when there is no device context or no
// positive value, so callers can scale with the result unchecked.
INT DpiY(HWND hWnd) {
  HDC hdc = GetDC(hWnd);
  const INT dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (hdc) ReleaseDC(hWnd, hdc);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

// Clears controlSet and module, so it has to run before the caller fills the record, as RunPlugIn
// does; a later call would drop both again.
void CPlugInHostDlg::Init(PlugInDialogRecord* pRecord) {
  if (!pRecord) return;
  pRecord->codePage = 0;
  pRecord->controlSet = nullptr;
  pRecord->module = nullptr;
  pRecord->vista = zv::ui::IsWinVistaOrLater();
}

// Blocks until the dialog ends. The record travels as the LPARAM of WM_INITDIALOG and is used by
// every later message, so it must outlive this call. OK and Cancel both end with 0; RunPlugIn
// learns of a change from a registry value instead.
INT_PTR CPlugInHostDlg::DoModal(PlugInDialogRecord* pRecord, HINSTANCE hResource, HWND hParent) {
  const INT_PTR result = DialogBoxParamW(hResource, MAKEINTRESOURCEW(GetTemplateId()), hParent,
                                         &CPlugInHostDlg::DialogProc, reinterpret_cast<LPARAM>(pRecord));
  // The font is deleted only after the dialog is gone: WM_SETFONT does not make a control the
  // owner of its font, and the buttons draw with it as long as they exist.
  if (pRecord && pRecord->font) {
    DeleteObject(pRecord->font);
    pRecord->font = nullptr;
  }
  return result;
}

INT_PTR CPlugInHostDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG && lParam) {
    auto* pRecord = reinterpret_cast<PlugInDialogRecord*>(lParam);
    // Only WM_INITDIALOG carries the record, so it is kept in the window's user data for the
    // messages after it. Messages that come earlier, such as WM_SETFONT, find null there and are
    // left to the default handling.
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, lParam);
    pRecord->window = hWnd;
  }
  auto* pRecord = reinterpret_cast<PlugInDialogRecord*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pRecord) return 0;
  return OnMessage(pRecord, hWnd, uMsg, wParam, lParam);
}

// Height of the strip below the page. Layout sets the buttons 3 pixels into it, so at 96 dpi 35 of
// the 38 pixels remain for them.
INT CPlugInHostDlg::ExtraHeight(INT nDpiY) {
  if (nDpiY < 120) return 38;
  if (nDpiY < 144) return 48;
  return 56;
}

// The regional variant matters for two languages: 3084 is 0x0C0C, Canadian French, and 2070 is
// 0x0816, European Portuguese. Both give false while the other variants of French and Portuguese
// give true.
bool CPlugInHostDlg::UsesSegoeUi(WORD wLanguage) {
  switch (LOBYTE(wLanguage)) {
    case 7: case 9: case 10: case 16: case 19: return true;
    case 12: return wLanguage != 3084;
    case 22: return wLanguage != 2070;
    default: return false;
  }
}

// Size, charset and face are chosen together, since a face has to cover the charset asked for. The
// values are the Windows charsets: 178 Arabic, 177 Hebrew, 128 Japanese, 129 Korean, 222 Thai, 134
// simplified and 136 traditional Chinese; 1 is the default charset.
void CPlugInHostDlg::ChooseFont(PlugInDialogRecord* r, WORD wLanguage) {
  r->pointSize = 8;
  r->charset = 1;
  const char16_t* face = u"Microsoft Sans Serif";
  switch (LOBYTE(wLanguage)) {
    case 1: case 41: r->charset = 178; break;
    case 9:
      if (r->vista)
        face = u"Segoe UI";
      else if (r->printerData && r->printerData->GetPlatform() == 1)
        face = u"MS Sans Serif";
      break;
    case 13: r->charset = 177; break;
    case 17: r->charset = 128; r->pointSize = 9; face = u"Ms UI Gothic"; break;
    case 18: r->charset = 129; r->pointSize = 9; face = u"Gulim"; break;
    case 30: r->charset = 222; break;
    case 192: r->charset = 134; r->pointSize = 9; face = u"Simsun"; break;
    case 193: r->charset = 136; r->pointSize = 9; face = u"PMingliu"; break;
    default:
      if (r->vista && UsesSegoeUi(wLanguage)) face = u"Segoe UI";
      break;
  }
  CopyFace(r, face);
}

void CPlugInHostDlg::SetItemTexts(PlugInDialogRecord* r, WORD wLanguage) {
  HWND hWnd = r->window;
  ChooseFont(r, wLanguage);
  if (!r->font) {
    // A negative height asks for the height of the characters without internal leading. For 8
    // points at 96 dpi, 8 * 96 / 72 = 10.67 is rounded to 11, so the height is -11; 9 points give
    // -12.
    r->font = CreateFontW(-MulDiv(r->pointSize, DpiY(hWnd), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                          static_cast<DWORD>(r->charset), OUT_TT_PRECIS, CLIP_EMBEDDED, PROOF_QUALITY, 0,
                          r->faceName);
    DebugPrint("m_hSmallFont = %d    Error = %d\n", r->font ? 1 : 0, static_cast<int>(GetLastError()));
  }
  for (const auto& item : {std::pair<INT, UINT>{IDOK, kOkText}, std::pair<INT, UINT>{IDCANCEL, kCancelText}}) {
    WCHAR sz[400] = {};
    if (r->printerData) r->printerData->GetString(item.second, sz, 400, nullptr, 0);
    sz[399] = 0;
    HWND hItem = GetDlgItem(hWnd, item.first);
    if (!hItem) continue;
    if (r->font) SendMessageW(hItem, WM_SETFONT, reinterpret_cast<WPARAM>(r->font), TRUE);
    SetWindowTextW(hItem, sz);
  }
}

// Runs once, on WM_INITDIALOG. The page sets the measure: it is shown, its size is read, and the
// buttons, the frame and the picture box are then arranged around that size.
void CPlugInHostDlg::Layout(PlugInDialogRecord* r) {
  HWND hWnd = r->window;
  CApiControlSet* pPage = r->controlSet;
  if (!pPage) return;
  // 1.
  pPage->Show(hWnd);
  SIZE size{0, 0};
  pPage->GetSize(&size);
  // 2.
  RECT rcWindow{}, rcClient{};
  GetWindowRect(hWnd, &rcWindow);
  GetClientRect(hWnd, &rcClient);
  const INT dpi = DpiY(hWnd);
  const INT extra = ExtraHeight(dpi);
  // 3.
  HWND hOk = GetDlgItem(hWnd, IDOK);
  HWND hCancel = GetDlgItem(hWnd, IDCANCEL);
  RECT rcOk{}, rcCancel{};
  if (hOk) GetWindowRect(hOk, &rcOk);
  if (hCancel) GetWindowRect(hCancel, &rcCancel);
  const INT bw = rcOk.right - rcOk.left, bh = rcOk.bottom - rcOk.top;
  // 4.
  if (!r->module) return;
  // 5.
  const WORD wLanguage = DialogLanguage(r);
  // 6.
  const INT y = size.cy + 3;
  INT xOk = 0, xCancel = 0;
  // For a page 400 wide with buttons 75 wide at 96 dpi, left to right gives OK 400 - 150 - 14 =
  // 236 and Cancel 400 - 75 - 7 = 318, which leaves 7 pixels between them and 7 to the edge. Right
  // to left gives Cancel 7 and OK 75 + 11 = 86.
  if (IsRtlByte(LOBYTE(wLanguage))) {
    const INT c = dpi >= 144 ? 27 : (dpi < 120 ? 11 : 22);
    const INT e = dpi >= 144 ? 15 : (dpi < 120 ? 7 : 14);
    xOk = bw + c;
    xCancel = e;
  } else {
    const INT a = dpi >= 144 ? -21 : (dpi < 120 ? -14 : -18);
    const INT b = dpi >= 144 ? -14 : (dpi < 120 ? -7 : -12);
    xOk = size.cx - bw - bw + a;
    xCancel = size.cx - bw + b;
  }
  if (hOk) MoveWindow(hOk, xOk, y, bw, bh, TRUE);
  if (hCancel) MoveWindow(hCancel, xCancel, y, bw, bh, TRUE);
  // 7.
  const INT frameX = (rcWindow.right - rcWindow.left) - (rcClient.right - rcClient.left);
  // SetWindowPos takes the outer size, so the frame and caption, measured as window size minus
  // client size, are added. The client area then becomes the page plus the strip below it.
  const INT frameY = (rcWindow.bottom - rcWindow.top) - (rcClient.bottom - rcClient.top);
  SetWindowPos(hWnd, nullptr, 0, 0, size.cx + frameX, size.cy + extra + frameY, SWP_NOMOVE | SWP_NOZORDER);
  InvalidateRect(hWnd, nullptr, TRUE);
  // 8. The picture box at the bottom left: 84 x 48 from 47 pixels above the
  // client's bottom would reach past the client area and into the page, so
  // it keeps to the strip below the page.
  // For right-to-left languages OK and Cancel sit at the left edge, where
  // the box would cover Cancel: the box takes the other end of the strip.
  GetClientRect(hWnd, &rcClient);
  // A page 300 high at 96 dpi gives a client height of 338; 338 - 47 = 291 lies within the page,
  // so the box starts at 300 and is 38 high. At 144 dpi the client is 356 high and the box starts
  // at 309.
  const INT yPicture = std::max<INT>(rcClient.bottom - 47, size.cy);
  const INT xPicture = IsRtlByte(LOBYTE(wLanguage)) ? std::max<INT>(rcClient.right - 11 - 84, 0) : 11;
  CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE | SS_SIMPLE, xPicture, yPicture, 84,
                  std::max<INT>(rcClient.bottom - yPicture, 0), hWnd,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPictureId)), nullptr, nullptr);
  // 9.
  SetItemTexts(r, wLanguage);
  // 10. The caption: the module's title.
  CApiPrinterData* pData = r->printerData;
  r->module->Set(kPlugInSetPrinterData, &pData);
  WCHAR szTitle[kPlugInTextChars] = {};
  r->module->GetString(kPlugInStringTitle, szTitle);
  szTitle[kPlugInTextChars - 1] = 0;
  SetWindowTextW(hWnd, szTitle);
  // 11.
  pPage->Activate(0);
}

// Cancel ends the dialog at once. OK ends it only if the page applies its settings and then also
// reports that it can; otherwise the dialog stays open.
void CPlugInHostDlg::Close(PlugInDialogRecord* r, bool bOk) {
  if (!bOk) {
    EndDialog(r->window, 0);
    return;
  }
  CApiControlSet* pPage = r->controlSet;
  if (pPage && pPage->OnApply() && pPage->CanApply()) EndDialog(r->window, 0);
}

// Help is opened for OK, Cancel and the control ids 9 and 9999 only. The topic starts as the
// dialog's own and is replaced when the module's name is one of the three listed.
void CPlugInHostDlg::OnHelp(PlugInDialogRecord* r, const HELPINFO* pInfo) {
  if (!pInfo || !r->printerData) return;
  HWND hItem = reinterpret_cast<HWND>(pInfo->hItemHandle);
  const bool bButton = hItem && (hItem == GetDlgItem(r->window, IDOK) || hItem == GetDlgItem(r->window, IDCANCEL));
  if (!bButton && pInfo->iCtrlId != 9 && pInfo->iCtrlId != 9999) return;
  DWORD dwTopic = kTemplateId;
  if (r->module) {
    char szName[272] = {};
    r->module->GetString(kPlugInStringName, szName);
    szName[sizeof szName - 1] = 0;
    if (!std::strcmp(szName, "Quillcode")) dwTopic = 4400;
    else if (!std::strcmp(szName, "Watermark")) dwTopic = 4503;
    else if (!std::strcmp(szName, "SecurityPkg")) dwTopic = 2500;
  }
  HMODULE hRes = r->printerData->GetResourceModule();
  // The help function is looked up in the resource module at each request; if the module or the
  // export is missing, no help appears.
  auto pfn = hRes ? reinterpret_cast<PFN_CALLBIGHELP>(GetProcAddress(hRes, kCallBigHelpExport)) : nullptr;
  if (pfn) pfn(pInfo->hItemHandle, dwTopic, pInfo->iCtrlId, r->controlSet ? r->controlSet->GetUIManager() : nullptr);
}

INT_PTR CPlugInHostDlg::OnMessage(PlugInDialogRecord* r, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CLOSE: EndDialog(hWnd, 0); return 0;
    // Returning 1 marks the message as handled, which keeps the default procedure from passing it
    // on to the parent window.
    case WM_HELP: OnHelp(r, reinterpret_cast<const HELPINFO*>(lParam)); return 1;
    case WM_CONTEXTMENU: {
      HMODULE hRes = r->printerData ? r->printerData->GetResourceModule() : nullptr;
      auto pfn = hRes ? reinterpret_cast<PFN_CALLSMALLHELP>(GetProcAddress(hRes, kCallSmallHelpExport)) : nullptr;
      if (pfn) pfn(reinterpret_cast<HWND>(wParam), 4504, r->controlSet ? r->controlSet->GetUIManager() : nullptr);
      return 1;
    }
    // Returning 0 tells the dialog manager not to set the focus itself, so the focus stays
    // wherever activating the page has left it.
    case WM_INITDIALOG: Layout(r); return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) Close(r, true);
      else if (LOWORD(wParam) == IDCANCEL) Close(r, false);
      // EndDialog only marks the dialog for closing, so the window and the page still exist here
      // after OK or Cancel.
      if (r->controlSet) r->controlSet->CheckControlAccess(reinterpret_cast<HWND>(lParam));
      return 0;
    default: return 0;
  }
}
