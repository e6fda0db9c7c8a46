// The Basic tab's mailbox, carbon-copy and batch-copy dialogs.
#include "basic/basic_dialogs.h"

#include <cstring>
#include <memory>
#include <string>

#include "framework/byte_fields.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/settings/driver_control.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_menu.h"
#include "platform/winuser_dialog.h"
#include "job/job_tab.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

// Texts of the three dialogs (the labels' ids are their strings').
constexpr UINT kStrMailboxCaption = 23144, kStrCarbonCaption = 23145, kStrBatchCaption = 23146;
constexpr zv::ui::DlgControlString kMailboxTexts[] = {{23150, 23150}};
constexpr zv::ui::DlgControlString kCarbonTexts[] = {{23164, 23164}, {23165, 23165}, {23166, 23166}, {23167, 23167}};
// The covers check box has a control id of its own, so its pair holds two different numbers.
constexpr zv::ui::DlgControlString kBatchTexts[] = {{kBatchCovers, 23180}, {23181, 23181}, {23182, 23182},
                                                    {23183, 23183},        {23184, 23184}, {23185, 23185}};

// The carbon-copy accessor's record: on, entry count, the 12-byte entries.
constexpr size_t kCarbonRecordEntriesAt = 8;

// Adds "1" to "n", so position 0 stands for entry 1 and a position can serve directly as an array
// index. That needs an unsorted combo box, as sorting the texts would put "10" before "2".
void FillEntryList(HWND hDlg, INT nCtrlId, INT nCount) {
  HWND hCombo = GetDlgItem(hDlg, nCtrlId);
  for (INT i = 1; i <= nCount; ++i) {
    const std::u16string text = zv::Utf8ToUtf16(std::to_string(i));
    SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
}

// With nothing selected CB_GETCURSEL returns a negative value, which counts as the first entry so
// that the result can index an array.
INT SelectedEntry(HWND hDlg, INT nCtrlId) {
  const LRESULT i = SendDlgItemMessageW(hDlg, nCtrlId, CB_GETCURSEL, 0, 0);
  return i < 0 ? 0 : static_cast<INT>(i);
}

}  // namespace

// ---- The shared run -----------------------------------------------------------------

CBasicOptionDlg::~CBasicOptionDlg() {
  // A modeless window may still be open, and it holds a pointer to this object. Destroying it here
  // is possible because the WM_DESTROY case touches only members of this base class.
  if (m_hDlg && IsWindow(m_hDlg)) DestroyWindow(m_hDlg);
}

// The return value depends on the mode. Modal gives the dialog's result, or -1 if it could not
// start; modeless gives the window handle, or 0.
INT_PTR CBasicOptionDlg::Run(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, UINT nTemplate,
                             bool bModal) {
  m_pMain = pMain;
  m_pCollection = pCollection;
  // 0 means no answer yet; WM_DESTROY relies on it to recognise a window closed without one.
  m_nResult = 0;
  m_bModal = bModal;
  if (!pMain) return bModal ? -1 : 0;
  Init(hParent, pMain, pCollection);
  HINSTANCE hInstance = GetResourceInstance();
  if (!hInstance) return bModal ? -1 : 0;
  if (bModal)
    return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(nTemplate), hParent, &Proc, reinterpret_cast<LPARAM>(this));
  HWND hDlg =
      CreateDialogParamW(hInstance, MAKEINTRESOURCEW(nTemplate), hParent, &Proc, reinterpret_cast<LPARAM>(this));
  // Shown explicitly, so the template need not have WS_VISIBLE.
  if (hDlg) ShowWindow(hDlg, SW_SHOW);
  return reinterpret_cast<INT_PTR>(hDlg);
}

void CBasicOptionDlg::Finish(HWND hDlg, INT_PTR nResult) {
  // Stored before the window goes: DestroyWindow sends WM_DESTROY before it returns, and that case
  // would turn a result of 0 into IDCANCEL. A modal dialog must end through EndDialog, which also
  // ends its message loop.
  m_nResult = nResult;
  if (m_bModal) {
    EndDialog(hDlg, nResult);
  } else {
    DestroyWindow(hDlg);
  }
}

INT_PTR CBasicOptionDlg::Proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Run passes the object as the creation parameter. Messages that come before WM_INITDIALOG, such
  // as WM_SETFONT, find no pointer and get default handling.
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
  auto* self = reinterpret_cast<CBasicOptionDlg*>(GetWindowLongPtrW(hDlg, DWLP_USER));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->m_hDlg = hDlg;
      self->OnInit(hDlg);
      return TRUE;
    case WM_COMMAND: {
      const INT id = LOWORD(wParam);
      if (id == IDOK) {
        // If OnOk returns false, the dialog stays open with what the user typed.
        if (self->OnOk(hDlg)) self->Finish(hDlg, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        self->Finish(hDlg, IDCANCEL);
        return TRUE;
      }
      self->OnCommand(hDlg, id, HIWORD(wParam));
      return TRUE;
    }
    case WM_CLOSE:
      self->Finish(hDlg, IDCANCEL);
      return TRUE;
    case WM_DESTROY:
      if (self->m_nResult == 0) self->m_nResult = IDCANCEL;
      // Cuts the link on both sides: the destructor will not destroy the window again, and later
      // messages such as WM_NCDESTROY no longer reach the object.
      self->m_hDlg = nullptr;
      SetWindowLongPtrW(hDlg, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

// Accepts plain digits only, without sign or spaces; an empty field fails. *pdwValue is written
// only on success, so callers keep their old value otherwise.
bool CBasicOptionDlg::ReadNumber(HWND hDlg, INT nCtrlId, DWORD dwMin, DWORD dwMax, DWORD* pdwValue) {
  WCHAR szText[16] = {};
  const INT n = GetDlgItemTextW(hDlg, nCtrlId, szText, 16);
  // Ten digits are enough for any DWORD. The largest such text, 9999999999, fits the 64-bit sum
  // and is then turned down by the range check instead of wrapping round.
  if (n <= 0 || n > 10) return false;
  unsigned long long v = 0;
  for (INT i = 0; i < n; ++i) {
    if (szText[i] < u'0' || szText[i] > u'9') return false;
    v = v * 10 + static_cast<unsigned>(szText[i] - u'0');
  }
  if (v < dwMin || v > dwMax) return false;
  *pdwValue = static_cast<DWORD>(v);
  return true;
}

// Puts the focus on the field at fault and always returns false, so Store and OnOk can return its
// result directly.
bool CBasicOptionDlg::Refuse(HWND hDlg, INT nCtrlId) {
  if (HWND h = GetDlgItem(hDlg, nCtrlId)) SetFocus(h);
  MessageBeep(0);
  return false;
}

// ---- Mailbox ----------------------------------------------------------------------

CMailboxDlg::CMailboxDlg(WORD wBinType, INT nMailboxParam)
    : m_wBinType(wBinType),
      m_nMax(nMailboxParam <= 0 || nMailboxParam > kMailboxNumberMax ? kMailboxNumberMax : nMailboxParam) {}

CMailboxDlg::~CMailboxDlg() = default;

INT_PTR CMailboxDlg::DoModal(HWND hPage, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  // Set before Run, which for a modal dialog does not return until the dialog has closed.
  m_pPanel = pPanel;
  return Run(hPage, pMain, pCollection, kMailboxDlgTemplate, true);
}

// The window keeps a pointer to this object, so the object has to live as long as the window;
// destroying it closes the window.
HWND CMailboxDlg::Create(HWND hPage, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  m_pPanel = pPanel;
  return reinterpret_cast<HWND>(Run(hPage, pMain, pCollection, kMailboxDlgTemplate, false));
}

void CMailboxDlg::OnInit(HWND hDlg) {
  WCHAR szCaption[128] = {};
  const zv::ui::DlgCaptionString caption[] = {{kStrMailboxCaption, szCaption, 128}};
  LoadDlgStrings(hDlg, kMailboxTexts, 1, caption, 1);
  // The limit applies to typing only, so OnOk still checks the number.
  SendDlgItemMessageW(hDlg, kMailboxNumber, EM_LIMITTEXT, 4, 0);
  SendDlgItemMessageW(hDlg, kMailboxUpDown, UDM_SETRANGE32, 1, m_nMax);
  // Only the number shown is brought into range; the stored one changes on OK. With m_nMax at 50,
  // a stored 0 is shown as 1 and a stored 80 as 50.
  INT n = Main()->wMailbox & kMailboxNumberMask;
  if (n < 1) n = 1;
  if (n > m_nMax) n = m_nMax;
  SendDlgItemMessageW(hDlg, kMailboxUpDown, UDM_SETPOS32, 0, n);
  SetDlgItemInt(hDlg, kMailboxNumber, static_cast<UINT>(n), FALSE);
}

bool CMailboxDlg::OnOk(HWND hDlg) {
  DWORD dwNumber = 0;
  if (!ReadNumber(hDlg, kMailboxNumber, 1, static_cast<DWORD>(m_nMax), &dwNumber)) return Refuse(hDlg, kMailboxNumber);
  WORD& w = Main()->wMailbox;
  // Replaces the number bits only; flag bits outside the mask keep their values.
  w = static_cast<WORD>((w & ~kMailboxNumberMask) | (dwNumber & kMailboxNumberMask));
  return true;
}

// ---- Carbon copies ------------------------------------------------------------------

CCarbonCopyDlg::CCarbonCopyDlg() = default;
CCarbonCopyDlg::~CCarbonCopyDlg() = default;

INT_PTR CCarbonCopyDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  return Run(hParent, pMain, pCollection, kCarbonCopyDlgTemplate, true);
}

HWND CCarbonCopyDlg::Create(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  return reinterpret_cast<HWND>(Run(hParent, pMain, pCollection, kCarbonCopyDlgTemplate, false));
}

void CCarbonCopyDlg::OnInit(HWND hDlg) {
  WCHAR szCaption[128] = {};
  const zv::ui::DlgCaptionString caption[] = {{kStrCarbonCaption, szCaption, 128}};
  LoadDlgStrings(hDlg, kCarbonTexts, 4, caption, 1);
  // The dialog edits its own copy of the entries, so Cancel leaves the settings as they were.
  std::memcpy(m_entries, Main()->CarbonCopies, sizeof(m_entries));
  for (INT id : {kCarbonCopies, kCarbonSource, kCarbonMedia}) SendDlgItemMessageW(hDlg, id, EM_LIMITTEXT, 10, 0);
  FillEntryList(hDlg, kCarbonEntry, kCarbonEntryCount);
  // Matches the first item, which FillEntryList has just selected; Load then fills the fields for
  // it.
  m_nShown = 0;
  Load(hDlg);
}

void CCarbonCopyDlg::Load(HWND hDlg) {
  const PDMAIN_CARBON_COPY& e = m_entries[m_nShown];
  SetDlgItemInt(hDlg, kCarbonCopies, e.dwCopies, FALSE);
  SetDlgItemInt(hDlg, kCarbonSource, e.dwSource, FALSE);
  SetDlgItemInt(hDlg, kCarbonMedia, e.dwMediaType, FALSE);
}

// Reads all fields into a temporary first, so a refused field leaves the entry unchanged instead
// of half updated.
bool CCarbonCopyDlg::Store(HWND hDlg) {
  PDMAIN_CARBON_COPY e{};
  if (!ReadNumber(hDlg, kCarbonCopies, 0, 0xFFFFFFFFu, &e.dwCopies)) return Refuse(hDlg, kCarbonCopies);
  if (!ReadNumber(hDlg, kCarbonSource, 0, 0xFFFFFFFFu, &e.dwSource)) return Refuse(hDlg, kCarbonSource);
  if (!ReadNumber(hDlg, kCarbonMedia, 0, 0xFFFFFFFFu, &e.dwMediaType)) return Refuse(hDlg, kCarbonMedia);
  m_entries[m_nShown] = e;
  return true;
}

void CCarbonCopyDlg::OnCommand(HWND hDlg, INT nCtrlId, UINT nCode) {
  if (nCtrlId != kCarbonEntry || nCode != CBN_SELCHANGE) return;
  // When CBN_SELCHANGE arrives the list already shows the new choice, but the fields still hold
  // the old entry, which m_nShown names. They must be stored before m_nShown moves on.
  const INT nNew = SelectedEntry(hDlg, kCarbonEntry);
  if (nNew == m_nShown) return;
  // Setting the selection back by message raises no CBN_SELCHANGE, so this handler is not entered
  // again.
  if (!Store(hDlg)) {
    // The entry shown stays until its fields are numbers.
    SendDlgItemMessageW(hDlg, kCarbonEntry, CB_SETCURSEL, static_cast<WPARAM>(m_nShown), 0);
    return;
  }
  m_nShown = nNew;
  Load(hDlg);
}

bool CCarbonCopyDlg::OnOk(HWND hDlg) {
  // Only the entry on screen can hold unsaved text; the others were stored when the user switched
  // away from them.
  if (!Store(hDlg)) return false;
  // The record of the carbon-copy accessor with all 16 entries.
  BYTE record[kCarbonRecordEntriesAt + sizeof(m_entries)] = {};
  // The on/off state is passed on as it stands, since this dialog does not change it. The count
  // follows at 4 and the entries start at 8.
  WriteAt<DWORD>(record, 0, Main()->bCarbonCopy ? 1u : 0u);
  WriteAt<DWORD>(record, 4, static_cast<DWORD>(kCarbonEntryCount));
  std::memcpy(record + kCarbonRecordEntriesAt, m_entries, sizeof(m_entries));
  std::unique_ptr<CDriverControl> dc =
      CControlSetJob2::OpenSheetSettings(Collection() ? Collection()->GetPrinterData() : nullptr);
  // The opened settings must wrap the very block this dialog was given; otherwise the entries
  // would go into a different one. The dialog stays open in that case.
  if (!dc || dc->GetMainBlock() != Main()) {
    DebugPrint("CCarbonCopyDlg::OnOk() - the sheet's settings cannot be reached\n");
    return false;
  }
  // The change goes through the accessor, which may refuse it; then the call and error code are
  // logged and the dialog stays open.
  if (!dc->SetCarbonCopies(record)) {
    DebugPrint("CCarbonCopyDlg::OnOk() - %s refused (%u)\n", dc->GetLastCallName(), dc->GetLastErrorCode());
    return false;
  }
  return true;
}

// ---- Batch copies -------------------------------------------------------------------

CBatchCopyDlg::CBatchCopyDlg() = default;
CBatchCopyDlg::~CBatchCopyDlg() = default;

INT_PTR CBatchCopyDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  return Run(hParent, pMain, pCollection, kBatchCopyDlgTemplate, true);
}

HWND CBatchCopyDlg::Create(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  return reinterpret_cast<HWND>(Run(hParent, pMain, pCollection, kBatchCopyDlgTemplate, false));
}

void CBatchCopyDlg::OnInit(HWND hDlg) {
  WCHAR szCaption[128] = {};
  const zv::ui::DlgCaptionString caption[] = {{kStrBatchCaption, szCaption, 128}};
  LoadDlgStrings(hDlg, kBatchTexts, static_cast<INT>(sizeof(kBatchTexts) / sizeof(kBatchTexts[0])), caption, 1);
  const PDMAIN& pd = *Main();
  // A working copy, written back only by OnOk.
  std::memcpy(m_entries, pd.BatchCopySet, sizeof(m_entries));
  // Stored names are outside input: each ends within its 40 characters.
  for (auto& entry : m_entries) WriteAt<char16_t>(entry, 2 * kBatchNameChars, 0);
  CheckDlgButton(hDlg, kBatchCovers, pd.bBatchCopyCovers ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageW(hDlg, kBatchSetCount, EM_LIMITTEXT, 2, 0);
  // A stored count beyond the entry list is shown as 0, a value OnOk accepts.
  SetDlgItemInt(hDlg, kBatchSetCount, pd.dwBatchSetCount <= kBatchEntryCount ? pd.dwBatchSetCount : 0, FALSE);
  WCHAR szName[kBatchJobNameChars + 1] = {};
  // The buffer has one zeroed character more than is copied, so a name that fills the whole field
  // still ends properly. Load does the same for entry names.
  std::memcpy(szName, pd.wszBatchJobName, sizeof(WCHAR) * kBatchJobNameChars);
  SendDlgItemMessageW(hDlg, kBatchJobName, EM_LIMITTEXT, kBatchJobNameChars, 0);
  SetDlgItemTextW(hDlg, kBatchJobName, szName);
  SendDlgItemMessageW(hDlg, kBatchEntryName, EM_LIMITTEXT, kBatchNameChars, 0);
  // Five digits cover the largest WORD, 65535; Store refuses anything above it.
  for (INT k = 0; k < kBatchValueCount; ++k) SendDlgItemMessageW(hDlg, kBatchValueFirst + k, EM_LIMITTEXT, 5, 0);
  FillEntryList(hDlg, kBatchEntry, kBatchEntryCount);
  m_nShown = 0;
  Load(hDlg);
}

void CBatchCopyDlg::Load(HWND hDlg) {
  const BYTE* e = m_entries[m_nShown];
  WCHAR szName[kBatchNameChars + 1] = {};
  std::memcpy(szName, e, sizeof(WCHAR) * kBatchNameChars);
  SetDlgItemTextW(hDlg, kBatchEntryName, szName);
  for (INT k = 0; k < kBatchValueCount; ++k)
    SetDlgItemInt(hDlg, kBatchValueFirst + k, ReadAt<WORD>(e, kBatchValuesAt + 2 * k), FALSE);
}

bool CBatchCopyDlg::Store(HWND hDlg) {
  WORD values[kBatchValueCount] = {};
  // All values are checked before the entry is touched, so a refusal leaves it as it was.
  for (INT k = 0; k < kBatchValueCount; ++k) {
    DWORD v = 0;
    if (!ReadNumber(hDlg, kBatchValueFirst + k, 0, 0xFFFF, &v)) return Refuse(hDlg, kBatchValueFirst + k);
    values[k] = static_cast<WORD>(v);
  }
  WCHAR szName[kBatchNameChars + 2] = {};
  // The buffer has room for one character over the limit plus the terminator. With a limit of 40,
  // a longer name comes back as 41 characters and is refused, where a tighter buffer would cut it
  // unnoticed.
  const INT n = GetDlgItemTextW(hDlg, kBatchEntryName, szName, kBatchNameChars + 2);
  if (n > kBatchNameChars) return Refuse(hDlg, kBatchEntryName);
  BYTE* e = m_entries[m_nShown];
  // Clearing first removes the tail of a longer old name: after "Reports", storing "A" must not
  // leave "eports" behind it.
  std::memset(e, 0, kBatchEntrySize);
  std::memcpy(e, szName, sizeof(WCHAR) * static_cast<size_t>(n > 0 ? n : 0));
  for (INT k = 0; k < kBatchValueCount; ++k) WriteAt<WORD>(e, kBatchValuesAt + 2 * k, values[k]);
  return true;
}

void CBatchCopyDlg::OnCommand(HWND hDlg, INT nCtrlId, UINT nCode) {
  if (nCtrlId != kBatchEntry || nCode != CBN_SELCHANGE) return;
  const INT nNew = SelectedEntry(hDlg, kBatchEntry);
  if (nNew == m_nShown) return;
  // As with the carbon copies, the fields on screen belong to the old entry until they are stored,
  // and a refusal puts the list back on it.
  if (!Store(hDlg)) {
    SendDlgItemMessageW(hDlg, kBatchEntry, CB_SETCURSEL, static_cast<WPARAM>(m_nShown), 0);
    return;
  }
  m_nShown = nNew;
  Load(hDlg);
}

bool CBatchCopyDlg::OnOk(HWND hDlg) {
  if (!Store(hDlg)) return false;
  DWORD dwCount = 0;
  // Zero sets is a valid answer. This and the name check come before the first write to the
  // settings, so a refusal leaves them untouched.
  if (!ReadNumber(hDlg, kBatchSetCount, 0, kBatchEntryCount, &dwCount)) return Refuse(hDlg, kBatchSetCount);
  WCHAR szName[kBatchJobNameChars + 2] = {};
  const INT n = GetDlgItemTextW(hDlg, kBatchJobName, szName, kBatchJobNameChars + 2);
  if (n > kBatchJobNameChars) return Refuse(hDlg, kBatchJobName);
  PDMAIN& pd = *Main();
  // Unlike the carbon copies, these values are written straight into the settings block.
  // bBatchCopy, which the Basic page tests when forcing collation, is not changed here.
  pd.bBatchCopyCovers = IsDlgButtonChecked(hDlg, kBatchCovers) == BST_CHECKED ? 1 : 0;
  pd.dwBatchSetCount = dwCount;
  // The whole field is zeroed first, so a shorter name leaves nothing of the old one; a name of
  // full length is stored up to the limit.
  std::memset(pd.wszBatchJobName, 0, sizeof(pd.wszBatchJobName));
  std::memcpy(pd.wszBatchJobName, szName, sizeof(WCHAR) * static_cast<size_t>(n > 0 ? n : 0));
  std::memcpy(pd.BatchCopySet, m_entries, sizeof(m_entries));
  return true;
}
