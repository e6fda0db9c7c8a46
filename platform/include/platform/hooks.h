// Global window hooks and the power broadcast.
//
// A hook set with SetWindowsHookExW for all threads (dwThreadId 0) is
// machine-wide: it is listed under the state folder with its module's file
// and the procedure's place in it. A broadcast loads each hooking module
// into the broadcasting process (its entry point runs, nothing else) and
// calls the hook chain with the message, as the system does when it sends a
// message to a window of that process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "platform/winuser.h"

ZV_DECLARE_HANDLE(HHOOK);
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);


#define PBT_APMQUERYSUSPEND 0x0000u
#define PBT_APMQUERYSUSPENDFAILED 0x0002u
#define PBT_APMSUSPEND 0x0004u
#define PBT_APMRESUMECRITICAL 0x0006u
#define PBT_APMRESUMESUSPEND 0x0007u
#define PBT_APMPOWERSTATUSCHANGE 0x000Au
#define PBT_APMRESUMEAUTOMATIC 0x0012u

#define ERROR_HOOK_NEEDS_HMOD 1428L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_INVALID_HOOK_FILTER 1426L

#pragma pack(push, 1)
struct CWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  UINT padding_;  // x64 alignment of hwnd
  HWND hwnd;
};
#pragma pack(pop)
static_assert(sizeof(CWPSTRUCT) == 32);
static_assert(offsetof(CWPSTRUCT, message) == 16 && offsetof(CWPSTRUCT, hwnd) == 24);
using PCWPSTRUCT = CWPSTRUCT*;

// WH_CALLWNDPROC and WH_CBT (ERROR_INVALID_HOOK_FILTER otherwise). A global
// WH_CALLWNDPROC hook (dwThreadId 0) needs the module that holds lpfn
// (ERROR_HOOK_NEEDS_HMOD); a thread hook is kept in this process only.
// WH_CBT hooks are thread hooks of this process: the window manager calls the
// chain of the thread that creates, activates, focuses or destroys a window
// (HCBT_CREATEWND, HCBT_ACTIVATE, HCBT_SETFOCUS, HCBT_MINMAX, HCBT_DESTROYWND;
// a non-zero answer stops the action). dwThreadId 0 hooks every thread of the process.
// The A form hands HCBT_CREATEWND's CBT_CREATEWND with ANSI texts.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
// Calls the next hook of the chain that is running on this thread; 0 at the
// end of the chain or outside one.
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
// ERROR_INVALID_HOOK_HANDLE for a hook that is not set (also from another
// process: any process may remove a global hook by its handle).
BOOL UnhookWindowsHookEx(HHOOK hhk);

namespace zv::hooks {

// Sends WM_POWERBROADCAST with `event` (PBT_*) through the WH_CALLWNDPROC
// chain in this process: each global hook's module is loaded here (entry
// point only) and the chain is called newest hook first; hooks of processes
// that have ended are dropped. Then the message goes to this process's
// top-level windows (sent to those of the calling thread, queued without
// waiting for those of other threads). Returns the number of hook procedures
// called.
int BroadcastPower(WPARAM event, LPARAM data = 0);

// Global hooks currently set (any process).
size_t GlobalHookCount();

}  // namespace zv::hooks
