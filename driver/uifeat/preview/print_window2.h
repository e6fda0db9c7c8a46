// CPrintWindow2: the driver's end of the conversation with the outside
// preview application. It makes a pipe of its own, tells the application
// its name over the application's instancing pipe (the connection the job
// keeps to it), waits for the application to connect and to name its own
// pipe, then sends page images to that pipe and reads the user's commands
// from its own.
//
// Results are system error numbers: 0 success, 6 no pipe, 8 no memory, 13
// a pipe name of another kind, 87 a missing argument, 258 time-out, or the
// code of the failed call.
#pragma once

#include <memory>
#include <string>

#include "framework/preview_pipe.h"
#include "platform/types.h"

// The point StartServer reaches once it has announced its pipe (tests let
// the application connect there).
inline constexpr char kPreviewServerAnnounced[] = "preview-server-announced";

class CPrintWindow2 {
 public:
  // The user's choices that WaitCommand gives.
  enum Command : INT { kFirst = 1, kPrevious = 2, kNext = 3, kLast = 4, kPrint = 5, kCancel = 6 };

  explicit CPrintWindow2(HANDLE hInstancingPipe);
  CPrintWindow2(const CPrintWindow2&) = delete;
  CPrintWindow2& operator=(const CPrintWindow2&) = delete;
  virtual ~CPrintWindow2();

  DWORD StartServer();
  // Sends one page: its description, the pixels in chunks, the caption and
  // the navigation mask.
  DWORD SendPage(INT nNavigationMask, LPCWSTR pszCaption, const PreviewPageInfo* pInfo, const BYTE* pPixels);
  // Waits for the user's next command; *pnCommand stays as it is when the
  // wait ended without one.
  DWORD WaitCommand(INT* pnCommand);

  // The "PrintPreview" value; 2 switches the pipe off.
  void SetMode(INT nMode) { m_nMode = nMode; }
  INT GetMode() const { return m_nMode; }
  // The preview stops the job's keep-alive once the server has started;
  // the instancing pipe is the job's and goes with it.
  void ForgetInstancingPipe() { m_hInstancingPipe = nullptr; }
  // The name of the driver's pipe (empty before StartServer).
  const std::u16string& PipeName() const { return m_name; }
  bool HasApplicationPipe() const { return m_hAppPipe != nullptr; }

  // What a message on the driver's pipe is to the server while it waits for
  // the application's pipe name.
  enum class NameMessage {
    kIgnored,  // too short, another magic or another command
    kName,     // 101 with a usable name in *pName
    kBadText,  // 101 whose text is of another kind, unterminated or longer than the message
  };
  // Reads the first cbRead bytes of a message; only what was received is
  // looked at.
  static NameMessage TakeApplicationPipeName(const BYTE* pMessage, DWORD cbRead, std::u16string* pName);

  // The command of a message the driver reads while it waits for the user:
  // 0 for a message too short or of another magic.
  static DWORD MessageCommand(const BYTE* pMessage, DWORD cbRead);

  // The driver's pipe name for an object at `address` at `msWithinHour`.
  static std::u16string MakePipeName(DWORD address, DWORD msWithinHour);

 private:
  DWORD SendPipeMessage(HANDLE hPipe, DWORD dwCommand, DWORD dwParameter, DWORD dwLength, const void* pPayload);
  DWORD SendPipeCommand(HANDLE hPipe, DWORD dwCommand);
  DWORD SendText(HANDLE hPipe, DWORD dwCommand, const char16_t* pszText);
  DWORD SendValue(HANDLE hPipe, DWORD dwCommand, DWORD dwValue);
  // Opens the application's pipe for writing; 0 or the failed call's code.
  DWORD OpenApplicationPipe(const std::u16string& name);
  void CloseServerPipe();
  void CloseApplicationPipe();

  std::unique_ptr<BYTE[]> m_pReceive;
  HANDLE m_hInstancingPipe = nullptr;
  HANDLE m_hAppPipe = nullptr;
  HANDLE m_hServerPipe = nullptr;
  INT m_nMode = 0;
  std::u16string m_name;
};
