// End of job: the accounting feature set's notice and the colour page-count
// log "VQACNT.log" (a text file in the spooler's driver folder that keeps
// the lines of the last 30 days).
#define ZV_DEBUG_PREFIX "Jt PDL   : "
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/accounting_feature_set.h"
#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/module_record.h"
#include "job_settings.h"
#include "pdl/pdl_init.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

constexpr char kSharedFilesKey[] = "SOFTWARE\\Morvade Quel\\Shared Files";
constexpr char kCountLogSwitch[] = "IsColorPageCounterLog";
constexpr char kHeaderLine[] = "[Date, Job Name, Color Page Count, Monochrome Page Count]\r\n";
constexpr DWORD kAccountingKind = 5;
constexpr size_t kJobNameLimit = 80;
constexpr int kRecentDays = 30;
// "FeatureSet%d" records are numbered without gaps; the walk ends at the
// first that cannot be read (and never goes on for ever).
constexpr int kMaxFeatureSetRecord = 1000;

bool IsLeapYear(int nYear) { return nYear % 400 == 0 || (nYear % 4 == 0 && nYear % 100 != 0); }

bool WriteAll(HANDLE hFile, const void* p, size_t cb) {
  DWORD dwWritten = 0;
  return WriteFile(hFile, p, static_cast<DWORD>(cb), &dwWritten, nullptr) && dwWritten == cb;
}

// The date of a log line: characters 1-4 the year, 6-7 the month and 9-10
// the day; false when the line is too short or a field is not decimal.
bool ReadLineDate(const char* p, size_t cb, int* pYear, int* pMonth, int* pDay) {
  if (cb < 10) return false;
  auto field = [p](size_t at, size_t n, int* pOut) {
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
      const char c = p[at + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    *pOut = v;
    return true;
  };
  return field(0, 4, pYear) && field(5, 2, pMonth) && field(8, 2, pDay);
}

// The end of the line that starts at `at` (its CR LF included) or the end of
// the text.
size_t LineEnd(const std::string& text, size_t at) {
  const size_t crlf = text.find("\r\n", at);
  return crlf == std::string::npos ? text.size() : crlf + 2;
}

// The job's document name in the ANSI code page, at most 80 bytes, control
// characters as blanks.
std::string LogJobName(CPDLInit* pInit, CApiPrintJob* pJob, DWORD dwPlatform) {
  LPCWSTR pszName = pJob->GetDocumentName();
  if (!pszName) return std::string();
  std::string name;
  if (dwPlatform == 3) {
    // On the heap, not a thread-local array: a large thread-local block
    // with no alignment of its own can make the linker start the
    // read-only-after-relocation range on a page no segment maps, and the
    // program then cannot be loaded.
    std::vector<char> buffer(CPDLInit::kCopyStringABytes, 0);
    pInit->CopyStringA(buffer.data(), pszName, FALSE);
    name.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  } else {
    const int cb = WideCharToMultiByte(CP_ACP, 0, pszName, -1, nullptr, 0, nullptr, nullptr);
    if (cb > 1) {
      name.resize(static_cast<size_t>(cb));
      WideCharToMultiByte(CP_ACP, 0, pszName, -1, name.data(), cb, nullptr, nullptr);
      name.resize(strnlen(name.c_str(), name.size()));
    }
  }
  if (name.size() > kJobNameLimit) name.resize(kJobNameLimit);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return name;
}

// The job's submission time (UTC) in local time; now when the job has no
// job information.
SYSTEMTIME SubmissionLocalTime(CApiPrintJob* pJob) {
  SYSTEMTIME st{};
  const JOB_INFO_1W* pInfo = pJob->GetJobInfo1();
  FILETIME ftUtc{}, ftLocal{};
  if (pInfo && SystemTimeToFileTime(&pInfo->Submitted, &ftUtc) && FileTimeToLocalFileTime(&ftUtc, &ftLocal) &&
      FileTimeToSystemTime(&ftLocal, &st))
    return st;
  GetLocalTime(&st);
  return st;
}

}  // namespace

bool CPDLInit::NotifyAccountingPlugIn(CApiPrintJob* pJob) {
  CPointerArray<CApiCommonFeatureSet*>* pList = pJob ? pJob->GetFeatureSets() : nullptr;
  if (!pList || pList->GetCount() <= 1) return false;
  for (INT i = 0; i < pList->GetCount(); ++i) {
    CApiCommonFeatureSet** pp = pList->GetAt(i);
    CApiCommonFeatureSet* pSet = pp ? *pp : nullptr;
    if (pSet && pSet->IsKind(kAccountingKind))
      return static_cast<CApiAccountingFeatureSet*>(pSet)->JobEnded(pJob);
  }
  return false;
}

bool CPDLInit::IsFeatureSetModuleInstalled(CApiPrintJob* pJob, LPCSTR pszModule) {
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  if (!pData || !pszModule || !pData->GetModuleMgr()) return false;
  for (int n = 2; n <= kMaxFeatureSetRecord; ++n) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "FeatureSet%d", n);
    ModuleRecord rec{};
    if (!pData->GetModuleRegistryEntry(szName, &rec)) return false;
    const size_t cb = strnlen(rec.szModuleFile, sizeof rec.szModuleFile);
    if (cb == std::strlen(pszModule) && std::memcmp(rec.szModuleFile, pszModule, cb) == 0) return true;
  }
  return false;
}

bool CPDLInit::IsColorPageCounterLog(CApiPrintJob* pJob) {
  if (!pJob) return false;
  BYTE abValue[4] = {};
  DWORD cb = sizeof abValue;
  HKEY hKey = nullptr;
  LONG lResult;
  if (pJob->GetPlatform() == 3) {
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedFilesKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    lResult = RegQueryValueExA(hKey, kCountLogSwitch, nullptr, nullptr, abValue, &cb);
  } else {
    WCHAR wszKey[CPDLInit::kCopyStringWUnits];
    WCHAR wszValue[CPDLInit::kCopyStringWUnits];
    CopyStringW(wszKey, kSharedFilesKey, FALSE);
    CopyStringW(wszValue, kCountLogSwitch, FALSE);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    lResult = RegQueryValueExW(hKey, wszValue, nullptr, nullptr, abValue, &cb);
  }
  RegCloseKey(hKey);
  return lResult == ERROR_SUCCESS && cb >= 1 && abValue[0] == 1;
}

int CPDLInit::DayOfYear(int nYear, int nMonth, int nDay) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int nDays = (nMonth >= 1 && nMonth <= 12) ? nDay + kDaysBefore[nMonth - 1] : 0;
  if (IsLeapYear(nYear) && nMonth > 2) ++nDays;
  return nDays;
}

bool CPDLInit::CreateColorCountHeader(HANDLE hFile) {
  if (WriteAll(hFile, kHeaderLine, sizeof kHeaderLine - 1)) return true;
  DebugPrint("CPDLInit::CreateColorCountHeader(): Error writing to log file.\n");
  return false;
}

bool CPDLInit::ManageColorCountLog(HANDLE hFile, DWORD dwFileSize, bool* pbTruncated) {
  if (pbTruncated) *pbTruncated = false;
  std::string text(dwFileSize, '\0');
  DWORD dwRead = 0;
  if (SetFilePointer(hFile, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      (dwFileSize && !ReadFile(hFile, text.data(), dwFileSize, &dwRead, nullptr)))
    return false;
  text.resize(dwRead);  // only what the file really holds

  SYSTEMTIME today{};
  GetLocalTime(&today);
  const int nTodayDay = DayOfYear(today.wYear, today.wMonth, today.wDay);

  const size_t firstEnd = LineEnd(text, 0);
  size_t keepFrom = firstEnd;
  while (keepFrom < text.size()) {
    const size_t end = LineEnd(text, keepFrom);
    int y = 0, m = 0, d = 0;
    bool bRecent = false;
    if (ReadLineDate(text.data() + keepFrom, end - keepFrom, &y, &m, &d)) {
      const int nYears = today.wYear - y;
      int nToday = nTodayDay;
      if (nYears == 1) nToday += IsLeapYear(y) ? 366 : 365;
      bRecent = nYears < 2 && nToday - DayOfYear(y, m, d) <= kRecentDays;
    }
    if (bRecent) break;
    keepFrom = end;
  }
  if (keepFrom == firstEnd) return true;  // nothing dropped

  const std::string kept = text.substr(0, firstEnd) + text.substr(keepFrom);
  if (SetFilePointer(hFile, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER || !SetEndOfFile(hFile) ||
      !WriteAll(hFile, kept.data(), kept.size())) {
    DebugPrint("CPDLInit::ManageColorCountLog(): Error writing to log file.\n");
    return false;
  }
  if (pbTruncated) *pbTruncated = true;
  return true;
}

bool CPDLInit::CreateColorCountLog(CApiPrintJob* pJob, DWORD dwColorPages, DWORD dwMonoPages) {
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  if (!pData) return true;
  const DWORD dwPlatform = static_cast<DWORD>(pData->GetPlatform());
  DWORD dwCopies = 1;
  if (dwPlatform == 3) {
    dwCopies = pJob->GetSpareWord();
  } else if (const PDMAIN* pMain = pdl_detail::MainOf(pData)) {
    dwCopies = pMain->wCopies;
  }
  if (m_bCountLogged) return true;
  if (dwCopies > 1) m_bCountLogged = 1;
  if (!IsColorPageCounterLog(pJob)) return true;

  char szPath[MAX_PATH + 64] = {};
  const UINT cch = GetSystemDirectoryA(szPath, MAX_PATH);
  if (cch == 0 || cch >= MAX_PATH) return false;
  std::strcat(szPath, dwPlatform == 3 ? "\\VQACNT.log" : "\\spool\\drivers\\w32x86\\VQACNT.log");
  HANDLE hFile = CreateFileA(szPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
  if (hFile == INVALID_HANDLE_VALUE) {
    DebugPrint("CPDLInit::CreateColorCountLog(): Error opening log file.\n");
    return false;
  }
  DWORD dwSize = GetFileSize(hFile, nullptr);
  std::string line;
  if (dwSize != 0 && dwSize != INVALID_FILE_SIZE) {
    bool bTruncated = false;
    if (!ManageColorCountLog(hFile, dwSize, &bTruncated)) {
      CloseHandle(hFile);
      return false;
    }
    if (bTruncated) dwSize = GetFileSize(hFile, nullptr);
    SetFilePointer(hFile, 0, nullptr, FILE_END);
    line = "\r\n";
  } else if (!CreateColorCountHeader(hFile)) {
    CloseHandle(hFile);
    return false;
  }

  const SYSTEMTIME st = SubmissionLocalTime(pJob);
  char szDate[32];
  std::snprintf(szDate, sizeof szDate, "%d/%02d/%02d ", st.wYear, st.wMonth, st.wDay);
  char szTime[64] = {};
  if (GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, LOCALE_NOUSEROVERRIDE, &st, nullptr, szTime, sizeof szTime) <= 0)
    szTime[0] = 0;
  char szCounts[64];
  std::snprintf(szCounts, sizeof szCounts, "Color = %lu, Mono = %lu",
                static_cast<unsigned long>(dwColorPages * dwCopies), static_cast<unsigned long>(dwMonoPages * dwCopies));
  line += szDate;
  line += szTime;
  line += ", ";
  line += LogJobName(this, pJob, dwPlatform);
  line += ", ";
  line += szCounts;
  if (!WriteAll(hFile, line.data(), line.size())) {
    DebugPrint("CPDLInit::CreateColorCountLog(): Error writing to log file.\n");
    CloseHandle(hFile);
    return false;
  }
  CloseHandle(hFile);
  return true;
}
