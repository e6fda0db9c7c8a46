// The monitor log "vqpjl.log": callers queue their lines, one writer thread
// appends them to the file and trims it when it grows past twice its limit.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/sync.h"
#include "platform/types.h"

struct LogQueueEntry {
  DWORD length;
  BYTE* data;
  LogQueueEntry* next;
};

class CErrorLog {
 public:
  CErrorLog();
  virtual ~CErrorLog();
  CErrorLog(const CErrorLog&) = delete;
  CErrorLog& operator=(const CErrorLog&) = delete;

  void Init();
  DWORD Open(int mode);
  DWORD Printf(const char* format, ...);
  DWORD VPrintf(const char* format, va_list args);
  DWORD Write(const char* text);
  DWORD WriteBytes(const void* bytes, DWORD count);
  DWORD WriteLastError();
  void WriteDate();
  void Close();

  bool IsOpen() const { return m_bOpen != 0; }

 private:
  static DWORD WriterThread(LPVOID self);
  static DWORD TrimThread(LPVOID self);
  DWORD Append(const void* bytes, DWORD count);
  DWORD Take(BYTE** data);
  void StartTrim();
  void Trim();
  HANDLE OpenLogFile(bool create);

  HANDLE m_hFile;
  WCHAR* m_pszPath;
  DWORD m_dwLimit;
  DWORD m_dwRemain;
  CRITICAL_SECTION m_csQueue;
  HANDLE m_hWakeEvent;
  HANDLE m_hTrimThread;
  HANDLE m_hWriterThread;
  std::atomic<DWORD> m_bOpen;  // read by the writer thread
  DWORD m_nDefaultFolderLength;
  DWORD m_bQueueLockReady;
  LogQueueEntry* m_pQueueHead;
  LogQueueEntry* m_pQueueTail;
};

// The one log object (none while the mail server is not started).
extern CErrorLog* volatile g_pErrorLog;

// Each call does nothing without a log object or while the log is closed.
// Format arguments are the caller's own; outside text goes in as "%s"
// arguments or through ErrorLogWriteBytes, never as a format.
void ErrorLogPrintf(const char* format, ...);
void ErrorLogWrite(const char* text);
void ErrorLogWriteBytes(const void* bytes, DWORD count);
void ErrorLogWriteLastError();
void ErrorLogWriteDate();
// Text that came from a device (device ids, replies) as the log shows it:
// control bytes (below 0x20 and 0x7F) become "\xNN" and the backslash
// "\\", so that a device can neither break the log's lines nor forge one.
// Every other byte is kept. Stops at `count` bytes (NULs included).
std::string EscapeDeviceText(const void* bytes, size_t count);
std::string EscapeDeviceText(const char* text);  // up to its terminator
// ErrorLogWriteBytes of the escaped text.
void ErrorLogWriteDeviceText(const void* bytes, DWORD count);
// The port-monitor layer's log entry.
void PJLMonLog(const char* format, ...);

// Creates the log object when there is none; deletes it (closing the file).
CErrorLog* CreateErrorLog();
void DeleteErrorLog();

// Folder used when "log.folder" is not set (the process's current folder).
extern WCHAR g_szDefaultLogFolder[MAX_PATH];
