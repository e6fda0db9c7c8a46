// CUserDriver: a question for the user, sent as one popup record to the
// popup manager of the printer, and the wait for its answer.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <atomic>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/popup_record.h"
#include "framework/printer_data_api.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/mailslot.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testpoint.h"
#include "platform/threads.h"
#include "render/user_driver.h"

namespace {

constexpr int kAttempts = 20;

// The pause after each attempt to reach the popup manager and between the
// looks for its answer (platform setting "PopupRetryMilliseconds").
DWORD RetryStep() {
  const int64_t ms = zv::settings::GetInt("PopupRetryMilliseconds", 500);
  return ms < 0 ? 0 : static_cast<DWORD>(ms > 60000 ? 60000 : ms);
}

// How long the answer is waited for: 0.003472 day (platform setting
// "PopupWaitMilliseconds").
uint64_t ReplyWait() {
  const int64_t ms = zv::settings::GetInt("PopupWaitMilliseconds", 299981);
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

// A level of the printer's spooler information, or nothing.
std::optional<std::vector<BYTE>> PrinterInfo(CApiPrinterData* pPd, DWORD dwLevel) {
  DWORD cbNeeded = 0;
  pPd->GetPrinterInfo(dwLevel, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) return std::nullopt;
  std::vector<BYTE> info(cbNeeded);
  if (!pPd->GetPrinterInfo(dwLevel, info.data(), cbNeeded, &cbNeeded)) return std::nullopt;
  return info;
}

std::optional<std::u16string> Text(LPCWSTR psz) {
  if (!psz) return std::nullopt;
  return std::u16string(psz);
}

zv::popup::PrinterNames NamesOf(CApiPrinterData* pPd) {
  zv::popup::PrinterNames names;
  if (LPCWSTR psz = pPd->GetPrinterName()) names.printerName = psz;
  if (LPCWSTR psz = pPd->GetConnectionName()) names.connectionName = psz;
  if (std::optional<std::vector<BYTE>> info = PrinterInfo(pPd, 4); info && info->size() >= sizeof(PRINTER_INFO_4W)) {
    const auto* p = reinterpret_cast<const PRINTER_INFO_4W*>(info->data());
    names.bInfo4 = true;
    names.server4 = Text(p->pServerName);
    if (p->pPrinterName) names.printer4 = p->pPrinterName;
  }
  if (std::optional<std::vector<BYTE>> info = PrinterInfo(pPd, 2); info && info->size() >= sizeof(PRINTER_INFO_2W)) {
    names.bInfo2 = true;
    names.server2 = Text(reinterpret_cast<const PRINTER_INFO_2W*>(info->data())->pServerName);
  }
  return names;
}

// The "printerName" value of a rendering connection's DsSpooler key (at most
// 260 bytes).
std::optional<std::u16string> ReadDsSpoolerName(const std::u16string& keyPath) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return std::nullopt;
  WCHAR sz[131] = {};
  DWORD cb = 260;
  DWORD dwType = 0;
  const LONG rc = RegQueryValueExW(hKey, u"printerName", nullptr, &dwType, reinterpret_cast<LPBYTE>(sz), &cb);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  sz[130] = 0;
  return std::u16string(sz);
}

// What sets this call's reply mailslot apart from every other one, in this
// process and in others: ids, a counter and random digits.
std::u16string UniqueSuffix() {
  static std::atomic<uint64_t> counter{0};
  std::random_device device;
  const uint64_t random = (static_cast<uint64_t>(device()) << 32) ^ device();
  return zv::popup::UniqueReplySuffix(GetCurrentProcessId(), GetCurrentThreadId(), ++counter, random);
}

// The reply mailslot: only the printing user (the owner) and the system may
// open it.
HANDLE CreateReplyMailslot(const std::u16string& name) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;GA;;;SY)", SDDL_REVISION_1, &sd, nullptr))
    return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof sa;
  sa.lpSecurityDescriptor = sd;
  HANDLE h = CreateMailslotW(name.c_str(), 0, MAILSLOT_WAIT_FOREVER, &sa);
  const DWORD dwError = GetLastError();
  LocalFree(sd);
  SetLastError(dwError);
  return h;
}

}  // namespace

BOOL CUserDriver::SendModelessPopupMsgToVQPopupManager(CApiPrinterData* pPd, DWORD, DWORD* pdwStyle, LPCWSTR pszText,
                                                       LPCWSTR pszCaption) {
  ZV_TRACE_SCOPE("CUserDriver::SendModelessPopupMsgToVQPopupManager()");
  if (!pPd || !pdwStyle) return FALSE;
  const zv::popup::PrinterNames names = NamesOf(pPd);
  const zv::popup::ReplyMailslot reply = zv::popup::ReplyMailslotName(names, ReadDsSpoolerName, UniqueSuffix());
  const PopupMailslotRecord record =
      zv::popup::MakeRecord(*pdwStyle, pszCaption ? pszCaption : u"", pszText ? pszText : u"", reply.name);

  HANDLE hReply = CreateReplyMailslot(reply.name);
  if (hReply == INVALID_HANDLE_VALUE || !hReply) {
    DebugPrint("CUserDriver::SendModelessPopupMsgToVQPopupManager: Failed to create the return mailslot: (%d)\n",
               static_cast<int>(GetLastError()));
    return FALSE;
  }
  const std::u16string target = zv::popup::PopupMailslotName(names, reply.shortName);
  const DWORD dwStep = RetryStep();

  HANDLE hTarget = INVALID_HANDLE_VALUE;
  for (int i = 0; i < kAttempts && hTarget == INVALID_HANDLE_VALUE; ++i) {
    hTarget = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hTarget == INVALID_HANDLE_VALUE)
      DebugPrint("CUserDriver::SendModelessPopupMsgToVQPopupManager: Failed to create a file to the popup mailslot: "
                 "(%d)\n",
                 static_cast<int>(GetLastError()));
    Sleep(dwStep);
  }
  if (hTarget == INVALID_HANDLE_VALUE) {
    DebugPrint("CUserDriver::SendModelessPopupMsgToVQPopupManager: Failed to create a file to the popup mailslot: "
               "(%d)\n",
               static_cast<int>(GetLastError()));
    CloseHandle(hReply);
    return FALSE;
  }

  bool bWritten = false;
  DWORD dwWriteError = 0;
  for (int i = 0; i < kAttempts && !bWritten; ++i) {
    DWORD cbWritten = 0;
    bWritten = WriteFile(hTarget, &record, sizeof record, &cbWritten, nullptr) && cbWritten == sizeof record;
    if (!bWritten) dwWriteError = GetLastError();
    Sleep(dwStep);
  }
  CloseHandle(hTarget);
  if (!bWritten) {
    CloseHandle(hReply);
    DebugPrint("CUserDriver::SendModelessPopupMsgToVQPopupManager: Failed to write a file to the popup mailslot: "
               "(%d)\n",
               static_cast<int>(dwWriteError));
    return FALSE;
  }

  // The wait is measured on the tick count, which a change of the local
  // time does not move.
  const uint64_t wait = ReplyWait();
  const ULONGLONG start = GetTickCount64();
  DWORD dwNextSize = MAILSLOT_NO_MESSAGE;
  DWORD dwMessages = 0;
  for (;;) {
    Sleep(dwStep);
    zv::testpoint::Reach("popup-answer-look");
    if (!GetMailslotInfo(hReply, nullptr, &dwNextSize, &dwMessages, nullptr)) dwMessages = 0;
    if (dwMessages > 0) break;
    if (GetTickCount64() - start >= wait) break;
  }
  if (dwMessages > 0) {
    // Only an answer of exactly four bytes counts.
    int32_t answer = 0;
    DWORD cbRead = 0;
    if (dwNextSize != kPopupReplySize ||
        !ReadFile(hReply, &answer, sizeof answer, &cbRead, nullptr) || cbRead != sizeof answer) {
      DebugPrint("CUserDriver::SendModelessPopupMsgToVQPopupManager: The answer could not be read (%u bytes)\n",
                 static_cast<unsigned>(dwNextSize));
      CloseHandle(hReply);
      return FALSE;
    }
    *pdwStyle = static_cast<DWORD>(answer);
  } else {
    DebugPrint("CUserDriver::SendModelessPopupMsgToVQPopupManager: Timeout occurs at return mailslot: (%d)\n",
               static_cast<int>(GetLastError()));
  }
  CloseHandle(hReply);
  return TRUE;
}
