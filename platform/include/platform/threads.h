// Threads, events, semaphores and waits.
//
// Every time-out is measured on the platform clock (platform/clock.h): with a
// speed factor N a wait of 5000 ms lasts 5000/N ms of real time, and the tick
// count moves N times as fast. Named events are shared between processes of
// one state folder (a small file-backed mapping per name under the folder).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/handles.h"
#include "platform/types.h"

// Access rights of kernel objects.
#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define THREAD_ALL_ACCESS 0x001FFFFFu

// Wait results.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_FAILED 0xFFFFFFFFu
// WAIT_TIMEOUT (258) is in platform/errors.h.
#define MAXIMUM_WAIT_OBJECTS 64

// Thread creation and exit.
#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u
#define STILL_ACTIVE 259u

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

#define ERROR_TOO_MANY_POSTS 298L
#define ERROR_NOT_OWNER 288L
#define ERROR_INVALID_SECURITY_DESCR 1338L

using PTHREAD_START_ROUTINE = DWORD (*)(LPVOID lpThreadParameter);
using LPTHREAD_START_ROUTINE = PTHREAD_START_ROUTINE;

// Starts a thread running lpStartAddress(lpParameter). The stack is at least
// zv::threads::kMinStackSize bytes whatever dwStackSize asks (0 = default).
// With CREATE_SUSPENDED the thread waits for ResumeThread. The handle is
// signalled when the thread has ended; its exit code is the routine's result.
// Other dwCreationFlags bits than CREATE_SUSPENDED and
// STACK_SIZE_PARAM_IS_A_RESERVATION give ERROR_INVALID_PARAMETER.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// Lets a suspended thread run. Returns the previous suspend count (1 for a
// thread created suspended, 0 otherwise), (DWORD)-1 for a handle that is not
// a thread (ERROR_INVALID_HANDLE).
DWORD ResumeThread(HANDLE hThread);
// STILL_ACTIVE while the thread runs, then the routine's result.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// Kept on the handle (GetThreadPriority returns it); the host scheduler is not
// changed. Values outside THREAD_PRIORITY_* give ERROR_INVALID_PARAMETER.
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// A pseudo handle of the calling thread (not in the handle table; closing it
// does nothing).
HANDLE GetCurrentThread();
HANDLE GetCurrentProcess();

// Events. A name (up to MAX_PATH characters, no '\' other than a "Global\" or
// "Local\" prefix, which is ignored) makes the event shared by every process
// of the state folder; opening an existing name returns a new handle to it
// with ERROR_ALREADY_EXISTS. lpEventAttributes->lpSecurityDescriptor (from
// ConvertStringSecurityDescriptorToSecurityDescriptorW) decides who may open
// it (see zv::security); a descriptor that cannot be mapped fails with
// ERROR_INVALID_SECURITY_DESCR.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCWSTR lpName);
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName);
// Opens a named event: ERROR_FILE_NOT_FOUND when none of that name exists,
// ERROR_ACCESS_DENIED when the event's descriptor does not grant the access
// (a handle opened with SYNCHRONIZE only may wait but not set or reset).
HANDLE OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// Semaphores (unnamed, and named within the process).
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                        LPCWSTR lpName);
// ERROR_TOO_MANY_POSTS when the count would pass the maximum.
BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount);

// Mutexes. The owning thread may wait on its mutex again; each wait it
// satisfies needs one ReleaseMutex (ERROR_NOT_OWNER from another thread). A
// name makes the mutex shared by every process of the state folder, as for
// events; a second create of a live name returns a new handle with
// ERROR_ALREADY_EXISTS and never makes the caller the owner. When the owning
// thread (or its process) ends without releasing the mutex, the next wait
// takes it with WAIT_ABANDONED_0 + index: the waiter owns it then.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
// ERROR_FILE_NOT_FOUND when no mutex of that name is alive.
HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
BOOL ReleaseMutex(HANDLE hMutex);

// Thread-local storage slots. TlsAlloc gives a slot index (TLS_OUT_OF_INDEXES
// with ERROR_NO_MORE_ITEMS when all kTlsSlotCount are taken) whose value is
// null on every thread; TlsGetValue sets the last error to ERROR_SUCCESS
// when it answers, so a stored null can be told from a bad index
// (ERROR_INVALID_PARAMETER). A freed index may be handed out again, null.
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
DWORD TlsAlloc();
LPVOID TlsGetValue(DWORD dwTlsIndex);
BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue);
BOOL TlsFree(DWORD dwTlsIndex);

// Waits on events, semaphores, mutexes and threads. An auto-reset event is reset and a
// semaphore decremented by the wait it satisfies. dwMilliseconds is on the
// platform clock (INFINITE: no limit). WAIT_FAILED with ERROR_INVALID_HANDLE
// for a handle that cannot be waited on.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// Returns WAIT_OBJECT_0 + the index of the first signalled object, or with
// bWaitAll WAIT_OBJECT_0 once all are signalled together (taken at once).
// nCount 0 or above MAXIMUM_WAIT_OBJECTS: ERROR_INVALID_PARAMETER.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

namespace zv::threads {

// The smallest stack a thread of the platform gets (sanitizers need far more
// than the 16 KB some callers ask for).
inline constexpr size_t kMinStackSize = 4 * 1024 * 1024;

// Threads started with CreateThread that have not yet returned (for tests
// that check every thread has ended).
size_t RunningCount();

// Waits (real time, at most `realMilliseconds`) until RunningCount() is at
// most `count`; true when it is.
bool WaitForRunningCount(size_t count, uint64_t realMilliseconds);

// The number of thread-local storage slots of a process.
inline constexpr DWORD kTlsSlotCount = 1088;

// Removes the state-folder files of named objects that no process has open
// (tests call it after each case).
void PurgeNamedObjects();

}  // namespace zv::threads
