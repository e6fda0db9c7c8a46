// The application-profile list (app_profile_dlg.h).
#include "profile/app_profile_dlg.h"
#include "profile/profile_list_font.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/profile_app_links.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/password_dlg.h"
#include "framework/ui/ui_language.h"
#include "platform/commctrl.h"
#include "platform/commctrl_listview.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/uxtheme.h"
#include "platform/winuser.h"
#include "profile/app_profile_edit_dlg.h"
#include "profiles/jtprofzvp.h"
#include "profile/dialog_binding.h"

namespace {

// Shows which application is bound to which print profile and lets the user add, edit and delete
// these bindings. ChooseStoreAndLoad decides between the user's and the printer's store and reads
// the bindings into m_links, which the list mirrors row for row. Changes stay in m_links until OK,
// when WM_DESTROY writes them to the chosen store. Admin flags can make the dialog read-only; a
// lock icon then offers a password prompt that clears those flags and reloads the bindings.
// FillList, EnableAdd and SetEditDeleteFromSelection bring the controls into line after changes.
constexpr INT kNote = 1069;
constexpr INT kList = 1068;
constexpr INT kAdd = 106;
constexpr INT kEdit = 108;
constexpr INT kDelete = 107;

constexpr UINT kStringNote = 3511;
constexpr UINT kStringReadOnly = 3507;
constexpr UINT kStringTitle = 3510;
constexpr UINT kStringDeleteQuestion = 3524;
constexpr DWORD kHelpDialog = 393;

constexpr zv::ui::DlgControlString kTexts[] = {
    {kNote, kStringNote}, {kAdd, 1752}, {kEdit, 1754}, {kDelete, 956}, {IDOK, 915}, {IDCANCEL, 916}};

// The columns: title string and width in pixels.
constexpr struct {
  UINT uTitle;
  INT cx;
} kColumns[] = {{3512, 100}, {3513, 100}, {11, 100}, {928, 200}};

// Profile lock: +1920 bit 4 with +16 bit 17; list lock: +16 bit 17.
constexpr DWORD kListLockBit = 1u << 17;
// Has an effect only together with kListLockBit: ProfileLocked tests both.
constexpr DWORD kProfileLockBit = 1u << 4;

constexpr size_t kTextChars = 260;

// The lock icon: control, picture, tip and its look, the password value and
// the mismatch message.
constexpr INT kLockIcon = 5204;
constexpr UINT kLockPicture = 2620;
constexpr UINT kStringUnlockTip = 8034;
constexpr COLORREF kTipBackground = RGB(190, 230, 253);
constexpr COLORREF kTipText = RGB(55, 50, 17);
constexpr INT kTipMargin = 5;
constexpr UINT kTipShowMs = 7000;
constexpr char kIdtPasswordValue[] = "IDTPassword";
constexpr UINT kStringWrongPassword = 3424;
constexpr UINT kStringPasswordCaption = 8957;
// Setup bits: +16 bit 20 lets the icon be shown; the unlock clears +16 bits
// 14 to 20 and 23 (and 7 outside the shell) and +1920 bit 1.
constexpr DWORD kIconAllowedBit = 1u << 20;
constexpr DWORD kUnlockedBits =
    (1u << 14) | (1u << 15) | (1u << 16) | (1u << 17) | (1u << 18) | (1u << 19) | (1u << 20) | (1u << 23);
constexpr DWORD kShellOnlyBit = 1u << 7;
constexpr DWORD kUnlockedLockWordBit = 1u << 1;

// Widens a fixed-size field and reads no further than cb bytes, so a field without a terminator is
// allowed. A failed conversion shows as an empty cell.
std::u16string Wide(UINT nCodePage, const char* psz, size_t cb) {
  std::string s(psz, strnlen(psz, cb));
  std::u16string out(s.size() + 1, u'\0');
  const int n = MultiByteToWideChar(nCodePage, 0, s.c_str(), -1, out.data(), static_cast<int>(out.size()));
  if (n <= 0) return {};
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

}  // namespace

CAppProfileDlg* CAppProfileDlg::s_pCurrent = nullptr;
// The icon's window procedure from before SetUpLockIcon replaced it. LockIconProc passes on the
// messages it does not handle itself. It is static because a window procedure receives no object.
WNDPROC CAppProfileDlg::s_pfnLockProc = nullptr;

CAppProfileDlg::CAppProfileDlg() : BaseDlg(BaseDlgVariant::kProfile) { s_pCurrent = this; }

// The tip is owned by the dialog and normally goes away with it, hence the IsWindow test. The font
// is deleted here, not in WM_DESTROY, since the list still uses it while the window closes.
CAppProfileDlg::~CAppProfileDlg() {
  if (m_hTip && IsWindow(m_hTip)) DestroyWindow(m_hTip);
  if (m_hListFont) DeleteObject(m_hListFont);
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

// Without a printer setup the list counts as unlocked. A true result also tells callers that
// m_pSetup is not null.
bool CAppProfileDlg::ListLocked() const { return m_pSetup && (m_pSetup->sAdminFlags.dwFlags & kListLockBit); }

bool CAppProfileDlg::ProfileLocked() const {
  // ListLocked comes first because it also checks m_pSetup, which is then read directly.
  return ListLocked() && (m_pSetup->sAdminFlags3.dwFlags & kProfileLockBit);
}

// Returns IDOK (1), 0 for Cancel, or -1 if there is no printer data, no template or no window. The
// pointers and the printer handle are borrowed for the length of the call.
INT CAppProfileDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pOwner, HANDLE hPrinter) {
  Init(hParent, pMain, pOwner);
  m_pMain = pMain;
  m_hPrinter = hPrinter;
  // WM_INITDIALOG arrives before DialogBoxParamW returns, so DialogProc needs this pointer
  // beforehand.
  s_pCurrent = this;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return -1;
  const WORD wLang = pd->GetLanguageId();
  const BYTE b = LOBYTE(wLang);
  const UINT uTemplate = (b == 1 || b == 13 || b == 41) ? kAppProfileListTemplateRtl : kAppProfileListTemplate;
  HINSTANCE hRes = InitResourceInstance();
  if (!hRes || !FindResourceW(hRes, MAKEINTRESOURCEW(uTemplate), RT_DIALOG)) return -1;
  const INT_PTR n = DialogBoxParamW(hRes, MAKEINTRESOURCEW(uTemplate), hParent, &CAppProfileDlg::DialogProc, 0);
  return n < 0 ? -1 : static_cast<INT>(n);
}

// Tells whether there is a profile to bind to, using a short-lived store object. bPrinterData
// selects which of the two table readers is asked. A failed read and an empty table both count as
// no profiles.
bool CAppProfileDlg::HasProfiles(bool bPrinterData) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  JTPROFZVP store(nullptr, pd->GetFullPrinterName(), INVALID_HANDLE_VALUE, nullptr);
  ProfileTableRecord records[kMaxProfiles] = {};
  // Goes in as the number of places in records and comes back as the number of profiles read.
  INT n = kMaxProfiles;
  const bool bRead = bPrinterData ? store.ReadProfileTableEx(records, &n, 0) : store.ReadProfileTable(records, &n);
  return bRead && n > 0;
}

// Rebuilds the list from m_links, with the link's index as its row number. RunEditor and
// DeleteSelected use row numbers as indexes into m_links, so the list must not be sorted on its
// own. Rebuilding also drops the selection, which is why callers disable Edit and Delete
// afterwards.
void CAppProfileDlg::FillList() {
  if (!m_hList) return;
  SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
  const UINT cp = m_uCodePage ? m_uCodePage : CP_ACP;
  INT nRow = 0;
  for (const ProfileAppLink& link : m_links) {
    const std::u16string texts[4] = {Wide(cp, link.szAppName, sizeof(link.szAppName)),
                                     Wide(cp, link.szAppFileName, sizeof(link.szAppFileName)),
                                     Wide(cp, link.szProfileName, sizeof(link.szProfileName)),
                                     Wide(cp, link.szProfileDescription, sizeof(link.szProfileDescription))};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = nRow;
    item.pszText = const_cast<LPWSTR>(texts[0].c_str());
    const INT n = static_cast<INT>(SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // If a row cannot be inserted, the rest are left out too, so the rows already shown still
    // match their indexes.
    if (n < 0) return;
    for (INT c = 1; c < 4; ++c) {
      LVITEMW sub{};
      sub.iSubItem = c;
      sub.pszText = const_cast<LPWSTR>(texts[c].c_str());
      SendMessageW(m_hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&sub));
    }
    ++nRow;
  }
}

// Add needs a writable dialog, no profile lock and room for one more binding. On a client the
// user's own store is required as well. It is called after each change to m_links, as deleting
// from a full list makes room again.
void CAppProfileDlg::EnableAdd() {
  CApiPrinterData* pd = GetPrinterData();
  const bool bClient = pd && pd->IsThisClient();
  const bool bOn = !m_bReadOnly && !ProfileLocked() && m_links.size() < profile_app_links::kMaxLinks &&
                   (!bClient || m_bUserStore);
  EnableWindow(GetDlgItem(m_hDlg, kAdd), bOn ? TRUE : FALSE);
}

// The order matters: the store is chosen before the list is filled, and the buttons are set before
// the lock icon, whose set-up reads the icon's place in the finished layout.
void CAppProfileDlg::OnInitDialog(HWND hWnd) {
  // 1.
  m_hDlg = hWnd;
  WCHAR szTitle[kTextChars] = {};
  const zv::ui::DlgCaptionString captions[] = {{static_cast<WORD>(kStringTitle), szTitle, kTextChars}};
  LoadDlgStrings(hWnd, kTexts, static_cast<INT>(std::size(kTexts)), captions, 1);
  SetWindowTextW(hWnd, szTitle);
  m_hList = GetDlgItem(hWnd, kList);
  SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  // 2 and 3.
  SetFocus(GetDlgItem(hWnd, IDOK));
  if (!GetPrinterData()) return;
  // 3 and 4.
  if (!ChooseStoreAndLoad(false)) return;
  // Reached only if there are profiles to bind. Without them the set-up has already ended: the
  // list has no columns and the lock icon is not offered.
  CApiPrinterData* pd = GetPrinterData();
  // 5. The list font of the language (the binding editor's table).
  if (!m_hListFont) {
    const bool bVistaFace = IsWinVistaOrLater() && zv::ui::IsVistaLayoutLanguage(GetLanguage());
    // Created once for this object and released in the destructor. Choose gets the language's low
    // byte, so regional variants share a font.
    m_hListFont = profile_list_font::Create(profile_list_font::Choose(LOBYTE(GetLanguage()), bVistaFace));
  }
  if (m_hListFont) SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hListFont), TRUE);
  // 6.
  for (size_t c = 0; c < std::size(kColumns); ++c) {
    WCHAR szColumn[kTextChars] = {};
    pd->GetString(kColumns[c].uTitle, szColumn, kTextChars, nullptr, 0);
    szColumn[kTextChars - 1] = 0;
    // This one title comes with a keyboard mnemonic, which a column header would show as a plain
    // "&".
    if (c == 1) StripMnemonic(szColumn);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = szColumn;
    column.cx = kColumns[c].cx;
    if (SendMessageW(m_hList, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column)) < 0) return;
  }
  m_bColumns = true;
  FillList();
  // 7 and 8.
  EnableWindow(GetDlgItem(hWnd, kDelete), FALSE);
  EnableWindow(GetDlgItem(hWnd, kEdit), FALSE);
  EnableAdd();
  // 9.
  ReLayOutControls(hWnd, kAppProfileListTemplate);
  // 10.
  SetUpLockIcon();
}

// Sets m_bUserStore, m_bReadOnly and the note, then reads the bindings. A client with a locked
// list reads the printer's store and can't write; an unlocked client may write if profiles are
// kept per user; elsewhere the printer's store is used and stays writable. Returns false, with
// m_links untouched, if there is no printer data or no profile.
bool CAppProfileDlg::ChooseStoreAndLoad(bool bReload) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  HWND hWnd = m_hDlg;
  const bool bPersonal = m_pMain && m_pMain->bProfilesPerUser != 0;
  // Reset first, because a reload after unlocking may turn a read-only dialog into a writable one.
  m_bReadOnly = false;
  auto note = [&](UINT uText) {
    WCHAR sz[kTextChars] = {};
    pd->GetString(uText, sz, kTextChars, nullptr, 0);
    sz[kTextChars - 1] = 0;
    SetDlgItemTextW(hWnd, kNote, sz);
  };
  // Disabling OK is one guard; m_bReadOnly also stops the editor, the list's notifications and the
  // write in WM_DESTROY.
  auto readOnly = [&] {
    m_bReadOnly = true;
    EnableWindow(GetDlgItem(hWnd, IDOK), FALSE);
    EnableWindow(GetDlgItem(hWnd, kAdd), FALSE);
    note(kStringReadOnly);
  };
  bool bProfiles = false;
  if (pd->IsThisClient() && ListLocked()) {
    bProfiles = HasProfiles(true);
    m_bUserStore = false;
    readOnly();
  } else if (pd->IsThisClient()) {
    bProfiles = HasProfiles(false);
    m_bUserStore = bPersonal;
    if (!bPersonal) {
      readOnly();
    } else if (bReload) {
      // Takes back what readOnly did at the first load. Add is left to EnableAdd, which the caller
      // runs after the reload.
      EnableWindow(GetDlgItem(hWnd, IDOK), TRUE);
      note(kStringNote);
    }
  } else {
    bProfiles = HasProfiles(false);
    m_bUserStore = false;
  }
  if (!bProfiles) return false;
  // m_bUserStore must be settled by now: the same flag is used again for writing, so the bindings
  // go back to the store they came from.
  m_links = profile_app_links::Read(pd, m_bUserStore);
  return true;
}

void CAppProfileDlg::SetEditDeleteFromSelection() {
  // Delete takes one or more rows, Edit exactly one. With two rows selected, Delete is enabled and
  // Edit is not.
  const LRESULT n = m_hList ? SendMessageW(m_hList, LVM_GETSELECTEDCOUNT, 0, 0) : 0;
  EnableWindow(GetDlgItem(m_hDlg, kDelete), n > 0 ? TRUE : FALSE);
  EnableWindow(GetDlgItem(m_hDlg, kEdit), n == 1 ? TRUE : FALSE);
}

// ---- The lock icon -------------------------------------------------------------------------

bool CAppProfileDlg::HasStoredPassword(LPCSTR pszValueName) {
  // The text is needed only to see whether it is empty, so it is wiped before returning. A failed
  // read counts as no password, and szText is then not tested.
  char szText[zv::ui::kPasswordBufferBytes + 1] = {};
  m_bPasswordStored = zv::ui::ReadStoredPasswordValue(GetPrinterData(), pszValueName, szText) && szText[0] != '\0';
  WipeSecret(szText, sizeof(szText));
  return m_bPasswordStored;
}

// Removes the keyboard mnemonic in place; the text can only get shorter. It handles the first
// match and stops, so later ampersands stay.
void CAppProfileDlg::StripMnemonic(LPWSTR pszText, WORD wLanguage) {
  if (!pszText) return;
  const size_t n = std::char_traits<char16_t>::length(pszText);
  auto erase = [&](size_t at, size_t count) {
    // The + 1 moves the terminator along. For "Add(&A)" with length 7, at 3 and count 4, one
    // character is moved, the terminator, and "Add" remains.
    std::char_traits<char16_t>::move(pszText + at, pszText + at + count, n - at - count + 1);
  };
  switch (LOBYTE(wLanguage)) {
    case 1:
    case 13:
    case 17:
    case 18:
    case 41:
    case 192:
    case 193:
      // "Name(&N)" loses its group of four.
      for (size_t i = 0; i + 1 < n; ++i) {
        if (pszText[i] == u'(' && pszText[i + 1] == u'&') {
          // The limit keeps a text that ends inside the group, such as "Add(&", from being read
          // past its terminator.
          erase(i, std::min<size_t>(4, n - i));
          return;
        }
      }
      return;
    default:
      break;
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    // A doubled "&" stands for a real one: "R&&D" becomes "R&D" and the work ends here, so the
    // remaining "&" is not taken for a mnemonic.
    if (pszText[i] == u'&' && pszText[i + 1] == u'&') {
      erase(i, 1);
      return;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (pszText[i] != u'&') continue;
    // "&Edit" becomes "Edit", while "A & B" keeps its ampersand because a blank follows. At the
    // very end of the text the next character is the terminator, so the "&" is removed.
    if (pszText[i + 1] != u' ') erase(i, 1);
    return;
  }
}

// Shifts that keep the icon in place beside texts whose length differs by language. Only the low
// byte counts, so regional variants share a shift; unlisted languages get none.
POINT CAppProfileDlg::LockIconOffset(WORD wLanguage) {
  switch (LOBYTE(wLanguage)) {
    case 1:
    case 13: return {-100, 1};
    case 8:
    case 18: return {-20, 0};
    case 19: return {-15, 0};
    case 22: return {-10, 0};
    case 25: return {-30, 0};
    default: return {0, 0};
  }
}

void CAppProfileDlg::PlaceLockIcon() {
  const POINT offset = LockIconOffset(m_wLanguage);
  if (offset.x || offset.y) MoveDlgItemBy(m_hDlg, kLockIcon, offset.x, offset.y);
}

void CAppProfileDlg::SetUpLockIcon() {
  // 1. The Windows shell keeps +16 bit 7 and pdMain +901 as they are.
  WCHAR szPath[MAX_PATH] = {};
  const DWORD cch = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  // A failed call gives 0 and a path that was cut gives MAX_PATH; both leave the path empty, and
  // the host then counts as not being Explorer.
  std::u16string path(szPath, cch < MAX_PATH ? cch : 0);
  for (char16_t& c : path)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  // The search runs on the lower-cased path, so "C:\Windows\Explorer.EXE" is recognised too.
  // OnLockClicked uses the result to decide which flags an unlock changes.
  m_bNotExplorer = path.find(u"explorer.exe") == std::u16string::npos;
  // 2 and 3.
  GetDlgItemClientRect(m_hDlg, kLockIcon, &m_rcLock);
  HasStoredPassword(kIdtPasswordValue);
  // 4.
  HWND hIcon = GetDlgItem(m_hDlg, kLockIcon);
  // The icon is offered only where there is a lock to open and a password to open it with.
  // ListLocked also ensures that m_pSetup can be read below.
  if (!m_bPasswordStored || !ListLocked() || !hIcon) return;
  // 5.
  s_pfnLockProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hIcon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CAppProfileDlg::LockIconProc)));
  // A non-null m_hLock means that the icon is in use: OnPaint and OnLockClicked do nothing without
  // it.
  m_hLock = hIcon;
  PlaceLockIcon();
  // 6.
  if (!(m_pSetup->sAdminFlags.dwFlags & kIconAllowedBit)) {
    DestroyWindow(hIcon);
    // Must be cleared with the window, or the handle would go on being tested in later paints and
    // commands.
    m_hLock = nullptr;
    return;
  }
  // The template keeps the icon hidden until it is offered.
  ShowWindow(hIcon, SW_SHOW);
}

// Replaces the icon's window procedure to give it a hand cursor, a tip and no painting of its own.
// The dialog object is found through the parent's user data and may be null.
LRESULT CAppProfileDlg::LockIconProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pDlg = reinterpret_cast<CAppProfileDlg*>(GetWindowLongPtrW(GetParent(hWnd), GWLP_USERDATA));
  const WNDPROC pfnPrevious = s_pfnLockProc;
  auto previous = [&] {
    return pfnPrevious ? CallWindowProcW(pfnPrevious, hWnd, uMsg, wParam, lParam)
                       : DefWindowProcW(hWnd, uMsg, wParam, lParam);
  };
  switch (uMsg) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      // TRUE ends the cursor handling; passing the message on would let the default cursor replace
      // the hand.
      return TRUE;
    case WM_MOUSEMOVE:
      // Comes with each mouse move, so ShowToolTip must cope with repeated calls; it creates the
      // tip and registers the icon just once.
      if (pDlg) pDlg->ShowToolTip(kStringUnlockTip, kLockIcon);
      return 0;
    case WM_PAINT: {
      // The dialog draws the picture in the icon's place; the icon only
      // validates itself, so that it does not paint over the picture.
      PAINTSTRUCT ps{};
      if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
      return 0;
    }
    default:
      return previous();
  }
}

void CAppProfileDlg::OnPaint(HDC hdc) {
  // No picture is drawn once the icon is gone or hidden. The RectVisible test below saves decoding
  // it when its place is not part of this repaint.
  if (!m_hLock || !IsWindowVisible(m_hLock)) return;
  RECT rc{};
  if (!GetDlgItemClientRect(m_hDlg, kLockIcon, &rc) || !RectVisible(hdc, &rc)) return;
  DrawPngInDlgItem(m_hDlg, hdc, kLockPicture, kLockIcon, false);
}

// Draws a PNG resource in the place of a control. Returns false if the control or the picture is
// not available.
bool CAppProfileDlg::DrawPngInDlgItem(HWND hDlg, HDC hdc, UINT uPicture, INT nCtrlId, bool bCentre) {
  RECT rc{};
  if (!hDlg || !hdc || !GetDlgItemClientRect(hDlg, nCtrlId, &rc)) return false;
  // The dialog's module (its template's), else the resource module.
  auto hModule = reinterpret_cast<HMODULE>(GetWindowLongPtrW(hDlg, GWLP_HINSTANCE));
  HBITMAP hBitmap = hModule ? zv::ui::LoadPngAsBitmap(hModule, uPicture) : nullptr;
  if (!hBitmap) {
    CApiPrinterData* pd = GetPrinterData();
    HMODULE hRes = pd ? pd->GetResourceModule() : nullptr;
    hBitmap = hRes ? zv::ui::LoadPngAsBitmap(hRes, uPicture) : nullptr;
  }
  if (!hBitmap) return false;
  CTransparentBitmap picture;
  const bool bMade = picture.SetBitmap(hBitmap);
  if (bMade) {
    const LONG cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    const LONG bw = picture.Size().bmWidth, bh = picture.Size().bmHeight;
    if (bw > cx || bh > cy) {
      // A picture larger than its control shows its middle in the
      // control's place and never paints over the neighbouring controls.
      const LONG sx = std::max<LONG>(0, (bw - cx) / 2), sy = std::max<LONG>(0, (bh - cy) / 2);
      picture.DrawPart(hdc, POINT{rc.left, rc.top}, RECT{sx, sy, sx + std::min(bw, cx), sy + std::min(bh, cy)});
    } else {
      LONG dx = 0, dy = 0;
      if (bCentre) {
        dx = std::max<LONG>(1, (cx - bw) / 2);
        // The vertical offset stays between 1 and 7: a 16-pixel picture in a 40-pixel control
        // would be centred at 12 but is drawn at 7.
        dy = std::clamp<LONG>((cy - bh) / 2, 1, 7);
      }
      picture.Draw(hdc, POINT{rc.left + dx, rc.top + dy});
    }
  }
  picture.Release();
  return bMade;
}

void CAppProfileDlg::ShowToolTip(UINT uStringId, INT nCtrlId) {
  HWND hCtrl = GetDlgItem(m_hDlg, nCtrlId);
  CApiPrinterData* pd = GetPrinterData();
  if (!hCtrl || !pd) return;
  // 1.
  if (!m_hTip) {
    const BYTE b = LOBYTE(m_wLanguage);
    // Arabic and Hebrew get a mirrored, right-aligned tip.
    const DWORD dwExStyle = (b == 1 || b == 13) ? (WS_EX_LAYOUTRTL | WS_EX_RIGHT) : 0;
    m_hTip = CreateWindowExW(dwExStyle, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hDlg, nullptr, nullptr, nullptr);
    if (!m_hTip) return;
    // Takes the visual style off this window, since a themed tip ignores the colours set next.
    if (IsAppThemed()) SetWindowTheme(m_hTip, u" ", u" ");
    SendMessageW(m_hTip, TTM_SETTIPBKCOLOR, kTipBackground, 0);
    SendMessageW(m_hTip, TTM_SETTIPTEXTCOLOR, kTipText, 0);
    RECT margins{kTipMargin, kTipMargin, kTipMargin, kTipMargin};
    SendMessageW(m_hTip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
  }
  // 2.
  pd->GetString(uStringId, m_szTip, kTextChars, nullptr, 0);
  m_szTip[kTextChars - 1] = 0;
  StripMnemonic(m_szTip);
  zv::ui::TrimEllipsis(m_szTip, m_wLanguage);
  // 3. The tool once; later moves only bring its text up to date.
  TTTOOLINFOW probe{};
  // A tool is identified by its window and id together. The probe must use the same pair as m_tool
  // below; otherwise the icon would be added anew with each mouse move.
  probe.cbSize = sizeof(probe);
  probe.hwnd = hCtrl;
  probe.uId = reinterpret_cast<UINT_PTR>(hCtrl);
  const bool bKnown = SendMessageW(m_hTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&probe)) != 0;
  m_tool = TTTOOLINFOW{};
  m_tool.cbSize = sizeof(m_tool);
  m_tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  m_tool.hwnd = hCtrl;
  m_tool.uId = reinterpret_cast<UINT_PTR>(hCtrl);
  m_tool.lpszText = m_szTip;
  GetClientRect(hCtrl, &m_tool.rect);
  SendMessageW(m_hTip, bKnown ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_tool));
  // 4.
  SendMessageW(m_hTip, TTM_SETMAXTIPWIDTH, 0, LOBYTE(m_wLanguage) == 30 ? 300 : 200);
  SendMessageW(m_hTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kTipShowMs, 0));
}

// Gets the lParam of each WM_COMMAND and returns at once unless it comes from the icon. m_hLock is
// tested before the comparison because a command without a control has a null lParam, which would
// equal a null m_hLock.
BOOL CAppProfileDlg::OnLockClicked(LPARAM lParam) {
  // 1.
  if (!m_hLock || reinterpret_cast<HWND>(lParam) != m_hLock || !HasStoredPassword(kIdtPasswordValue)) return TRUE;
  // 2. Over this dialog the prompt checks the password itself and removes
  // a right one; where it runs as a main tab's, it hands the typed text
  // over in memory (the setup's entry field never holds it).
  CIDTrkPsdConfDlg prompt(BaseDlgVariant::kProfile);
  prompt.SetOptions(CIDTrkPsdConfDlg::ProfileOptions());
  IdtPasswordEntry entry;
  const INT_PTR nResult = prompt.DoModal(m_hDlg, m_pMain, m_pCtrlCollection, &entry);
  // Whatever the prompt's outcome, the setup's entry field is emptied before the comparison
  // starts.
  if (m_pSetup) WipeSecret(m_pSetup->szIDTPasswordEntry, sizeof(m_pSetup->szIDTPasswordEntry));
  // 3 and 4. The stored password, the setup's copy and what was handed
  // over are one text: all empty after a removal, or the same password.
  char szStored[zv::ui::kPasswordBufferBytes + 1] = {};
  char szKept[zv::ui::kPasswordBufferBytes + 1] = {};
  // Both reads must succeed and both texts must equal what was handed over. After a removal the
  // three are empty and match. After Cancel the entry is empty while the stored password is not,
  // so the lock stays.
  const bool bUnlocked = zv::ui::ReadStoredPasswordValue(GetPrinterData(), kIdtPasswordValue, szStored) &&
                         zv::ui::ReadSetupPasswordCopy(m_pSetup, szKept) &&
                         zv::ui::SamePasswordText(szStored, entry.szTyped) &&
                         zv::ui::SamePasswordText(szKept, entry.szTyped);
  WipeSecret(szStored, sizeof(szStored));
  WipeSecret(szKept, sizeof(szKept));
  // The three copies are cleared before the message box can open, so none stays in memory while it
  // waits for the user.
  entry.Clear();
  if (!bUnlocked) {
    // 5. Only after OK: a cancelled prompt (or one that could not be
    // shown) says nothing.
    if (nResult > 0) ShowMessage(m_hDlg, kStringWrongPassword, kStringPasswordCaption, MB_OK | MB_ICONWARNING);
    return TRUE;
  }
  // 4.2.
  DestroyWindow(m_hLock);
  m_hLock = nullptr;
  if (m_bNotExplorer && m_pMain) m_pMain->bIdTrackingUnlocked = 1;
  // 4.3.
  if (m_pSetup) {
    // This clears the list lock, and with it ProfileLocked. It has to happen before EnableAdd and
    // ReloadBindings, which read these flags to decide what is allowed.
    m_pSetup->sAdminFlags.dwFlags &= ~kUnlockedBits;
    if (m_bNotExplorer) m_pSetup->sAdminFlags.dwFlags &= ~kShellOnlyBit;
    m_pSetup->sAdminFlags3.dwFlags &= ~kUnlockedLockWordBit;
  }
  // 4.4 and 4.5.
  EnableAdd();
  SetEditDeleteFromSelection();
  // The store may change with the lock: a client that was showing the printer's bindings moves to
  // the user's own store if profiles are kept per user, and OK and the note are restored.
  ReloadBindings();
  return TRUE;
}

void CAppProfileDlg::ReloadBindings() {
  // 1 and 2.
  m_links.clear();
  if (!ChooseStoreAndLoad(true)) return;
  // 3. The columns made at set-up stay.
  FillList();
  // 4.
  EnableWindow(GetDlgItem(m_hDlg, kEdit), FALSE);
  EnableWindow(GetDlgItem(m_hDlg, kDelete), FALSE);
  EnableAdd();
}

// Runs the add or edit dialog on m_links itself, then refreshes the list and buttons, whether or
// not something was changed.
void CAppProfileDlg::RunEditor(bool bEdit) {
  if (m_bReadOnly) return;
  std::string app, exe, profile;
  BYTE bFlag = 0;
  if (bEdit) {
    // Edit takes the row that is both selected and focused; without one nothing opens.
    const INT n =
        static_cast<INT>(SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED));
    if (n < 0 || n >= static_cast<INT>(m_links.size())) return;
    const ProfileAppLink& link = m_links[static_cast<size_t>(n)];
    // The texts are copied because the editor may change m_links, after which a reference into it
    // could no longer be used.
    app.assign(link.szAppName, strnlen(link.szAppName, sizeof(link.szAppName)));
    exe.assign(link.szAppFileName, strnlen(link.szAppFileName, sizeof(link.szAppFileName)));
    profile.assign(link.szProfileName, strnlen(link.szProfileName, sizeof(link.szProfileName)));
    bFlag = link.nFlag ? 1 : 0;
  }
  CAppProfileAddEditDlg editor(bEdit ? 1 : 0, app.c_str(), exe.c_str(), profile.c_str(), bFlag);
  editor.DoModal(m_hDlg, m_pMain, m_pCtrlCollection, m_hPrinter, &m_links);
  // Claims the messages for this dialog again after the nested one has closed.
  s_pCurrent = this;
  FillList();
  EnableWindow(GetDlgItem(m_hDlg, kDelete), FALSE);
  EnableWindow(GetDlgItem(m_hDlg, kEdit), FALSE);
  EnableAdd();
}

// Changes m_links only; the store is written when the dialog closes with OK.
void CAppProfileDlg::DeleteSelected() {
  std::vector<INT> rows;
  for (INT i = static_cast<INT>(SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<INT>(SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
    rows.push_back(i);
  // The rows are the list's bindings in order.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // Deleting from the last row back keeps the remaining numbers valid. With rows 1 and 3
    // selected, 3 goes first; removing 1 first would shift 3 to 2 and delete the wrong binding.
    if (*it < static_cast<INT>(m_links.size())) m_links.erase(m_links.begin() + *it);
  }
  FillList();
  EnableWindow(GetDlgItem(m_hDlg, kDelete), FALSE);
  EnableWindow(GetDlgItem(m_hDlg, kEdit), FALSE);
  EnableAdd();
  // The Delete button was just disabled and may hold the focus, which would leave the keyboard
  // without a target.
  SetFocus(GetDlgItem(m_hDlg, IDOK));
}

INT_PTR CAppProfileDlg::OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      OnInitDialog(hWnd);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // Set before the window closes, because WM_DESTROY decides by it whether to write.
          m_nResult = 1;
          EndDialog(hWnd, IDOK);
          break;
        case IDCANCEL:
          m_nResult = 0;
          EndDialog(hWnd, 0);
          break;
        case kAdd:
        case kEdit:
          RunEditor(LOWORD(wParam) == kEdit);
          break;
        case kDelete:
          if (ShowMessage(hWnd, kStringDeleteQuestion, kStringTitle, MB_OKCANCEL | MB_ICONWARNING) == IDOK)
            DeleteSelected();
          break;
        default:
          break;
      }
      // The icon has no case of its own above, so its clicks arrive here by way of the default
      // branch.
      OnLockClicked(lParam);
      return FALSE;
    case WM_NOTIFY: {
      const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
      // While the dialog is read-only or the list locked, selecting rows can't enable Edit or
      // Delete, and a double click opens nothing.
      if (!pHeader || pHeader->idFrom != static_cast<UINT_PTR>(kList) || m_bReadOnly || ListLocked()) return FALSE;
      // The button's state stands for the rule that exactly one row is selected.
      if (pHeader->code == NM_DBLCLK && IsWindowEnabled(GetDlgItem(hWnd, kEdit))) RunEditor(true);
      if (pHeader->code == LVN_ITEMCHANGED) SetEditDeleteFromSelection();
      return FALSE;
    }
    case WM_HELP:
      OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpDialog);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      if (HDC hdc = BeginPaint(hWnd, &ps)) {
        OnPaint(hdc);
        EndPaint(hWnd, &ps);
      }
      return TRUE;
    }
    case WM_DESTROY:
      // Cancel and read-only dialogs write nothing. The dialog is already closing, so a failed
      // write is only logged.
      if (m_nResult == 1 && !m_bReadOnly) {
        if (!profile_app_links::Write(GetPrinterData(), m_bUserStore, m_links))
          DebugPrint("CAppProfileDlg: the bindings were not written\n");
      }
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CAppProfileDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DispatchToDialog(s_pCurrent, hWnd, uMsg, wParam, lParam);
}
