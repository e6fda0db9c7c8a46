// Loading modules (shared libraries that keep their Windows file names).
//
// A name with a folder must be absolute and is resolved as a Windows path
// (names matched without case). A bare name ("ClusApi.dll", "iphlpapi") is
// looked up only in the system folder, never in the current directory or
// the library search path; ".dll" is added when the name has no extension
// (a trailing "." means "no extension"). Loading a file that is already
// loaded returns the same HMODULE and counts one more reference.
//
// After the first load the module's exported `DllMain` (optional) is called
// with DLL_PROCESS_ATTACH; a FALSE answer unloads it again and the load fails
// with ERROR_DLL_INIT_FAILED. DLL_PROCESS_DETACH comes before the last
// FreeLibrary unloads the module; modules still loaded when the process exits
// get it then, in reverse load order (lpReserved non-null).
#pragma once

#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/types.h"

// Marks a function a module exports (DllMain, GetClass, ...); everything else
// in a module stays private to it.
#define ZV_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif
#ifndef ERROR_DLL_INIT_FAILED
#define ERROR_DLL_INIT_FAILED 1114L
#endif

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#define LOAD_IGNORE_CODE_AUTHZ_LEVEL 0x00000010u
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020u
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040u
#define LOAD_LIBRARY_REQUIRE_SIGNED_TARGET 0x00000080u
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100u
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200u
#define LOAD_LIBRARY_SEARCH_USER_DIRS 0x00000400u
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800u
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000u
#define LOAD_LIBRARY_SAFE_CURRENT_DIRS 0x00002000u

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u

// Cast to the real signature with reinterpret_cast.
using FARPROC = void (*)();
using PFN_DLLMAIN = BOOL (*)(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);

HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
// hFile must be NULL. The search flags are accepted; bare names are always
// looked up in the system folder only. LOAD_LIBRARY_AS_DATAFILE(_EXCLUSIVE),
// LOAD_LIBRARY_AS_IMAGE_RESOURCE and DONT_RESOLVE_DLL_REFERENCES load the
// module without calling its DllMain.
HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
BOOL FreeLibrary(HMODULE hLibModule);

// Only functions the module itself exports are found (not those of the
// libraries it uses). Ordinals are not supported: ERROR_PROC_NOT_FOUND.
// A null module means the host image.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// NULL = the host image. A bare name is compared without case with the file
// names of the loaded modules (".dll" added when it has no extension) and
// of the host image.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule);

// NULL (or the host image) gives the host image path (setting "HostImage"),
// a loaded module its Windows path. A name that does not fit is cut, nSize is
// returned and the last error is ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// Stops DLL_THREAD_ATTACH/DETACH calls to the module.
BOOL DisableThreadLibraryCalls(HMODULE hLibModule);

namespace zv::loader {

// The setting that holds the Windows path of the host process image
// (environment ZV_HOSTIMAGE).
inline constexpr const char* kHostImageSetting = "HostImage";
inline constexpr const char16_t kDefaultHostImage[] = u"C:\\Windows\\System32\\zvhost.exe";
inline constexpr const char16_t kHostImageFolder[] = u"C:\\Windows\\System32\\";

// The host image path: the setting "HostImage", else the running program's
// file name in the system folder (kDefaultHostImage when it cannot be read).
std::u16string HostImagePath();

// The host path of a loaded module (empty for the host image and unknown
// modules).
std::filesystem::path HostPathOf(HMODULE module);

// The LoadLibrary references a module holds (0 when it is not loaded).
int RefCount(HMODULE module);

// The loader's message for the last failed load of the calling thread.
std::string LastLoadError();

// Thread notifications: the platform's thread start and end call these so
// that attached modules see DLL_THREAD_ATTACH / DLL_THREAD_DETACH.
void NotifyThreadAttach();
void NotifyThreadDetach();

}  // namespace zv::loader

namespace zv::process {

// The setting that holds the Windows image path of the process that owns the
// focused window (environment ZV_FOREGROUNDIMAGE); without it, the host image.
inline constexpr const char* kForegroundImageSetting = "ForegroundImage";

std::u16string ForegroundImagePath();

}  // namespace zv::process
