// The PostScript-compatible settings dialog: the template by language, the
// four switches and their setup bits, the layout for what the model offers,
// the pass-through warnings, the key dialog and the help.
#include "pdl/ps/tpdl_dlg.h"

#include <cstring>
#include <new>
#include <string>

#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/help_files.h"
#include "framework/ui/ui_language.h"
#include "platform/fs.h"
#include "platform/htmlhelp.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace {

// Size of the caption buffer in WCHARs. The constructor allocates this many and OnInitDialog
// passes the same count to LoadDlgStrings, so both must keep using this constant.
constexpr UINT kCaptionChars = 260;

// Setup bits.
constexpr WORD kEncodeBit = 1u << 1;        // word at 232
constexpr WORD kPassThroughBit = 1u << 2;   // word at 232
constexpr DWORD kDuplexInstalled = 1u << 0;  // word at 8
constexpr DWORD kSmartDuplexBit = 1u << 20;  // word at 8
constexpr DWORD kSkipBlankPagesBit = 1u << 22;

// The pages-per-sheet word of pdMain.
constexpr size_t kPagesPerSheetOffset = 500;

// Carries the object to the static DialogProc, since DoModal passes 0 as the creation parameter.
// It owns nothing and holds one object at a time: the last one constructed or started.
TPDLDLG* g_pCurrent = nullptr;

// Resizes by a difference from the current outer size; negative values shrink the window.
// SWP_NOMOVE makes the two zeros for the position have no effect.
void GrowWindowBy(HWND hWnd, INT dx, INT dy) {
  RECT rc{};
  GetWindowRect(hWnd, &rc);
  SetWindowPos(hWnd, nullptr, 0, 0, rc.right - rc.left + dx, rc.bottom - rc.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sets or clears one flag and leaves its neighbours: word 0x0006 with bit 0x0004 switched off
// gives 0x0002. The casts bring a WORD back from the int that | and & produce.
template <typename T>
void PutBit(T& word, T bit, bool on) {
  word = on ? static_cast<T>(word | bit) : static_cast<T>(word & ~bit);
}


// The context-help map of the dialog's controls.
const DWORD kHelpIds[] = {static_cast<DWORD>(TPDLDLG::kPassThrough), 825, IDOK, 124, IDCANCEL, 125, 0, 0};

}  // namespace

TPDLDLG::TPDLDLG() {
  // A failed allocation leaves null, which OnInitDialog and OnCommand both check. The trailing ()
  // zeroes the buffer, so it reads as an empty string until the caption is loaded.
  m_wszCaption = new (std::nothrow) WCHAR[kCaptionChars]();
  g_pCurrent = this;
}

TPDLDLG::~TPDLDLG() {
  delete[] m_wszCaption;
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

// Picks the template resource from the low byte of the language. With m_wLanguage 0x0409 the byte
// is 9: Vista or later gives 131, while older systems leave the switch and get 110, or 105 before
// Windows 2000.
WORD TPDLDLG::ChooseTemplate() const {
  switch (LOBYTE(m_wLanguage)) {
    case 1:
    case 13:
    case 41:
      return 111;
    case 17:
      return 106;
    case 18:
      return 107;
    case 192:
      return 108;
    case 193:
      return 109;
    case 9:
      if (IsWinVistaOrLater()) return 131;
      break;
    default:
      if (IsWinVistaOrLater() && IsVistaLayoutLanguage()) return 131;
      break;
  }
  return zv::ui::IsWin2000OrLater() ? 110 : 105;
}

// Sets g_pCurrent again because another object may have been constructed since this one. The
// result is what EndDialog was given, 1 for OK and 0 for Cancel; a dialog that cannot be created
// also gives a value other than 1.
INT_PTR TPDLDLG::DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData, CApiCtrlSetCollection* pCollection) {
  g_pCurrent = this;
  Init(nullptr, hParent, hInstance, pPrivateData, pCollection);
  return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(ChooseTemplate()), hParent, &TPDLDLG::DialogProc, 0);
}

INT_PTR TPDLDLG::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TPDLDLG*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  // The first message binds the object to the window. From then on the window's own user data is
  // used, so a later change of g_pCurrent does not redirect this dialog.
  if (!self && g_pCurrent) {
    self = g_pCurrent;
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_DESTROY:
      // EndDialog leads here after OK and Cancel alike; SaveSettings tells them apart by m_bOk.
      // The switch values live in members, so no control has to be read while the window goes
      // away.
      self->SaveSettings(wParam, lParam);
      return FALSE;
    case WM_HELP:
      self->OnHelp("64814.html");
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(reinterpret_cast<HWND>(wParam), kHelpIds);
      return TRUE;
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg, wParam, lParam);
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam, lParam);
      return FALSE;
    default:
      return FALSE;
  }
}

INT TPDLDLG::OnInitDialog(HWND hDlg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {{IDOK, 915},
                                               {IDCANCEL, 916},
                                               {static_cast<WORD>(kPassThrough), 122},
                                               {static_cast<WORD>(kEncode), 1551},
                                               {static_cast<WORD>(kSmartDuplex), 8931},
                                               {static_cast<WORD>(kSkipBlankPages), 8930}};
  if (m_wszCaption) {
    const zv::ui::DlgCaptionString captions[] = {{68, m_wszCaption, kCaptionChars}};
    LoadDlgStrings(hDlg, controls, 6, captions, 1);
  } else {
    LoadDlgStrings(hDlg, controls, 6, nullptr, 0);
  }

  if (!m_pModelHeader || !m_pSetup) return FALSE;
  const ModelHeaderWords header(m_pModelHeader);

  // OnCommand flips this member instead of asking the box, so member and check mark must start out
  // equal. The same holds for the other three switches.
  m_bPassThrough = (m_pSetup->wTpdlOptions & kPassThroughBit) ? 1 : 0;
  CheckDlgButton(hDlg, kPassThrough, m_bPassThrough ? BST_CHECKED : BST_UNCHECKED);
  // Pass-through is changed from the printer folder's process only.
  if (zv::ui::IsNotExplorerProcess()) zv::ui::DisableDlgItem(hDlg, kPassThrough);

  zv::ui::HideDlgItem(hDlg, kTrueTypeDownload);
  zv::ui::DisableDlgItem(hDlg, kTrueTypeDownload);

  // Read even when the box is not shown: SaveSettings writes the bit from this member, so the
  // stored choice must be in it to survive an OK.
  m_bEncode = (m_pSetup->wTpdlOptions & kEncodeBit) ? 1 : 0;
  if (header.Has(model_header::kRc4Security)) {
    zv::ui::ShowDlgItem(hDlg, kEncode);
    CheckDlgButton(hDlg, kEncode, m_bEncode ? BST_CHECKED : BST_UNCHECKED);
    RECT rc{};
    zv::ui::GetDlgItemClientRect(hDlg, kPassThrough, &rc);
    // The height of the pass-through box serves as the unit. With h = 10 the encode box moves down
    // 40, the buttons move down 20 and the window grows by 20.
    const INT h = rc.bottom - rc.top;
    zv::ui::MoveDlgItemBy(hDlg, kEncode, 0, 4 * h);
    zv::ui::MoveDlgItemBy(hDlg, IDOK, 0, 2 * h);
    zv::ui::MoveDlgItemBy(hDlg, IDCANCEL, 0, 2 * h);
    GrowWindowBy(hDlg, 0, 2 * h);
  }

  m_bSmartDuplex = (m_pSetup->dwOptionFlags & kSmartDuplexBit) ? 1 : 0;
  CheckDlgButton(hDlg, kSmartDuplex, m_bSmartDuplex ? BST_CHECKED : BST_UNCHECKED);
  m_bSkipBlankPages = (m_pSetup->dwOptionFlags & kSkipBlankPagesBit) ? 1 : 0;
  CheckDlgButton(hDlg, kSkipBlankPages, m_bSkipBlankPages ? BST_CHECKED : BST_UNCHECKED);

  if (header.Has(model_header::kDuplexCapable) || header.Has(model_header::kDuplexCapable2)) {
    if (!(m_pSetup->dwOptionFlags & kDuplexInstalled)) {
      // No duplex unit, no smart duplex: the stored bit goes now, even when
      // the dialog is cancelled.
      m_pSetup->dwOptionFlags &= ~kSmartDuplexBit;
      m_bSmartDuplex = 0;
      CheckDlgButton(hDlg, kSmartDuplex, BST_UNCHECKED);
      zv::ui::DisableDlgItem(hDlg, kSmartDuplex);
    }
  } else {
    zv::ui::HideDlgItem(hDlg, kSmartDuplex);
    RECT first{}, duplex{};
    zv::ui::GetDlgItemClientRect(hDlg, kPassThrough, &first);
    zv::ui::GetDlgItemClientRect(hDlg, kSmartDuplex, &duplex);
    // Distance from the pass-through row to the smart-duplex row. With tops at 20 and 50, d is 30:
    // the controls below move up 30 and the window loses 30.
    const INT d = duplex.top - first.top;
    // The blank-pages box takes the hidden row too: left where it was, it
    // would reach below the shortened dialog.
    zv::ui::MoveDlgItemBy(hDlg, kSkipBlankPages, 0, -d);
    zv::ui::MoveDlgItemBy(hDlg, IDOK, 0, -d);
    zv::ui::MoveDlgItemBy(hDlg, IDCANCEL, 0, -d);
    GrowWindowBy(hDlg, 0, -d);
  }

  ShowWindow(hDlg, SW_SHOW);
  // Extra room in fixed pixels for some languages, added after the vertical layout. Where the
  // window itself grows by 40, the buttons move right by 40 to keep their distance from its edge.
  switch (LOBYTE(m_wLanguage)) {
    case 2:
    case 25:
      GrowWindowBy(hDlg, 40, 0);
      zv::ui::ResizeDlgItemBy(hDlg, kSmartDuplex, 40, 0);
      zv::ui::MoveDlgItemBy(hDlg, IDOK, 40, 0);
      zv::ui::MoveDlgItemBy(hDlg, IDCANCEL, 40, 0);
      break;
    case 8:
      zv::ui::ResizeDlgItemBy(hDlg, kSmartDuplex, 105, 0);
      break;
    default:
      break;
  }
  return TRUE;
}

INT TPDLDLG::OnCommand(HWND hDlg, WPARAM wCommand, LPARAM /*lParam*/) {
  switch (LOWORD(wCommand)) {
    case kPassThrough: {
      m_bPassThrough = !m_bPassThrough;
      // The warnings belong to switching on. They inform and do not undo the switch, and both can
      // appear one after the other.
      if (!m_bPassThrough) break;
      const LPCWSTR caption = m_wszCaption ? m_wszCaption : u"";
      WCHAR text[BaseDlg::kMessageTextChars] = {};
      CApiPrinterData* pd = GetPrinterData();
      if (m_pPrivateData) {
        WORD wPages = 0;
        std::memcpy(&wPages, static_cast<const BYTE*>(m_pPrivateData) + kPagesPerSheetOffset, sizeof(wPages));
        if (wPages != 1) {
          zv::ui::LoadUiString(pd, 529, text, BaseDlg::kMessageTextChars);
          MessageBoxW(hDlg, text, caption, MB_OK | MB_ICONWARNING);
        }
      }
      if (pd && pd->IsVodirAvorPort()) {
        zv::ui::LoadUiString(pd, 567, text, BaseDlg::kMessageTextChars);
        MessageBoxW(hDlg, text, caption, MB_OK | MB_ICONWARNING);
      }
      break;
    }
    case kEncode:
      m_bEncode = !m_bEncode;
      // Encoding stays on only if the key dialog ends with 1. The box already shows its new check
      // mark by now, so a refusal has to reset both member and control.
      if (m_bEncode && !OpenKeyDialog()) {
        m_bEncode = 0;
        CheckDlgButton(hDlg, kEncode, BST_UNCHECKED);
      }
      break;
    case kSmartDuplex:
      m_bSmartDuplex = !m_bSmartDuplex;
      break;
    case kSkipBlankPages:
      m_bSkipBlankPages = !m_bSkipBlankPages;
      break;
    case IDOK:
      m_bOk = true;
      EndDialog(hDlg, 1);
      break;
    case IDCANCEL:
      m_bOk = false;
      EndDialog(hDlg, 0);
      break;
    default:
      break;
  }
  return 1;
}

// Writes the switches back to the setup. After Cancel m_bOk is false and the flips made in
// OnCommand are dropped.
INT TPDLDLG::SaveSettings(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (!m_bOk || !m_pSetup) return 0;
  PutBit<WORD>(m_pSetup->wTpdlOptions, kPassThroughBit, m_bPassThrough != 0);
  PutBit<WORD>(m_pSetup->wTpdlOptions, kEncodeBit, m_bEncode != 0);
  PutBit<DWORD>(m_pSetup->dwOptionFlags, kSmartDuplexBit, m_bSmartDuplex != 0);
  PutBit<DWORD>(m_pSetup->dwOptionFlags, kSkipBlankPagesBit, m_bSkipBlankPages != 0);
  return 0;
}

bool TPDLDLG::OpenKeyDialog() {
  CKeySetDlg dlg;
  return dlg.DoModal(m_hDlg, m_pPrivateData, m_pCollection) == 1;
}

