#include "uifeat/jact_dlg.h"

#include <cstdint>
#include <iterator>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_text.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

using namespace jactdlg;

namespace {
// The instance the window binds to at its first message.
CJactDlg* g_pCurrent = nullptr;
constexpr UINT kTitleId = 1950;
constexpr UINT kTextId = 1951;
}  // namespace

CJactDlg::CJactDlg() { g_pCurrent = this; }

CJactDlg::~CJactDlg() {
  if (m_hCreated && IsWindow(m_hCreated)) DestroyWindow(m_hCreated);
  m_hCreated = nullptr;
  // A window made later must not bind to an object that has gone.
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

UINT CJactDlg::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  WORD wLanguage = 0;
  if (pSetup && pSetup->bUserSetChange) wLanguage = static_cast<WORD>(pSetup->dwUserLangID & 0xFFFF);
  else if (pd) wLanguage = pd->GetLanguageId();
  const BYTE b = static_cast<BYTE>(wLanguage & 0xFF);
  return b == 1 || b == 13 || b == 41 ? kTemplateRtl : kTemplate;
}

HWND CJactDlg::Create(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  // 1.
  Init(hParent, pMain, pCollection);
  // 2.
  g_pCurrent = this;
  m_hParentWindow = hParent;
  m_hTemplateInstance =
      hParent ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hParent, GWLP_HINSTANCE)) : nullptr;
  if (!m_hTemplateInstance) m_hTemplateInstance = GetResourceInstance();
  // 3, 4.
  m_hCreated = CreateDialogParamW(m_hTemplateInstance, MAKEINTRESOURCEW(GetTemplateId()), hParent, &DlgProc, 0);
  return m_hCreated;
}

void CJactDlg::Close(HWND hWnd) {
  DebugPrint("hwndDlg = %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(hWnd)));
  if (!hWnd) return;
  const BOOL ok = DestroyWindow(hWnd);
  if (!ok) DebugPrint("Failed to destroy window  = %d\n", ok);
  if (hWnd == m_hCreated) m_hCreated = nullptr;
}

INT_PTR CJactDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM, LPARAM) {
  if (!GetWindowLongPtrW(hDlg, GWLP_USERDATA) && g_pCurrent)
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(g_pCurrent));
  auto* self = reinterpret_cast<CJactDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  switch (uMsg) {
    case WM_INITDIALOG:
      if (self) self->OnInitDialog(hDlg);
      return 1;
    case WM_COMMAND: return 1;  // Enter, Esc and the buttons do nothing
    case WM_CLOSE: return 1;    // nor does the close box
    case WM_DESTROY:
      if (self && self->m_hDlgWindow == hDlg) self->m_hDlgWindow = nullptr;
      return 0;
    default: return 0;
  }
}

void CJactDlg::OnInitDialog(HWND hDlg) {
  m_hDlgWindow = hDlg;
  ShowWindow(hDlg, SW_SHOW);
  SendDlgItemMessageW(hDlg, kIcon, STM_SETICON, 0, 0);
  const zv::ui::DlgControlString controls[] = {{kText, kTextId}};
  const zv::ui::DlgCaptionString captions[] = {{kTitleId, m_szTitle, static_cast<UINT>(std::size(m_szTitle))}};
  LoadDlgStrings(hDlg, controls, 1, captions, 1);
  SetWindowTextW(hDlg, m_szTitle);
}
