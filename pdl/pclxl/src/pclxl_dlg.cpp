// The PCL XL settings dialog: its template by language, the four options'
// setup bits, the layout changes for what the model lacks, and its help.
#include "pdl/pclxl/pclxl_dlg.h"

#include <cstring>
#include <new>
#include <string>
#include <type_traits>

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

using zv::ui::DisableDlgItem;
using zv::ui::EnableDlgItem;
using zv::ui::GetDlgItemClientRect;
using zv::ui::HideDlgItem;
using zv::ui::MoveDlgItemBy;
using zv::ui::ResizeDlgItemBy;

// Both caption buffers are allocated with this count and filled up to it, so the allocation and
// the two loads must keep using the same constant.
constexpr UINT kCaptionChars = 260;

// Bits of the setup record.
constexpr DWORD kDuplexInstalled = 1u << 0;       // word at 8
constexpr DWORD kSkipBlankPagesBit = 1u << 18;    // word at 8
constexpr DWORD kSmartDuplexBit = 1u << 19;       // word at 8
constexpr WORD kCompatiblePrintAreaBit = 1u << 4;  // word at 208
constexpr DWORD kDisableAutoMediaBit = 1u << 2;   // word at 212

// The dialog whose window has not had its first message yet.
PCLXLDLG* g_pCurrent = nullptr;

RECT ItemScreenRect(HWND hDlg, INT nId) {
  // The rectangle stays all zero when the dialog has no such control.
  RECT rc{};
  if (HWND h = GetDlgItem(hDlg, nId)) GetWindowRect(h, &rc);
  return rc;
}

RECT ItemClientRect(HWND hDlg, INT nId) {
  RECT rc{};
  GetDlgItemClientRect(hDlg, nId, &rc);
  return rc;
}

// The dialog window dx wider and dy taller, where it is.
void GrowWindowBy(HWND hWnd, INT dx, INT dy) {
  RECT rc{};
  GetWindowRect(hWnd, &rc);
  // SWP_NOMOVE makes the zero position ignored. A negative dx or dy shrinks the window, which the
  // layout code relies on when it closes gaps.
  SetWindowPos(hWnd, nullptr, 0, 0, rc.right - rc.left + dx, rc.bottom - rc.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}


// The context-help map of the dialog's controls.
const DWORD kHelpIds[] = {static_cast<DWORD>(PCLXLDLG::kDisableAutoMediaType), 826,
                          static_cast<DWORD>(PCLXLDLG::kCompatiblePrintArea), 827,
                          1277, static_cast<DWORD>(-1), IDOK, 124, IDCANCEL, 125, 0, 0};

}  // namespace

// Either caption buffer may be null after a failed allocation; OnInitDialog tests both before it
// loads a caption.
PCLXLDLG::PCLXLDLG() {
  m_pwszCaption = new (std::nothrow) WCHAR[kCaptionChars]();
  m_pszCaption = new (std::nothrow) char[kCaptionChars]();
  g_pCurrent = this;
}

PCLXLDLG::~PCLXLDLG() {
  delete[] m_pwszCaption;
  delete[] m_pszCaption;
  // Another dialog object may have registered itself since, and its registration must survive this
  // destructor.
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

// Only the low byte of the language counts, so 0x0409 and 0x0809 both take case 9. A case that
// finds no match for the system version breaks out to the common fallback at the end.
WORD PCLXLDLG::ChooseTemplate() const {
  const BYTE bLanguage = LOBYTE(m_wLanguage);
  switch (bLanguage) {
    case 1:
    case 13:
    case 41:
      return 107;
    case 17:
      return 102;
    case 18:
      return 103;
    case 192:
      return 104;
    case 193:
      return 105;
    case 9:
      // This language takes the newer template on the system version alone; the default case also
      // asks IsVistaLayoutLanguage.
      if (IsWinVistaOrLater()) return 131;
      break;
    default:
      if (IsWinVistaOrLater() && IsVistaLayoutLanguage()) return 131;
      break;
  }
  return zv::ui::IsWin2000OrLater() ? 106 : 101;
}

INT_PTR PCLXLDLG::DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData, CApiCtrlSetCollection* pCollection) {
  Init(nullptr, hParent, hInstance, pPrivateData, pCollection);
  // Set again because another object may have been constructed since this one. It must precede the
  // DialogBoxParam call, which sends messages to DialogProc while it is still creating the window.
  g_pCurrent = this;
  const WORD wTemplate = ChooseTemplate();
  if (IsAnsiMode()) {
    // The call returns only when the dialog has ended, with the value OnCommand gave to EndDialog:
    // IDOK for OK, 0 for Cancel.
    return DialogBoxParamA(hInstance, MAKEINTRESOURCEA(wTemplate), hParent, &PCLXLDLG::DialogProc, 0);
  }
  return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(wTemplate), hParent, &PCLXLDLG::DialogProc, 0);
}

INT_PTR PCLXLDLG::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<PCLXLDLG*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  // The object is not passed through lParam. The first message of any kind binds it to the window,
  // since messages such as WM_SETFONT arrive before WM_INITDIALOG; later messages find it in
  // GWLP_USERDATA.
  if (!self && g_pCurrent) {
    self = g_pCurrent;
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg, wParam, lParam);
      // FALSE tells the system not to set the default keyboard focus.
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam, lParam);
      return FALSE;
    case WM_DESTROY:
      // Runs however the dialog ended; SaveSettings looks at m_nResult to decide whether anything
      // is stored.
      self->SaveSettings(wParam, lParam);
      return FALSE;
    case WM_HELP:
      self->OnHelp("64814.html");
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(reinterpret_cast<HWND>(wParam), kHelpIds);
      return TRUE;
    default:
      return FALSE;
  }
}

INT PCLXLDLG::OnInitDialog(HWND hDlg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  m_hDlg = hDlg;
  // Without a model header or setup record the dialog keeps its template texts and layout, and no
  // option flag is read.
  if (!m_pModelHeader || !m_pSetup) return 0;
  const ModelHeaderWords header(m_pModelHeader);
  const BYTE bLanguage = LOBYTE(m_wLanguage);

  const zv::ui::DlgControlString controls[] = {{IDOK, 915},
                                               {IDCANCEL, 916},
                                               {static_cast<WORD>(kCompatiblePrintArea), 1970},
                                               {static_cast<WORD>(kDisableAutoMediaType), 134},
                                               {static_cast<WORD>(kSkipBlankPages), 8930},
                                               {static_cast<WORD>(kSmartDuplex), 8931}};
  // The text is loaded wide and then copied to the narrow buffer for the ANSI call, so both
  // buffers are needed. Without them the controls still get their strings.
  if (m_pwszCaption && m_pszCaption) {
    const zv::ui::DlgCaptionString captions[] = {{65, m_pwszCaption, kCaptionChars}};
    LoadDlgStrings(hDlg, controls, 6, captions, 1);
    CopyString(m_pszCaption, kCaptionChars, m_pwszCaption);
    if (IsAnsiMode()) {
      SetWindowTextA(hDlg, m_pszCaption);
    } else {
      SetWindowTextW(hDlg, m_pwszCaption);
    }
  } else {
    LoadDlgStrings(hDlg, controls, 6, nullptr, 0);
  }

  // Compatible Print Area.
  m_bCompatiblePrintArea = (m_pSetup->wPclXlOptions & kCompatiblePrintAreaBit) ? 1 : 0;
  if (header.Has(model_header::kCompatiblePrintArea)) {
    CheckDlgButton(hDlg, kCompatiblePrintArea, m_bCompatiblePrintArea ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(hDlg, kCompatiblePrintArea);
  } else {
    // Clearing the member as well as the box means that OK also clears the stored bit on a model
    // without this option.
    m_bCompatiblePrintArea = 0;
    CheckDlgButton(hDlg, kCompatiblePrintArea, BST_UNCHECKED);
    DisableDlgItem(hDlg, kCompatiblePrintArea);
  }

  // Disable Auto Media Type Switching.
  m_bDisableAutoMediaType = (m_pSetup->dwPclXlOptionsEx & kDisableAutoMediaBit) ? 1 : 0;
  if (header.Has(model_header::kNoAutoMediaTypeSwitch)) {
    m_bDisableAutoMediaType = 0;
    CheckDlgButton(hDlg, kDisableAutoMediaType, BST_UNCHECKED);
    DisableDlgItem(hDlg, kDisableAutoMediaType);
    HideDlgItem(hDlg, kDisableAutoMediaType);
    // The control directly above the hidden box depends on the template: language 17 has its own,
    // 102.
    const RECT above = ItemScreenRect(hDlg, bLanguage == 17 ? kCompatiblePrintArea : kSmartDuplex);
    const RECT box = ItemScreenRect(hDlg, kDisableAutoMediaType);
    // Negative when the hidden box lies lower. With bottoms at 200 and 224, d is -24: the buttons
    // move up 24 and the window loses 24 in height.
    const INT d = above.bottom - box.bottom;
    MoveDlgItemBy(hDlg, IDOK, 0, d);
    MoveDlgItemBy(hDlg, IDCANCEL, 0, d);
    GrowWindowBy(hDlg, 0, d);
  } else {
    CheckDlgButton(hDlg, kDisableAutoMediaType, m_bDisableAutoMediaType ? BST_CHECKED : BST_UNCHECKED);
  }

  // Skip Printing Blank Pages and Enable Smart Duplex Printing.
  m_bSkipBlankPages = (m_pSetup->dwOptionFlags & kSkipBlankPagesBit) ? 1 : 0;
  m_bSmartDuplex = (m_pSetup->dwOptionFlags & kSmartDuplexBit) ? 1 : 0;
  CheckDlgButton(hDlg, kSkipBlankPages, m_bSkipBlankPages ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kSmartDuplex, m_bSmartDuplex ? BST_CHECKED : BST_UNCHECKED);

  if (header.Has(model_header::kDuplexCapable) || header.Has(model_header::kDuplexCapable2)) {
    if (!(m_pSetup->dwOptionFlags & kDuplexInstalled)) {
      // Without the duplex unit there is no smart duplex: the stored bit goes
      // now, whether the dialog ends with OK or not.
      m_pSetup->dwOptionFlags &= ~kSmartDuplexBit;
      m_bSmartDuplex = 0;
      CheckDlgButton(hDlg, kSmartDuplex, BST_UNCHECKED);
      DisableDlgItem(hDlg, kSmartDuplex);
    }
  } else {
    HideDlgItem(hDlg, kSmartDuplex);
    // With tops at 60 and 80, d is -20, and everything below the hidden box moves up by 20. This
    // must follow the auto media type step, which measures from the smart duplex box to a box
    // moved here; run earlier, it would shorten that step's distance by the same 20.
    const INT d = ItemClientRect(hDlg, kSkipBlankPages).top - ItemClientRect(hDlg, kSmartDuplex).top;
    for (INT id : {static_cast<INT>(IDOK), static_cast<INT>(IDCANCEL), kCompatiblePrintArea, kDisableAutoMediaType}) {
      MoveDlgItemBy(hDlg, id, 0, d);
    }
    GrowWindowBy(hDlg, 0, d);
  }

  WidenForLanguage();
  ShowWindow(hDlg, SW_SHOW);
  return 1;
}

// The languages listed keep the template's width. Others gain 80, 100 or 150 pixels: low byte 7
// gives 80, 25 gives 100.
void PCLXLDLG::WidenForLanguage() {
  const BYTE bLanguage = LOBYTE(m_wLanguage);
  switch (bLanguage) {
    case 1:
    case 9:
    case 13:
    case 17:
    case 18:
    case 192:
    case 193:
      return;
    default:
      break;
  }
  const INT w = bLanguage == 2 ? 150 : (bLanguage == 8 || bLanguage == 25) ? 100 : 80;
  GrowWindowBy(m_hDlg, w, 0);
  // The buttons shift by the full gain, keeping their distance from the right edge.
  MoveDlgItemBy(m_hDlg, IDOK, w, 0);
  MoveDlgItemBy(m_hDlg, IDCANCEL, w, 0);
  for (INT id : {kDisableAutoMediaType, kSkipBlankPages, kSmartDuplex}) ResizeDlgItemBy(m_hDlg, id, w, 0);
}

// Option flags are flipped on each command, not read back from the boxes. They stay in step
// because OnInitDialog gives both the same start, and CheckDlgButton sends no WM_COMMAND that
// would flip them.
INT PCLXLDLG::OnCommand(HWND hDlg, WPARAM wCommand, LPARAM /*lParam*/) {
  switch (LOWORD(wCommand)) {
    case IDOK:
      // The result must be set before the window is destroyed, because WM_DESTROY is what triggers
      // the saving.
      m_nResult = 1;
      m_bOk = true;
      EndDialog(hDlg, IDOK);
      break;
    case IDCANCEL:
      m_nResult = 0;
      m_bOk = false;
      EndDialog(hDlg, 0);
      break;
    case kCompatiblePrintArea:
      m_bCompatiblePrintArea = !m_bCompatiblePrintArea;
      break;
    case kSkipBlankPages:
      m_bSkipBlankPages = !m_bSkipBlankPages;
      break;
    case kDisableAutoMediaType:
      m_bDisableAutoMediaType = !m_bDisableAutoMediaType;
      break;
    case kSmartDuplex:
      m_bSmartDuplex = !m_bSmartDuplex;
      break;
    default:
      break;
  }
  return 1;
}

INT PCLXLDLG::SaveSettings(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  // After Cancel the record keeps its values, apart from a smart duplex bit that OnInitDialog has
  // already cleared.
  if (m_nResult != 1 || !m_pSetup) return 0;
  auto put = [](auto& word, auto bit, bool on) {
    using T = std::remove_reference_t<decltype(word)>;
    // Other bits of the word are kept: 0x0031 with bit 0x0010 switched off becomes 0x0021. The
    // cast narrows the promoted result back to WORD for the 16-bit field.
    word = on ? static_cast<T>(word | bit) : static_cast<T>(word & ~bit);
  };
  put(m_pSetup->wPclXlOptions, kCompatiblePrintAreaBit, m_bCompatiblePrintArea != 0);
  put(m_pSetup->dwPclXlOptionsEx, kDisableAutoMediaBit, m_bDisableAutoMediaType != 0);
  put(m_pSetup->dwOptionFlags, kSkipBlankPagesBit, m_bSkipBlankPages != 0);
  // Works on the word the line above has just updated: 0x40001 with smart duplex on becomes
  // 0xC0001.
  put(m_pSetup->dwOptionFlags, kSmartDuplexBit, m_bSmartDuplex != 0);
  return 0;
}

