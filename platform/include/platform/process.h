// Starting other programs: CreateProcessW with the Windows conventions.
//
// The program is the application name when one is given (a Windows path,
// mapped into the state folder like every file name), else the first token
// of the command line. A name without an extension that does not exist is
// tried with ".exe". The command line is split into the argument vector by
// the Windows quoting rules (CommandLineToArgvW) and the program is started
// directly (posix_spawn); no shell ever sees the line.
//
// The process and its (first) thread are handles in the handle table: both
// are signalled when the process ends, and CloseHandle does not end it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/handles.h"
#include "platform/types.h"

// Creation flags (only the priority classes and the console/window flags are
// accepted; they change nothing on the host).
#define CREATE_NEW_CONSOLE 0x00000010u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define IDLE_PRIORITY_CLASS 0x00000040u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u
#define CREATE_NO_WINDOW 0x08000000u
#define DETACHED_PROCESS 0x00000008u

// STARTUPINFOW flags (wShowWindow is kept; it changes nothing on the host).
#define STARTF_USESHOWWINDOW 0x00000001u

#pragma pack(push, 8)
struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;
#pragma pack(pop)
static_assert(sizeof(STARTUPINFOW) == 104);
static_assert(sizeof(PROCESS_INFORMATION) == 24);

// FALSE with ERROR_FILE_NOT_FOUND when the program does not exist,
// ERROR_INVALID_PARAMETER without a program name or PROCESS_INFORMATION,
// ERROR_ACCESS_DENIED when it cannot be run. lpCommandLine may be changed
// in place by Windows; here it is only read. lpEnvironment: a block of
// NAME=VALUE texts ending with an empty one (UTF-16 with
// CREATE_UNICODE_ENVIRONMENT, else ANSI), or null for this process's.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);

// This process's command line: the line CreateProcessW was given when it
// started this process (handed down in the environment variable
// ZV_PROCESS_COMMAND_LINE, and used only when it splits into this process's
// own arguments), else the arguments joined by blanks, those holding white
// space or quotes quoted. The text lives as long as the process.
LPWSTR GetCommandLineW();

// STILL_ACTIVE while the process runs, then its exit status (128 + the
// signal number for a process ended by a signal).
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
DWORD GetProcessId(HANDLE hProcess);

namespace zv::process {

// The argument vector of a command line by the Windows rules: the first
// token ends at the next quote when it starts with one, else at white
// space; in later tokens 2n backslashes before a quote give n backslashes
// and open or close quoting, 2n+1 give n backslashes and a literal quote,
// and "" inside quotes is a literal quote.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

// One program this process started (CreateProcessW, CreateProcessAsUserW):
// the application name and command line as given (empty when null), the
// creation flags, the integrity level of the token it was started with
// (the rid of S-1-16-rid; medium for CreateProcessW) and its process id.
struct StartRecord {
  std::u16string application;
  std::u16string commandLine;
  DWORD flags = 0;
  DWORD integrityRid = 0;
  DWORD processId = 0;
};
// The programs started since the last ClearStartRecords, in order.
std::vector<StartRecord> StartRecords();
void ClearStartRecords();

// CreateProcessW recording the given integrity level (the token functions
// start their programs through it).
BOOL CreateProcessAtLevel(DWORD dwIntegrityRid, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                          DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                          LPPROCESS_INFORMATION lpProcessInformation);

}  // namespace zv::process

// ---- Other processes ------------------------------------------------------

#define PROCESS_TERMINATE 0x0001u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u
#define PROCESS_ALL_ACCESS 0x001FFFFFu

// A handle of a running process by its id: signalled when it ends. A
// process this process started shares the state of its CreateProcessW
// handles (its exit code is known); of any other the exit code is the one
// TerminateProcess gave, else 0. ERROR_INVALID_PARAMETER when no such
// process runs, ERROR_ACCESS_DENIED when this process may not signal it.
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// Ends the process at once (SIGKILL); its exit code becomes uExitCode.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);

