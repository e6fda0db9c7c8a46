#include "platform/sync.h"

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  InitializeCriticalSectionAndSpinCount(lpCriticalSection, 0);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  // The mutex is ready from construction; a section is not re-created here so
  // that a second initialisation cannot break a thread that holds it.
  if (lpCriticalSection == nullptr) return FALSE;
  lpCriticalSection->SpinCount = dwSpinCount;
  return TRUE;
}

BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD /*Flags*/) {
  return InitializeCriticalSectionAndSpinCount(lpCriticalSection, dwSpinCount);
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  cs->mutex.lock();
  if (cs->RecursionCount++ == 0) cs->owner.store(std::this_thread::get_id());
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs->mutex.try_lock()) return FALSE;
  if (cs->RecursionCount++ == 0) cs->owner.store(std::this_thread::get_id());
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  // Unlocking a mutex the thread does not hold is undefined: refuse it.
  if (cs->owner.load() != std::this_thread::get_id() || cs->RecursionCount <= 0) return;
  if (--cs->RecursionCount == 0) cs->owner.store(std::thread::id());
  cs->mutex.unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION /*lpCriticalSection*/) {
  // Nothing to free: the mutex lives inside the object.
}
