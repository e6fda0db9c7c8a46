// CUserDriver: start of document. Creates the job and its record, applies
// the printer's job-level switches and hands over the entries that the
// job-time dialogs queued for this user.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "framework/job_entry_lists.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "job_setup.h"
#include "pdev_internal.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

// Copies UTF-8 (or narrow) text into a field of cbField bytes, cut at a
// character boundary where it can be told and always terminated.
void PutNarrow(char* pField, size_t cbField, const std::string& text) {
  size_t n = text.size() < cbField ? text.size() : cbField - 1;
  // Do not cut inside a UTF-8 sequence.
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(pField, text.data(), n);
  std::memset(pField + n, 0, cbField - n);
}

// The password in stored form, cut so that the end mark fits the width.
void PutStoredPassword(BYTE* pField, int width, const std::string& password) {
  std::string cut = password.substr(0, static_cast<size_t>(width - 1));
  while (!cut.empty() && cut.size() < password.size() && (static_cast<unsigned char>(password[cut.size()]) & 0xC0) == 0x80)
    cut.pop_back();
  std::memset(pField, 0, static_cast<size_t>(width));
  WriteStoredPassword(pField, width, cut.c_str());
}

bool IsLongEmailModel(const ModelDataRecord* pModel) {
  const ModelHeader header(pModel);
  if (header.DeviceClassNibble() != 3) return false;
  const DWORD gen = header.ModelFamily();
  for (DWORD g : {36u, 42u, 43u, 54u, 55u, 56u, 57u})
    if (gen == g) return true;
  return false;
}

// Whether the count value of a list exists for the user.
bool HasListCount(CApiPrinterData* pPd, const char* pszLengthName) {
  DWORD dwCount = 0;
  DWORD cb = sizeof(dwCount);
  return pPd->GetUserReg(pszLengthName, &dwCount, &cb);
}

// Takes one entry of a handled list; an existing but empty list hands over
// an empty entry and loses both values (in the take's store transaction).
// A list the store cannot write hands over an empty entry and stays stored.
template <class List>
void TakeListEntry(CApiPrinterData* pPd, bool bFirst, std::vector<BYTE>* pEntry) {
  List list;
  pEntry->assign(List::kEntrySize, 0);
  ConsumeJobEntry(pPd, &list, bFirst, pEntry->data());
}

}  // namespace

bool CUserDriver::s_bColorAdjust = false;

CPrintJob* CUserDriver::DrvSplStartDoc(HANDLE hPrinter, DWORD dwJobId, PRINTER_SETUP* pSetup) {
  DebugPrint("CUserDriver::DrvSplStartDoc() -->>\n");
  struct Leave {
    ~Leave() { DebugPrint("CUserDriver::DrvSplStartDoc() <<--\n"); }
  } leave;

  // 1. The driver information.
  DWORD cbNeeded = 0;
  if (GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &cbNeeded) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    DebugPrint("CUserDriver::DrvSplStartDoc(): Error #%d getting printer data\n", static_cast<int>(GetLastError()));
    return nullptr;
  }
  std::unique_ptr<BYTE[]> driver(new (std::nothrow) BYTE[cbNeeded]);
  if (!driver || !GetPrinterDriverW(hPrinter, nullptr, 2, driver.get(), cbNeeded, &cbNeeded)) return nullptr;
  const auto* pInfo2 = reinterpret_cast<const DRIVER_INFO_2W*>(driver.get());

  // 2. The job.
  std::unique_ptr<PrintJobCreateInfo> info(new (std::nothrow) PrintJobCreateInfo{});
  if (!info) return nullptr;
  info->hPrinter = hPrinter;
  info->dwJobId = dwJobId;
  auto copy = [](WCHAR* pDest, LPCWSTR pSrc) { zv::StrCopy(pDest, 260, pSrc ? std::u16string_view(pSrc) : u""); };
  copy(info->szDriverName, pInfo2->pName);
  copy(info->szDriverPath, pInfo2->pDriverPath);
  copy(info->szDataFile, pInfo2->pDataFile);
  copy(info->szConfigFile, pInfo2->pConfigFile);
  CPrintJob* pJob = nullptr;
  try {
    pJob = new CPrintJob(info.get(), 2, nullptr);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }

  // 3. Its record. Without one the job is handed back unregistered: it
  // prints nothing and its end of document succeeds.
  auto* pData = new (std::nothrow) UserJobData;
  if (!pData) return pJob;
  pData->plPageHeaderHigh = new (std::nothrow) LONG(0);
  if (!pData->plPageHeaderHigh) {
    delete pData;
    delete pJob;
    return nullptr;
  }

  // 4. The model header.
  CApiPrinterData* pPd = pJob->GetPrinterData();
  const ModelDataRecord* pModel = pPd ? pPd->GetModelHeader() : nullptr;
  if (!pModel) {
    delete pData;
    return pJob;
  }

  // 5. Register.
  pData->wModelWord = ModelHeader(pModel).MaxBookletSheets();
  SyncDeviceConfiguration(pSetup, pPd->GetPrinterSetup());
  OnPDFSaveToFile(pJob);
  pData->pJob = pJob;
  pData->pageRecords.reserve(4);
  try {
    m_jobData.push_back(pData);
    m_jobs.push_back(pJob);
  } catch (const std::bad_alloc&) {
    if (!m_jobData.empty() && m_jobData.back() == pData) m_jobData.pop_back();
    delete pData;
    return pJob;
  }

  // 6. Kiosk session: the spooler job starts paused.
  DWORD dwKiosk = 0;
  DWORD cbKiosk = sizeof(dwKiosk);
  if (pPd->GetPrinterRegData("ZVKioskSessionActive", &dwKiosk, &cbKiosk) && dwKiosk != 0) {
    if (JOB_INFO_1W* pJobInfo = pJob->GetJobInfo1())
      SetJobW(hPrinter, dwJobId, 1, reinterpret_cast<LPBYTE>(pJobInfo), JOB_CONTROL_PAUSE);
  }

  // 7./8. Poster preparation belongs to the poster feature set; the
  // security package is asked at every end of page.
  m_pSecurityPackage = static_cast<CApiSecurityPkg*>(pJob->GetSecurityFeatureSet());

  // 9. The job's setup record.
  PRINTER_SETUP* pJobSetup = pPd->GetPrinterSetup();
  if (!pJobSetup) return nullptr;

  // 10./11. The queued print-time entries.
  const bool bNonNative =
      render_detail::IsHostProcess(u"splwow64.exe") || render_detail::IsHostProcess(u"printisolationhost.exe");
  if (!HandOverQueuedEntries(pJob, pJobSetup, pModel, bNonNative)) return nullptr;

  // 12. Colour adjustment for this document.
  s_bColorAdjust = IsColorAdjustActive();
  return pJob;
}

bool CUserDriver::HandOverQueuedEntries(CPrintJob* pJob, PRINTER_SETUP* pSetup, const ModelDataRecord* pModel,
                                        bool bNonNative) {
  CApiPrinterData* pPd = pJob->GetPrinterData();
  if (!pPd) return true;
  std::vector<BYTE> entry;
  try {
    // User login.
    if (HasListCount(pPd, CUserLoginList::kLengthValueName)) {
      TakeListEntry<CUserLoginList>(pPd, bNonNative, &entry);
      std::u16string user(CUserLoginList::kUserChars, u'\0');
      std::u16string password(CUserLoginList::kPasswordSize, u'\0');
      CUserLoginList::ReadEntry(entry.data(), user.data(), CUserLoginList::kUserChars, password.data(),
                                CUserLoginList::kPasswordSize);
      user.resize(std::char_traits<char16_t>::length(user.c_str()));
      password.resize(std::char_traits<char16_t>::length(password.c_str()));
      HandOverLogin(pPd, pSetup, pModel, user, password);
      std::fill(password.begin(), password.end(), u'\0');
      std::fill(entry.begin(), entry.end(), 0);
    }
    // Job accounting.
    if (HasListCount(pPd, CJobAccountingIDList::kLengthValueName)) {
      TakeListEntry<CJobAccountingIDList>(pPd, bNonNative, &entry);
      WCHAR szId[CJobAccountingIDList::kIdChars] = {};
      CJobAccountingIDList::ReadText(entry.data(), szId, CJobAccountingIDList::kIdChars);
      std::unique_ptr<char[]> narrow(new char[kCopyStringBytes]);
      CopyString(narrow.get(), szId, false);
      PutNarrow(pSetup->sAdminFlags.szManageCode, sizeof(pSetup->sAdminFlags.szManageCode), narrow.get());
    }
    // Private print and job storage: the code as the list holds it.
    const bool bLongCodes = ModelHeader(pModel).Has(model_header::kLongJobCodes);
    auto handOverCode = [&](const char* pszAccess, const char* pszId) {
      const BYTE bUseAccess = entry[38];
      const BYTE* pCode = bLongCodes ? entry.data() + 5 : entry.data();
      const DWORD cbCode = bLongCodes ? 33 : 5;
      pPd->SetUserReg(bUseAccess ? pszAccess : pszId, pCode, REG_BINARY, cbCode);
    };
    if (HasListCount(pPd, CPrivatePrintList::kLengthValueName)) {
      TakeListEntry<CPrivatePrintList>(pPd, bNonNative, &entry);
      handOverCode("ZvPrivatePrintAccessCode", "JobPPId");
    }
    if (HasListCount(pPd, CJobStorageList::kLengthValueName)) {
      TakeListEntry<CJobStorageList>(pPd, bNonNative, &entry);
      handOverCode("ZvJobStorageAccessCode", "JobJStorageId");
    }
    // E-mail.
    if (HasListCount(pPd, CJobEmailList::kLengthValueName)) {
      TakeListEntry<CJobEmailList>(pPd, bNonNative, &entry);
      // The list keeps both fields terminated within their width.
      const auto* pEntry = reinterpret_cast<const char16_t*>(entry.data());
      if (IsLongEmailModel(pModel))
        zv::StrCopy(pSetup->wszJobEmailExt, 257, pEntry + CJobEmailList::kLongOffset / 2);
      else
        zv::StrCopy(pSetup->wszJobEmail, CJobEmailList::kShortChars, pEntry + CJobEmailList::kShortOffset / 2);
    }
    // User box.
    if (HasListCount(pPd, CUserBoxList::kLengthValueName)) {
      TakeListEntry<CUserBoxList>(pPd, bNonNative, &entry);
      WORD wBox = 0;
      std::memcpy(&wBox, entry.data(), sizeof(wBox));
      const DWORD dwBox = wBox;
      const bool bSpecific = entry[CUserBoxList::kFlagOffset] != 0;
      pPd->SetUserReg(bSpecific ? "CustomBoxNum" : "ZvBoxNumber", &dwBox, REG_DWORD, sizeof(dwBox));
      pPd->SetUserReg(bSpecific ? "CustomBoxPass" : "ZvBoxPassword", entry.data() + CUserBoxList::kPasswordOffset,
                      REG_SZ, CUserBoxList::kPasswordSize);
      std::fill(entry.begin(), entry.end(), 0);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CUserDriver::HandOverLogin(CApiPrinterData* pPd, PRINTER_SETUP* pSetup, const ModelDataRecord* pModel,
                                const std::u16string& user, const std::u16string& password) {
  const std::string userUtf8 = zv::Utf16ToUtf8(user);
  std::string passwordUtf8 = zv::Utf16ToUtf8(password);
  if (pSetup->bVqpm && pSetup->dwPolicyManagerAuthentication == 0) {
    // Print-management login: the job ticket reads and deletes both values.
    std::vector<char> userField(1040, 0);
    PutNarrow(userField.data(), userField.size(), userUtf8);
    pPd->SetUserReg("ZvQNPMUserID", userField.data(), REG_BINARY, static_cast<DWORD>(userField.size()));
    std::unique_ptr<char[]> narrow(new char[kCopyStringBytes]);
    CopyString(narrow.get(), password.c_str(), false);
    std::vector<BYTE> stored(260, 0);
    PutStoredPassword(stored.data(), 260, narrow.get());
    std::memset(narrow.get(), 0, kCopyStringBytes);
    pPd->SetUserReg("ZvQNPMPassword", stored.data(), REG_BINARY, static_cast<DWORD>(stored.size()));
  } else if (pSetup->sAdminFlags2.bUserLogin) {
    const WORD wMaxUserName = ModelHeader(pModel).LoginIdExtended();
    const WORD wExtUserLogin = ModelHeader(pModel).LoginIdForm();
    auto& a2 = pSetup->sAdminFlags2;
    auto& a3 = pSetup->sAdminFlags3;
    if (wMaxUserName != 0) {
      PutNarrow(a3.szUserIDExt4, sizeof(a3.szUserIDExt4), userUtf8);
      if (wExtUserLogin != 0) {
        std::memset(a3.szPasswordExt3, 0, sizeof(a3.szPasswordExt3));
        PutStoredPassword(a3.szPasswordExt3, kSetupLoginPasswordExtWidth, passwordUtf8);
      } else {
        PutStoredPassword(a2.szPassword, kSetupLoginPasswordWidth, passwordUtf8);
      }
    } else if (wExtUserLogin == 0) {
      PutNarrow(a2.szUserID, sizeof(a2.szUserID), userUtf8);
      PutStoredPassword(a2.szPassword, kSetupLoginPasswordWidth, passwordUtf8);
    } else if (wExtUserLogin == 1) {
      PutNarrow(a3.szUserIDExt3, sizeof(a3.szUserIDExt3), userUtf8);
      std::memset(a3.szPasswordExt3, 0, sizeof(a3.szPasswordExt3));
      PutStoredPassword(a3.szPasswordExt3, kSetupLoginPasswordExtWidth, passwordUtf8);
    }
  } else if (pSetup->bInstallVqpm && pSetup->bPolicyOverride) {
    zv::StrCopy(pSetup->wszPrintOptionJobRelay, 322, std::u16string_view(user));
  }
  std::fill(passwordUtf8.begin(), passwordUtf8.end(), '\0');
}

PRINTER_SETUP* CUserDriver::GetNewestJobSetup() {
  CPrintJob* pJob = GetCurrentJob();
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  return pPd ? pPd->GetPrinterSetup() : nullptr;
}
