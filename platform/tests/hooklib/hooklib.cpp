// A module for the window hook tests: its entry point is DllEntryPoint, its
// hook procedure is not exported, and what it sees goes to a shared section
// every process that loads it can read.
#include <unistd.h>

#include "platform/hooks.h"
#include "platform/loader.h"
#include "platform/mapping.h"

namespace {

struct Shared {
  volatile int32_t attaches;   // process attaches in any process
  volatile int32_t calls;      // power messages seen
  volatile uint32_t lastEvent;
  volatile int32_t lastPid;
  HHOOK hook;
};

HINSTANCE g_self = nullptr;

Shared* Section() { return static_cast<Shared*>(zv::mapping::SharedSection(u".ZVHOOKT", sizeof(Shared))); }

LRESULT HookProc(int code, WPARAM wParam, LPARAM lParam) {
  Shared* s = Section();
  if (code == HC_ACTION && s) {
    const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (msg->message == WM_POWERBROADCAST) {
      __atomic_add_fetch(&s->calls, 1, __ATOMIC_SEQ_CST);
      s->lastEvent = static_cast<uint32_t>(msg->wParam);
      s->lastPid = static_cast<int32_t>(getpid());
    }
  }
  return CallNextHookEx(s ? s->hook : nullptr, code, wParam, lParam);
}

}  // namespace

ZV_EXPORT BOOL DllEntryPoint(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) {
    g_self = hinstDLL;
    if (Shared* s = Section()) __atomic_add_fetch(&s->attaches, 1, __ATOMIC_SEQ_CST);
  }
  return TRUE;
}

ZV_EXPORT BOOL ZvHookInstall() {
  Shared* s = Section();
  if (!s) return FALSE;
  s->hook = SetWindowsHookExW(WH_CALLWNDPROC, HookProc, g_self, 0);
  return s->hook != nullptr;
}

ZV_EXPORT BOOL ZvHookUninstall() {
  Shared* s = Section();
  if (!s || !s->hook) return FALSE;
  BOOL ok = UnhookWindowsHookEx(s->hook);
  s->hook = nullptr;
  return ok;
}

// The shared words, read through the module so every process sees the same.
ZV_EXPORT void ZvHookRead(int32_t* attaches, int32_t* calls, uint32_t* lastEvent, int32_t* lastPid) {
  Shared* s = Section();
  *attaches = s ? s->attaches : -1;
  *calls = s ? s->calls : -1;
  *lastEvent = s ? s->lastEvent : 0;
  *lastPid = s ? s->lastPid : 0;
}
