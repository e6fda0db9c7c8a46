#include "zvapi.h"

#include <cstring>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/lzexpand.h"
#include "platform/threads.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/wow64.h"

#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif

ZVAPI* g_pZVAPI = new ZVAPI();

void ReleaseZVAPI() {
  delete g_pZVAPI;
  g_pZVAPI = nullptr;
}

ZVAPI::ZVAPI() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (GetVersionExW(&info)) m_bWin9x = info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

bool FileExists(LPCWSTR path) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

std::u16string GetFileNamePart(const std::u16string& path) {
  size_t at = path.rfind(u'\\');
  if (at == std::u16string::npos) at = path.rfind(u'/');
  return at == std::u16string::npos ? path : path.substr(at + 1);
}

namespace {

// The plain copy of step 2: refuses an existing target.
bool PlainCopy(LPCWSTR source, LPCWSTR target, bool* pbOpened) {
  HANDLE h = CreateFileW(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  *pbOpened = h != INVALID_HANDLE_VALUE;
  if (!*pbOpened) return false;
  CloseHandle(h);
  return CopyFileW(source, target, TRUE) != FALSE;
}

}  // namespace

BOOL ZVAPI::CopyOrExpandFile(LPCWSTR source, LPCWSTR target) {
  if (!source || !target || !*source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
  bool bOpened = false;
  const bool bCopied = PlainCopy(source, target, &bOpened);
  if (bOpened) return bCopied ? TRUE : FALSE;
  // The compressed twin.
  std::u16string twin = source;
  twin.back() = u'_';
  if (!FileExists(twin.c_str())) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  OFSTRUCT of{};
  std::u16string tempCopy;
  INT hSource = LZOpenFileW(twin.data(), &of, OF_READ);
  if (hSource < 0) {
    char16_t temp[kInstallerPathChars] = {};
    if (!GetTempPathW(kInstallerPathChars, temp)) return FALSE;
    tempCopy = std::u16string(temp) + GetFileNamePart(twin);
    bool bTwinOpened = false;
    if (tempCopy.size() >= kInstallerPathChars || !PlainCopy(twin.c_str(), tempCopy.c_str(), &bTwinOpened))
      return FALSE;
    SetFileAttributesW(tempCopy.c_str(), FILE_ATTRIBUTE_NORMAL);
    hSource = LZOpenFileW(tempCopy.data(), &of, OF_READ);
    if (hSource < 0) {
      ::DeleteFileW(tempCopy.c_str());
      return FALSE;
    }
  }
  std::u16string targetText = target;
  OFSTRUCT ofTarget{};
  const INT hTarget = LZOpenFileW(targetText.data(), &ofTarget, OF_CREATE);
  if (hTarget < 0) {
    LZClose(hSource);
    if (!tempCopy.empty()) ::DeleteFileW(tempCopy.c_str());
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const LONG copied = LZCopy(hSource, hTarget);
  LZClose(hSource);
  LZClose(hTarget);
  if (!tempCopy.empty()) ::DeleteFileW(tempCopy.c_str());
  if (copied < 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
  return TRUE;
}

BOOL ZVAPI::CreateDirectory(LPCWSTR path) {
  if (!path) return FALSE;
  std::u16string work = path;
  const bool bNetwork = work.size() >= 2 && work[0] == u'\\' && work[1] == u'\\';
  if (work.find(u'\\') == std::u16string::npos) return TRUE;
  bool bMore = false;
  for (size_t at = work.find(u'\\'); at != std::u16string::npos; at = work.find(u'\\', at + 1)) {
    bMore = at + 1 < work.size();
    const std::u16string part = work.substr(0, at);
    if (part.size() < 3) continue;  // a drive such as C:
    if (::CreateDirectoryW(part.c_str(), nullptr)) continue;
    switch (GetLastError()) {
      case ERROR_ACCESS_DENIED:
        if (part.find(u'\\') != std::u16string::npos) return FALSE;
        break;
      case ERROR_INVALID_NAME:
        if (!bNetwork) return FALSE;
        break;
      case ERROR_BAD_PATHNAME:
      case ERROR_ALREADY_EXISTS:
        break;
      default:
        return FALSE;
    }
  }
  if (bMore && !::CreateDirectoryW(work.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return FALSE;
  return TRUE;
}

int ZVAPI::DeleteFile(LPCWSTR path) {
  SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  if (::DeleteFileW(path)) return 1;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 1;
  if (m_bWin9x) return 2;
  MoveFileExW(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return 2;
}

bool IsWow64() {
  BOOL b = FALSE;
  return IsWow64Process(GetCurrentProcess(), &b) && b;
}

namespace {

HKEY OpenMachineKey(LPCWSTR key) {
  HKEY h = nullptr;
  const REGSAM sam = KEY_READ | (IsWow64() ? KEY_WOW64_64KEY : 0);
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, sam, &h) == ERROR_SUCCESS ? h : nullptr;
}

}  // namespace

DWORD GetRegValueLong(LPCWSTR key, LPCWSTR value) {
  HKEY h = OpenMachineKey(key);
  if (!h) return 0;
  DWORD result = 0, cb = sizeof result, type = 0;
  if (RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<BYTE*>(&result), &cb) != ERROR_SUCCESS)
    result = 0;
  RegCloseKey(h);
  return result;
}

DWORD GetRegValueString(LPWSTR out, LPCWSTR key, LPCWSTR value) {
  HKEY h = OpenMachineKey(key);
  if (!h) return 0;
  char16_t text[kInstallerPathChars + 1] = {};
  DWORD cb = 520, type = 0;
  const LONG rc = RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &cb);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    out[0] = 0;
    return 0;
  }
  text[kInstallerPathChars - 1] = 0;
  zv::StrCopy(out, kInstallerPathChars, text);
  return cb;
}

LPWSTR GetProgramFilesDir(LPWSTR out, int kind) {
  static constexpr const char16_t* kValues[] = {u"ProgramFilesDir", u"ProgramFilesDir (x86)", u"ProgramW6432Dir"};
  if (!out || kind < 0 || kind > 2) return nullptr;
  HKEY h = OpenMachineKey(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  if (!h) return nullptr;
  char16_t text[kInstallerPathChars + 1] = {};
  DWORD cb = sizeof text - sizeof(char16_t), type = 0;
  const LONG rc = RegQueryValueExW(h, kValues[kind], nullptr, &type, reinterpret_cast<BYTE*>(text), &cb);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return nullptr;
  const size_t n = zv::StrLenN(text, kInstallerPathChars + 1);
  if (n >= kInstallerPathChars) return nullptr;  // longer than the buffer allows
  zv::StrCopy(out, kInstallerPathChars, text);
  return out;
}
