// CPrintOption: the user-box, private-print, job-storage and envelope
// prompts of the start of a document.
//
// The box and code dialogs hand their answers over through the per-user
// lists the rendering core reads ("UserBoxList", "PrivatePrintList",
// "JobStorageList"); a box chosen here without asking goes the same way.
// No box password or code is written to a debug line.
//
// A prompt whose template module cannot be found or loaded, or whose
// dialog cannot be created, answers 2: the job would otherwise go on
// without the box, code or envelope mode it needs.
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/job_entry_lists.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/module_mgr.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/user_box_list.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/transaction.h"
#include "platform/winuser.h"
#include "ui/device_image_dlg.h"
#include "ui/print_option.h"
#include "ui/print_option_ubox_dlg.h"

#include "job_dialog_module.h"
#include "job_queue_lists.h"

namespace zv::ui {
namespace {

constexpr DWORD kRetentionModeMask = 0xFFFFFu;
constexpr DWORD kRetentionOn = 1u << 20;
constexpr DWORD kSetupUserBoxOption = 0x2;       // setup +8 bit 1
constexpr DWORD kUserBoxRetention = 10;
constexpr DWORD kPrivatePrintRetention = 3;
constexpr DWORD kJobStorageRetention = 2;
constexpr UINT kStringChars = 260;

PDMAIN* MainOf(CPrinterData* pData) {
  PrivateBlockHeader* pBlock = pData->GetMainPrivateData();
  if (!pBlock || pBlock->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<PDMAIN*>(pBlock);
}

// A text of the UI resource module; the English text when the interface
// language's table lacks it (GetString fills the buffer then, though it
// answers the failed lookup).
std::u16string LoadText(CPrinterData* pData, UINT uId) {
  WCHAR sz[kStringChars + 1] = {};
  pData->GetString(uId, sz, kStringChars, nullptr, 0);
  sz[kStringChars] = u'\0';
  return sz;
}

// Owns the device's box list for one prompt.
struct DeviceBoxes {
  UserBoxNode* pHead = nullptr;
  ~DeviceBoxes() { FreeUserBoxList(&pHead); }
};

// The owner of a job-time dialog of the retention prompts: the foreground
// window for a program running in Internet Explorer from Windows 7 on,
// else the desktop.
HWND RetentionDialogParent() {
  WCHAR sz[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, sz, MAX_PATH);
  const std::u16string program = zv::ToLower(std::u16string(sz));
  if (program.find(u"iexplore.exe") != std::u16string::npos && (CPrintOption::IsWin7() || CPrintOption::IsWin8OrLater()))
    return GetForegroundWindow();
  return GetDesktopWindow();
}

// Runs the box or code dialog with its template module. With bForgetCodes
// the remembered private-print and job-storage codes are deleted first,
// when the module is the one loaded in the process.
int RunBoxDialog(CPrinterData* pData, CPrintOption& option, HWND hParent, const char* pszPrompt, bool bForgetCodes) {
  HINSTANCE hModule = nullptr;
  HMODULE hLoaded = nullptr;
  if (!JobDialogTemplateModule(pData, option, true, &hModule, &hLoaded)) {
    DebugPrint("CPrintOption::%s() - the dialog's template module is missing\n", pszPrompt);
    return 2;
  }
  if (bForgetCodes && hModule && !hLoaded) option.ForgetStoredCodes(pData);
  INT_PTR nResult = 2;
  {
    PrintOptionUBoxDlg dlg;
    nResult = dlg.Run(hParent, hModule, pData);
  }
  if (hLoaded) FreeLibrary(hLoaded);
  if (nResult != 1 && nResult != 2) {
    DebugPrint("CPrintOption::%s() - the dialog could not be shown (%d)\n", pszPrompt, static_cast<int>(nResult));
    nResult = 2;
  }
  return static_cast<int>(nResult);
}

}  // namespace

bool CPrintOption::LoadDeviceUserBoxes(CPrinterData* pData, UserBoxNode** ppHead) {
  return ::LoadUserBoxList(pData, ppHead);
}

DWORD CPrintOption::CountUserBoxes(CPrinterData* pData, LPCWSTR pszUserName, const UserBoxNode* pHead) {
  return CountUserBoxesOfUser(pData, pszUserName, pHead);
}

UserBoxNode* CPrintOption::FindUserBox(CPrinterData* pData, UserBoxNode* pHead, LPCWSTR pszUserName) {
  return FindUserBoxOfUser(pData, pHead, pszUserName);
}

bool CPrintOption::IsUniversalDriver(CPrinterData* pData) {
  LPCWSTR pszDriver = pData ? pData->GetDriverName() : nullptr;
  return pszDriver && std::u16string_view(pszDriver).find(u"Universal") != std::u16string_view::npos;
}

void CPrintOption::ForgetStoredCodes(CPrinterData* pData) {
  const bool bPerUser = !pData->IsLocalConnection() || pData->IsThisClient();
  for (LPCSTR pszName : {"JobId", "JobJSId"}) {
    if (bPerUser)
      pData->DeleteUserReg(pszName);
    else
      pData->DeletePrinterRegData(pszName);
  }
}

void CPrintOption::RecordChosenBox(CPrinterData* pData, const UserBoxRecord& box) {
  zv::state::StoreTransaction transaction;
  DeleteListWhenQueueEmpty(pData, CUserBoxList::kValueName, CUserBoxList::kLengthValueName);
  m_userBoxes.RemoveAll();
  pData->LoadUserBoxList(&m_userBoxes);
  CHAR szNumber[sizeof box.szBoxNumber + 1] = {};
  std::memcpy(szNumber, box.szBoxNumber, sizeof box.szBoxNumber);
  const WORD wNumber = static_cast<WORD>(std::strtoul(szNumber, nullptr, 10));
  CHAR szPassword[sizeof box.szBoxPassword + 1] = {};
  ReadUserBoxPassword(&box, szPassword, sizeof szPassword);
  const bool bSaved = m_userBoxes.AddTail(wNumber, szPassword, 0) && pData->SaveUserBoxList(&m_userBoxes);
  WipeSecret(szPassword, sizeof szPassword);
  if (bSaved) {
    transaction.Commit();
    DebugPrint("CPrintOption::OnUserBoxCodeDlg() - SaveUserBoxListToReg\n");
  } else {
    DebugPrint("CPrintOption::OnUserBoxCodeDlg() - the user-box list could not be saved\n");
  }
}

int CPrintOption::OnUserBoxCodeDlg(CPrinterData* pData, const DOCINFOW* /*pDocInfo*/) {
  ZV_TRACE_SCOPE("CPrintOption::OnUserBoxCodeDlg()");
  if (!pData) return 0;
  PDMAIN* pMain = MainOf(pData);
  PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  const ModelDataRecord* pHeader = pData->GetModelHeader();
  if (!pData->GetModuleMgr() || !pMain || !pSetup || !pHeader) return 0;
  const bool bOption = (pSetup->dwOptionFlags & kSetupUserBoxOption) || ModelHeader(pHeader).Has(model_header::kDeviceStorage);
  if (!bOption || !(pMain->dwJobRetention & kRetentionOn)) return 0;
  const DWORD dwMode = pMain->dwJobRetention & kRetentionModeMask;
  const bool bAllBoxes = pSetup->sAdminFlags2.bUserLogin != 0;
  bool bDialog = false;

  if (dwMode == kUserBoxRetention && pMain->UserBox.wUserBoxMode == 3) {
    DeviceBoxes boxes;
    const std::u16string user = WindowsUserName();
    DWORD dwOwn = 0;
    const UserBoxNode* pTaken = nullptr;
    UserBoxNode* pFirst = nullptr;
    if (!user.empty()) {
      if (!LoadDeviceUserBoxes(pData, &boxes.pHead)) {
        pMain->UserBox.wUserBoxMode = 0;
      } else {
        dwOwn = CountUserBoxes(pData, user.c_str(), boxes.pHead);
        pFirst = FindUserBox(pData, boxes.pHead, user.c_str());
        if (dwOwn == 1) pTaken = pFirst;
      }
    }
    if (!bAllBoxes && !HasSharedUserBox(boxes.pHead)) pMain->UserBox.wUserBoxMode = 0;
    if (pTaken && !pTaken->entry.bPasswordCheck) {
      RecordChosenBox(pData, pTaken->entry);
      return 0;
    }
    if (pTaken || pMain->UserBox.wUserBoxMode == 0) {
      bDialog = true;
    } else {
      const DWORD dwAccess =
          (pData->IsThisClient() && dwOwn > 1 && pFirst) ? PRINTER_ACCESS_USE : PRINTER_ALL_ACCESS;
      std::u16string caption = LoadText(pData, 7015);
      caption.resize(kStringChars, u'\0');
      RemoveMnemonic(pData, caption.data());
      const std::u16string text = LoadText(pData, ModelHeader(pHeader).LoginIdForm() == 1 ? 3472 : 3425);
      if (RefuseLookup(pData, caption.c_str(), text.c_str(), dwAccess) == 2) return 2;
      bDialog = true;
    }
  } else if (dwMode == kUserBoxRetention && pMain->UserBox.wUserBoxMode == 2) {
    DeviceBoxes boxes;
    if (!LoadDeviceUserBoxes(pData, &boxes.pHead)) pMain->UserBox.wUserBoxMode = 0;
    if (!bAllBoxes && !HasSharedUserBox(boxes.pHead)) pMain->UserBox.wUserBoxMode = 0;
  }

  const WORD wBoxMode = pMain->UserBox.wUserBoxMode;
  if (!bDialog && !(dwMode == kUserBoxRetention && (wBoxMode == 0 || wBoxMode == 2))) return 0;
  return RunBoxDialog(pData, *this, GetDesktopWindow(), "OnUserBoxCodeDlg", false);
}

int CPrintOption::RetentionPrompt(CPrinterData* pData, DWORD dwWantedMode, const char* pszPrompt) {
  if (!pData) return 0;
  PDMAIN* pMain = MainOf(pData);
  if (!pMain || !pData->GetPrinterSetup() || !pData->GetModelHeader()) return 0;
  if (!(pMain->dwJobRetention & kRetentionOn) || (pMain->dwJobRetention & kRetentionModeMask) != dwWantedMode) return 0;
  if (!pData->GetModuleMgr()) return 0;
  return RunBoxDialog(pData, *this, RetentionDialogParent(), pszPrompt, true);
}

int CPrintOption::OnPrivatePrintDlg(CPrinterData* pData, const DOCINFOW* /*pDocInfo*/) {
  ZV_TRACE_SCOPE("CPrintOption::OnPrivatePrintDlg()");
  return RetentionPrompt(pData, kPrivatePrintRetention, "OnPrivatePrintDlg");
}

int CPrintOption::OnJobStorageDlg(CPrinterData* pData, const DOCINFOW* /*pDocInfo*/) {
  ZV_TRACE_SCOPE("CPrintOption::OnJobStorageDlg()");
  return RetentionPrompt(pData, kJobStorageRetention, "OnJobStorageDlg");
}

int CPrintOption::OnEnvelopeModeDlg(CPrinterData* pData, const DOCINFOW* /*pDocInfo*/) {
  ZV_TRACE_SCOPE("CPrintOption::OnEnvelopeModeDlg()");
  if (!pData || !pData->GetModuleMgr()) return 0;
  HWND hParent = GetDesktopWindow();
  if (IsUniversalDriver(pData)) {
    const ModelDataRecord* pHeader = pData->GetModelHeader();
    const WORD wClass = pHeader ? ModelHeader(pHeader).ModelNumber() : 0;
    const std::u16string caption = LoadText(pData, 8912);
    const std::u16string text = LoadText(pData, (wClass == 0x25 || wClass == 0x26) ? 8917 : 8911);
    return MessageBoxW(hParent, text.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION);
  }
  HINSTANCE hModule = nullptr;
  HMODULE hLoaded = nullptr;
  if (!JobDialogTemplateModule(pData, *this, true, &hModule, &hLoaded)) {
    DebugPrint("CPrintOption::OnEnvelopeModeDlg() - the dialog's template module is missing\n");
    return 2;
  }
  INT_PTR nResult = 2;
  {
    CDeviceImageDlg dlg;
    nResult = dlg.Run(hParent, hModule, pData);
  }
  if (hLoaded) FreeLibrary(hLoaded);
  if (nResult != 1 && nResult != 2) {
    DebugPrint("CPrintOption::OnEnvelopeModeDlg() - the dialog could not be shown (%d)\n", static_cast<int>(nResult));
    nResult = 2;
  }
  return static_cast<int>(nResult);
}

}  // namespace zv::ui
