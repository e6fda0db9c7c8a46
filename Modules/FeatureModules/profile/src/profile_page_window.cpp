// The Profile page's window: its creation, its set-up on WM_INITDIALOG, the
// dialog procedure with every command and list notification, applying a
// profile, and the two run operations of the module's exports
// (profile_page.h).
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/client_login_values.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/dm_constraint.h"
#include "framework/input_error.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/resource_module_api.h"
#include "framework/ui_manager_api.h"
#include "framework/custom_paper_store.h"
#include "framework/watermark_store.h"
#include "platform/commctrl.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/screen.h"
#include "platform/version.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/window.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"
#include "profile/add_profile_dlg.h"
#include "profile/app_profile_dlg.h"
#include "profile/display_profile.h"
#include "profile/manage_profile.h"
#include "profile/profile_apply.h"
#include "profile/profile_devmode.h"
#include "profile/profile_page.h"
#include "profiles/jtprofzvp.h"

namespace {

// Controls of the page's templates.
constexpr INT kClientNote = 1010;
// Apart from naming the control, this id also travels as idFrom in the refresh that
// ApplySelectedProfile sends through NotifyActivePage. A new number would therefore change what
// the receiving page sees too.
constexpr INT kServerSet = 1016;
constexpr INT kUserSet = 1017;
constexpr INT kDescription = 1037;
constexpr INT kDescriptionLabel = 1057;
constexpr INT kSetToggle = 1063;
constexpr INT kSettingsList = 1074;
constexpr INT kProfileList = 1149;
constexpr INT kHotKeyCommand = 1895;
constexpr INT kAppProfiles = 5103;
constexpr INT kExtraControl = 1022;
constexpr INT kCurrentOnly = 1025;
// The ids from here to kExport must stay one unbroken run, 106 to 111, because OnCommand tests
// that range to decide whether the default button is set again. An unrelated command numbered
// inside it would be treated the same way.
constexpr INT kSaveNew = 106;
constexpr INT kDelete = 107;
constexpr INT kEdit = 108;
constexpr INT kImport = 109;
constexpr INT kApply = 110;
constexpr INT kExport = 111;
constexpr INT kNoAction = 112;
constexpr INT kView = 113;

// The template the page's set-up lays out, and the page's title.
constexpr UINT kLayoutTemplate = 11912;
constexpr UINT kPageTitle = 8524;

// Strings of the page's commands.
constexpr UINT kStringDeleteCaption = 11;
constexpr UINT kStringCurrentProfile = 562;
constexpr UINT kStringAllFiles = 1720;
constexpr UINT kStringExportFactory = 1920;
constexpr UINT kStringExportTitle = 1937;
constexpr UINT kStringProfileFiles = 1938;
constexpr UINT kStringReplaceFile = 1947;
constexpr UINT kStringDeleteQuestion = 1948;
constexpr UINT kStringReplaceProfile = 2121;
constexpr UINT kStringNoSelection = 2123;
constexpr UINT kStringServerSet = 3501;
constexpr UINT kStringUserSet = 3502;
constexpr UINT kStringReplaceCaption = 3506;
constexpr UINT kStringEditCaption = 1930;
constexpr UINT kStringImportTitle = 1936;
constexpr UINT kStringNotAProfileFile = 1789;
constexpr UINT kStringOtherModel = 1945;
constexpr UINT kStringListFull = 2122;

// The controls the set-up labels and their strings.
constexpr struct {
  INT nCtrl;
  UINT uString;
} kLabels[] = {{kClientNote, 1921}, {kSaveNew, 3505}, {kDelete, 1925},  {kEdit, 1923},       {kApply, 919},
               {kImport, 1926},     {kExport, 1927},  {kDescriptionLabel, 1949}, {kHotKeyCommand, 2708},
               {IDOK, 915},         {IDCANCEL, 1999}, {1061, 3503},     {kAppProfiles, 3518}, {kView, 3509}};

// The command buttons every command but Apply disables first.
constexpr INT kCommandButtons[] = {kSaveNew, kEdit, kApply, kDelete, kImport, kExport};

// The page's Alt hot keys: the letters of entries A to H by the primary
// language (0: none), and the command each entry posts.
constexpr INT kHotKeyCommands[8] = {106, 108, 107, 110, 109, 111, 1895, 110};
// One row of Alt letters. Position i in letters belongs to position i in kHotKeyCommands and in
// m_hotKeyIds, so the three arrays must keep the same order and length.
struct HotKeyLetters {
  BYTE bPrimary;
  char letters[8];
};
// The row with bPrimary 0 must stay last: RegisterHotKeys starts from the last row and keeps it
// when no other matches. For example, low byte 12 gives entry A the letter J, which posts 106,
// while an unlisted language gets the letter A for the same command. Entries D and H both post
// 110, so a row with both letters offers two keys for Apply.
constexpr HotKeyLetters kHotKeyLetters[] = {{7, {'H', 'B', 'L', 'Z', 'I', 'E', 'N', 'R'}},
                                            {10, {'G', 'E', 'L', 0, 'I', 'E', 0, 'P'}},
                                            {12, {'J', 'M', 'S', 0, 'I', 'E', 0, 'P'}},
                                            {29, {'L', 'R', 'T', 0, 'I', 'E', 0, 'V'}},
                                            {0, {'A', 'E', 'D', 'U', 'I', 'X', 'N', 'P'}}};
// The help topic of the page.
constexpr DWORD kHelpTopic = 4287;

// The page's picture and the control whose place it takes; models with
// this header bit show no pictures on their pages.
constexpr UINT kPagePicture = 1066;
constexpr INT kPagePictureCtrl = 1346;
using model_header::kNoPagePictures;

// The page refresh's code and its marker after the header.
constexpr INT kSetActiveCode = -200;

// Size in characters of most text buffers here. Wide doubles it and Narrow multiplies it by four,
// since one wide character can need several bytes in a multibyte code page.
constexpr size_t kTextChars = 260;
// The file and file-title buffers of the file dialogs.
constexpr DWORD kFileChars = 520;

// Row nRow becomes the only selected row and the focused one (none when
// nRow is negative).
void SelectOnly(HWND hList, LRESULT nRow) {
  // The state is left at 0 while the mask names both bits, so this clears selection and focus. Row
  // -1 addresses every row in one message. The list reports state changes to the page as it makes
  // them, so OnNotify can run ShowSelectedProfile and UpdateButtons before this function returns.
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  if (nRow < 0) return;
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&state));
}

// Takes the low byte of a language id. ShowMessage uses the answer to add the right-to-left
// message box flags.
bool IsRightToLeftPrimary(BYTE b) { return b == 1 || b == 13 || b == 41; }

// Converts a zero-ended text from the given code page. A null pointer gives an empty string, and
// so does a text that does not fit: MultiByteToWideChar then returns 0, so the result is never a
// cut text.
std::u16string Wide(UINT nCodePage, LPCSTR psz) {
  if (!psz) return {};
  WCHAR sz[kTextChars * 2] = {};
  // The length -1 makes the call convert the terminator as well. One element is held back from the
  // size passed in, so the last one stays zero from the initialiser.
  const int n = MultiByteToWideChar(nCodePage, 0, psz, -1, sz, static_cast<int>(kTextChars * 2) - 1);
  return n > 0 ? std::u16string(sz) : std::u16string();
}

// The reverse of Wide, with the same empty result for null or for a text that does not fit. A
// character the code page lacks is replaced by a substitute, so a name taken through Narrow and
// Wide can come back different from the one that went in.
std::string Narrow(UINT nCodePage, LPCWSTR psz) {
  if (!psz) return {};
  char sz[kTextChars * 4] = {};
  const int n = WideCharToMultiByte(nCodePage, 0, psz, -1, sz, static_cast<int>(sizeof(sz)) - 1, nullptr, nullptr);
  return n > 0 ? std::string(sz) : std::string();
}

// A name cut into a 32-byte field.
void CopyName(char (&dst)[32], const std::string& src) {
  // Clearing first leaves no bytes of a longer old name behind the new one. At most 31 bytes are
  // copied, so the field stays zero-ended. Callers that pass a char pointer get a temporary
  // std::string, built before this line runs, so the source may even be the field being written.
  std::memset(dst, 0, sizeof(dst));
  std::memcpy(dst, src.data(), std::min(src.size(), sizeof(dst) - 1));
}

// The two-entry filter of the profile-file dialogs, each description
// followed by its pattern, the whole ended by an empty text.
std::u16string FileFilter(const std::u16string& profiles, const std::u16string& all) {
  // The zeros are pushed one by one because appending a literal stops at its terminator. With the
  // descriptions P and A the result is "P (*.zvp)", 0, "*.zvp", 0, "A (*.*)", 0, "*.*", 0, 0.
  // Patterns stand at the odd positions, and the double zero tells the dialog where the list ends.
  std::u16string f = profiles + u" (*.zvp)";
  f.push_back(0);
  f += u"*.zvp";
  f.push_back(0);
  f += all + u" (*.*)";
  f.push_back(0);
  f += u"*.*";
  f.push_back(0);
  f.push_back(0);
  return f;
}

}  // namespace

// Tells ProfilePageProc which object a new window belongs to. Both places that create the dialog
// pass 0 as its parameter, so this must be set before the creation call; the procedure copies it
// into the window's user data on the first message that finds none there.
ApiControlSetProfil* ApiControlSetProfil::s_pCurrentPage = nullptr;

ApiControlSetProfil::ApiControlSetProfil() = default;

// The order matters because DestroyWindow calls ProfilePageProc before it returns. The store
// pointer is cleared first, so list notifications that arrive meanwhile find no store and stop
// early. The viewer and the font outlive the window, since WM_DESTROY still clears the settings
// list through the viewer and the controls still hold the font.
ApiControlSetProfil::~ApiControlSetProfil() {
  m_pOwnStore.reset();
  m_pProfileStore = nullptr;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  // The hidden popup exists only if GetSize created the page. It goes after the page, which was
  // made as its child or owned window.
  if (m_hHolder && IsWindow(m_hHolder)) DestroyWindow(m_hHolder);
  m_pValueStore.reset();
  if (m_hPageFont) DeleteObject(m_hPageFont);
  m_pViewer.reset();
  m_pSettingNodes.reset();
  EndDragImages();
  if (s_pCurrentPage == this) s_pCurrentPage = nullptr;
}

// Returns the module that holds the dialog templates and the help and layout exports. A handle
// once found is kept in m_hResource; a null result is not kept, so a later call tries again.
HINSTANCE ApiControlSetProfil::LoadResourceInstance() {
  if (!m_hResource) {
    if (CApiPrinterData* pd = PrinterData()) {
      // The printer data loads the resource module with its first string.
      if (!pd->GetResourceModule()) {
        WCHAR sz[kTextChars] = {};
        pd->GetString(kPageTitle, sz, kTextChars, nullptr, 0);
      }
      m_hResource = pd->GetResourceModule();
    }
  }
  return m_hResource;
}

// Gives null while there is no window. The methods that fill or read the list test for this, which
// lets SaveAsProfile use the same add path without a page on screen.
HWND ApiControlSetProfil::GetListWindow() const { return m_hWnd ? GetDlgItem(m_hWnd, kProfileList) : nullptr; }

// The first call creates the page and later calls only measure it. The size is in pixels and stays
// 0 by 0 when the printer data, the resource module or the template gave no window.
void ApiControlSetProfil::GetSize(SIZE* pSize) {
  if (!pSize) return;
  pSize->cx = pSize->cy = 0;
  if (!m_hWnd) {
    // Set ahead of CreateDialogParamW, because the window's first messages arrive during that call
    // and have no other way to find this object.
    s_pCurrentPage = this;
    HINSTANCE hRes = LoadResourceInstance();
    m_wTemplate = SelectTemplateAndCodePage();
    if (hRes) {
      // Made under a hidden popup of its own until a frame shows it.
      if (!m_hHolder)
        m_hHolder = CreateWindowExW(WS_EX_TOOLWINDOW, u"Static", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    nullptr, nullptr);
      // OnInit runs inside this call and stores the window handle itself, so m_hWnd is already in
      // use before the assignment here takes place.
      m_hWnd = CreateDialogParamW(hRes, MAKEINTRESOURCEW(m_wTemplate), m_hHolder, &ApiControlSetProfil::ProfilePageProc,
                                  0);
    }
  }
  RECT rc{};
  if (m_hWnd && GetWindowRect(m_hWnd, &rc)) {
    pSize->cx = rc.right - rc.left;
    pSize->cy = rc.bottom - rc.top;
  }
}

// Reads the three settings pointers afresh. They belong to the printer data, so they are taken
// again after steps that may replace or change the settings, such as ApplyProfileDevMode,
// ProfileSaveDefaultDevMode or DevModeChanged. A pointer copied before such a step should not be
// used after it. The result is true only when all three were found.
bool ApiControlSetProfil::TakeSettings() {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return false;
  m_pDevMode = pd->GetDevModeW();
  m_pdMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  m_pPrinterSetup = pd->GetPrinterSetup();
  return m_pDevMode && m_pdMain && m_pPrinterSetup;
}

bool ApiControlSetProfil::Activate(UINT /*nCtrlId*/) {
  if (!TakeSettings()) return false;
  CApiPrinterData* pd = PrinterData();
  // The real printer handle is taken only in host process kind 1. In other hosts the member holds
  // INVALID_HANDLE_VALUE, which is not null, so a plain null test would not tell the two cases
  // apart.
  m_hPrinter = GetHostProcessKind() == 1 ? pd->GetPrinterHandle() : INVALID_HANDLE_VALUE;
  DebugPrint("m_hPrinter = %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_hPrinter)));
  UpdateButtons();
  return false;
}

// Hot keys made with RegisterHotKey work across the whole desktop, so they are given back while
// the page is not in front. Apply is switched on again because ApplySelectedProfile turns it off
// after applying, and the same window may be shown again later.
bool ApiControlSetProfil::DeActivate(UINT /*nCtrlId*/) {
  UnregisterHotKeys();
  if (m_hWnd) EnableWindow(GetDlgItem(m_hWnd, kApply), TRUE);
  return true;
}

// Registers the Alt letters for the page's language and records each id in m_hotKeyIds. Entry i
// gets id 0x5A00 + i, so entry 3 is 0x5A03. A 0 in the array means no key: the row has no letter
// there, an earlier entry took it, or Windows refused the registration.
void ApiControlSetProfil::RegisterHotKeys() {
  if (!m_hWnd || !m_pDevMode || !m_pdMain || !m_pPrinterSetup) return;
  const BYTE bPrimary = LOBYTE(m_wLangID);
  // Starting from the last row makes it the fallback for a language the table does not list.
  const HotKeyLetters* pRow = &kHotKeyLetters[std::size(kHotKeyLetters) - 1];
  for (const HotKeyLetters& row : kHotKeyLetters) {
    if (row.bPrimary == bPrimary) {
      pRow = &row;
      break;
    }
  }
  for (INT i = 0; i < 8; ++i) {
    m_hotKeyIds[i] = 0;
    const char c = pRow->letters[i];
    if (!c) continue;
    // A letter two entries share is registered once, for the first.
    bool bTaken = false;
    // In the row for 10, entries B and F both hold E. B comes first, so Alt+E posts 108, the edit
    // command, and F keeps id 0.
    for (INT j = 0; j < i; ++j) bTaken = bTaken || pRow->letters[j] == c;
    if (bTaken) continue;
    const INT nId = 0x5A00 + i;
    if (RegisterHotKey(m_hWnd, nId, MOD_ALT, static_cast<UINT>(c))) m_hotKeyIds[i] = nId;
  }
}

// Needs m_hWnd, because the keys were registered for that window; WM_DESTROY therefore calls it
// before the handle is cleared. Setting each id back to 0 makes a second call do nothing.
void ApiControlSetProfil::UnregisterHotKeys() {
  if (!m_hWnd) return;
  for (INT& nId : m_hotKeyIds) {
    if (nId) UnregisterHotKey(m_hWnd, nId);
    nId = 0;
  }
}

// Turns a hot key into the command its button would send. The command is posted, not sent, so this
// message is finished before a command that may open a dialog begins.
void ApiControlSetProfil::OnHotKey(INT nId) {
  for (INT i = 0; i < 8; ++i) {
    if (m_hotKeyIds[i] == 0 || m_hotKeyIds[i] != nId) continue;
    const INT nCommand = kHotKeyCommands[i];
    if (nCommand == kHotKeyCommand) {
      // This control is hidden by the set-up, so the model header's help-button bit decides here,
      // where the other commands go by whether their button is enabled.
      if (ModelHeader(m_pModelHeader).Has(model_header::kHelpButton)) PostMessageW(m_hWnd, WM_COMMAND, nCommand, 0);
    } else if (IsWindowEnabled(GetDlgItem(m_hWnd, nCommand))) {
      // The enabled test above stands in for the one a mouse click gets from Windows: a posted
      // WM_COMMAND would reach OnCommand even for a disabled button. The high word is 0, the same
      // as a click, so OnCommand's wCode tests hold.
      PostMessageW(m_hWnd, WM_COMMAND, nCommand, 0);
    }
    return;
  }
}

// Two messages with different parameters end here. WM_HELP carries a HELPINFO in lParam, from
// which the control id is taken, and WM_CONTEXTMENU carries the clicked window in wParam. The help
// functions are looked up in the resource module at each call, and a module without the export
// shows no help.
void ApiControlSetProfil::OnPageHelp(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  HINSTANCE hRes = LoadResourceInstance();
  if (!hRes) return;
  if (uMsg == WM_HELP) {
    const auto* pInfo = reinterpret_cast<const HELPINFO*>(lParam);
    if (auto pfn = reinterpret_cast<PFN_CALLBIGHELP>(GetProcAddress(hRes, kCallBigHelpExport)))
      pfn(m_hWnd, kHelpTopic, pInfo ? pInfo->iCtrlId : 0, m_pCollection);
  } else if (auto pfn = reinterpret_cast<PFN_CALLSMALLHELP>(GetProcAddress(hRes, kCallSmallHelpExport))) {
    pfn(reinterpret_cast<HWND>(wParam), kHelpTopic, m_pCollection);
  }
}

void ApiControlSetProfil::SetLabels() {
  CApiPrinterData* pd = PrinterData();
  if (!pd || !m_hWnd) return;
  for (const auto& l : kLabels) {
    // Zeroed for every label, so a string that GetString does not write leaves an empty text and
    // not the previous label.
    WCHAR sz[400] = {};
    pd->GetString(l.uString, sz, 400, nullptr, 0);
    sz[399] = 0;
    SetDlgItemTextW(m_hWnd, l.nCtrl, sz);
  }
}

// Makes OK the default button again and takes that style from the command buttons. The dialog
// manager moves the default style to a button that gets the focus, which is why OnCommand calls
// this again when a command arrives.
void ApiControlSetProfil::SetDefaultButtons() {
  if (!m_hWnd) return;
  SendDlgItemMessageW(m_hWnd, IDOK, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  for (INT id : {kSaveNew, kDelete, kEdit, kExport, kImport})
    SendDlgItemMessageW(m_hWnd, id, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
}

// Runs during WM_INITDIALOG. The window handle is stored before anything else because the helpers
// called below reach their controls through m_hWnd. The steps depend on one another: font before
// rows, settings before the store, the store before the list. A FALSE return stops the set-up
// where it stands; ProfilePageProc does not look at the value.
BOOL ApiControlSetProfil::OnInit(HWND hWnd) {
  // 1.
  m_hWnd = hWnd;
  if (m_bPageInitialized) return TRUE;
  CApiPrinterData* pd = PrinterData();
  if (!pd) return FALSE;
  // 2.
  WCHAR szTitle[400] = {};
  pd->GetString(kPageTitle, szTitle, 400, nullptr, 0);
  szTitle[399] = 0;
  SetWindowTextW(hWnd, szTitle);
  // The layout export is optional. Without it the controls stay where the template put them.
  if (HINSTANCE hRes = LoadResourceInstance()) {
    if (auto pfn = reinterpret_cast<PFN_RELAYOUTDLG_CONTROLS>(GetProcAddress(hRes, kReLayOutDlgControlsExport)))
      pfn(hWnd, kLayoutTemplate, m_pCollection);
  }
  // 3. One column; the page keeps the template's font.
  HWND hList = GetDlgItem(hWnd, kProfileList);
  if (hList) {
    // A hint that lets the list reserve memory for ten rows; it does not limit their number.
    SendMessageW(hList, LVM_SETITEMCOUNT, 10, 0);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // A starting width only. FitNameColumn replaces it as soon as the list has been filled.
    column.cx = 245;
    SendMessageW(hList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    LoadProfileIcons(hList);
  }
  // Done before any row is inserted, because InsertProfileRow and FitNameColumn measure texts with
  // the font the list has at that moment.
  ApplyPageFont(hWnd);
  // 4.
  SetLabels();
  // 5 to 13: the printer's settings, names, flags and store.
  if (!TakeSettings()) return FALSE;
  m_bInitialized = false;
  if (!InitProfileData(nullptr, true)) return FALSE;
  // Read by UpdateButtons, which then turns off the whole command set and the profile list itself.
  m_bReadOnly = !pd->HasWritePermission() || m_pPrinterSetup->bPdlId == 4;
  DebugPrint("OnInit m_hPrinter = %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_hPrinter)));
  // On a client the note's general text, set by SetLabels above, is replaced by one that names the
  // profile set in use. It must follow SetLabels, which would overwrite it.
  if (pd->IsThisClient()) {
    WCHAR sz[kTextChars] = {};
    pd->GetString(m_bServerStore ? kStringServerSet : kStringUserSet, sz, kTextChars, nullptr, 0);
    sz[kTextChars - 1] = 0;
    SetDlgItemTextW(hWnd, kClientNote, sz);
  }
  // 15. A factory default DEVMODE of another size than the current one (the
  // driver's DEVMODE grew) is made again.
  RebuildFactoryDevModeWhenResized();
  CheckDlgButton(hWnd, kServerSet, m_bServerStore ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hWnd, kUserSet, m_bServerStore ? BST_UNCHECKED : BST_CHECKED);
  // The profile sets are a client's choice only.
  EnableWindow(GetDlgItem(hWnd, kServerSet), m_bClient ? TRUE : FALSE);
  EnableWindow(GetDlgItem(hWnd, kUserSet), m_bClient ? TRUE : FALSE);
  // 16. The list of the store (the set-up made the factory default profile
  // of an empty store).
  SelectCurrentProfile();
  // Keeps a DWORD of 1 in the user's registry. It is written when the value is missing, has
  // another size or holds something else, so an opening that finds it in place writes nothing. A
  // failed write is only logged.
  if (pd->IsThisClient()) {
    DWORD dwClient = 0;
    DWORD cb = sizeof(dwClient);
    if (!pd->GetUserReg("ZvClientData", &dwClient, &cb) || cb != sizeof(dwClient) || dwClient != 1) {
      dwClient = 1;
      if (!pd->SetUserReg("ZvClientData", &dwClient, REG_DWORD, sizeof(dwClient)))
        DebugPrint("ApiControlSetProfil::OnInit(): ZvClientData could not be written\n");
    }
  }
  // 17.
  const ModelHeader header(m_pModelHeader);
  if (!header.Has(model_header::kHelpButton)) ShowWindow(GetDlgItem(hWnd, kHotKeyCommand), SW_HIDE);
  if (m_bClient && !(m_pPrinterSetup->dwProfileFlags & 2)) EnableWindow(GetDlgItem(hWnd, kAppProfiles), FALSE);
  // 18.
  UpdateAppProfileLinks();
  // From here on OnCommand accepts the application-profile and hot-key commands, which it ignores
  // during the earlier set-up.
  m_bPageInitialized = true;
  // 19. The settings-changed broadcast does not switch duplex on under the
  // policy's duplex mark.
  if (CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr) {
    // Both bits are read before the broadcast and compared after it. Duplex is taken back only
    // when policy bit 6 (0x40) was set before and after and the duplex bit went from 0 to 1. If
    // duplex was already on, it stays on.
    const bool bPolicyBefore = (m_pdMain->Vqpm.dwPolicyFlags & (1u << 6)) != 0;
    const bool bDuplexBefore = (m_pdMain->Duplex.wFlags & 1u) != 0;
    pUI->DevModeChanged();
    // The broadcast may have changed the settings, so the pointers are read again before the
    // comparison. m_pdMain is tested below because this call's result is not.
    TakeSettings();
    if (m_pdMain && bPolicyBefore && !bDuplexBefore && (m_pdMain->Vqpm.dwPolicyFlags & (1u << 6)) &&
        (m_pdMain->Duplex.wFlags & 1u))
      m_pdMain->Duplex.wFlags &= static_cast<WORD>(~1u);
  }
  // 20.
  if (!MakeViewer()) return FALSE;
  ShowSelectedProfile();
  // 21.
  EnableWindow(GetDlgItem(hWnd, kDescription), FALSE);
  EnableWindow(GetDlgItem(hWnd, kDescriptionLabel), FALSE);
  if (HWND hSettings = GetDlgItem(hWnd, kSettingsList)) {
    // The row and text backgrounds take the dialog's own colour, so the settings list looks like
    // part of the page and not like a field to type in.
    SendMessageW(hSettings, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
    SendMessageW(hSettings, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
  }
  ShowWindow(GetDlgItem(hWnd, kHotKeyCommand), SW_HIDE);
  // 22.
  SetDefaultButtons();
  // The focus stays on OK because ProfilePageProc answers WM_INITDIALOG with 0; any other answer
  // would let Windows choose the control.
  SetFocus(GetDlgItem(hWnd, IDOK));
  // 23.
  if (m_pProfileStore) m_pProfileStore->SetRemoved(false);
  return TRUE;
}

// Compares the size of the DEVMODE stored for profile 0 with the current one and rebuilds the
// stored one when they differ. The policy and login fields are carried across by hand, since the
// rebuild starts from defaults. The result is false both when nothing had to be done and when a
// step could not run.
bool ApiControlSetProfil::RebuildFactoryDevModeWhenResized() {
  CApiPrinterData* pd = PrinterData();
  JTPROFZVP* pStore = GetProfileStore();
  if (!pd || !pStore || !TakeSettings()) return false;
  // A DEVMODE is a public part of dmSize bytes followed by a private part of dmDriverExtra bytes.
  // Sizes in this code are the sum of the two.
  const DWORD cbCurrent = m_pDevMode->dmSize + m_pDevMode->dmDriverExtra;
  // Called without a buffer, the function is used only for the size it returns.
  const DWORD cbStored = pStore->GetProfileValue(nullptr, 0, kProfileDevModeValue, nullptr, nullptr, nullptr);
  if (cbStored == cbCurrent) return false;
  // 1. Profile 0's value list goes; its DEVMODE is written anew below.
  if (!pd->DeletePrinterRegData("ZVP_0000")) DebugPrint("OnInit - ZVP_0000 was not deleted\n");
  // 2. The fields the rebuild must not lose.
  auto* pMain = reinterpret_cast<PDMAIN*>(pd->FindMainPrivateData(m_pDevMode));
  if (!pMain) return false;
  const bool bPrintManagement = m_pPrinterSetup->bVqpm != 0;
  // A copy by value, not a pointer: ProfileSaveDefaultDevMode below writes new defaults, and the
  // old fields must outlast it.
  const auto saved = pMain->Vqpm;
  const BYTE bKeepDuplex = pMain->bKeepDuplex;
  // 3.
  pd->ProfileSaveDefaultDevMode(1);
  if (!TakeSettings()) return false;
  // The private part is looked up again, because the DEVMODE it lies in may be a different block
  // after the rebuild.
  pMain = reinterpret_cast<PDMAIN*>(pd->FindMainPrivateData(m_pDevMode));
  if (!pMain) return false;
  // 4.
  auto& v = pMain->Vqpm;
  if (bPrintManagement) {
    std::memcpy(v.wszUsernameVqpm, saved.wszUsernameVqpm, sizeof(v.wszUsernameVqpm));
    v.wszUsernameVqpm[std::size(v.wszUsernameVqpm) - 1] = 0;
    std::memcpy(v.bPasswordVqpm, saved.bPasswordVqpm, sizeof(v.bPasswordVqpm));
    // The low nine bits come from the saved value and the rest from the rebuilt one. With 0xA0F
    // rebuilt and 0x441 saved, the parts are 0xA00 and 0x041, giving 0xA41.
    v.dwPolicyFlags = (v.dwPolicyFlags & ~0x1FFu) | (saved.dwPolicyFlags & 0x1FFu);
    v.wPrintSize = saved.wPrintSize;
    v.bNup = saved.bNup;
    v.wOutlookPageLimit = saved.wOutlookPageLimit;
    v.dwPolicyRestrictions = saved.dwPolicyRestrictions;
  }
  // From here the fields are restored whether or not print management is on, unlike the block
  // above.
  std::memcpy(v.bPolicyMarkers, saved.bPolicyMarkers, sizeof(v.bPolicyMarkers));
  v.wPolicyPrintSize = saved.wPolicyPrintSize;
  v.bPolicyNup = saved.bPolicyNup;
  v.wPolicyOutlookCount = saved.wPolicyOutlookCount;
  pMain->bKeepDuplex = bKeepDuplex ? 1 : 0;
  // Comes last, when the DEVMODE holds the restored fields.
  pd->BuildPolicyFlags(m_pDevMode);
  return true;
}

// Chooses face, size and character set from the low byte of the language id. Low byte 17 gives 9
// points, character set 128 and "Ms UI Gothic"; 25 gives 8 points and character set 204 with the
// default face. A language without a row keeps the size and character set that ProfilePageFont
// starts with.
ProfilePageFont ApiControlSetProfil::GetPageFont() {
  DebugPrint("m_wLangID = %x\n", static_cast<unsigned>(m_wLangID));
  ProfilePageFont font;
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  const bool bVista = GetVersionExA(&info) && info.dwMajorVersion > 5;
  // Kept across IsWesternLanguage and put back after it, so choosing a font cannot alter the
  // page's language id.
  const WORD wLang = m_wLangID;
  const bool bWestern = IsWesternLanguage();
  m_wLangID = wLang;
  const char16_t* pszDefault = bVista && bWestern ? u"Segoe UI" : u"Microsoft Sans Serif";
  font.face = pszDefault;
  const struct {
    BYTE bPrimary;
    INT nPoints;
    BYTE bCharSet;
    const char16_t* face;  // null: the default face
  } rows[] = {{1, 9, 178, nullptr},   {41, 9, 178, nullptr},         {8, 9, 161, nullptr},
              {13, 9, 177, nullptr},  {17, 9, 128, u"Ms UI Gothic"}, {18, 9, 129, u"Gulim"},
              {25, 8, 204, nullptr},  {30, 9, 222, nullptr},         {192, 9, 134, u"Simsun"},
              {193, 9, 136, u"PMingliu"}};
  for (const auto& r : rows) {
    if (r.bPrimary != LOBYTE(wLang)) continue;
    font.nPoints = r.nPoints;
    font.bCharSet = r.bCharSet;
    if (r.face) font.face = r.face;
  }
  return font;
}

// Creates the font on the first call and reuses it later; the destructor deletes it. If it cannot
// be made, the controls keep the template's font.
void ApiControlSetProfil::ApplyPageFont(HWND hWnd) {
  if (!m_hPageFont) {
    const ProfilePageFont font = GetPageFont();
    // Used only when no screen device context can be had.
    INT nDpi = 96;
    if (HDC hScreen = GetDC(nullptr)) {
      nDpi = GetDeviceCaps(hScreen, LOGPIXELSY);
      ReleaseDC(nullptr, hScreen);
    }
    // A negative height asks for the character height without internal leading, which is how point
    // sizes are meant. Nine points at 96 dots per inch are 9 * 96 / 72 = 12, so -12 is passed; at
    // 120 dots they become -15.
    m_hPageFont = CreateFontW(-MulDiv(font.nPoints, nDpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, font.bCharSet,
                              OUT_TT_PRECIS, CLIP_EMBEDDED, PROOF_QUALITY, DEFAULT_PITCH, font.face.c_str());
  }
  if (!m_hPageFont) return;
  for (INT id : {kProfileList, static_cast<INT>(IDOK), static_cast<INT>(IDCANCEL), kSaveNew, kEdit, kDelete, kImport,
                 kExport, kAppProfiles, kApply, kSettingsList})
    SendDlgItemMessageW(hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_hPageFont), TRUE);
}

// Gives a row's name in the page's code page, the form in which the store looks profiles up. It
// undoes the conversion InsertProfileRow made. Without a list or for a negative row the name is
// empty.
std::string ApiControlSetProfil::RowName(INT nRow) const {
  HWND hList = GetListWindow();
  if (!hList || nRow < 0) return {};
  WCHAR sz[kTextChars] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = sz;
  item.cchTextMax = static_cast<int>(kTextChars);
  SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
  sz[kTextChars - 1] = 0;
  return Narrow(m_nCodePage, sz);
}

// Callers must allow for an empty result, which means that the store has no such profile.
// Comparing a row with it unchecked would match a row without text.
std::string ApiControlSetProfil::FactoryProfileName() const {
  if (!m_pProfileStore) return {};
  const ProfileListNode* pNode = m_pProfileStore->FindUnregisteredProfile();
  if (!pNode) return {};
  // The field may be filled to its last byte with no terminator, so the length is limited by its
  // size.
  return std::string(pNode->strProfileName, strnlen(pNode->strProfileName, sizeof(pNode->strProfileName)));
}

// Appends a profile's row and returns its index, or -1. The name column only grows here:
// m_nNameColumnWidth remembers the widest need so far, and FitNameColumn sets it afresh.
INT ApiControlSetProfil::InsertProfileRow(const ProfileListNode* pNode, INT nIcon) {
  HWND hList = GetListWindow();
  if (!hList || !pNode) return -1;
  // One byte longer than the name field, so a name that fills the field is still zero-ended.
  char szName[33] = {};
  std::memcpy(szName, pNode->strProfileName, sizeof(pNode->strProfileName));
  std::u16string name = Wide(m_nCodePage, szName);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  // An index beyond the end makes the list append the row; the real index is what the message
  // returns.
  item.iItem = 9999;
  item.pszText = name.data();
  item.iImage = nIcon;
  const INT nRow = static_cast<INT>(SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (nRow < 0) return -1;
  WCHAR szBack[kTextChars] = {};
  LVITEMW text{};
  text.pszText = szBack;
  text.cchTextMax = static_cast<int>(kTextChars);
  SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&text));
  const INT cxText = static_cast<INT>(SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(szBack)));
  // With a text 120 pixels wide and a scroll bar of 17, 143 pixels are needed. A first row would
  // set the column to 164 (120 + 44); later rows widen it only when their need is larger than the
  // present width.
  const INT cxNeeded = std::max(0, cxText + 40 - GetSystemMetrics(SM_CXVSCROLL));
  if (m_nNameColumnWidth < cxNeeded) {
    m_nNameColumnWidth = m_nNameColumnWidth == 0 ? cxText + 44 : cxNeeded;
    SendMessageW(hList, LVM_SETCOLUMNWIDTH, 0, m_nNameColumnWidth);
  }
  return nRow;
}

// Starts from the list's width less the scroll bar and four pixels, then widens for long names. A
// list 250 wide with a scroll bar of 17 starts at 229; a name of 200 pixels needs 200 + 60 - 17 =
// 243, so the column becomes 243.
void ApiControlSetProfil::FitNameColumn() {
  HWND hList = GetListWindow();
  if (!hList) return;
  RECT rc{};
  GetWindowRect(hList, &rc);
  const INT cxScroll = GetSystemMetrics(SM_CXVSCROLL);
  m_nNameColumnWidth = (rc.right - rc.left) - (cxScroll + 4);
  const INT nRows = static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
  for (INT i = 0; i < nRows; ++i) {
    WCHAR sz[kTextChars] = {};
    LVITEMW text{};
    text.pszText = sz;
    text.cchTextMax = static_cast<int>(kTextChars);
    SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text));
    const INT cx = static_cast<INT>(SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(sz)));
    m_nNameColumnWidth = std::max(m_nNameColumnWidth, cx + 60 - cxScroll);
  }
  if (m_nNameColumnWidth > 0) SendMessageW(hList, LVM_SETCOLUMNWIDTH, 0, m_nNameColumnWidth);
}

// Rebuilds the rows from the store's linked list. Selection and focus are lost, so callers that
// need a chosen row set it afterwards.
void ApiControlSetProfil::RefillProfileList() {
  HWND hList = GetListWindow();
  if (!hList || !m_pProfileStore) return;
  SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
  const bool bHideFactory = m_pPrinterSetup && (m_pPrinterSetup->dwProfileFlags & 1);
  ProfileListNode* pHead = m_pProfileStore->GetListHead();
  const ProfileListNode* pFirst = nullptr;
  // The head node is not a profile itself; the walk begins at the node after it.
  for (ProfileListNode* p = pHead ? pHead->pNext : nullptr; p; p = p->pNext) {
    // Bit 0 of the profile flags hides the factory default, which has no positive registry number.
    // The count of rows can then be one less than the count of profiles in the store.
    if (bHideFactory && p->nProfRegNum <= 0) continue;
    InsertProfileRow(p, p->nProfileIcon);
    if (!pFirst) pFirst = p;
  }
  if (pFirst && m_hWnd) {
    // The description shown is that of the first row actually listed, so a hidden factory default
    // does not supply it.
    char sz[513] = {};
    std::memcpy(sz, pFirst->strProfileInfo, sizeof(pFirst->strProfileInfo));
    SetDlgItemTextW(m_hWnd, kDescription, Wide(m_nCodePage, sz).c_str());
  }
  FitNameColumn();
}

// Fills the list and chooses the row of the profile named in the settings. Row 0 is chosen first,
// so that the viewer and the buttons are worked out for a real row, and only then is the choice
// moved to the match.
void ApiControlSetProfil::SelectCurrentProfile() {
  HWND hList = GetListWindow();
  CApiPrinterData* pd = PrinterData();
  if (!hList || !m_pdMain || !pd) return;
  // 1.
  EnableWindow(GetDlgItem(m_hWnd, kCurrentOnly), FALSE);
  // 2 to 4.
  RefillProfileList();
  SelectOnly(hList, 0);
  ShowSelectedProfile();
  UpdateButtons();
  const BYTE bPdl = m_pPrinterSetup ? m_pPrinterSetup->bPdlId : 0;
  // Editing needs write permission and a PDL id of 0 to 3 or 13. Otherwise edit, delete and export
  // are turned off over what UpdateButtons has just set.
  const bool bEditing = pd->HasWritePermission() && (bPdl <= 3 || bPdl == 13);
  if (!bEditing) {
    for (INT id : {kEdit, kDelete, kExport}) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
  }
  // 5.
  std::string current(m_pdMain->szProfileName, strnlen(m_pdMain->szProfileName, sizeof(m_pdMain->szProfileName)));
  // The settings can hold a fixed internal name for the factory default, while the list shows the
  // name from the string resources. The resource name is put in its place, or the comparison with
  // the rows would fail.
  if (current == kFactoryDefaultProfileName) {
    WCHAR sz[kTextChars] = {};
    pd->GetString(kProfileStringDefaultName, sz, kTextChars, nullptr, 0);
    sz[kTextChars - 1] = 0;
    current = Narrow(m_nCodePage, sz);
  }
  // 6 and 7. An unknown name leaves no row chosen.
  const INT nRows = static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
  INT nFound = -1;
  for (INT i = 0; i < nRows && nFound < 0; ++i) {
    if (RowName(i) == current) nFound = i;
  }
  // With nFound at -1 this clears the choice, and the page then shows the no-selection text.
  SelectOnly(hList, nFound);
  // 8.
  if (nFound < 0 && pd->IsThisClient() && m_bServerStore) {
    // A client looking at the server's set with an unknown current profile gets none of the
    // commands that would change the set.
    for (INT id : {kSaveNew, kEdit, kDelete, kImport}) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
  }
}

// Makes the settings viewer once and returns true at once if it exists. The columns are inserted
// together with it; if that fails the viewer is dropped again, so a later call starts over and
// does not work with a list that has no columns.
bool ApiControlSetProfil::MakeViewer() {
  if (m_pViewer) return true;
  HWND hSettings = m_hWnd ? GetDlgItem(m_hWnd, kSettingsList) : nullptr;
  m_pViewer.reset(new (std::nothrow) CDisplayProfile());
  if (!m_pViewer) return false;
  m_pViewer->Initialize(m_pCollection, hSettings);
  // The viewer's columns go with it, whichever use makes it first.
  if (hSettings && !m_pViewer->InsertColumns(hSettings)) {
    m_pViewer.reset();
    return false;
  }
  return true;
}

// Shows the settings of the row that is both selected and focused. It runs for every
// LVN_ITEMCHANGED of the profile list, so moving the choice by one row can call it more than once;
// it must cope with moments when no row qualifies.
void ApiControlSetProfil::ShowSelectedProfile() {
  HWND hList = GetListWindow();
  if (!hList || !m_hWnd || !m_pProfileStore) return;
  // 1 and 2.
  const INT nRow =
      static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED));
  if (nRow < 0) {
    WCHAR sz[kTextChars] = {};
    char szNarrow[kTextChars] = {};
    LoadResString(kStringNoSelection, sz, szNarrow);
    sz[kTextChars - 1] = 0;
    SetDlgItemTextW(m_hWnd, kDescription, sz);
    // No profile's settings stay listed without a chosen profile.
    if (m_pViewer) m_pViewer->ClearList(GetDlgItem(m_hWnd, kSettingsList));
    return;
  }
  // 3.
  const ProfileListNode* pNode = m_pProfileStore->FindProfile(RowName(nRow).c_str());
  // A row whose name the store does not know leaves the display as it was.
  if (!pNode) return;
  // 4.
  const INT nSelected = static_cast<INT>(SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0));
  // True only when the factory default is the single selected row. The flag is written into the
  // settings as well as being passed to the viewer.
  const bool bFactoryOnly = pNode->nProfRegNum == 0 && nSelected == 1;
  if (m_pdMain) m_pdMain->bViewerDuplexRow = bFactoryOnly ? 1 : 0;
  // 5.
  HWND hSettings = GetDlgItem(m_hWnd, kSettingsList);
  if (!MakeViewer()) return;
  // 6.
  char szName[33] = {};
  std::memcpy(szName, pNode->strProfileName, sizeof(pNode->strProfileName));
  char szInfo[513] = {};
  std::memcpy(szInfo, pNode->strProfileInfo, sizeof(pNode->strProfileInfo));
  if (hSettings)
    m_pViewer->UpdateListView(hSettings, szName, static_cast<DWORD>(pNode->nProfRegNum), szInfo,
                              bFactoryOnly ? 1 : 0);
  // 7. The description is a row of the settings list.
  SetDlgItemTextW(m_hWnd, kDescription, u"");
}

// OnCommand calls this before a command runs, so that a button or hot key cannot start a second
// one while a dialog or question is open. UpdateButtons turns on again whatever applies
// afterwards.
void ApiControlSetProfil::DisableCommandButtons() {
  if (!m_hWnd) return;
  for (INT id : kCommandButtons) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
}

// Works out every button from the rows, the selection, the profile set and the permissions. It
// first turns a broad set on and then narrows it, so the later steps override the earlier ones and
// their order must be kept.
void ApiControlSetProfil::UpdateButtons() {
  HWND hList = GetListWindow();
  if (!m_hWnd || !hList) return;
  auto enable = [this](std::initializer_list<INT> ids, bool bOn) {
    for (INT id : ids) EnableWindow(GetDlgItem(m_hWnd, id), bOn ? TRUE : FALSE);
  };
  // 1.
  if (m_bReadOnly) {
    // Read-only also disables the list, so no other row can be chosen and the steps below are not
    // needed.
    enable({kSaveNew, kEdit, kApply, kDelete, kImport, kExport, kProfileList, kDescription, kExtraControl,
            kDescriptionLabel, kView, kAppProfiles},
           false);
    return;
  }
  const INT n = static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
  const INT sel = static_cast<INT>(SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0));
  const bool bHide = m_pPrinterSetup && (m_pPrinterSetup->dwProfileFlags & 1);
  const bool bShared = m_bClient && m_bServerStore;
  // The limit in rows, not in stored profiles: a hidden factory default takes no row, so the list
  // counts as full one row earlier.
  const INT nFull = bHide ? kMaxProfileIndex : kMaxProfileIndex + 1;
  // 2.
  if (bShared)
    enable({kView, kApply, kExport}, true);
  else
    enable({kSaveNew, kEdit, kApply, kDelete, kImport, kExport, kExtraControl, kView}, true);
  enable({kHotKeyCommand}, true);
  // 3.
  if (sel == 0 || n == 1) {
    // When the only row is the factory default and it is selected, edit, delete and export go off
    // here. Step 6 then finds registry number 0 and turns edit back on, so the page ends with
    // delete and export off.
    enable({kEdit, kDelete, kExport}, false);
    if (bHide) {
      if (n >= kMaxProfileIndex)
        enable({kSaveNew, kImport}, false);
      else if (sel == 0)
        enable({kApply, kView}, false);
    } else {
      if (n > kMaxProfileIndex)
        enable({kSaveNew, kImport}, false);
      else if (sel == 0)
        enable({kEdit, kApply}, false);
    }
  }
  // 4.
  if (sel == 0 && n > 0 && bHide) enable({kView}, true);
  // 5.
  const INT nFirst = static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  // Nothing is selected, and the rules below need a row, so the work ends here once the limits for
  // a full list and a shared set are applied.
  if (nFirst < 0) {
    if (bShared) enable({kSaveNew, kImport}, false);
    if (sel > 1) enable({kEdit, kApply}, false);
    if (n >= nFull) enable({kSaveNew, kImport}, false);
    return;
  }
  // 6.
  auto regNum = [this](const std::string& name, INT nDefault) {
    // A name missing from the store gives the default passed in, so the first call below treats an
    // unknown row like registry number 0.
    const ProfileListNode* p = m_pProfileStore ? m_pProfileStore->FindProfile(name.c_str()) : nullptr;
    return p ? p->nProfRegNum : nDefault;
  };
  const INT r = regNum(RowName(nFirst), 0);
  if (sel == 1 && r == 0) {
    enable({kEdit}, true);
    enable({kDelete, kExport}, false);
  }
  if (sel > 1) enable({kEdit, kApply}, false);
  if (n == 0) enable({kEdit, kDelete, kExport, kApply}, false);
  if (n > kMaxProfileIndex) enable({kSaveNew, kImport}, false);
  if (bShared) {
    // A client may look at the server's set, apply from it and export it, but not change it. This
    // comes after the general rules so that nothing above can turn these four back on.
    enable({kSaveNew, kEdit, kDelete, kImport}, false);
    if (bHide) enable({kExport}, true);
  } else if (r != 0) {
    enable({kSaveNew, kImport}, n < nFull);
    enable({kEdit}, r < 1);
    enable({kApply, kDelete, kExport, kExtraControl}, true);
  } else {
    enable({kEdit}, true);
    enable({kDelete}, false);
  }
  // 7. The factory default profile among the selected rows is neither
  // deleted nor exported.
  INT nLast = -1;
  // Step 6 looked only at the first selected row. In a multiple selection the factory default can
  // be any of them, so the rows are walked until it is found selected.
  for (INT i = 0; i < n; ++i) {
    nLast = regNum(RowName(i), nLast);
    if (nLast == 0 && (SendMessageW(hList, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED)) {
      enable({kDelete, kExport}, false);
      break;
    }
  }
  // 8.
  if (sel >= 2) enable({kApply, kEdit}, false);
}

// Shows a message box over the page and returns the button pressed. The page window is the owner;
// during SaveAsProfile there is none and the box has no owner.
INT ApiControlSetProfil::ShowMessage(UINT uText, UINT uCaption, UINT uType, LPCSTR pszArgument) {
  WCHAR szText[kTextChars] = {};
  char szNarrow[kTextChars] = {};
  LoadResString(uText, szText, szNarrow);
  WCHAR szCaption[kTextChars] = {};
  LoadResString(uCaption, szCaption, szNarrow);
  std::u16string text = szText;
  if (pszArgument) {
    // The argument takes the place of the text's "%s" (never used as a
    // format).
    const size_t at = text.find(u"%s");
    // Only the first "%s" is replaced. "Replace %s?" with the name "50% A" becomes "Replace 50%
    // A?", and the percent sign in the name has no effect. A text without "%s" is shown unchanged.
    if (at != std::u16string::npos) text.replace(at, 2, Wide(m_nCodePage, pszArgument));
  }
  if (IsRightToLeftPrimary(LOBYTE(m_wLangID))) uType |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxW(m_hWnd, text.c_str(), szCaption, uType);
}

// Asks the page now in front to refresh. The notification is sent, not posted, so the structure
// may live on the stack. The page does not send it to itself, which would bring it back into its
// own OnNotify.
void ApiControlSetProfil::NotifyActivePage(UINT_PTR idFrom) {
  CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr;
  HWND hPage = pUI ? pUI->GetActivePageWindow() : nullptr;
  if (!hPage || hPage == m_hWnd) return;
  struct {
    NMHDR hdr;
    INT nMarker;
  } notify{};
  notify.hdr.idFrom = idFrom;
  notify.hdr.code = static_cast<UINT>(kSetActiveCode);
  notify.nMarker = kSetActiveCode;
  SendMessageW(hPage, WM_NOTIFY, static_cast<WPARAM>(idFrom), reinterpret_cast<LPARAM>(&notify));
}

void ApiControlSetProfil::OnPaint(HWND hWnd, HDC hdc) {
  const ModelDataRecord* pHeader = m_pModelHeader;
  // The page may be painted before its own header is set; the printer data then supplies one.
  if (!pHeader) {
    CApiPrinterData* pd = PrinterData();
    pHeader = pd ? pd->GetModelHeader() : nullptr;
  }
  if (ModelHeader(pHeader).Has(kNoPagePictures)) return;
  DrawResourceBitmap(hWnd, hdc, kPagePicture, kPagePictureCtrl);
}

INT ApiControlSetProfil::CurrentTabId() const {
  // The UI manager's help page id is the current page's tab id.
  CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr;
  return pUI ? pUI->GetHelpPageId() : 0;
}

// Puts a stored profile into the current settings while keeping what a profile must not change.
// The keeper saves those values first, the printer values and DEVMODE are loaded over the
// settings, and the keeper then writes its values back. The pointers are read again after the
// load, because the DEVMODE may have been replaced.
bool ApiControlSetProfil::ApplyProfile(LPCSTR pszProfile) {
  CApiPrinterData* pd = PrinterData();
  if (!pszProfile || !pd || !TakeSettings() || !m_pProfileStore) return false;
  const ProfileListNode* pNode = m_pProfileStore->FindProfile(pszProfile);
  // A name without a node counts as the factory default here, but the next test lets it through
  // only if it equals the factory default's name.
  const bool bFactory = !pNode || pNode->nProfRegNum == 0;
  if (!pNode && std::strcmp(pszProfile, FactoryProfileName().c_str()) != 0) return false;
  // 3 and 4. What the profile must not change.
  CProfileApplyKeeper keeper;
  // Must run before the name is written and before anything is loaded, or the keeper would save
  // values that belong to the new profile.
  keeper.Save(m_pDevMode, m_pDevMode->dmSize + m_pDevMode->dmDriverExtra, m_pPrinterSetup);
  // 5.
  CopyName(m_pdMain->szProfileName, pszProfile);
  // 6.
  if (keeper.MayRestorePrinterValues(m_pPrinterSetup)) RestoreProfilePrinterRegData(nullptr, pszProfile, 0, false);
  // 7.
  ApplyProfileDevMode(nullptr, pszProfile, 0, m_pdMain->bIdTrackingUnlocked, false);
  // The load above may have changed both the DEVMODE and the name in it, so the pointers are
  // renewed first and the name is then written a second time.
  if (!TakeSettings()) return false;
  // 8.
  CopyName(m_pdMain->szProfileName, Narrow(m_nCodePage, Wide(m_nCodePage, pszProfile).c_str()));
  // 10 to 20.
  ProfileApplyContext context;
  context.pSetup = m_pPrinterSetup;
  context.pModelHeader = m_pModelHeader ? m_pModelHeader : pd->GetModelHeader();
  context.bFactoryDefault = bFactory;
  DWORD dwDuplex = 0;
  DWORD cb = sizeof(dwDuplex);
  // A missing value or one of another size counts as 0, so a partly read value is not used.
  if (!pd->GetPrinterRegData("ZVDuplexDefault", &dwDuplex, &cb) || cb != sizeof(dwDuplex)) dwDuplex = 0;
  context.dwDuplexDefault = dwDuplex;
  if (!bFactory) {
    // The stored DEVMODE is read again because the live one has already been filled by the load.
    // Only the profile's own duplex setting is wanted here.
    const std::vector<BYTE> stored = GetProfileDevModeFromRegW(pszProfile, pNode->nProfRegNum, kProfileDevModeValue);
    if (!stored.empty()) {
      std::vector<BYTE> copy = stored;
      // Duplex counts as off when the two lowest bits are clear: flags of 4 give 4 & 3 = 0, which
      // is off, while 5 gives 1, which is not. Data in which no private part is found leaves the
      // context's default.
      if (const PDMAIN* pStoredMain =
              ProfileMain(reinterpret_cast<DEVMODEW*>(copy.data()), static_cast<DWORD>(copy.size())))
        context.bStoredDuplexOff = (pStoredMain->Duplex.wFlags & 3u) == 0;
    }
  }
  // The sizes are computed again from the renewed pointer, since the loaded DEVMODE may differ in
  // size from the saved one.
  keeper.WriteBack(m_pDevMode, m_pDevMode->dmSize + m_pDevMode->dmDriverExtra, context);
  // Rebuilt after the write-back, when the policy fields hold the kept values.
  pd->BuildPolicyFlags(pd->GetDevModeW());
  // 11.
  if (pd->IsThisClient() && std::strncmp(m_pdMain->szProfileName, kFactoryDefaultProfileName,
                                         sizeof(m_pdMain->szProfileName)) == 0)
    m_pdMain->bProfilesPerUser = 0;
  // 21. Under the security lock the quality, resolution and imaging fields
  // go back to the values the lock prescribes, whatever the profile holds.
  if (m_pPrinterSetup->sAdminFlags.dwFlags & kProfileLockSecurity) {
    CDMConstraint checker(pd);
    checker.ApplyImagingDefaults(m_pDevMode);
  }
  // 22.
  const BYTE bPdl = m_pPrinterSetup->bPdlId;
  const bool bPdlKeeps = bPdl == 0 || bPdl == 13 || bPdl == 1 || bPdl == 2 || bPdl == 3 || bPdl == 9;
  // Bit 27 survives only for the PDL ids listed above and with write permission; otherwise it is
  // cleared whatever the profile held.
  if (!bPdlKeeps || !pd->HasWritePermission()) m_pdMain->dwFlags &= ~(1u << 27);
  return true;
}

// Serves OK and Apply. Apply leaves the page open and refreshes the page in front; OK closes the
// page when it runs as a modal dialog.
bool ApiControlSetProfil::ApplySelectedProfile(UINT nCommand) {
  HWND hList = GetListWindow();
  // 1.
  const INT nRow = hList ? static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                         LVNI_SELECTED | LVNI_FOCUSED))
                         : -1;
  // No chosen row is not a failure: OK still closes the dialog and Apply still refreshes the page
  // in front, without applying anything.
  if (nRow < 0) {
    DebugPrint("Not selected.\n");
    if (nCommand == IDOK) {
      // The refresh is needed only if the profiles were changed and the Quick Print page, which
      // shows them, is in front.
      if (m_bPageChanged && CurrentTabId() == static_cast<INT>(kTabIdQuickPrint)) NotifyActivePage(0);
      if (m_bModal) EndDialog(m_hWnd, IDOK);
    } else {
      NotifyActivePage(kServerSet);
    }
    return true;
  }
  // 2.
  DebugPrint("IDC_BUTTON_PROFILE_APPLY\n");
  // Copied out of the list before applying, so that later changes to the rows cannot affect it.
  const std::string name = RowName(nRow);
  ApplyProfile(name.c_str());
  // 9.
  EnableWindow(GetDlgItem(m_hWnd, kApply), FALSE);
  // 23.
  if (nCommand == kApply) {
    // Sent after the profile has been applied, so the page in front reads the new settings.
    NotifyActivePage(kServerSet);
    // The current page's control sets are unlocked again (a lock here
    // would leave every control of that page disabled).
    if (CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr)
      pUI->EnableGroup(CurrentTabId(), true);
  }
  // 24.
  CApiPrinterData* pd = PrinterData();
  if (!pd) return false;
  // 25. The client login or job-accounting values the setup calls for.
  WriteFixedClientValues(pd, "ApiControlSetProfil::ApplySelectedProfile()");
  // 26.
  if (nCommand == IDOK && m_bModal) EndDialog(m_hWnd, IDOK);
  return true;
}

// Runs the dialog that names a new profile and adds the result to the store, but does not save the
// store. It repeats until a profile was added or the user gave up. pszNameOut must have room for a
// whole name field.
bool ApiControlSetProfil::RunAddProfileDialog(HWND hWnd, LPSTR pszNameOut) {
  if (!TakeSettings() || !m_pProfileStore) return false;
  for (;;) {
    // A new record and a new dialog for each turn, so nothing from a refused name carries over.
    ProfileListNode record{};
    CAddProfileDlg dlg;
    // The null node and the number 0 at the end mark a new profile; EditProfile passes the
    // existing node and its number.
    const INT nResult = dlg.DoModal(hWnd, m_pdMain, m_pDevMode, m_pCollection, &record, static_cast<INT>(m_nCodePage),
                                    m_pProfileStore, nullptr, 0);
    if (nResult != 1) return false;
    m_bPageChanged = true;
    const bool bAdded = AddProfileRecord(hWnd, &record);
    // A failed add has three causes. Cancel sets m_bCancelAll, and a replacement that could not be
    // completed has m_bReplaced set; both end the loop. With neither flag set the answer was No,
    // and the dialog opens again.
    if (!bAdded && !m_bCancelAll && !m_bReplaced) {
      // The replace question was answered No: the name is asked again.
      continue;
    }
    if (bAdded && pszNameOut) {
      std::memcpy(pszNameOut, record.strProfileName, sizeof(record.strProfileName));
      pszNameOut[sizeof(record.strProfileName) - 1] = 0;
    }
    return bAdded;
  }
}

// Removes a profile's row, its stored values and its entry in the store. The callers have already
// made sure that the store exists, since it is not tested here.
void ApiControlSetProfil::RemoveListedProfile(LPCSTR pszName) {
  if (HWND hList = GetListWindow()) {
    LVFINDINFOW find{};
    // Matches the whole text of a row, not its beginning, so removing "Draft" leaves "Draft 2"
    // alone.
    find.flags = LVFI_STRING;
    const std::u16string name = Wide(m_nCodePage, pszName);
    find.psz = name.c_str();
    const LRESULT nRow = SendMessageW(hList, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
    if (nRow >= 0) SendMessageW(hList, LVM_DELETEITEM, static_cast<WPARAM>(nRow), 0);
  }
  // The values go while the store still knows the profile.
  DeleteProfilePrinterRegData(pszName);
  m_pProfileStore->RemoveProfile(pszName);
  if (!m_pProfileStore->SaveProfiles()) DebugPrint("ApiControlSetProfil: the replaced profile was not removed\n");
  // The member is a copy of the store's count and has to be renewed after each change to the
  // store.
  m_dwProfilCount = static_cast<DWORD>(m_pProfileStore->GetProfileCount());
}

// Adds a record under a free registry number, which is also written into the caller's record. The
// caller must already have removed a profile of the same name. The store is changed in memory
// only; SaveCurrentAsProfile and ImportFromChosenFile save it afterwards.
bool ApiControlSetProfil::AppendProfileRecord(ProfileListNode* pRecord) {
  pRecord->nProfRegNum = m_pProfileStore->GetAvailableRegNum();
  ProfileTableRecord table{};
  std::memcpy(table.szName, pRecord->strProfileName, sizeof(table.szName));
  std::memcpy(table.szDescription, pRecord->strProfileInfo, sizeof(table.szDescription));
  table.nIcon = pRecord->nProfileIcon;
  table.dwIconColor = pRecord->rgbIconColor;
  table.nRegNum = pRecord->nProfRegNum;
  const ProfileListNode* pNode = m_pProfileStore->AddProfile(&table, 0);
  if (!pNode) return false;
  // Without a page window, as in SaveAsProfile, the store alone is changed.
  if (HWND hList = GetListWindow()) {
    const INT nRow = InsertProfileRow(pNode, pRecord->nProfileIcon);
    char szInfo[513] = {};
    std::memcpy(szInfo, pRecord->strProfileInfo, sizeof(pRecord->strProfileInfo));
    SetDlgItemTextW(m_hWnd, kDescription, Wide(m_nCodePage, szInfo).c_str());
    SelectOnly(hList, nRow);
    UpdateButtons();
  }
  m_dwProfilCount = static_cast<DWORD>(m_pProfileStore->GetProfileCount());
  return true;
}

// Adds a record after asking about a profile of the same name. The two flags cleared here tell the
// caller why it returned false, so RunAddProfileDialog must read them before another add clears
// them.
bool ApiControlSetProfil::AddProfileRecord(HWND /*hWnd*/, ProfileListNode* pRecord) {
  m_bCancelAll = false;
  m_bReplaced = false;
  if (!pRecord || !m_pProfileStore) return false;
  pRecord->strProfileName[sizeof(pRecord->strProfileName) - 1] = 0;
  pRecord->strProfileInfo[sizeof(pRecord->strProfileInfo) - 1] = 0;
  if (!m_pProfileStore->FindProfile(pRecord->strProfileName)) {
    m_pProfileStore->SetPendingCount(0);
  } else {
    const INT nAnswer =
        ShowMessage(kStringReplaceProfile, kStringReplaceCaption, MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2,
                    pRecord->strProfileName);
    if (nAnswer == IDNO) return false;
    // Anything other than Yes or No counts as Cancel, which includes closing the box.
    if (nAnswer != IDYES) {
      m_bCancelAll = true;
      return false;
    }
    // The old profile goes before the new one is appended, so the name is free and its registry
    // number can be given out again.
    RemoveListedProfile(pRecord->strProfileName);
    UpdateAppProfileLinks();
    m_pProfileStore->SetPendingCount(0);
    m_pProfileStore->DecrementPendingCount();
    m_bReplaced = true;
  }
  return AppendProfileRecord(pRecord);
}

// Removes the selected profiles after a question. The factory default is left out of the work even
// when its row is selected, because UpdateButtons can only disable the button as a whole.
void ApiControlSetProfil::DeleteSelectedProfiles() {
  HWND hList = GetListWindow();
  CApiPrinterData* pd = PrinterData();
  if (!hList || !m_pProfileStore || !pd) return;
  m_pProfileStore->SetAdded(false);
  m_pProfileStore->SetRemoved(true);
  if (ShowMessage(kStringDeleteQuestion, kStringDeleteCaption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
    // The removed mark is set before the question, so this early return has to clear it as the
    // normal end does.
    m_pProfileStore->SetRemoved(false);
    return;
  }
  // 1. The factory default profile's row stays.
  const bool bHideFactory = m_pPrinterSetup && (m_pPrinterSetup->dwProfileFlags & 1);
  const std::string factory = FactoryProfileName();
  const INT nRows = static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
  // The starting value protects row 0 when the factory default is shown and nothing when it is
  // hidden. A match by name in the loop replaces it.
  INT nProtected = bHideFactory ? -1 : 0;
  for (INT i = 0; i < nRows; ++i) {
    if (!factory.empty() && RowName(i) == factory) {
      nProtected = i;
      break;
    }
  }
  // 2.
  std::vector<INT> rows;
  // The indexes are gathered before anything is removed, and the rows are later deleted from the
  // last to the first. With rows 2 and 5, deleting 2 first would turn 5 into 4, and the wrong row
  // would go.
  for (INT i = static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) {
    if (i != nProtected) rows.push_back(i);
  }
  // 3 and 4.
  char szCurrent[33] = {};
  if (m_pdMain) std::memcpy(szCurrent, m_pdMain->szProfileName, sizeof(m_pdMain->szProfileName));
  bool bCurrentDeleted = false;
  for (INT nRow : rows) {
    const std::string name = RowName(nRow);
    // The stored values go first, because they are found through the store's entry for the
    // profile, which the next call removes.
    DeleteProfilePrinterRegData(name.c_str());
    m_pProfileStore->RemoveProfile(name.c_str());
    // Saved after each profile, so an interruption does not leave the table naming profiles whose
    // values are already gone.
    m_pProfileStore->SaveProfiles();
    m_dwProfilCount = static_cast<DWORD>(m_pProfileStore->GetProfileCount());
    if (name == szCurrent) bCurrentDeleted = true;
  }
  // 5.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) SendMessageW(hList, LVM_DELETEITEM, static_cast<WPARAM>(*it), 0);
  FitNameColumn();
  RefillProfileList();
  if (m_pViewer) m_pViewer->ClearList(GetDlgItem(m_hWnd, kSettingsList));
  // 6.
  m_pProfileStore->SetRemoved(false);
  if (!rows.empty()) m_bPageChanged = true;
  // 7.
  if (bCurrentDeleted && TakeSettings()) {
    WCHAR sz[kTextChars] = {};
    // The settings still name a profile that no longer exists, so the general text for the current
    // settings takes its place. The string comes from a label, which is why its mnemonic is
    // stripped.
    pd->GetString(kStringCurrentProfile, sz, kTextChars, nullptr, 0);
    sz[kTextChars - 1] = 0;
    std::string name = Narrow(m_nCodePage, sz);
    std::vector<char> buffer(name.begin(), name.end());
    // Pads the text with zeros, so StripMnemonic has an ended text it can change in place.
    buffer.resize(kTextChars, 0);
    StripMnemonic(buffer.data());
    CopyName(m_pdMain->szProfileName, buffer.data());
    if (CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr) pUI->DevModeChanged();
  }
  // 8.
  UpdateAppProfileLinks();
}

// Shows the open or save dialog and returns whether a file was chosen. pszFile must hold
// kFileChars characters, and its content on entry is the name the dialog proposes, so callers pass
// it zeroed.
bool ApiControlSetProfil::AskProfileFile(bool bSave, LPWSTR pszFile) {
  WCHAR szProfiles[kTextChars] = {}, szAll[kTextChars] = {}, szTitle[kTextChars] = {};
  char szNarrow[kTextChars] = {};
  LoadResString(kStringProfileFiles, szProfiles, szNarrow);
  LoadResString(kStringAllFiles, szAll, szNarrow);
  LoadResString(bSave ? kStringExportTitle : kStringImportTitle, szTitle, szNarrow);
  // Kept in a local because the dialog reads through the pointer until it closes.
  const std::u16string filter = FileFilter(szProfiles, szAll);
  WCHAR szFileTitle[kFileChars] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = pszFile;
  ofn.nMaxFile = kFileChars;
  ofn.lpstrFileTitle = szFileTitle;
  ofn.nMaxFileTitle = kFileChars;
  ofn.lpstrTitle = szTitle;
  ofn.Flags = OFN_LONGNAMES | OFN_PATHMUSTEXIST | (bSave ? OFN_NOREADONLYRETURN : OFN_FILEMUSTEXIST);
  ofn.lpstrDefExt = bSave ? u"*.txt" : u"*.zvp";
  const bool bChosen = bSave ? GetSaveFileNameW(&ofn) != FALSE : GetOpenFileNameW(&ofn) != FALSE;
  pszFile[kFileChars - 1] = 0;
  return bChosen;
}

// Writes the selected profiles to a file. The factory default cannot be exported; if it is among
// them the user is asked whether to go on without it.
void ApiControlSetProfil::ExportSelectedProfiles() {
  HWND hList = GetListWindow();
  if (!hList) return;
  // 1.
  WCHAR szFile[kFileChars] = {};
  m_bFileDialogOpen = true;
  // Clears the flag on every way out of this method, including the early returns. While it is set,
  // WM_HELP does nothing on the page.
  struct Clear {
    bool& b;
    ~Clear() { b = false; }
  } clear{m_bFileDialogOpen};
  if (!AskProfileFile(true, szFile)) return;
  // 2.
  HANDLE hExisting = CreateFileW(szFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (hExisting != INVALID_HANDLE_VALUE) {
    CloseHandle(hExisting);
    // The dialog's flags ask for no overwrite prompt, so the question is put here.
    if (ShowMessage(kStringReplaceFile, kStringExportTitle, MB_YESNO | MB_ICONWARNING) != IDYES) return;
  }
  // 3.
  const std::string factory = FactoryProfileName();
  std::vector<std::array<char, 32>> names;
  bool bFactorySelected = false;
  for (INT i = static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) {
    const std::string name = RowName(i);
    if (!factory.empty() && name == factory) {
      bFactorySelected = true;
      continue;
    }
    std::array<char, 32> field{};
    // The array starts zeroed and at most 31 bytes are copied, so each name stays zero-ended in
    // its 32-byte field.
    std::memcpy(field.data(), name.data(), std::min(name.size(), field.size() - 1));
    names.push_back(field);
  }
  // 4.
  if (bFactorySelected && ShowMessage(kStringExportFactory, kStringExportTitle, MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  // 5. The writer reads the table as it is now, through a store of its own.
  std::unique_ptr<ManageProfile> pWriter = MakeProfileReader();
  if (!pWriter) return;
  // The names are laid end to end in 32-byte fields, the form ExportProfiles takes: the second
  // name starts at byte 32, the third at 64.
  std::vector<char> flat(names.size() * 32, 0);
  for (size_t i = 0; i < names.size(); ++i) std::memcpy(&flat[i * 32], names[i].data(), 32);
  if (pWriter->ExportProfiles(reinterpret_cast<const char(*)[32]>(flat.data()), static_cast<INT>(names.size()),
                              Narrow(CP_ACP, szFile).c_str()) != 0)
    DebugPrint("ApiControlSetProfil::ExportSelectedProfiles(): the file could not be written\n");
}

// Makes a store of its own for reading or writing a profile file, separate from the one behind the
// list. It is given the settings pointers as they are now, so ImportProfileFile calls TakeSettings
// first. The result is null when memory runs out.
std::unique_ptr<ManageProfile> ApiControlSetProfil::MakeProfileReader() {
  return std::unique_ptr<ManageProfile>(new (std::nothrow) ManageProfile(
      m_pDevMode, m_nPlatformKind, m_pCollection, this, m_pPrinterSetup, m_wszPrinterName, m_bAnsiHost, m_hPrinter));
}

// Imports a file the user picks, if the store has room for at least one more profile. The table is
// saved once, after the whole file, and only when the import ran to its end.
void ApiControlSetProfil::ImportFromChosenFile() {
  if (!m_pProfileStore || m_pProfileStore->GetProfileCount() > kMaxProfileIndex) return;
  WCHAR szFile[kFileChars] = {};
  // Stays set through the import as well, so help is also ignored while its questions are open.
  m_bFileDialogOpen = true;
  const bool bChosen = AskProfileFile(false, szFile);
  if (bChosen) {
    m_bPageChanged = true;
    m_pProfileStore->SetAdded(true);
    if (ImportProfileFile(Narrow(CP_ACP, szFile).c_str()) && !m_pProfileStore->SaveProfiles())
      DebugPrint("ApiControlSetProfil: the imported profiles were not saved\n");
    FitNameColumn();
    ShowSelectedProfile();
    m_pProfileStore->SetPendingCount(0);
  }
  m_bFileDialogOpen = false;
}

// Takes one record from a file. It returns false for a record that is not taken, and m_bCancelAll
// tells the caller whether to skip just this one or to stop. For the last record the question has
// no Cancel button, because nothing would be left to stop.
bool ApiControlSetProfil::AddImportedProfile(HWND /*hWnd*/, ProfileListNode* pRecord, bool bLast) {
  // 1.
  m_bCancelAll = false;
  m_bReplaced = false;
  if (!pRecord || !m_pProfileStore) return false;
  pRecord->strProfileName[sizeof(pRecord->strProfileName) - 1] = 0;
  pRecord->strProfileInfo[sizeof(pRecord->strProfileInfo) - 1] = 0;
  const std::string factory = FactoryProfileName();
  DebugPrint("[%s], [%s]\n", factory.c_str(), pRecord->strProfileName);
  // 2. A profile named like the factory default is not taken.
  if (pRecord->strProfileName[0] == 0 || factory == pRecord->strProfileName) return false;
  // 3.
  if (m_pProfileStore->GetProfileIndex(pRecord->strProfileName) != -1) {
    const INT nAnswer = ShowMessage(kStringReplaceProfile, kStringImportTitle,
                                    (bLast ? MB_YESNO : MB_YESNOCANCEL) | MB_ICONWARNING | MB_DEFBUTTON2,
                                    pRecord->strProfileName);
    if (nAnswer == IDCANCEL) m_bCancelAll = true;
    if (nAnswer != IDYES) return false;
    RemoveListedProfile(pRecord->strProfileName);
    // Lowers the count by one where AddProfileRecord first sets it to 0: here ImportProfileFile
    // has set it for the whole file, and the other records still count.
    m_pProfileStore->DecrementPendingCount();
    m_bReplaced = true;
  }
  // 4 and 5.
  return AppendProfileRecord(pRecord);
}

// Copies a profile's printer values from the file to its place in the registry. The file is read
// in order, a header and then its body, so the body is read even for a value that will not be
// stored; otherwise the next header would be read from the wrong place.
void ApiControlSetProfil::ImportProfileValues(ManageProfile& reader, const ProfileFileEntry& entry, LPCSTR pszName) {
  reader.LoadProfile(&entry);
  reader.SeekProfileRegistry(pszName, 0);
  DWORD nWatermarks = 0;
  while (reader.IsProfileRegistry()) {
    ProfileValueEntry header{};
    if (reader.LoadProfileRegHeader(&header) != 0) break;
    std::vector<BYTE> data;
    // The size comes from the file and may be more than can be allocated. The values read so far
    // are then kept and the rest of this profile's values are left out.
    try {
      data.assign(header.dwSize, 0);
    } catch (const std::bad_alloc&) {
      break;
    }
    if (reader.LoadProfileRegBody(data.data(), header.dwSize) != 0) break;
    DebugPrint("tszValueName = %s\n", header.szName);
    // The count is taken from the first byte and used when the watermark data follows. Data that
    // comes before its count is left unchanged, since nWatermarks is then still 0.
    if (std::strstr(header.szName, "JtWMarkCount") && !data.empty()) nWatermarks = data[0];
    if (std::strstr(header.szName, "JtWMarkData") && nWatermarks > 0) {
      // A watermark whose angle follows the paper is read at 52 degrees.
      const size_t cbRecord = data.size() / nWatermarks;
      // The record size is the data divided by the count: 400 bytes for 4 watermarks give 100
      // each. A size too small to contain the angle skips the loop, so no write goes past the
      // data.
      for (size_t i = 0; cbRecord >= offsetof(WatermarkRecord, nAngle) + sizeof(INT) && i < nWatermarks; ++i) {
        BYTE* pRecord = data.data() + i * cbRecord;
        if (pRecord[offsetof(WatermarkRecord, bAngleFollowsPaper)] != 1) continue;
        const INT nAngle = 52;
        // Copied byte by byte because a record need not start at an address suitable for an INT.
        std::memcpy(pRecord + offsetof(WatermarkRecord, nAngle), &nAngle, sizeof(nAngle));
        pRecord[offsetof(WatermarkRecord, bAngleFollowsPaper)] = 0;
      }
    }
    // Only the values a profile keeps are stored (the allow-list); a
    // crafted file's "FeatureSet1" or "Password" is not.
    const char* pszTarget = ProfileValueRestoreTarget(header.szName, header.dwSize, kPrinterSetupSize);
    // The DEVMODE is refused here along with unknown values, because ImportProfileFile builds it
    // for this printer and writes it afterwards.
    if (!pszTarget || std::strcmp(header.szName, kProfileDevModeValue) == 0) {
      DebugPrint("ApiControlSetProfil import: the value %s is not a profile value; not stored\n", header.szName);
      continue;
    }
    WriteProfileValue(HKEY_LOCAL_MACHINE, pszName, header.szName, REG_BINARY, data.data(), header.dwSize);
    if (std::strstr(header.szName, "JtCPSData"))
      reader.VerifyProfileCPSData(data.data(), header.dwSize / static_cast<DWORD>(sizeof(CPSRecord)), pszName);
  }
}

// Reads a profile file and adds its profiles one by one. A false result means the file was not
// used at all; true means it was worked through, even if some or all profiles were refused. The
// pending count is lowered for profiles that are not taken.
bool ApiControlSetProfil::ImportProfileFile(LPCSTR pszPath) {
  if (!m_pProfileStore || !pszPath || !TakeSettings()) return false;
  // 1.
  std::unique_ptr<ManageProfile> pReader = MakeProfileReader();
  if (!pReader || pReader->OpenProfile(pszPath, 2) != 0) return false;
  // 2.
  ProfileFileHeader header{};
  pReader->GetFileHeader(&header);
  // Only the first three characters are compared, so whatever follows them in the signature does
  // not matter.
  if (std::memcmp(header.szSignature, "ZVP", 3) != 0) {
    pReader->CloseProfile(2);
    ShowMessage(kStringNotAProfileFile, kStringImportTitle, MB_OK | MB_ICONWARNING);
    return false;
  }
  // 3.
  if (IsOtherModelProfile(header.szModelName, header.wDriverVersion) &&
      ShowMessage(kStringOtherModel, kStringImportTitle, MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
    pReader->CloseProfile(2);
    // Nothing of this file will be added, so it no longer counts as pending.
    m_pProfileStore->DecrementPendingCount();
    return false;
  }
  // 4. The names of the whole blocks the file holds.
  const INT nInFile = pReader->GetFileProfileCount();
  std::vector<std::array<char, 32>> names(static_cast<size_t>(nInFile));
  const INT nListed = nInFile > 0 ? pReader->GetFileProfileList(
                                        reinterpret_cast<char(*)[32]>(names.data()), nullptr, nInFile)
                                  : 0;
  // With 3 profiles in the header the pending count becomes 2, the ones still to come after the
  // first. A header count of 0 gives 0 and not -1.
  m_pProfileStore->SetPendingCount(std::max<INT>(header.nCount - 1, 0));
  // 5.
  HWND hList = GetListWindow();
  const bool bHideFactory = m_pPrinterSetup && (m_pPrinterSetup->dwProfileFlags & 1);
  const INT nLimit = bHideFactory ? kMaxProfileIndex - 1 : kMaxProfileIndex;
  const DWORD cbCurrent = m_pDevMode->dmSize + m_pDevMode->dmDriverExtra;
  for (INT i = 0; i < nListed; ++i) {
    // Counted anew for each profile, because each one accepted adds a row and each one replaced
    // removes one. Without a list the store's own count is used.
    const INT nRows = hList ? static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0))
                            : m_pProfileStore->GetProfileCount();
    // a.
    if (nRows > nLimit) {
      ShowMessage(kStringListFull, kStringImportTitle, MB_OK | MB_ICONWARNING, "25");
      // Takes this profile and those after it off the count: stopping at index 3 of 5 lowers it by
      // 2.
      for (INT k = i; k < nListed; ++k) m_pProfileStore->DecrementPendingCount();
      break;
    }
    // b.
    char szName[32] = {};
    // Copies 31 bytes into a zeroed field, so the name is zero-ended whatever the file held.
    std::memcpy(szName, names[static_cast<size_t>(i)].data(), sizeof(szName) - 1);
    ProfileFileEntry entry{};
    if (pReader->FindFileProfile(szName, &entry) != 0) continue;
    ProfileListNode record{};
    std::memcpy(record.strProfileName, entry.szName, sizeof(record.strProfileName));
    std::memcpy(record.strProfileInfo, entry.szDescription, sizeof(record.strProfileInfo));
    record.nProfileIcon = entry.nIcon;
    record.rgbIconColor = entry.dwIconColor;
    DebugPrint("strProfileName = %s\n", szName);
    DebugPrint("nProfileIcon = %d\n", record.nProfileIcon);
    // c.
    if (!AddImportedProfile(m_hWnd, &record, i == nListed - 1)) {
      // e.
      if (m_bCancelAll) {
        // Cancel ends the whole import, so the refused profile and all that follow it come off the
        // count.
        for (INT k = i; k < nListed; ++k) m_pProfileStore->DecrementPendingCount();
        break;
      }
      m_pProfileStore->DecrementPendingCount();
      continue;
    }
    DebugPrint("nProfRegNum = %d\n", record.nProfRegNum);
    // d. Its values, then its DEVMODE on this printer's default.
    ImportProfileValues(*pReader, entry, szName);
    const DWORD cbDefault = static_cast<DWORD>(pReader->DefaultDevMode().size());
    // Large enough for whichever DEVMODE is bigger, this printer's current one or the reader's
    // default, and zeroed so that unfilled bytes are defined.
    std::vector<BYTE> devMode(std::max(cbCurrent, cbDefault), 0);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devMode.data());
    // On success the stored length is taken from the DEVMODE that was built, not from the buffer,
    // which may be longer. On failure the profile stays in the list without a DEVMODE of its own.
    if (pReader->LoadProfileDevMode(pDevMode, static_cast<DWORD>(devMode.size())) == 0)
      WriteProfileValue(HKEY_LOCAL_MACHINE, szName, kProfileDevModeValue, REG_BINARY, pDevMode,
                        static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra);
    else
      DebugPrint("ApiControlSetProfil import: no DEVMODE was built for %s\n", szName);
  }
  // 6.
  pReader->CloseProfile(2);
  UpdateButtons();
  return true;
}

// Opens the edit dialog in view mode for the focused row, or for the first row if none has the
// focus. The mode is passed through the settings, which the dialog is given.
void ApiControlSetProfil::ViewFocusedProfile() {
  HWND hList = GetListWindow();
  if (!hList || !m_pProfileStore || !TakeSettings()) return;
  m_pdMain->bViewerViewMode = 1;
  INT nRow = static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (nRow < 0) nRow = 0;
  const std::string name = RowName(nRow);
  ProfileListNode* pNode = m_pProfileStore->FindProfile(name.c_str());
  if (!pNode) {
    m_pdMain->bViewerViewMode = 0;
    return;
  }
  // The dialog works on a copy, so nothing it does reaches the store's node. The link is cleared
  // because the copy is not part of the store's list.
  ProfileListNode copy = *pNode;
  copy.pNext = nullptr;
  CAddProfileDlg dlg;
  const INT nResult = dlg.DoModal(m_hWnd, m_pdMain, m_pDevMode, m_pCollection, &copy, static_cast<INT>(m_nCodePage),
                                  m_pProfileStore, pNode, pNode->nProfRegNum);
  if (nResult == 0 && TakeSettings()) m_pdMain->bViewerViewMode = 0;
}

// Changes between the server's and the user's profiles. The mode is recorded in the printer data
// and the settings before the store is switched, and the store is switched before the list is
// filled, or the old set would be shown. Choosing the set already in use does nothing.
void ApiControlSetProfil::SwitchProfileSet(bool bServer) {
  if (bServer == m_bServerStore) return;
  m_bServerStore = bServer;
  if (CApiPrinterData* pd = PrinterData()) pd->SetDialogMode(bServer ? 1 : 0);
  if (m_pdMain) m_pdMain->bProfilesPerUser = bServer ? 0 : 1;
  SwitchProfileStore();
  RefillProfileList();
  SelectCurrentProfile();
  ShowSelectedProfile();
}

// Edits a profile's record and, if its new name is taken, removes the profile that had it. The
// result is 1 if anything on the page has changed so far, not just in this call. A caller learns
// of a removed profile from pszReplaced, which is empty otherwise. Saving the edited record is
// left to the caller.
INT ApiControlSetProfil::EditProfile(HWND hWnd, LPCSTR pszProfile, LPSTR pszReplaced, INT cbReplaced, bool bSetUp,
                                     CProfilLinkFromToReg* pStore) {
  // 1 and 2.
  CAddProfileDlg dlg;
  // For a caller that has not set the page up: the store is then opened through pStore first.
  if (!m_bInitialized && bSetUp) {
    if (!InitProfileData(pStore, false)) return m_bPageChanged ? 1 : 0;
    if (m_pProfileStore) m_pProfileStore->SetAdded(false);
  }
  // 3.
  if (pszReplaced && cbReplaced > 0) std::memset(pszReplaced, 0, static_cast<size_t>(cbReplaced));
  // 4.
  if (!m_pProfileStore || !pszProfile || !TakeSettings()) return m_bPageChanged ? 1 : 0;
  ProfileListNode* pNode = m_pProfileStore->FindProfile(pszProfile);
  if (!pNode) return m_bPageChanged ? 1 : 0;
  // The dialog changes this copy, so cancelling it needs no undoing.
  ProfileListNode copy = *pNode;
  copy.pNext = nullptr;
  // 5. Cancel leaves the record as it was.
  if (dlg.DoModal(hWnd, m_pdMain, m_pDevMode, m_pCollection, &copy, static_cast<INT>(m_nCodePage), m_pProfileStore,
                  pNode, pNode->nProfRegNum) != 1)
    return m_bPageChanged ? 1 : 0;
  m_bPageChanged = true;
  copy.strProfileName[sizeof(copy.strProfileName) - 1] = 0;
  copy.strProfileInfo[sizeof(copy.strProfileInfo) - 1] = 0;
  // Compared against the node before it is overwritten; afterwards the old name would be gone.
  const bool bRenamed = std::strncmp(copy.strProfileName, pNode->strProfileName, sizeof(copy.strProfileName)) != 0;
  auto take = [&](ProfileListNode* pTarget) {
    // The node's own link is kept and put back, because copying the record over it would cut the
    // store's list at this point.
    ProfileListNode* pNext = pTarget->pNext;
    *pTarget = copy;
    pTarget->pNext = pNext;
    // If the renamed profile is the current one, the name in the settings follows, so that
    // SelectCurrentProfile still finds its row.
    if (m_pdMain && bRenamed &&
        std::strncmp(m_pdMain->szProfileName, pszProfile, sizeof(m_pdMain->szProfileName)) == 0)
      CopyName(m_pdMain->szProfileName, copy.strProfileName);
    return 1;
  };
  // 6.
  if (!bRenamed || m_pProfileStore->GetProfileIndex(copy.strProfileName) == -1) return take(pNode);
  // 7 and 8. The new name is another profile's.
  if (ShowMessage(kStringReplaceProfile, kStringEditCaption, MB_YESNO | MB_ICONWARNING, copy.strProfileName) != IDYES)
    return 1;
  // 9. That profile goes, with its stored values (removed while the
  // store still knows it).
  if (pszReplaced && cbReplaced > 0) {
    // Cuts the name to the caller's buffer with one byte left for the terminator: a buffer of 10
    // takes at most 9 characters.
    const size_t n =
        std::min(strnlen(copy.strProfileName, sizeof(copy.strProfileName)), static_cast<size_t>(cbReplaced) - 1);
    std::memcpy(pszReplaced, copy.strProfileName, n);
    pszReplaced[n] = 0;
  }
  // Values first and the store entry second, because the values are found through that entry.
  DeleteProfilePrinterRegData(copy.strProfileName);
  m_pProfileStore->RemoveProfile(copy.strProfileName);
  m_pProfileStore->SetRemoved(true);
  if (!m_pProfileStore->SaveProfiles()) DebugPrint("ApiControlSetProfil: the replaced profile was not removed\n");
  m_dwProfilCount = static_cast<DWORD>(m_pProfileStore->GetProfileCount());
  m_pProfileStore->SetRemoved(false);
  // The edited node may have moved in the list: found again by its old name.
  pNode = m_pProfileStore->FindProfile(pszProfile);
  return pNode ? take(pNode) : 1;
}

// Edits the focused row, saves the table and rebuilds the list. The focused row is used rather
// than the selected one.
void ApiControlSetProfil::EditAndRefill() {
  HWND hList = GetListWindow();
  if (!hList || !m_pProfileStore) return;
  m_pProfileStore->SetAdded(false);
  const INT nRow = static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (nRow < 0) return;
  // EditFocusedProfile: the row a rename replaced goes.
  const std::string name = RowName(nRow);
  char szReplaced[260] = {};
  // The result alone does not show that a profile was replaced, since it also reflects earlier
  // changes; the name in the buffer does.
  if (EditProfile(m_hWnd, name.c_str(), szReplaced, sizeof(szReplaced)) && szReplaced[0]) {
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    const std::u16string replaced = Wide(m_nCodePage, szReplaced);
    find.psz = replaced.c_str();
    const LRESULT nFound = SendMessageW(hList, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
    if (nFound >= 0) SendMessageW(hList, LVM_DELETEITEM, static_cast<WPARAM>(nFound), 0);
  }
  if (!m_pProfileStore->SaveProfiles()) DebugPrint("ApiControlSetProfil: the edited profiles were not saved\n");
  FitNameColumn();
  RefillProfileList();
  const INT nRows = static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
  // Returns to the same position after the refill. If row 4 of 5 was edited and a row was removed,
  // 4 rows remain and min(4, 3) chooses the last one. With an empty list the index is -1, which
  // chooses nothing.
  SelectOnly(hList, std::min(nRow, nRows - 1));
  UpdateAppProfileLinks();
}

// Adds a profile and stores the current settings in it. The order matters: the table is saved
// first, so the profile is known by the time its DEVMODE and printer values are written under its
// name. It returns true only when the profile was added and its DEVMODE was stored.
bool ApiControlSetProfil::SaveCurrentAsProfile(HWND hWnd) {
  if (!m_pProfileStore || !TakeSettings()) return false;
  if (m_pProfileStore->GetProfileCount() > kMaxProfileIndex) return false;
  // The dialog is given the live settings and can change these words, so they are noted before it
  // opens.
  const WORD wAsk = m_pdMain->wAskJobId;
  const WORD wNotify = m_pdMain->wPrintNotify;
  char szName[32] = {};
  const bool bAdded = RunAddProfileDialog(hWnd, szName);
  bool bStored = false;
  if (bAdded) {
    bStored = m_pProfileStore->SaveProfiles();
    if (bStored && TakeSettings()) {
      // The current settings, as they are, become the profile's DEVMODE,
      // and its printer values are copied into it.
      const DWORD cb = m_pDevMode->dmSize + m_pDevMode->dmDriverExtra;
      bStored = WriteProfileValue(nullptr, szName, kProfileDevModeValue, REG_BINARY, m_pDevMode, cb);
      SaveProfilePrinterRegData(nullptr, szName);
    }
  }
  if (TakeSettings()) {
    // One bit of each word goes back to its earlier value, even after Cancel; the other bits keep
    // what the dialog left. With wPrintNotify at 5 before and 3 after, (3 & ~4) | (5 & 4) gives 7.
    m_pdMain->wAskJobId = static_cast<WORD>((m_pdMain->wAskJobId & ~1u) | (wAsk & 1u));
    m_pdMain->wPrintNotify = static_cast<WORD>((m_pdMain->wPrintNotify & ~4u) | (wNotify & 4u));
  }
  return bAdded && bStored;
}

// Every command of the page passes through here, from buttons, posted hot keys and list keys
// alike. The command buttons are turned off first and worked out again at the end, so a command
// needs no button handling of its own unless it deviates from that.
bool ApiControlSetProfil::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  const INT nCommand = LOWORD(wParam);
  const WORD wCode = HIWORD(wParam);
  if (nCommand != kApply) DisableCommandButtons();
  if (nCommand == IDOK || (nCommand >= kSaveNew && nCommand <= kExport) || nCommand == kView) SetDefaultButtons();
  switch (nCommand) {
    case IDOK:
    case kApply:
      ApplySelectedProfile(static_cast<UINT>(nCommand));
      break;
    case IDCANCEL:
      if (m_bPageChanged) NotifyActivePage(0);
      if (m_bModal) EndDialog(m_hWnd, IDOK);
      break;
    case kSaveNew:
      // Code 0 is a button click, and the commands posted by the page carry it too. The mark tells
      // the store whether the coming dialog creates a profile or edits one.
      if (wCode == 0 && m_pProfileStore) m_pProfileStore->SetEditMark(false);
      if (SaveCurrentAsProfile(m_hWnd)) {
        FitNameColumn();
        ShowSelectedProfile();
        m_bPageChanged = true;
      }
      break;
    case kDelete:
      DeleteSelectedProfiles();
      break;
    case kEdit:
      if (wCode == 0 && m_pProfileStore) m_pProfileStore->SetEditMark(true);
      EditAndRefill();
      break;
    case kImport:
      ImportFromChosenFile();
      break;
    case kExport:
      ExportSelectedProfiles();
      break;
    case kNoAction:
      break;
    case kAppProfiles:
      if (m_bPageInitialized && TakeSettings()) {
        CAppProfileDlg dlg;
        dlg.DoModal(m_hWnd, m_pdMain, m_pCollection, m_hPrinter);
      }
      break;
    case kHotKeyCommand:
      if (m_bPageInitialized) {
        // Clearing before registering lets the command be repeated: without it, the ids still in
        // use would make the new registrations fail and be recorded as 0.
        UnregisterHotKeys();
        RegisterHotKeys();
      }
      break;
    case kView:
      ViewFocusedProfile();
      break;
    case kServerSet:
      SwitchProfileSet(true);
      break;
    case kUserSet:
      SwitchProfileSet(false);
      break;
    default:
      break;
  }
  // Apply leaves its button off until another profile is chosen.
  if (nCommand != IDOK && nCommand != IDCANCEL && nCommand != kApply) UpdateButtons();
  return true;
}

// Handles what the profile list, the set toggle and the settings list report. Keys become posted
// commands, so the list finishes with the key before a dialog opens.
LRESULT ApiControlSetProfil::OnNotify(LPARAM lParam) {
  auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
  if (!pHeader) return 1;
  if (pHeader->idFrom == static_cast<UINT_PTR>(kProfileList)) {
    switch (pHeader->code) {
      case LVN_KEYDOWN: {
        const auto* pKey = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
        // The button's state is tested here because a posted command would otherwise run while
        // Apply is disabled.
        if (pKey->wVKey == VK_SPACE && IsWindowEnabled(GetDlgItem(m_hWnd, kApply)))
          PostMessageW(m_hWnd, WM_COMMAND, kApply, 0);
        else if (pKey->wVKey == VK_DELETE && IsWindowEnabled(GetDlgItem(m_hWnd, kDelete)))
          PostMessageW(m_hWnd, WM_COMMAND, kDelete, 0);
        else if (pKey->wVKey == VK_INSERT)
          PostMessageW(m_hWnd, WM_COMMAND, kSaveNew, 0);
        return 1;
      }
      case LVN_BEGINDRAG:
        OnBeginDrag(reinterpret_cast<const NMLISTVIEW*>(lParam));
        return 1;
      case LVN_ENDLABELEDITW:
        return 0;
      case LVN_ITEMCHANGED: {
        const auto* pChange = reinterpret_cast<const NMLISTVIEW*>(lParam);
        ShowSelectedProfile();
        // State 1 is the focus and 3 is focus with selection, so the last test catches a focused
        // row that becomes selected. A row that merely loses its state, from 3 to 0, changes no
        // buttons unless it is row 0; the row that gains the choice brings its own notification.
        if (pChange->uOldState == 0 || pChange->iItem == 0 || (pChange->uOldState == 1 && pChange->uNewState == 3))
          UpdateButtons();
        return 1;
      }
      case NM_CLICK:
        UpdateButtons();
        return 1;
      case NM_DBLCLK:
        if (IsWindowEnabled(GetDlgItem(m_hWnd, kEdit)) &&
            SendMessageW(GetListWindow(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED) >= 0) {
          EditAndRefill();
          UpdateButtons();
        }
        return 1;
      default:
        return 1;
    }
  }
  if (pHeader->idFrom == static_cast<UINT_PTR>(kSetToggle)) {
    INT nValue = 0;
    // This control's notification carries an INT directly behind the standard header. Copying it
    // out avoids assuming that it is aligned.
    std::memcpy(&nValue, reinterpret_cast<const BYTE*>(lParam) + sizeof(NMHDR), sizeof(nValue));
    if (nValue == 0 || nValue == 1) {
      m_bServerStore = !m_bServerStore;
      if (CApiPrinterData* pd = PrinterData()) pd->SetDialogMode(m_bServerStore ? 1 : 0);
    }
    return 1;
  }
  if (pHeader->idFrom == static_cast<UINT_PTR>(kSettingsList) && pHeader->code == LVN_GETDISPINFOW) {
    CDisplayProfile::AnswerDispInfo(pHeader);
    return 1;
  }
  return 1;
}

// The dialog procedure behind both ways of showing the page. Messages that arrive before any page
// object is known get the default answer 0.
INT_PTR ApiControlSetProfil::ProfilePageProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pPage = reinterpret_cast<ApiControlSetProfil*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pPage && s_pCurrentPage) {
    pPage = s_pCurrentPage;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pPage));
  }
  if (!pPage) return 0;
  // An exception must not pass through the window procedure into the system code that called it,
  // so all of them end in this function.
  try {
    switch (uMsg) {
      case WM_INITDIALOG:
        pPage->OnInit(hWnd);
        return 0;
      case WM_COMMAND:
        pPage->OnCommand(wParam, lParam);
        return 0;
      case WM_NOTIFY:
        pPage->OnNotify(lParam);
        return 0;
      case WM_MEASUREITEM: {
        // Windows asks for the row height of an owner-drawn list while the dialog's controls are
        // being made, which is before WM_INITDIALOG. OnInit has not run then, so the window handle
        // is passed along and m_hWnd is not relied on.
        s_pCurrentPage = pPage;
        auto* pMeasure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (pMeasure && pMeasure->CtlID == static_cast<UINT>(kProfileList)) pPage->OnMeasureItem(hWnd, pMeasure);
        return 1;
      }
      case WM_DRAWITEM:
        pPage->OnDrawItem(hWnd, static_cast<UINT>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 0;
      case WM_HOTKEY:
        pPage->OnHotKey(static_cast<INT>(wParam));
        return 0;
      case WM_MOUSEMOVE:
        pPage->OnDragMove(hWnd, lParam);
        return 0;
      case WM_LBUTTONUP:
        pPage->OnDrop(hWnd, lParam);
        return 0;
      case WM_HELP:
        // Not while a file dialog of the page is open.
        if (!pPage->m_bFileDialogOpen) pPage->OnPageHelp(uMsg, wParam, lParam);
        return 1;
      case WM_CONTEXTMENU:
        pPage->OnPageHelp(uMsg, wParam, lParam);
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps{};
        // BeginPaint and EndPaint must be paired even if no picture is drawn: they mark the area
        // as painted, and without them WM_PAINT would keep coming.
        if (HDC hdc = BeginPaint(hWnd, &ps)) {
          pPage->OnPaint(hWnd, hdc);
          EndPaint(hWnd, &ps);
        }
        return 1;
      }
      case WM_DESTROY:
        // Tidies up only if this is still the page's own window. The hot keys and the settings
        // list need the handle, so it is cleared last.
        if (pPage->m_hWnd == hWnd) {
          pPage->UnregisterHotKeys();
          if (pPage->m_bDragging) {
            // Cleared before ReleaseCapture, which can send further messages; they then find no
            // drag in progress.
            pPage->m_bDragging = 0;
            ImageList_EndDrag();
            ReleaseCapture();
          }
          pPage->EndDragImages();
          if (pPage->m_pViewer) pPage->m_pViewer->ClearList(GetDlgItem(hWnd, kSettingsList));
          pPage->m_hWnd = nullptr;
        }
        return 0;
      default:
        return 0;
    }
  } catch (...) {
    OutputDebugStringA("ZuVovadu.dll Caught any exception!");
  }
  return 0;
}

// Shows the page as a modal dialog. The result is 0 when it was not shown, whether because of an
// input error, missing settings or a failed template, and otherwise the value given to EndDialog.
INT ApiControlSetProfil::ShowProfileDialog(HWND hParent, CApiCtrlSetCollection* pOwner, HINSTANCE /*hModule*/,
                                           LPVOID /*pCaller*/) {
  // 1. Nothing while a tab of the current page holds an entry it refused.
  m_pCollection = pOwner;
  if (input_error::HasInputError(pOwner)) {
    DebugPrint("ShowProfileDialog - the current page has an input error\n");
    return 0;
  }
  // 2.
  CApiPrinterData* pd = PrinterData();
  if (!pd || !TakeSettings() || !pd->GetPrinterHandle()) {
    DebugPrint("ShowProfileDialog - no printer settings\n");
    return 0;
  }
  // 3.
  s_pCurrentPage = this;
  HINSTANCE hRes = LoadResourceInstance();
  if (!hRes) {
    DebugPrint("ShowProfileDialog - no resource module\n");
    return 0;
  }
  // 4.
  m_wTemplate = SelectTemplateAndCodePage();
  // Set before the dialog starts, because OnCommand calls EndDialog only when it is set. GetSize
  // creates the same page without a dialog loop, where EndDialog would not fit.
  m_bModal = true;
  const INT_PTR nResult =
      DialogBoxParamW(hRes, MAKEINTRESOURCEW(m_wTemplate), hParent, &ApiControlSetProfil::ProfilePageProc, 0);
  m_bModal = false;
  // The window no longer exists once the call has returned, so the handle must not be used by
  // later calls such as GetListWindow.
  m_hWnd = nullptr;
  if (nResult < 0) DebugPrint("ShowProfileDialog - the page's template %u gave no dialog\n", static_cast<unsigned>(m_wTemplate));
  return nResult < 0 ? 0 : static_cast<INT>(nResult);
}

// Saves the current settings as a new profile without showing the page. There is no list, so the
// add path skips its row work and changes the store alone, while hParent owns the naming dialog.
// It returns 1 only when the profile was added and stored.
INT ApiControlSetProfil::SaveAsProfile(HWND hParent, CApiCtrlSetCollection* pOwner, HINSTANCE /*hModule*/) {
  // 1 and 2.
  m_pCollection = pOwner;
  if (input_error::HasInputError(pOwner)) {
    DebugPrint("SaveAsProfile - the current page has an input error\n");
    return 0;
  }
  CApiPrinterData* pd = PrinterData();
  if (!pd || !TakeSettings() || !pd->GetPrinterHandle()) return 0;
  // 3.
  s_pCurrentPage = this;
  // The handle is not used directly here; the test stops early when the resource module that holds
  // the page's templates cannot be had.
  if (!LoadResourceInstance()) return 0;
  // 4.
  m_wTemplate = SelectTemplateAndCodePage();
  if (!InitProfileData(nullptr, true)) return 0;
  // 5.
  if (!SaveCurrentAsProfile(hParent)) return 0;
  // 6. The Quick Print page, when it is the current one, shows the new
  // profile.
  if (CurrentTabId() == static_cast<INT>(kTabIdQuickPrint)) NotifyActivePage(0);
  return 1;
}
