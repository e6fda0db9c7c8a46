// CPrintOption: the management code and the user login at print time, and
// the calibration print's twin behind the export OnManageCodeDlgForCal.
//
// No code, login ID or password goes into a debug line; passwords are kept
// in the setup record only in their stored form, and copies on the stack
// are wiped after use.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/debug.h"
#include "framework/job_entry_lists.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/module_mgr.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "framework/ui/dialog_text.h"
#include "framework/user_id_list.h"
#include "platform/dpapi.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/transaction.h"
#include "platform/winuser.h"
#include "ui/entry_points.h"
#include "ui/job_list_dialogs.h"
#include "ui/print_option.h"
#include "ui/print_option_dlg.h"

#include "job_dialog_module.h"
#include "job_queue_lists.h"

namespace zv::ui {

// Finds the module that holds the dialog templates. On true, *phModule is the module to use and
// may be null. *phLoaded is set only if this call loaded the library; the caller then owns that
// reference and must free it once the dialog has ended. A null *phLoaded means there is nothing to
// free.
bool JobDialogTemplateModule(CPrinterData* pData, CPrintOption& option, bool bSystemFolder, HINSTANCE* phModule,
                             HMODULE* phLoaded) {
  *phModule = nullptr;
  *phLoaded = nullptr;
  CModuleMgr* pMgr = pData->GetModuleMgr();
  if (!pMgr) return false;
  LPCSTR pszResolved = pMgr->GetModNameA("VQUC60_%s.dll");
  const std::string resolved = pszResolved ? pszResolved : "";
  if (resolved.empty()) return false;
  std::string name = resolved;
  // With the system folder the lookup asks for a full path and so matches only the copy loaded
  // from there; without it, a loaded module matches by its file name.
  if (bSystemFolder) {
    CHAR szSystem[MAX_PATH] = {};
    GetSystemDirectoryA(szSystem, MAX_PATH);
    name = std::string(szSystem) + "\\spool\\drivers\\x64\\3\\" + resolved;
  }
  // Only the lookup name is cut to 80 bytes; the load below uses the whole name.
  // "C:\Windows\system32" takes 19 and the spool folder 21, which leaves 40 for the file name.
  const std::u16string wide = zv::Utf8ToUtf16(name.substr(0, 80));
  // Cleared so that the test after the lookup sees this call's error and not one left by earlier
  // work.
  SetLastError(ERROR_SUCCESS);
  if (HMODULE h = GetModuleHandleW(wide.c_str())) {
    *phModule = h;
    return true;
  }
  // Any error but "module not found" ends the search with success and both handles null, so
  // callers must be ready to pass a null module on.
  if (GetLastError() != ERROR_MOD_NOT_FOUND) return true;  // a null module
  // Directory and file name are joined with no separator between them, so the directory has to end
  // in a backslash.
  std::u16string path = pData->GetDriverDirectory() ? pData->GetDriverDirectory() : u"";
  WCHAR szName[MAX_PATH] = {};
  option.CopyString(szName, MAX_PATH, resolved.c_str());
  path += szName;
  HMODULE hLib = LoadLibraryW(path.c_str());
  if (!hLib) return false;
  *phLoaded = hLib;
  // The library just loaded may sit in another folder than the lookup path names; the second
  // lookup then finds nothing and the fresh handle is used.
  HMODULE h = GetModuleHandleW(wide.c_str());
  *phModule = h ? h : hLib;
  return true;
}

namespace {

// Bits of sAdminFlags.dwFlags. Taking the account from the Windows user name needs all three,
// 0x1000014 together, and bCodeList at zero.
constexpr DWORD kAccountingOn = 0x4;
constexpr DWORD kAccountingPrompt = 0x10;
constexpr DWORD kAccountingByUser = 0x1000000;
constexpr UINT kStringChars = 260;

// Limits in characters for the login and password read back from the setup after the dialog.
constexpr size_t kLoginChars = 1040;
constexpr size_t kPasswordChars = 260;

// The model's flags that this step reads.
struct ModelFlags {
  bool bLoginSupported = false;  // +206 bit 0x800000
  bool bDlg2 = false;            // +198 bit 0x8000
  WORD wMaxUserName = 0;         // +298
  WORD wExtUserLogin = 0;        // +258
  bool bPolicyCaption = false;   // +190 bit 27 with the low five bits of +194 at 0
};

ModelFlags ReadModelFlags(CPrinterData* pData) {
  ModelFlags m;
  const ModelDataRecord* p = pData->GetModelHeader();
  // Without a model header every flag stays off, and FieldsOf then picks the plain sAdminFlags2
  // fields.
  if (!p) return m;
  const ModelHeader header(p);
  m.bLoginSupported = header.Has(model_header::kUserLogin);
  m.bDlg2 = header.Has(model_header::kManageCodeList2);
  m.wMaxUserName = ReadMDField<WORD>(p, 298);
  m.wExtUserLogin = ReadMDField<WORD>(p, 258);
  m.bPolicyCaption = header.Has(model_header::kOemModel) && header.Field(model_header::kOemNumberBits) == 0;
  return m;
}

// The setup's login fields the model uses. The password field's stored
// form spans its width, which for the extended field is less than the
// field: every writer and reader of that field keeps to the width.
struct LoginFields {
  CHAR* pszUser = nullptr;
  size_t cbUser = 0;
  BYTE* pPassword = nullptr;
  size_t cbPassword = 0;
  int nPasswordWidth = 0;
  bool bUtf8 = false;
};

// Chooses where login and password live in the setup record. The pointers lead into `setup`
// itself: a write through them changes the record, and they are valid only as long as it is. With
// wMaxUserName 64 and wExtUserLogin 0, for example, the name goes to szUserIDExt4 as UTF-8 while
// the password stays in sAdminFlags2.
LoginFields FieldsOf(PRINTER_SETUP& setup, const ModelFlags& m) {
  LoginFields f;
  if (m.wMaxUserName > 0) {
    f.pszUser = setup.sAdminFlags3.szUserIDExt4;
    f.cbUser = sizeof(setup.sAdminFlags3.szUserIDExt4);
    f.bUtf8 = true;
    // Any nonzero value selects the extended password field here; without a long user name, only 1
    // does.
    if (m.wExtUserLogin) {
      f.pPassword = setup.sAdminFlags3.szPasswordExt3;
      f.cbPassword = sizeof(setup.sAdminFlags3.szPasswordExt3);
      f.nPasswordWidth = kSetupLoginPasswordExtWidth;
    } else {
      f.pPassword = setup.sAdminFlags2.szPassword;
      f.cbPassword = sizeof(setup.sAdminFlags2.szPassword);
      f.nPasswordWidth = kSetupLoginPasswordWidth;
    }
  } else if (m.wExtUserLogin == 0) {
    f.pszUser = setup.sAdminFlags2.szUserID;
    f.cbUser = sizeof(setup.sAdminFlags2.szUserID);
    f.pPassword = setup.sAdminFlags2.szPassword;
    f.cbPassword = sizeof(setup.sAdminFlags2.szPassword);
    f.nPasswordWidth = kSetupLoginPasswordWidth;
  } else if (m.wExtUserLogin == 1) {
    f.pszUser = setup.sAdminFlags3.szUserIDExt3;
    f.cbUser = sizeof(setup.sAdminFlags3.szUserIDExt3);
    f.pPassword = setup.sAdminFlags3.szPasswordExt3;
    f.cbPassword = sizeof(setup.sAdminFlags3.szPasswordExt3);
    f.nPasswordWidth = kSetupLoginPasswordExtWidth;
  }
  // With wMaxUserName 0 and wExtUserLogin above 1 no branch applies and all pointers stay null.
  // PutField and PutPassword then do nothing, and the job-time dialog step skips its read-back.
  return f;
}

// A narrow text copied into a field, cut to the field and terminated.
void PutField(CHAR* pField, size_t cbField, const char* pszText) {
  if (!pField || !cbField) return;
  // Clearing the whole field first supplies the terminator and removes the rest of a longer
  // earlier text.
  std::memset(pField, 0, cbField);
  const size_t n = strnlen(pszText, cbField - 1);
  std::memcpy(pField, pszText, n);
}

// The password into its field in stored form over the field's width (the
// rest of the field cleared); a text too long is cut to what the stored
// form holds.
void PutPassword(const LoginFields& f, const char* pszText) {
  if (!f.pPassword || f.nPasswordWidth <= 0) return;
  std::memset(f.pPassword, 0, f.cbPassword);
  std::string text(pszText, strnlen(pszText, static_cast<size_t>(f.nPasswordWidth) - 1));
  // A failed write may leave part of a stored form behind, so the field is emptied again.
  if (!WriteStoredPassword(f.pPassword, f.nPasswordWidth, text.c_str())) std::memset(f.pPassword, 0, f.cbPassword);
  // The string's destructor frees its memory without clearing it.
  WipeSecret(text.data(), text.size());
}

// The bounded length matters because a completely filled field has no terminator.
std::string FieldText(const CHAR* pField, size_t cbField) { return std::string(pField, strnlen(pField, cbField)); }

std::u16string Widen(const std::string& text, bool bUtf8, CPrintOption& option) {
  if (bUtf8) return zv::Utf8ToUtf16(text);
  // One wide character per byte is the most the plain byte copy needs; the extra two leave room
  // for the terminator. A failed conversion gives an empty text.
  std::vector<WCHAR> w(text.size() + 2, 0);
  option.CopyString(w.data(), w.size(), text.c_str());
  return std::u16string(w.data());
}

std::u16string LoadText(CPrinterData* pData, UINT uId) {
  // One character more than LoadUiString is told about, so the zeroed last one still ends the
  // text.
  WCHAR sz[kStringChars + 1] = {};
  LoadUiString(pData, uId, sz, kStringChars);
  return sz;
}

bool RightToLeft(CPrinterData* pData) {
  const BYTE b = static_cast<BYTE>(pData->GetLanguageId() & 0xFF);
  // The Windows primary-language numbers of Arabic and Hebrew; message boxes then get
  // right-to-left reading and alignment.
  return b == 1 || b == 13;
}


// Runs the model's job-time dialog twin (step 4.2). A template module that
// cannot be found or loaded, or a dialog that cannot be made, ends the
// prompt as Cancel: the job would otherwise go on without the code or the
// login it needs.
int RunPrintOptionDialog(CPrinterData* pData, CPrintOption& option, const ModelFlags& m, bool bCalibration,
                         HWND hParent) {
  HINSTANCE hModule = nullptr;
  HMODULE hLoaded = nullptr;
  // A print job looks for the module by its path in the spool folder, a calibration print by file
  // name only.
  if (!JobDialogTemplateModule(pData, option, !bCalibration, &hModule, &hLoaded)) {
    DebugPrint("CPrintOption::OnManageCodeDlg() - the job-time dialog's template module is missing\n");
    return 2;
  }
  INT nResult = 2;
  // Each dialog object lives in its own block, so it is destroyed before the module with its
  // templates is freed below.
  if (m.bDlg2) {
    PrintOptionDlg2 dlg;
    nResult = dlg.Run(hParent, hModule, pData);
  } else {
    PrintOptionDlg dlg;
    nResult = dlg.Run(hParent, hModule, pData);
  }
  if (hLoaded) FreeLibrary(hLoaded);
  // Callers test for 1 (OK) and 2 (Cancel) only; anything else, such as -1 for a dialog that was
  // not created, is folded into 2.
  if (nResult != 1 && nResult != 2) {
    DebugPrint("CPrintOption::OnManageCodeDlg() - the job-time dialog could not be shown (%d)\n", nResult);
    nResult = 2;
  }
  return nResult;
}

// The account code of the Windows user's management-list entry (the
// model's twin searches), empty when none.
std::u16string AccountOfUser(CPrinterData* pData, bool bDlg2, const std::u16string& user) {
  // The dialog object serves only as a reader of the management list here; it is never shown.
  std::unique_ptr<PrintOptionDlgBase> dlg;
  if (bDlg2)
    dlg = std::make_unique<PrintOptionDlg2>();
  else
    dlg = std::make_unique<PrintOptionDlg>();
  // A list that cannot be loaded looks like a user without an entry: both give an empty code.
  if (!dlg->LoadManageList(pData)) return {};
  const ManageCodeRecordW* pEntry = dlg->FindManageEntryByUser(user.c_str());
  if (!pEntry) return {};
  const WCHAR* pCode = pEntry->szCode;
  // Takes at most nine characters and stops earlier at a zero, so a code that fills all nine needs
  // no terminator. The copy is made before the dialog object goes away.
  return std::u16string(pCode, std::find(pCode, pCode + 9, u'\0'));
}

// Runs a list dialog (e-mail or user login) with its template module.
template <typename Dlg>
int RunListDialog(CPrinterData* pData, CPrintOption& option, bool bCalibration) {
  HINSTANCE hModule = nullptr;
  HMODULE hLoaded = nullptr;
  if (!JobDialogTemplateModule(pData, option, !bCalibration, &hModule, &hLoaded)) {
    DebugPrint("CPrintOption::OnManageCodeDlg() - the list dialog's template module is missing\n");
    return 2;
  }
  HWND hParent = GetDesktopWindow();
  std::u16string program;
  {
    WCHAR sz[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    program = zv::ToLower(std::u16string(sz));
  }
  // A calibration print takes the foreground window as owner whatever the program is; a print job
  // does so only inside Internet Explorer from Windows 7 on.
  if (bCalibration ||
      (program.find(u"iexplore.exe") != std::u16string::npos && (CPrintOption::IsWin7() || CPrintOption::IsWin8OrLater())))
    hParent = GetForegroundWindow();
  Dlg dlg;
  INT_PTR nResult = dlg.Run(hParent, hModule, pData);
  if (hLoaded) FreeLibrary(hLoaded);
  // Only -1 is turned into Cancel; other dialog results reach the caller unchanged.
  if (nResult == -1) {
    DebugPrint("CPrintOption::OnManageCodeDlg() - the list dialog could not be shown\n");
    nResult = 2;
  }
  return static_cast<int>(nResult);
}

}  // namespace

// Asks Windows first and falls back to Winlogon's default user when that call fails. An empty
// result means neither gave a name, and the callers then skip their search by user name.
std::u16string CPrintOption::WindowsUserName() {
  WCHAR szUser[32] = {};
  DWORD cch = 32;
  if (GetUserNameW(szUser, &cch)) return std::u16string(szUser, std::find(szUser, szUser + 32, u'\0'));
  CHAR szDefault[33] = {};
  // One byte less than the array holds, so index 32 stays free for the terminator written below
  // when the value fills the whole space.
  DWORD cb = 32;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0, KEY_READ,
                    &hKey) != ERROR_SUCCESS)
    return {};
  DWORD type = 0;
  const LONG rc = RegQueryValueExA(hKey, "DefaultUserName", nullptr, &type, reinterpret_cast<LPBYTE>(szDefault), &cb);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) return {};
  szDefault[std::min<DWORD>(cb, 32)] = '\0';
  WCHAR szWide[40] = {};
  CopyString(szWide, 40, szDefault);
  return szWide;
}

// Decides what follows when a search by user name found no entry. 2 means the message was shown
// and the job must end; 0 means the user may go on, and the callers then open a dialog. Write
// permission is tested first, then the printer is opened with dwAccess just to see whether that is
// granted.
int CPrintOption::RefuseLookup(CPrinterData* pData, LPCWSTR pszCaption, LPCWSTR pszText, DWORD dwAccess) {
  const UINT uStyle = MB_OK | (RightToLeft(pData) ? (MB_RTLREADING | MB_RIGHT) : 0u);
  if (!pData->HasWritePermission()) {
    MessageBoxW(nullptr, pszText, pszCaption, uStyle);
    return 2;
  }
  HANDLE hAdmin = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, dwAccess};
  LPCWSTR pszFull = pData->GetFullPrinterName();
  if (!OpenPrinterW(pszFull ? pszFull : u"", &hAdmin, &defaults)) {
    // Only a denied access refuses. Other failures to open the printer say nothing about the
    // user's rights and let the prompt go on.
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      MessageBoxW(nullptr, pszText, pszCaption, uStyle);
      return 2;
    }
    return 0;
  }
  ClosePrinter(hAdmin);
  return 0;
}

int CPrintOption::RefuseLookupWith(CPrinterData* pData, std::u16string caption, const std::u16string& text) {
  // RemoveMnemonic edits in place and looks for a terminator within 260 characters. A 20-character
  // caption gains 240 zeros here, and c_str() below still ends at the first of them.
  caption.resize(kStringChars, u'\0');
  RemoveMnemonic(pData, caption.data());
  return RefuseLookup(pData, caption.c_str(), text.c_str());
}

// Answers 1 when the code was found and stored in both the setup record and *pCode, 2 when the
// user was refused and the job must end, and 0 when nothing was taken and the dialog still has to
// ask.
int CPrintOption::TakeAccountOfWindowsUser(CPrinterData* pData, PRINTER_SETUP& setup, bool bDlg2, WORD wExtUserLogin,
                                           std::u16string* pCode) {
  const std::u16string user = WindowsUserName();
  if (user.empty()) return 0;
  *pCode = AccountOfUser(pData, bDlg2, user);
  if (pCode->empty()) {
    std::u16string caption = LoadText(pData, wExtUserLogin == 1 ? 1785 : 3417);
    // Only the refusal is passed on; a user allowed to continue counts as "no code taken".
    return RefuseLookupWith(pData, std::move(caption), LoadText(pData, 9038)) == 2 ? 2 : 0;
  }
  // The setup record keeps the code as narrow text, while *pCode stays wide for the recent list.
  CopyString(setup.sAdminFlags.szManageCode, sizeof setup.sAdminFlags.szManageCode, pCode->c_str(), false);
  setup.sAdminFlags.szManageCode[sizeof setup.sAdminFlags.szManageCode - 1] = '\0';
  return 1;
}

namespace {

// The queue-empty reset, the reload, the append and the save of one recent
// list in one store transaction; true when the list was stored. `append`
// adds the entry to the reloaded working copy and saves it.
template <class List, class Append>
bool AppendInTransaction(CPrinterData* pData, List& list, const char* pszWho, Append append) {
  // Opened before the reset and the reload, so that reading the old list, adding the entry and
  // saving it belong to one transaction.
  zv::state::StoreTransaction transaction;
  if (transaction.Status() != ERROR_SUCCESS)
    DebugPrint("%s: the store transaction did not begin (%ld)\n", pszWho, static_cast<long>(transaction.Status()));
  // The reset comes before the reload; otherwise entries of jobs that have already left the queue
  // would be read and saved again.
  DeleteListWhenQueueEmpty(pData, List::kValueName, List::kLengthValueName);
  // The list is a member and may still hold entries from an earlier call, which the reload would
  // otherwise double.
  list.RemoveAll();
  // Leaves without a commit.
  if (!append()) {
    DebugPrint("%s: the list was not stored\n", pszWho);
    return false;
  }
  // If the transaction never began, the save inside `append` went straight to the store and there
  // is nothing to commit.
  if (transaction.Status() != ERROR_SUCCESS) return true;  // stored on its own
  const LONG rc = transaction.Commit();
  if (rc != ERROR_SUCCESS) DebugPrint("%s: the list was not stored (%ld)\n", pszWho, static_cast<long>(rc));
  return rc == ERROR_SUCCESS;
}

}  // namespace

bool CPrintOption::AppendLogin(CPrinterData* pData, LPCWSTR pszUser, LPCWSTR pszPassword) {
  return AppendInTransaction(pData, m_userLogins, "CPrintOption::AppendLogin()", [&] {
    pData->LoadUserLoginList(&m_userLogins);
    zv::testpoint::Reach(kLoginListAppendPoint);
    // An entry that cannot be added stops here, and the list is not saved without it.
    return m_userLogins.AddTail(pszUser, pszPassword) && pData->SaveUserLoginList(&m_userLogins);
  });
}

void CPrintOption::ResetAccountsWhenQueueEmpty(CPrinterData* pData) {
  // Called alone by the calibration print, which empties an outdated list but adds no entry of its
  // own.
  DeleteListWhenQueueEmpty(pData, CJobAccountingIDList::kValueName, CJobAccountingIDList::kLengthValueName);
}

bool CPrintOption::AppendAccount(CPrinterData* pData, LPCWSTR pszCode) {
  return AppendInTransaction(pData, m_jobAccountingIds, "CPrintOption::AppendAccount()", [&] {
    pData->LoadJobAccountingIDList(&m_jobAccountingIds);
    return m_jobAccountingIds.AddTail(pszCode) && pData->SaveJobAccountingIDList(&m_jobAccountingIds);
  });
}

// Deletes one group of one-time values, the login's or the account's. The callers do this once the
// user's own login or account for the job has been handled.
void CPrintOption::ClearOneTimeValues(CPrinterData* pData, bool bLogin) {
  static constexpr const char* kLogin[] = {"ZvUseUserLoginClient", "ZvUserLoginIDClient", "ZvUserLoginPassClient"};
  static constexpr const char* kAccount[] = {"ZvUseJobAccountClient", "ZvJobAccountClient"};
  auto clear = [&](const char* pszName) {
    DWORD cb = 0;
    // With no buffer only the size comes back. cb stays 0 if the printer's key or the value is
    // missing, so the delete runs only for a value that holds data.
    QueryUserRegValue(pszName, nullptr, &cb, pData);
    if (cb) pData->DeleteUserReg(pszName);
  };
  if (bLogin) {
    for (const char* p : kLogin) clear(p);
  } else {
    for (const char* p : kAccount) clear(p);
  }
}

// Works in numbered steps: login by Windows user, account by Windows user, the dialog for whatever
// is still open, policies, then the e-mail or print-management name. 2 ends the job; it is also
// the answer without printer data or setup, while a missing module manager gives 0. An accepted
// dialog may return its 1 directly or let the later steps run. The order matters: steps 2 and 3
// set the flags that decide whether step 4 asks.
int CPrintOption::OnManageCodeDlg(CPrinterData* pData, const DOCINFOW* /*pDocInfo*/) {
  ZV_TRACE_SCOPE("CPrintOption::OnManageCodeDlg()");
  if (!pData) return 2;
  PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (!pSetup) return 2;
  if (!pData->GetModuleMgr()) return 0;
  const ModelFlags m = ReadModelFlags(pData);
  PRINTER_SETUP& setup = *pSetup;
  // A copy from before step 4, which may still switch on the prompt bit; later code that needs
  // that bit reads the record again.
  const DWORD dwAdmin = setup.sAdminFlags.dwFlags;
  const bool bAccounting = (dwAdmin & kAccountingOn) != 0;
  // With the policy manager's own authentication on, login is neither looked up nor asked for
  // here. bPolicy is a separate condition and decides whether step 6 calls RunPrintPolicy.
  const bool bPolicyAuth = setup.bVqpm && setup.dwPolicyManagerAuthentication;
  const bool bPolicy = setup.bInstallVqpm && setup.bVqpm;
  std::u16string loginUser, loginPassword;  // the working login of the policy step
  bool bCancel = false, bAccountPending = true, bLoginFallback = false;
  // Points into the setup record, so what the dialog leaves there can be read through the same
  // fields afterwards.
  const LoginFields fields = FieldsOf(setup, m);

  // Adds the login to the recent list, then drops the one-time login values. The debug line shows
  // "(set)" in place of the ID.
  auto recordLogin = [&](const std::u16string& user, const std::u16string& password, const char* pszLine) {
    DebugPrint("%s", pszLine);
    DebugPrint("CPrintOption::OnManageCodeDlg() User Login wszUserID = %s\n", "(set)");
    AppendLogin(pData, user.c_str(), password.c_str());
    ClearOneTimeValues(pData, true);
  };
  // clear() alone only resets the length and leaves the characters in memory, so they are
  // overwritten first.
  auto wipe = [](std::u16string& s) {
    std::fill(s.begin(), s.end(), u'\0');
    s.clear();
  };

  // Step 2: login by Windows user name.
  if (m.bLoginSupported && setup.sAdminFlags2.bUserLogin && !setup.sAdminFlags2.bPrompt &&
      setup.sAdminFlags2.bUserIDList == 1 && !bPolicyAuth) {
    const std::u16string user = WindowsUserName();
    if (!user.empty()) {
      CUserIDList list;
      list.LoadList(pData);
      if (UserIDEntry* pEntry = list.FindByUserW(user.c_str())) {
        const std::string id = FieldText(pEntry->szUserID, sizeof pEntry->szUserID);
        std::string password = FieldText(reinterpret_cast<const CHAR*>(pEntry->szPassword), sizeof pEntry->szPassword);
        // The setup record gets the login as well as the recent list; for a model without login
        // fields these two calls do nothing.
        PutField(fields.pszUser, fields.cbUser, id.c_str());
        PutPassword(fields, password.c_str());
        std::u16string wId = zv::Utf8ToUtf16(id), wPassword = zv::Utf8ToUtf16(password);
        WipeSecret(password.data(), password.size());
        recordLogin(wId, wPassword,
                    "CPrintOption::OnManageCodeDlg() User Login Validate username (computer) or prompt for login "
                    "user name\n");
        // Only the policy step needs the login later, so without it no further copy of the
        // password is kept.
        if (bPolicy) {
          loginUser = wId;
          loginPassword = wPassword;
        }
        wipe(wPassword);
      } else {
        std::u16string caption = LoadText(pData, m.wExtUserLogin == 1 ? 3445 : 3417);
        if (RefuseLookupWith(pData, std::move(caption), LoadText(pData, m.wExtUserLogin == 1 ? 3472 : 3425)) == 2)
          return 2;
        // No entry, but the user may continue: step 4 then opens the dialog although bPrompt is
        // off.
        bLoginFallback = true;
      }
    }
  }

  // Step 3: account by Windows user name.
  if ((dwAdmin & kAccountingOn) && (dwAdmin & kAccountingByUser) && (dwAdmin & kAccountingPrompt) &&
      !setup.sAdminFlags.bCodeList) {
    std::u16string code;
    const int nAccount = TakeAccountOfWindowsUser(pData, setup, m.bDlg2, m.wExtUserLogin, &code);
    if (nAccount == 2) return 2;
    // The code is already in the setup record; clearing bAccountPending keeps step 4 from asking
    // for it again. After a 0 it stays set and the dialog asks.
    if (nAccount == 1) {
      AppendAccount(pData, code.c_str());
      bAccountPending = false;
      ClearOneTimeValues(pData, false);
    }
  }

  // Step 4: the job-time dialog.
  const bool bLogin = setup.sAdminFlags2.bUserLogin != 0;
  // Two independent reasons to ask: an account code still open, or a login that must be typed. If
  // step 3 took the code and step 2 found the login with bPrompt off, both are false and no dialog
  // appears.
  bool bWanted = (bAccounting && !setup.sAdminFlags.bFixedCode && bAccountPending) ||
                 (m.bLoginSupported && bLogin && (setup.sAdminFlags2.bPrompt || bLoginFallback) && !bPolicyAuth);
  // A login prompt without a user ID list is left to the policy step. This overrides both reasons
  // above.
  if (m.bLoginSupported && bLogin && setup.sAdminFlags2.bPrompt && !setup.sAdminFlags2.bUserIDList && bPolicy)
    bWanted = false;
  if (bWanted) {
    // Has to happen before the dialog runs, because the change is made in the setup record. It
    // stays set afterwards, and step 7 sees it.
    if (bAccounting && !setup.sAdminFlags.bCodeList && !(setup.sAdminFlags.dwFlags & kAccountingPrompt) && !bLogin)
      setup.sAdminFlags.dwFlags |= kAccountingPrompt;
    const int nResult = RunPrintOptionDialog(pData, *this, m, false, GetDesktopWindow());
    std::u16string readUser, readPassword;
    if (fields.pszUser) {
      // Decoded the way FieldsOf describes the field: UTF-8 for long user names, otherwise through
      // CopyString.
      readUser = Widen(FieldText(fields.pszUser, fields.cbUser), fields.bUtf8, *this).substr(0, kLoginChars);
      std::string password = ReadStoredPassword(fields.pPassword, fields.nPasswordWidth);
      readPassword = Widen(password, fields.bUtf8, *this).substr(0, kPasswordChars);
      WipeSecret(password.data(), password.size());
    }
    // Only an accepted dialog is recorded; after Cancel the recent list and the one-time values
    // stay as they were.
    if (nResult == 1 && bLogin && (setup.sAdminFlags2.bUserIDList || setup.sAdminFlags2.bPrompt))
      recordLogin(readUser, readPassword,
                  m.bDlg2 ? "CPrintOption::OnManageCodeDlg() User Login PrintOptionDlg2\n"
                          : "CPrintOption::OnManageCodeDlg() User Login PrintOptionDlg\n");
    WCHAR szCode[16] = {};
    // One byte longer than the field, so a code that fills it completely still ends in a zero for
    // CopyString.
    CHAR szNarrow[sizeof setup.sAdminFlags.szManageCode + 1] = {};
    std::memcpy(szNarrow, setup.sAdminFlags.szManageCode, sizeof setup.sAdminFlags.szManageCode);
    CopyString(szCode, 16, szNarrow);
    WipeSecret(szNarrow, sizeof szNarrow);
    // A fixed code was not entered by the user and is not added to the recent list.
    if (nResult == 1 && bAccounting && !setup.sAdminFlags.bFixedCode) {
      AppendAccount(pData, szCode);
      ClearOneTimeValues(pData, false);
    }
    WipeSecret(szCode, sizeof szCode);
    if (bPolicy) {
      // Cancel is only noted here; step 5 returns it after wiping the working password.
      if (nResult == 2) bCancel = true;
      // Replaces the login from step 2 with the one now in the setup record, so the policy step
      // gets what the user confirmed.
      if (m.bLoginSupported && bLogin && setup.sAdminFlags2.bUserIDList) {
        loginUser = readUser;
        loginPassword = readPassword;
      }
      wipe(readPassword);
    } else {
      wipe(readPassword);
      const bool bListOnly = bAccounting && !setup.sAdminFlags.bCodeList && !bLogin &&
                             (!m.bDlg2 || !(setup.sAdminFlags.dwFlags & kAccountingByUser));
      const bool bLoginOnly = bLogin && !setup.sAdminFlags2.bUserIDList && !bAccounting;
      // Without policies, Cancel ends the prompt, and so does a dialog that asked for only one
      // thing. With accounting on, no code list, login off and the first dialog class, OK returns
      // 1 here and steps 6 to 8 do not run. With both accounting and login on, OK continues below.
      if (nResult == 2 || bListOnly || bLoginOnly) return nResult;
    }
  }

  // Step 5.
  if (bCancel) {
    wipe(loginPassword);
    return 2;
  }

  // Step 6: policies.
  if (bPolicy) {
    const int nPolicy = RunPrintPolicy(pData, loginUser.c_str(), loginPassword.c_str());
    // Wiped right after its last use and before a message box can wait for the user.
    wipe(loginPassword);
    const std::u16string caption = LoadText(pData, m.bPolicyCaption ? 9040 : 8700);
    const UINT uStyle = 0x12030u | (RightToLeft(pData) ? 0x180000u : 0u);
    auto warn = [&](const std::u16string& text) { MessageBoxW(nullptr, text.c_str(), caption.c_str(), uStyle); };
    // 0, 5, 6 and 7 show a message and end the job, 2 ends it silently, and 8 shows a message but
    // lets it go on. Any other answer, such as the 1 from pending_calls.cpp, continues with step
    // 7.
    switch (nPolicy) {
      case 7: warn(LoadText(pData, 8712) + u"\n" + LoadText(pData, 8713)); return 2;
      case 6: warn(LoadText(pData, 8541)); return 2;
      case 0:
      case 5: warn(LoadText(pData, 8542)); return 2;
      case 2: return 2;
      case 8: warn(LoadText(pData, 9041)); break;
      default: break;
    }
  } else {
    wipe(loginPassword);
    WCHAR szKey[MAX_PATH] = {};
    // Directory policies are applied only when the print-policy step does not run, and only if a
    // key path is found.
    if (pData->GetPolicyKeyPath(szKey, MAX_PATH) && szKey[0]) {
      ApplyDirectoryPolicies(pData, szKey, pSetup, pData->GetDevModeW());
      const PrivateBlockHeader* pMain = pData->GetMainPrivateData();
      DWORD dwBits = 0;
      // The block may be shorter than PDMAIN, so the field is read only if its four bytes lie
      // inside dwSize; otherwise the bits count as 0 and nothing is restricted.
      if (pMain && offsetof(PDMAIN, Vqpm.dwPolicyFlags) + 4 <= pMain->dwSize)
        std::memcpy(&dwBits, reinterpret_cast<const BYTE*>(pMain) + offsetof(PDMAIN, Vqpm.dwPolicyFlags), 4);
      // The same bit as kRestrictPrint in policy_bits.h. It is read after ApplyDirectoryPolicies,
      // so that a restriction set by that call counts.
      if (dwBits & 0x1u) {
        const std::u16string text = LoadText(pData, 8541);
        MessageBoxW(nullptr, text.c_str(), u"Active Directory", 0x10030u);
        return 2;
      }
    }
  }

  // Step 7: job e-mail prompt.
  const bool bAccountingPromptMode = (setup.sAdminFlags.dwFlags & kAccountingPrompt) && !setup.sAdminFlags.bCodeList &&
                                     !(setup.sAdminFlags.dwFlags & kAccountingByUser);
  if (setup.bJobEmail && setup.bJobEmailPrompt) {
    // No e-mail prompt when accounting and login are both on, when accounting alone asks for a
    // code without a list, or when login alone asks without a user ID list. Accounting with a code
    // list and no login, for example, still gets the prompt.
    const bool bSkip = (bAccounting && bAccountingPromptMode && !bLogin) ||
                       (bLogin && setup.sAdminFlags2.bPrompt && !setup.sAdminFlags2.bUserIDList && !bAccounting) ||
                       (bAccounting && bLogin);
    // The dialog's result ends the method, so step 8 runs only when no e-mail prompt was shown.
    if (!bSkip) return RunListDialog<JobEmailListDlg>(pData, *this, false);
  }
  // Step 8: under the print-management override the user gives the name the
  // job carries to the print management.
  if (setup.bPolicyOverride) return RunListDialog<UserLoginListDlg>(pData, *this, false);
  // Reached when nothing had to be asked, and also after an accepted dialog that no later step
  // followed.
  return 0;
}

// Follows the job-time steps without the policy part and without adding to the recent lists. A
// login found by user name goes to the registry instead. pszManageCode is written only if the
// dialog runs for a model with bDlg2; otherwise the caller's buffer keeps its content.
int CPrintOption::OnManageCodeDlgForCal(HANDLE /*hPrinter*/, CPrinterData* pData, LPSTR pszManageCode) {
  if (!pData) return 0;
  PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (!pSetup || !pData->GetModuleMgr()) return 0;
  const ModelFlags m = ReadModelFlags(pData);
  PRINTER_SETUP& setup = *pSetup;
  const DWORD dwAdmin = setup.sAdminFlags.dwFlags;
  const bool bAccounting = (dwAdmin & kAccountingOn) != 0;
  bool bAccountPending = true, bLoginFallback = false;
  const LoginFields fields = FieldsOf(setup, m);
  const std::u16string userKey =
      std::u16string(u"Software\\Morvade Quel\\") + (pData->GetFullPrinterName() ? pData->GetFullPrinterName() : u"");

  // Step 2.
  if (setup.sAdminFlags2.bUserLogin && !setup.sAdminFlags2.bPrompt && setup.sAdminFlags2.bUserIDList == 1) {
    const std::u16string user = WindowsUserName();
    if (!user.empty()) {
      CUserIDList list;
      list.LoadList(pData);
      if (UserIDEntry* pEntry = list.FindByUserW(user.c_str())) {
        const std::string id = FieldText(pEntry->szUserID, sizeof pEntry->szUserID);
        std::string password = FieldText(reinterpret_cast<const CHAR*>(pEntry->szPassword), sizeof pEntry->szPassword);
        PutField(fields.pszUser, fields.cbUser, id.c_str());
        PutPassword(fields, password.c_str());
        std::u16string wId = Widen(id, false, *this);
        // Stored without a terminator, "anna" as 8 bytes, so a reader must take the length from
        // the value's size.
        if (!SetRegistryData(userKey.c_str(), u"ZvULUserID", REG_BINARY, wId.data(),
                             static_cast<DWORD>(wId.size() * sizeof(WCHAR))))
          DebugPrint("Failed to write ZvULUserID in registry: (%d)\n", static_cast<int>(GetLastError()));
        std::u16string wPassword = Widen(password, false, *this);
        WipeSecret(password.data(), password.size());
        // The blob points into wPassword, which therefore must stay unchanged until the encryption
        // is done. Its size is in bytes, 16 for eight characters.
        DATA_BLOB in{static_cast<DWORD>(wPassword.size() * sizeof(WCHAR)), reinterpret_cast<BYTE*>(wPassword.data())};
        DATA_BLOB out{};
        bool bWritten = false;
        // With the flags at 0 the result is bound to the current Windows user; another account
        // cannot decrypt it.
        if (CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) {
          bWritten = SetRegistryData(userKey.c_str(), u"ZvULPassword", REG_BINARY, out.pbData, out.cbData);
          // CryptProtectData allocates the output buffer and leaves freeing it to the caller.
          LocalFree(out.pbData);
        }
        if (!bWritten) DebugPrint("Failed to write ZvULPassword in registry: (%d)\n", static_cast<int>(GetLastError()));
        WipeSecret(wPassword.data(), wPassword.size() * sizeof(WCHAR));
        // A login found by user name completes the call; the account and dialog steps are not
        // reached.
        return 0;
      }
      std::u16string caption = LoadText(pData, 3417);
      const std::u16string text = LoadText(pData, m.wExtUserLogin == 1 ? 3472 : 3425);
      caption.resize(kStringChars, u'\0');
      RemoveAmpersand(caption.data());
      if (RefuseLookup(pData, caption.c_str(), text.c_str()) == 2) return 2;
      // As at job time, a permitted user without an entry gets the dialog even with bPrompt off.
      bLoginFallback = true;
    }
  }

  // Step 3.
  if ((dwAdmin & kAccountingOn) && (dwAdmin & kAccountingByUser) && (dwAdmin & kAccountingPrompt) &&
      !setup.sAdminFlags.bCodeList) {
    std::u16string code;
    const int nAccount = TakeAccountOfWindowsUser(pData, setup, m.bDlg2, m.wExtUserLogin, &code);
    if (nAccount == 2) return 2;
    if (nAccount == 1) {
      // The code itself is already in the setup record; unlike at job time, the recent list is
      // only reset and gets no new entry.
      ResetAccountsWhenQueueEmpty(pData);
      bAccountPending = false;
    }
  }

  // Step 4.
  const bool bLogin = setup.sAdminFlags2.bUserLogin != 0;
  const bool bWanted = (bAccounting && !setup.sAdminFlags.bFixedCode && bAccountPending) ||
                       (bLogin && (setup.sAdminFlags2.bPrompt || bLoginFallback));
  if (bWanted) {
    const int nResult = RunPrintOptionDialog(pData, *this, m, true, GetForegroundWindow());
    // Copies the whole field whatever the dialog answered, so the buffer needs at least that many
    // bytes and the caller has to look at the result before using the code.
    if (m.bDlg2) std::memcpy(pszManageCode, setup.sAdminFlags.szManageCode, sizeof setup.sAdminFlags.szManageCode);
    return nResult;
  }

  // Step 7.
  if (setup.bJobEmail && setup.bJobEmailPrompt) {
    const bool bAccountingPromptMode = (dwAdmin & kAccountingPrompt) && !setup.sAdminFlags.bCodeList &&
                                       !(dwAdmin & kAccountingByUser);
    // The same three exceptions as in step 7 of OnManageCodeDlg. The flags read on entry are
    // enough here, since this method does not switch on the prompt bit.
    const bool bSkip = (bAccounting && bAccountingPromptMode && !bLogin) ||
                       (bLogin && setup.sAdminFlags2.bPrompt && !setup.sAdminFlags2.bUserIDList && !bAccounting) ||
                       (bAccounting && bLogin);
    if (!bSkip) return RunListDialog<JobEmailListDlg>(pData, *this, true);
  }
  if (setup.bPolicyOverride) return RunListDialog<UserLoginListDlg>(pData, *this, true);
  return 0;
}

}  // namespace zv::ui

namespace zv::ui {

INT ManageCodeDlgForCal(HANDLE hPrinter, CApiPrinterData* pPrinterData, LPSTR pszManageCode) {
  // The buffer is checked here because OnManageCodeDlgForCal copies into it without a test of its
  // own.
  if (!pPrinterData || !hPrinter || !pszManageCode) return 0;
  // Every caller hands the printer-data object of the framework it was
  // built with, which is this one's.
  CPrintOption option;
  return option.OnManageCodeDlgForCal(hPrinter, static_cast<CPrinterData*>(pPrinterData), pszManageCode);
}

}  // namespace zv::ui
