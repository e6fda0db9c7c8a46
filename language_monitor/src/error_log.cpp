// The monitor log.
#include "error_log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "monitor.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/message_text.h"
#include "platform/strings.h"
#include "platform/threads.h"

CErrorLog* volatile g_pErrorLog = nullptr;
WCHAR g_szDefaultLogFolder[MAX_PATH] = {};

namespace {

// Held by every log call and by whoever deletes the log object, so that a
// line is never queued into a log being destroyed.
std::mutex& LogObjectLock() {
  static std::mutex m;
  return m;
}

constexpr DWORD kLineBytes = 1024;

int FormatLine(char* buf, const char* format, va_list args) {
  std::snprintf(buf, kLineBytes, "[%08x] ", GetTickCount());
  int n = wvnsprintfA(buf + 11, static_cast<int>(kLineBytes - 11), format, args);
  (void)n;
  buf[kLineBytes - 1] = 0;
  return static_cast<int>(std::strlen(buf));
}

}  // namespace

CErrorLog::CErrorLog()
    : m_hFile(INVALID_HANDLE_VALUE),
      m_pszPath(nullptr),
      m_dwLimit(0),
      m_dwRemain(0),
      m_hWakeEvent(nullptr),
      m_hTrimThread(nullptr),
      m_hWriterThread(nullptr),
      m_bOpen(0),
      m_nDefaultFolderLength(0),
      m_bQueueLockReady(0),
      m_pQueueHead(nullptr),
      m_pQueueTail(nullptr) {
  Init();
}

CErrorLog::~CErrorLog() {
  Close();
  BYTE* data;
  while (Take(&data)) delete[] data;
  if (m_hWakeEvent) CloseHandle(m_hWakeEvent);
  if (m_bQueueLockReady) DeleteCriticalSection(&m_csQueue);
  delete[] m_pszPath;
}

void CErrorLog::Init() {
  m_nDefaultFolderLength = static_cast<DWORD>(lstrlenW(g_szDefaultLogFolder));
  if (m_nDefaultFolderLength == 0) {
    DWORD n = GetCurrentDirectoryW(MAX_PATH, g_szDefaultLogFolder);
    if (n >= MAX_PATH) {
      g_szDefaultLogFolder[0] = 0;
      n = 0;
    }
    m_nDefaultFolderLength = n;
  }
  if (!m_bQueueLockReady) InitializeCriticalSection(&m_csQueue);
  m_bQueueLockReady = 1;
  m_bOpen = 0;
  m_hFile = INVALID_HANDLE_VALUE;
  m_pQueueHead = m_pQueueTail = nullptr;
  m_hTrimThread = nullptr;
  m_dwLimit = 0;
  delete[] m_pszPath;
  m_pszPath = nullptr;
  m_dwRemain = 0;
}

HANDLE CErrorLog::OpenLogFile(bool create) {
  return CreateFileW(m_pszPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, create ? CREATE_ALWAYS : OPEN_EXISTING,
                     FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD CErrorLog::Open(int mode) {
  OutputDebugStringA("CErrorLog::Open(LPCTSTR szName, int iMode)\n");
  WCHAR folder[MAX_PATH] = {};
  DWORD cb = sizeof folder;
  std::u16string path;
  if (ReadMonitorSetting(u"log.folder", reinterpret_cast<BYTE*>(folder), &cb) && folder[0]) {
    folder[MAX_PATH - 1] = 0;
    path = folder;
  } else {
    path = g_szDefaultLogFolder;
  }
  if (path.empty() || path.back() != u'\\') path += u'\\';
  path += u"vqpjl.log";
  if (path.size() + 1 > MAX_PATH) return 3;

  DWORD value = 0;
  cb = 4;
  m_dwRemain = ReadMonitorSetting(u"log.remain", reinterpret_cast<BYTE*>(&value), &cb) ? value : 0;
  value = 0;
  cb = 4;
  m_dwLimit = ReadMonitorSetting(u"log.limit", reinterpret_cast<BYTE*>(&value), &cb) ? value * 1024u : 0;

  if (mode == 2) return DeleteFileW(path.c_str()) ? 0 : GetLastError();
  if (mode != 0 && mode != 1) return 0xFFFFFFFFu;

  delete[] m_pszPath;
  m_pszPath = new WCHAR[path.size() + 1];
  std::memcpy(m_pszPath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  HANDLE h = OpenLogFile(mode == 1);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    if (HasMonitorKeyPath()) WriteMonitorSetting(u"log.error", REG_DWORD, reinterpret_cast<const BYTE*>(&err), 4);
    delete[] m_pszPath;
    m_pszPath = nullptr;
    return err;
  }
  m_hFile = h;
  SetFilePointer(m_hFile, 0, nullptr, FILE_END);
  if (!m_hWakeEvent) m_hWakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  {
    BYTE* data;
    while (Take(&data)) delete[] data;
  }
  m_bOpen = 1;
  if (m_hWakeEvent) m_hWriterThread = CreateThread(nullptr, 0, &CErrorLog::WriterThread, this, 0, nullptr);
  return 0;
}

DWORD CErrorLog::VPrintf(const char* format, va_list args) {
  char buf[kLineBytes];
  FormatLine(buf, format, args);
  return Write(buf);
}

DWORD CErrorLog::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  DWORD r = VPrintf(format, args);
  va_end(args);
  return r;
}

DWORD CErrorLog::Write(const char* text) {
  if (!text) return 0xFFFFFFFFu;
  size_t n = std::strlen(text);
  if (n == 0) return 232;
  return WriteBytes(text, static_cast<DWORD>(n));
}

DWORD CErrorLog::WriteBytes(const void* bytes, DWORD count) {
  if (count == 0) return 232;
  DWORD r = Append(bytes, count);
  if (r == 0 && m_hWakeEvent) SetEvent(m_hWakeEvent);
  return r;
}

DWORD CErrorLog::Append(const void* bytes, DWORD count) {
  if (!m_bOpen) return 2;
  if (count == 0) return 232;
  auto* entry = new (std::nothrow) LogQueueEntry{};
  BYTE* data = new (std::nothrow) BYTE[count];
  if (!entry || !data) {
    delete entry;
    delete[] data;
    return 8;
  }
  std::memcpy(data, bytes, count);
  entry->length = count;
  entry->data = data;
  EnterCriticalSection(&m_csQueue);
  if (m_pQueueTail)
    m_pQueueTail->next = entry;
  else
    m_pQueueHead = entry;
  m_pQueueTail = entry;
  LeaveCriticalSection(&m_csQueue);
  return 0;
}

DWORD CErrorLog::Take(BYTE** data) {
  EnterCriticalSection(&m_csQueue);
  LogQueueEntry* e = m_pQueueHead;
  if (!e) {
    LeaveCriticalSection(&m_csQueue);
    return 0;
  }
  m_pQueueHead = e->next;
  if (!m_pQueueHead) m_pQueueTail = nullptr;
  LeaveCriticalSection(&m_csQueue);
  DWORD n = e->length;
  *data = e->data;
  delete e;
  return n;
}

DWORD CErrorLog::WriterThread(LPVOID param) {
  auto* self = static_cast<CErrorLog*>(param);
  for (;;) {
    if (WaitForSingleObject(self->m_hWakeEvent, INFINITE) != WAIT_OBJECT_0) return 0;
    BYTE* data;
    DWORD n;
    // Lines queued before a close are still written.
    while ((n = self->Take(&data)) != 0) {
      if (self->m_hFile == INVALID_HANDLE_VALUE) {
        delete[] data;
        return 0;
      }
      DWORD written = 0;
      BOOL ok = WriteFile(self->m_hFile, data, n, &written, nullptr);
      delete[] data;
      if (!ok) return 0;
    }
    if (!self->m_bOpen) return 0;
    DWORD size = GetFileSize(self->m_hFile, nullptr);
    if (size != INVALID_FILE_SIZE && self->m_dwLimit != 0 && uint64_t{size} > 2ull * self->m_dwLimit)
      self->StartTrim();
  }
}

void CErrorLog::StartTrim() {
  m_hTrimThread = CreateThread(nullptr, 0, &CErrorLog::TrimThread, this, 0, nullptr);
  if (!m_hTrimThread) return;
  // The writer never touches the file while a trim runs: the wait goes on
  // past 5 seconds.
  if (WaitForSingleObject(m_hTrimThread, 5000) == WAIT_TIMEOUT) WaitForSingleObject(m_hTrimThread, INFINITE);
  CloseHandle(m_hTrimThread);
  m_hTrimThread = nullptr;
}

DWORD CErrorLog::TrimThread(LPVOID param) {
  static_cast<CErrorLog*>(param)->Trim();
  return 0;
}

void CErrorLog::Trim() {
  CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  WCHAR dir[MAX_PATH] = {};
  WCHAR temp[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, dir);
  UINT made = GetTempFileNameW(dir, u"~vq", 0, temp);
  if (made == 0) {
    // A current folder outside the drives: the copy goes beside the log.
    std::u16string folder = m_pszPath;
    folder.resize(folder.rfind(u'\\') == std::u16string::npos ? 0 : folder.rfind(u'\\'));
    made = GetTempFileNameW(folder.c_str(), u"~vq", 0, temp);
  }
  if (made == 0) {
    m_hFile = OpenLogFile(true);
    WriteDate();
    return;
  }
  CopyFileW(m_pszPath, temp, FALSE);
  m_hFile = OpenLogFile(true);
  HANDLE copy = CreateFileW(temp, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (copy != INVALID_HANDLE_VALUE) {
    DWORD size = GetFileSize(copy, nullptr);
    if (size != INVALID_FILE_SIZE && size > m_dwLimit)
      SetFilePointer(copy, static_cast<LONG>(size - m_dwLimit), nullptr, FILE_BEGIN);
    BYTE block[4096];
    for (;;) {
      DWORD got = 0, written = 0;
      if (!ReadFile(copy, block, sizeof block, &got, nullptr)) break;
      if (got) WriteFile(m_hFile, block, got, &written, nullptr);
      if (got < sizeof block) break;
    }
  }
  // The date line goes straight into the file: the writer thread waits for
  // this trim.
  SYSTEMTIME t;
  GetLocalTime(&t);
  char line[96];
  int n = std::snprintf(line, sizeof line, "[%08x] %u/%02u/%02u %02u:%02u:%02u\r\n", GetTickCount(), t.wYear,
                        t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  DWORD written = 0;
  if (m_hFile != INVALID_HANDLE_VALUE) WriteFile(m_hFile, line, static_cast<DWORD>(n), &written, nullptr);
  if (copy != INVALID_HANDLE_VALUE) CloseHandle(copy);
  if (!m_dwRemain) DeleteFileW(temp);
}

DWORD CErrorLog::WriteLastError() {
  DWORD code = GetLastError();
  LPWSTR text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (n > 0 && text) {
    WriteBytes(text, n * 2);
    OutputDebugStringA("ErrorLog : ");
    OutputDebugStringW(text);
  }
  if (text) LocalFree(text);
  SetLastError(code);
  return code;
}

void CErrorLog::WriteDate() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  Printf("%u/%02u/%02u %02u:%02u:%02u\r\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

void CErrorLog::Close() {
  if (m_hFile == INVALID_HANDLE_VALUE && !m_hWriterThread) {
    m_bOpen = 0;
    return;
  }
  // Lines queued before the close are written first.
  m_bOpen = 0;
  if (m_hWakeEvent) SetEvent(m_hWakeEvent);
  if (m_hWriterThread) {
    // The file is closed only after the writer has written what was queued
    // and ended.
    if (WaitForSingleObject(m_hWriterThread, 1000) == WAIT_TIMEOUT) WaitForSingleObject(m_hWriterThread, INFINITE);
    CloseHandle(m_hWriterThread);
    m_hWriterThread = nullptr;
  }
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

// ---------------------------------------------------------------------------

void ErrorLogVPrintf(const char* format, va_list args) {
  std::lock_guard<std::mutex> lock(LogObjectLock());
  if (CErrorLog* log = g_pErrorLog; log && log->IsOpen()) log->VPrintf(format, args);
}

void ErrorLogPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ErrorLogVPrintf(format, args);
  va_end(args);
}

void PJLMonLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ErrorLogVPrintf(format, args);
  va_end(args);
}

void ErrorLogWrite(const char* text) {
  std::lock_guard<std::mutex> lock(LogObjectLock());
  if (CErrorLog* log = g_pErrorLog; log && log->IsOpen()) log->Write(text);
}

void ErrorLogWriteBytes(const void* bytes, DWORD count) {
  std::lock_guard<std::mutex> lock(LogObjectLock());
  if (CErrorLog* log = g_pErrorLog; log && log->IsOpen()) log->WriteBytes(bytes, count);
}

std::string EscapeDeviceText(const void* bytes, size_t count) {
  static const char kHex[] = "0123456789abcdef";
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    unsigned char c = p[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string EscapeDeviceText(const char* text) { return text ? EscapeDeviceText(text, std::strlen(text)) : std::string(); }

void ErrorLogWriteDeviceText(const void* bytes, DWORD count) {
  std::string text = EscapeDeviceText(bytes, count);
  ErrorLogWriteBytes(text.data(), static_cast<DWORD>(text.size()));
}

void ErrorLogWriteLastError() {
  DWORD code = GetLastError();
  std::lock_guard<std::mutex> lock(LogObjectLock());
  SetLastError(code);
  if (CErrorLog* log = g_pErrorLog; log && log->IsOpen()) log->WriteLastError();
  SetLastError(code);
}

void ErrorLogWriteDate() {
  std::lock_guard<std::mutex> lock(LogObjectLock());
  if (CErrorLog* log = g_pErrorLog; log && log->IsOpen()) log->WriteDate();
}

CErrorLog* CreateErrorLog() {
  std::lock_guard<std::mutex> lock(LogObjectLock());
  if (!g_pErrorLog) g_pErrorLog = new (std::nothrow) CErrorLog();
  return g_pErrorLog;
}

void DeleteErrorLog() {
  CErrorLog* log;
  {
    std::lock_guard<std::mutex> lock(LogObjectLock());
    log = g_pErrorLog;
    g_pErrorLog = nullptr;
  }
  if (log) {
    log->Close();
    delete log;
  }
}
