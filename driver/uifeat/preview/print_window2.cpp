// The print-preview pipe server (see preview/print_window2.h).
#include "preview/print_window2.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/namedpipe.h"
#include "platform/security.h"
#include "platform/strings.h"
#include "platform/testpoint.h"

namespace {

constexpr char16_t kDriverPipePrefix[] = u"\\\\.\\pipe\\PrintPreviewDriverPipe";
constexpr char16_t kPipeRoot[] = u"\\\\.\\pipe\\";
constexpr char16_t kLowIntegrityLabel[] = u"S:(ML;;NW;;;LW)";

constexpr DWORD kPoll = 50;             // milliseconds between polls of the driver's pipe
constexpr int kConnectPolls = 100;      // 5 seconds for the application to connect
constexpr int kNameWaitPolls = 600;     // 30 seconds for the application's pipe name
constexpr DWORD kCommandPeriod = 5000;  // milliseconds without a message before a keep-alive question
constexpr int kCommandPings = 5;
constexpr int kOpenAttempts = 5;
constexpr DWORD kBusyWait = 20000;
constexpr DWORD kProgressStep = 2355200;
constexpr size_t kTextChars = 260;
constexpr DWORD kSent = 1;  // SendPipeMessage: the message went out
constexpr DWORD kWriteFault = 29;  // a write that took only part of the message

bool IsOpen(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

DWORD ReadDword(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool StartsWithPipeRoot(const std::u16string& name) {
  constexpr size_t n = sizeof kPipeRoot / sizeof kPipeRoot[0] - 1;
  if (name.size() <= n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t a = name[i], b = kPipeRoot[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

CPrintWindow2::CPrintWindow2(HANDLE hInstancingPipe) : m_hInstancingPipe(hInstancingPipe) {}

CPrintWindow2::~CPrintWindow2() {
  m_pReceive.reset();
  CloseApplicationPipe();
  CloseServerPipe();
}

void CPrintWindow2::CloseServerPipe() {
  if (m_hServerPipe) CloseHandle(m_hServerPipe);
  m_hServerPipe = nullptr;
}

void CPrintWindow2::CloseApplicationPipe() {
  if (m_hAppPipe) CloseHandle(m_hAppPipe);
  m_hAppPipe = nullptr;
}

std::u16string CPrintWindow2::MakePipeName(DWORD address, DWORD msWithinHour) {
  WCHAR szName[MAX_PATH] = {};
  if (FAILED(StringCchPrintfW(szName, MAX_PATH, u"%s%x%x", kDriverPipePrefix, address, msWithinHour))) return {};
  return szName;
}

CPrintWindow2::NameMessage CPrintWindow2::TakeApplicationPipeName(const BYTE* pMessage, DWORD cbRead,
                                                                  std::u16string* pName) {
  if (!pMessage || cbRead < sizeof(PreviewPipeMessage)) return NameMessage::kIgnored;
  if (ReadDword(pMessage) != kPreviewMagic || ReadDword(pMessage + 4) != kPreviewCmdAppPipe)
    return NameMessage::kIgnored;
  const DWORD dwParameter = ReadDword(pMessage + 8);
  const DWORD dwLength = ReadDword(pMessage + 12);
  DWORD dwChars = 0;
  if (dwParameter == kPreviewPayloadTextBytes)
    dwChars = dwLength / 2;
  else if (dwParameter == kPreviewPayloadTextChars)
    dwChars = dwLength;
  else
    return NameMessage::kBadText;
  // Only the bytes that came: a length beyond the message is a bad text.
  const DWORD cbPayload = cbRead - static_cast<DWORD>(sizeof(PreviewPipeMessage));
  if (dwChars > cbPayload / 2) return NameMessage::kBadText;
  const BYTE* pText = pMessage + sizeof(PreviewPipeMessage);
  std::u16string name;
  for (DWORD i = 0; i < dwChars; ++i) {
    char16_t c;
    std::memcpy(&c, pText + 2 * i, sizeof c);
    if (c == 0) {
      if (pName) *pName = name;
      return NameMessage::kName;
    }
    name.push_back(c);
  }
  return NameMessage::kBadText;  // no terminator within the count
}

DWORD CPrintWindow2::MessageCommand(const BYTE* pMessage, DWORD cbRead) {
  if (!pMessage || cbRead < sizeof(PreviewPipeMessage) || ReadDword(pMessage) != kPreviewMagic) return 0;
  return ReadDword(pMessage + 4);
}

DWORD CPrintWindow2::SendPipeMessage(HANDLE hPipe, DWORD dwCommand, DWORD dwParameter, DWORD dwLength,
                                     const void* pPayload) {
  if (m_nMode == 2) return 0;
  if (!IsOpen(hPipe) || (!pPayload && dwLength)) return ERROR_INVALID_PARAMETER;
  // The length of a text counted in characters is not its size in bytes.
  const size_t cbPayload = dwParameter == kPreviewPayloadTextChars ? size_t{dwLength} * 2 : dwLength;
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[sizeof(PreviewPipeMessage) + cbPayload]);
  if (!block) return ERROR_NOT_ENOUGH_MEMORY;
  const PreviewPipeMessage header{kPreviewMagic, dwCommand, dwParameter, dwLength};
  std::memcpy(block.get(), &header, sizeof header);
  if (cbPayload) std::memcpy(block.get() + sizeof header, pPayload, cbPayload);
  const DWORD cbBlock = static_cast<DWORD>(sizeof header + cbPayload);
  DWORD dwWritten = 0;
  if (!WriteFile(hPipe, block.get(), cbBlock, &dwWritten, nullptr)) return GetLastError();
  return dwWritten == cbBlock ? kSent : kWriteFault;
}

DWORD CPrintWindow2::SendPipeCommand(HANDLE hPipe, DWORD dwCommand) {
  if (m_nMode == 2) return 0;
  if (!IsOpen(hPipe)) return ERROR_INVALID_PARAMETER;
  const PreviewPipeMessage header{kPreviewMagic, dwCommand, kPreviewPayloadNone, 0};
  DWORD dwWritten = 0;
  if (!WriteFile(hPipe, &header, sizeof header, &dwWritten, nullptr)) return GetLastError();
  return dwWritten == sizeof header ? 0 : kWriteFault;
}

DWORD CPrintWindow2::SendText(HANDLE hPipe, DWORD dwCommand, const char16_t* pszText) {
  const size_t n = std::char_traits<char16_t>::length(pszText);
  return SendPipeMessage(hPipe, dwCommand, kPreviewPayloadTextBytes, static_cast<DWORD>(2 * (n + 1)), pszText);
}

DWORD CPrintWindow2::SendValue(HANDLE hPipe, DWORD dwCommand, DWORD dwValue) {
  return SendPipeMessage(hPipe, dwCommand, kPreviewPayloadValue, sizeof dwValue, &dwValue);
}

DWORD CPrintWindow2::OpenApplicationPipe(const std::u16string& name) {
  // The name comes from another process, possibly of low integrity: only a
  // pipe is opened for writing, never a file of the user's.
  if (!StartsWithPipeRoot(name)) return ERROR_BAD_PATHNAME;
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD dwError = ERROR_PIPE_BUSY;
  for (int i = 0; i < kOpenAttempts; ++i) {
    h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    dwError = GetLastError();
    if (dwError != ERROR_PIPE_BUSY) return dwError;
    WaitNamedPipeW(name.c_str(), kBusyWait);
  }
  if (h == INVALID_HANDLE_VALUE) return dwError;
  DWORD dwMode = PIPE_READMODE_MESSAGE;
  if (!SetNamedPipeHandleState(h, &dwMode, nullptr, nullptr)) {
    dwError = GetLastError();
    CloseHandle(h);
    return dwError ? dwError : ERROR_INVALID_HANDLE;
  }
  m_hAppPipe = h;
  return 0;
}

DWORD CPrintWindow2::StartServer() {
  if (m_nMode == 2) return 0;
  if (m_pReceive || m_hAppPipe || m_hServerPipe) return 1;

  SYSTEMTIME st{};
  GetSystemTime(&st);
  const DWORD msWithinHour = st.wMinute * 60000u + st.wSecond * 1000u + st.wMilliseconds;
  m_name = MakePipeName(static_cast<DWORD>(reinterpret_cast<uintptr_t>(this)), msWithinHour);
  if (m_name.empty()) return ERROR_INVALID_NAME;

  // A low integrity label, so that a preview application of low integrity
  // may write to the pipe; default security when it cannot be built.
  PSECURITY_DESCRIPTOR pDescriptor = nullptr;
  SECURITY_ATTRIBUTES sa{};
  SECURITY_ATTRIBUTES* pSa = nullptr;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kLowIntegrityLabel, 1, &pDescriptor, nullptr)) {
    sa.nLength = sizeof sa;
    sa.lpSecurityDescriptor = pDescriptor;
    sa.bInheritHandle = TRUE;
    pSa = &sa;
  }
  HANDLE h = CreateNamedPipeW(m_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_NOWAIT,
                              1, kPreviewBufferSize, kPreviewBufferSize, 0, pSa);
  const DWORD dwCreateError = GetLastError();
  if (pDescriptor) LocalFree(pDescriptor);
  if (h == INVALID_HANDLE_VALUE) return dwCreateError ? dwCreateError : ERROR_INVALID_HANDLE;
  m_hServerPipe = h;

  SendText(m_hInstancingPipe, kPreviewCmdDriverPipe, m_name.c_str());
  zv::testpoint::Reach(kPreviewServerAnnounced);

  for (int nPolls = 0;; ++nPolls) {
    if (ConnectNamedPipe(m_hServerPipe, nullptr)) break;
    const DWORD e = GetLastError();
    if (e == ERROR_PIPE_CONNECTED) break;
    if (e != ERROR_PIPE_LISTENING) return e;
    if (nPolls >= kConnectPolls) return WAIT_TIMEOUT;
    Sleep(kPoll);
  }

  m_pReceive.reset(new (std::nothrow) BYTE[kPreviewBufferSize]);
  if (!m_pReceive) return ERROR_NOT_ENOUGH_MEMORY;

  int nIdle = 0;
  while (!m_hAppPipe) {
    std::memset(m_pReceive.get(), 0, sizeof(PreviewPipeMessage));
    DWORD cbRead = 0;
    if (!ReadFile(m_hServerPipe, m_pReceive.get(), kPreviewBufferSize, &cbRead, nullptr)) {
      const DWORD e = GetLastError();
      if (e == ERROR_NO_DATA) {
        Sleep(kPoll);
        if (++nIdle >= kNameWaitPolls) break;
        continue;
      }
      if (e == ERROR_BROKEN_PIPE) CloseServerPipe();
      break;
    }
    nIdle = 0;
    std::u16string name;
    const NameMessage kind = TakeApplicationPipeName(m_pReceive.get(), cbRead, &name);
    if (kind == NameMessage::kIgnored) continue;
    if (kind == NameMessage::kBadText) return ERROR_INVALID_DATA;
    if (OpenApplicationPipe(name) != 0) break;
  }
  return 0;
}

DWORD CPrintWindow2::SendPage(INT nNavigationMask, LPCWSTR pszCaption, const PreviewPageInfo* pInfo,
                              const BYTE* pPixels) {
  if (!pszCaption || !pInfo || !pPixels) return ERROR_INVALID_PARAMETER;
  if (!m_hAppPipe) return ERROR_INVALID_HANDLE;

  char16_t szText[kTextChars] = u"...";
  size_t nText = 3;
  SendPipeMessage(m_hAppPipe, kPreviewCmdPageBegin, kPreviewPayloadPageInfo, sizeof *pInfo, pInfo);
  SendText(m_hAppPipe, kPreviewCmdText, szText);

  constexpr size_t kChunkBlock = sizeof(PreviewPageChunk) + kPreviewMaxChunk;
  std::unique_ptr<BYTE[]> chunk(new (std::nothrow) BYTE[kChunkBlock]);
  if (!chunk) return ERROR_NOT_ENOUGH_MEMORY;
  DWORD dwStep = kProgressStep;
  const BYTE* p = pPixels;
  for (DWORD dwOffset = 0; dwOffset < pInfo->dwImageSize;) {
    const DWORD n = std::min(kPreviewMaxChunk, pInfo->dwImageSize - dwOffset);
    const PreviewPageChunk head{dwOffset, n};
    std::memcpy(chunk.get(), &head, sizeof head);
    std::memcpy(chunk.get() + sizeof head, p, n);
    if (SendPipeMessage(m_hAppPipe, kPreviewCmdPageData, kPreviewPayloadChunk,
                        static_cast<DWORD>(sizeof head + n), chunk.get()) == 0)
      break;
    dwOffset += n;
    p += n;
    if (dwOffset > dwStep) {
      if (nText < kTextChars - 1) {
        szText[nText++] = u'.';
        szText[nText] = u'\0';
      }
      SendText(m_hAppPipe, kPreviewCmdText, szText);
      dwStep += kProgressStep;
    }
  }
  SendPipeCommand(m_hAppPipe, kPreviewCmdPageDataEnd);
  chunk.reset();

  SendText(m_hAppPipe, kPreviewCmdText, pszCaption);
  SendValue(m_hAppPipe, kPreviewCmdValue, static_cast<DWORD>(nNavigationMask));
  SendPipeCommand(m_hAppPipe, kPreviewCmdPageShown);
  SendPipeCommand(m_hAppPipe, kPreviewCmdPageEnd);
  return 0;
}

DWORD CPrintWindow2::WaitCommand(INT* pnCommand) {
  if (!pnCommand) return ERROR_INVALID_PARAMETER;
  if (!m_hServerPipe || !m_hAppPipe || !m_pReceive) return ERROR_INVALID_HANDLE;
  for (;;) {
    std::memset(m_pReceive.get(), 0, sizeof(PreviewPipeMessage));
    DWORD dwPeriod = kCommandPeriod;
    int nPings = kCommandPings;
    DWORD cbRead = 0;
    for (;;) {
      if (ReadFile(m_hServerPipe, m_pReceive.get(), kPreviewBufferSize, &cbRead, nullptr)) break;
      const DWORD e = GetLastError();
      if (e == ERROR_BROKEN_PIPE) {
        CloseServerPipe();
        CloseApplicationPipe();
        return 0;
      }
      if (e != ERROR_NO_DATA) return 0;
      Sleep(kPoll);
      dwPeriod -= kPoll;
      if (dwPeriod == 0) {
        if (nPings == 0) return 0;
        SendPipeCommand(m_hAppPipe, kPreviewCmdPing);
        dwPeriod = kCommandPeriod;
        --nPings;
      }
    }
    switch (const DWORD dwCommand = MessageCommand(m_pReceive.get(), cbRead)) {
      case kPreviewCmdFirst:
      case kPreviewCmdPrevious:
      case kPreviewCmdNext:
      case kPreviewCmdLast:
        SendValue(m_hAppPipe, kPreviewCmdValue, 0);
        *pnCommand = static_cast<INT>(dwCommand - kPreviewCmdFirst) + kFirst;
        return 0;
      case kPreviewCmdPrint:
      case kPreviewCmdCancel:
        SendValue(m_hAppPipe, kPreviewCmdValue, 0);
        SendPipeCommand(m_hAppPipe, kPreviewCmdEnd);
        *pnCommand = dwCommand == kPreviewCmdPrint ? kPrint : kCancel;
        return 0;
      case kPreviewCmdPing:
        SendPipeCommand(m_hAppPipe, kPreviewCmdPingAnswer);
        break;
      default:
        break;
    }
  }
}
