// The print-preview ping: while a job for a print preview is prepared, a
// thread of the job tells the preview application, over its instancing
// pipe, every 500 ms that the job is coming. The preview window later takes
// over the same pipe connection (CPrintJob::GetPreviewPipe).
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

#pragma pack(push, 1)
// One message on the preview application's pipe, without payload.
struct PreviewPingMessage {
  DWORD dwMagic;      // kPreviewPipeMagic
  DWORD dwCommand;    // kPreviewPingCommand
  DWORD dwParameter;  // 0
  DWORD dwLength;     // payload length: 0
};
#pragma pack(pop)
static_assert(sizeof(PreviewPingMessage) == 16);
static_assert(offsetof(PreviewPingMessage, dwMagic) == 0);
static_assert(offsetof(PreviewPingMessage, dwCommand) == 4);
static_assert(offsetof(PreviewPingMessage, dwParameter) == 8);
static_assert(offsetof(PreviewPingMessage, dwLength) == 12);

inline constexpr DWORD kPreviewPipeMagic = 0xFF010310u;
inline constexpr DWORD kPreviewPingCommand = 302;
inline constexpr DWORD kPreviewPingPeriod = 500;  // milliseconds
// The point the ping reaches before it first looks for the application.
inline constexpr char kPreviewPingConnecting[] = "preview-ping-connecting";
// The point marked with Fails where the ping's stop event is made (fails as
// if no event could be made).
inline constexpr char kPreviewPingStopEvent[] = "preview-ping-stop-event";
// The switch: HKLM "SOFTWARE\Morvade Quel\Shared Files", DWORD "PrintPreview";
// 1 or 2: no ping.
inline constexpr char16_t kPreviewSwitchKey[] = u"SOFTWARE\\Morvade Quel\\Shared Files";
inline constexpr char16_t kPreviewSwitchValue[] = u"PrintPreview";

// "\\.\pipe\PrintPreviewInstancingPipe(0xff010310)".
std::u16string PreviewInstancingPipeName();

class PrintPreviewPing {
 public:
  PrintPreviewPing() = default;
  ~PrintPreviewPing();
  PrintPreviewPing(const PrintPreviewPing&) = delete;
  PrintPreviewPing& operator=(const PrintPreviewPing&) = delete;

  // Ends an earlier ping, then (unless the switch is 1 or 2) connects to
  // the instancing pipe and starts the thread: 0, or the system error code
  // of the failed connection. Without a stop event the pipe is closed again
  // and no thread starts (the thread could not be stopped): the event's
  // error code.
  DWORD Start();
  // Signals the thread, waits for its end and closes the pipe.
  void Stop();
  // The pipe opened in message read mode, or null. A pipe whose instances
  // are all busy is waited for (20 s at most) before each new try.
  static HANDLE Connect(const std::u16string& name);
  // Writes one message with the command: 0, 87 without a pipe, or the
  // system error code of the failed write.
  static DWORD SendMessage(HANDLE hPipe, DWORD dwCommand);
  // The thread routine (exit code 0, or 87 without an object).
  static DWORD PingForPrintPreviewApp(void* pThis);

  HANDLE GetPipe() const { return m_hPipe; }

 private:
  HANDLE m_hPipe = nullptr;
  HANDLE m_hThread = nullptr;
  HANDLE m_hStopEvent = nullptr;
};
