#include "file_transfer.h"

#include <cjson/cJSON.h>

#include <cstring>
#include <memory>

#include "log.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/wintrust.h"
#include "zvapi.h"

namespace {

constexpr DWORD kDefaultTimeoutMs = 30000;

std::u16string Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

bool ReceiveExactly(SOCKET s, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const int chunk = static_cast<int>(std::min<size_t>(size - done, 1u << 20));
    const int n = recv(s, buffer + done, chunk, 0);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SendAll(SOCKET s, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const int n = send(s, data.data() + done, static_cast<int>(data.size() - done), 0);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A plain file name: not empty, not "." or "..", no '\', '/' or ':'.
bool IsPlainName(const std::u16string& name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/:") == std::u16string::npos;
}

bool EndsWithI(const std::u16string& s, const char16_t* suffix) {
  const size_t n = zv::StrLen(suffix);
  return s.size() >= n && zv::EqualsI(std::u16string_view(s).substr(s.size() - n), suffix);
}

FILETIME ToFileTime(int64_t t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
  return ft;
}

}  // namespace

SOCKET CreateConnection(const std::u16string& host) {
  WSADATA data{};
  if (WSAStartup(kWinsockVersion22, &data) != 0) return kInvalidSocket;
  const std::string name = zv::Utf16ToUtf8(host);
  SOCKET result = kInvalidSocket;
  // No host (none was found): no connection, rather than the local host.
  if (!name.empty() && name.size() <= 259) {
    ADDRINFOA hints{};
    hints.ai_family = kWsaFamilyUnspec;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOA* list = nullptr;
    if (getaddrinfo(name.c_str(), kFileServicePort, &hints, &list) == 0) {
      const int64_t setting = zv::settings::GetInt("XnrInstTimeout", kDefaultTimeoutMs);
      const DWORD timeout = setting > 0 && setting < 3600000 ? static_cast<DWORD>(setting) : kDefaultTimeoutMs;
      for (ADDRINFOA* p = list; p; p = p->ai_next) {
        const SOCKET s = socket(p->ai_family, p->ai_socktype, p->ai_protocol);
        if (s == kInvalidSocket) break;
        setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        if (connect(s, p->ai_addr, static_cast<int>(p->ai_addrlen)) == 0) {
          result = s;
          break;
        }
        closesocket(s);
      }
      freeaddrinfo(list);
    }
  }
  if (result == kInvalidSocket) WSACleanup();
  return result;
}

void CloseConnection(SOCKET s) {
  if (s == kInvalidSocket) return;
  closesocket(s);
  WSACleanup();
}

std::string BuildRequest(uint32_t type, const std::string& fileName) {
  cJSON* root = cJSON_CreateObject();
  if (!root) return {};
  const bool bDownload = type == kDownloadXnrFile || type == kDownloadStatusMonitorFile;
  bool ok = cJSON_AddStringToObject(root, "Command", bDownload ? "DOWNLOAD_FILE_REQUEST" : "GET_LIST_OF_XNR_FILES");
  if (bDownload) ok = ok && cJSON_AddStringToObject(root, "Path", fileName.c_str());
  char* text = ok ? cJSON_Print(root) : nullptr;
  cJSON_Delete(root);
  if (!text) return {};
  const size_t n = std::strlen(text);
  std::string frame(8, '\0');
  for (int k = 0; k < 4; ++k) {
    frame[k] = static_cast<char>((type >> (8 * k)) & 0xFF);
    frame[4 + k] = static_cast<char>((n >> (8 * k)) & 0xFF);
  }
  frame.append(text, n);
  cJSON_free(text);
  return frame;
}

bool ParseFileList(const char* text, size_t size, std::vector<FileItem>* items) {
  items->clear();
  cJSON* root = cJSON_ParseWithLength(text, size);
  if (!root) return false;
  const bool bArray = cJSON_IsArray(root);
  cJSON* entry = nullptr;
  if (bArray) {
    cJSON_ArrayForEach(entry, root) {
      const cJSON* name = cJSON_GetObjectItem(entry, "FileName");
      const cJSON* modified = cJSON_GetObjectItem(entry, "ModificationTime");
      const cJSON* created = cJSON_GetObjectItem(entry, "CreationTime");
      const cJSON* accessed = cJSON_GetObjectItem(entry, "AccessTime");
      if (!cJSON_IsString(name) || !name->valuestring || !cJSON_IsNumber(modified) || !cJSON_IsNumber(created) ||
          !cJSON_IsNumber(accessed))
        continue;
      auto time = [](const cJSON* n) {
        const double d = n->valuedouble;
        // Truncated toward zero; out of range saturates.
        if (!(d > -9.2e18)) return static_cast<int64_t>(INT64_MIN);
        if (!(d < 9.2e18)) return static_cast<int64_t>(INT64_MAX);
        return static_cast<int64_t>(d);
      };
      FileItem item;
      item.fileName = name->valuestring;
      item.modificationTime = time(modified);
      item.creationTime = time(created);
      item.accessTime = time(accessed);
      LogInfo(u"fileItem.fileName - %s", Wide(item.fileName).c_str());
      items->push_back(std::move(item));
    }
  }
  cJSON_Delete(root);
  return bArray;
}

bool ReceiveFileList(SOCKET s, std::vector<FileItem>* items) {
  items->clear();
  unsigned char length[4];
  if (!ReceiveExactly(s, reinterpret_cast<char*>(length), 4)) return false;
  const uint32_t n = length[0] | (length[1] << 8) | (length[2] << 16) | (static_cast<uint32_t>(length[3]) << 24);
  if (n > kMaxFileListBytes) {
    LogError(u"ReceiveFileList list of %u bytes refused", n);
    return false;
  }
  std::vector<char> text(static_cast<size_t>(n) + 2, '\0');
  if (!ReceiveExactly(s, text.data(), n)) return false;
  return ParseFileList(text.data(), n, items);
}

bool IsFileChanged(const std::u16string& targetPath, const FileItem& item) {
  HANDLE h = CreateFileW(targetPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    LogInfo(u"IsFileChanged CreateFile failed for file %s (%d)", targetPath.c_str(), static_cast<int>(GetLastError()));
    return true;
  }
  FILETIME created{}, accessed{}, written{};
  const BOOL ok = GetFileTime(h, &created, &accessed, &written);
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (!ok) {
    LogError(u"GetFileTime failed for file %s (%d)", targetPath.c_str(), static_cast<int>(error));
    return false;
  }
  const int64_t local = static_cast<int64_t>((static_cast<uint64_t>(written.dwHighDateTime) << 32) |
                                             written.dwLowDateTime);
  // The signed 64-bit difference, as the file times' arithmetic has it.
  const int64_t difference =
      static_cast<int64_t>(static_cast<uint64_t>(item.modificationTime) - static_cast<uint64_t>(local));
  return difference > 100;
}

bool IsFileTrusted(const std::u16string& path) {
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof file;
  file.pcwszFilePath = path.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG rc = WinVerifyTrust(nullptr, &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(nullptr, &action, &data);
  return rc == 0;
}

bool DownloadFileFromPipe(const FileItem& item, const std::u16string& targetPath, SOCKET s) {
  const std::u16string tempPath = targetPath + u".download";
  HANDLE h = CreateFileW(tempPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    LogError(u"DownloadFileFromPipe CreateFile failed for appended file %s (%d)", targetPath.c_str(),
             static_cast<int>(GetLastError()));
    return false;
  }
  char chunk[kDownloadChunk];
  bool ok = true;
  for (;;) {
    const int n = recv(s, chunk, sizeof chunk, 0);
    if (n == 0) break;  // the server closed the connection: the file is whole
    if (n < 0) {
      LogError(u"DownloadFileFromPipe receive failed for %s (%d)", targetPath.c_str(), WSAGetLastError());
      ok = false;
      break;
    }
    // At the file's end: the chunk's range is locked while it is written.
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(h, LARGE_INTEGER{}, &end, FILE_END)) {
      LogError(u"DownloadFileFromPipe SetFilePointer failed for %s (%d)", targetPath.c_str(),
               static_cast<int>(GetLastError()));
      ok = false;
      break;
    }
    const DWORD low = static_cast<DWORD>(static_cast<uint64_t>(end.QuadPart) & 0xFFFFFFFFu);
    const DWORD high = static_cast<DWORD>(static_cast<uint64_t>(end.QuadPart) >> 32);
    if (!LockFile(h, low, high, static_cast<DWORD>(n), 0)) {
      LogError(u"DownloadFileFromPipe LockFile failed for %s (%d)", targetPath.c_str(),
               static_cast<int>(GetLastError()));
      ok = false;
      break;
    }
    DWORD written = 0;
    const bool bWritten =
        WriteFile(h, chunk, static_cast<DWORD>(n), &written, nullptr) && written == static_cast<DWORD>(n);
    const DWORD writeError = GetLastError();
    const bool bUnlocked = UnlockFile(h, low, high, static_cast<DWORD>(n), 0);
    if (!bWritten || !bUnlocked) {
      LogError(u"DownloadFileFromPipe WriteFile failed for %s (%d)", targetPath.c_str(),
               static_cast<int>(bWritten ? GetLastError() : writeError));
      ok = false;
      break;
    }
  }
  const FILETIME created = ToFileTime(item.creationTime), accessed = ToFileTime(item.accessTime),
                 modified = ToFileTime(item.modificationTime);
  if (ok && !SetFileTime(h, &created, &accessed, &modified)) {
    LogError(u"DownloadFileFromPipe SetFileTime failed for %s (%d)", targetPath.c_str(),
             static_cast<int>(GetLastError()));
    ok = false;
  }
  ok = CloseHandle(h) && ok;
  if (ok && (EndsWithI(targetPath, u".exe") || EndsWithI(targetPath, u".dll")) && !IsFileTrusted(tempPath)) {
    LogError(u"DownloadFileFromPipe %s failed the trust check, removed", targetPath.c_str());
    ok = false;
  }
  if (ok && !MoveFileExW(tempPath.c_str(), targetPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    LogError(u"DownloadFileFromPipe %s could not be replaced (%d)", targetPath.c_str(),
             static_cast<int>(GetLastError()));
    ok = false;
  }
  if (!ok) ::DeleteFileW(tempPath.c_str());
  return ok;
}

void DownloadBinaries(const std::u16string& host, uint32_t listType, uint32_t downloadType,
                      const std::u16string& targetFolder) {
  SOCKET s = CreateConnection(host);
  if (s == kInvalidSocket) return;
  std::vector<FileItem> items;
  const std::string request = BuildRequest(listType, "");
  const bool bList = !request.empty() && SendAll(s, request) && ReceiveFileList(s, &items);
  CloseConnection(s);
  if (!bList) return;
  for (const FileItem& item : items) {
    const std::u16string name = Wide(item.fileName);
    if (name.size() >= kInstallerPathChars || !IsPlainName(name)) continue;
    const std::u16string target = targetFolder + u"\\" + name;
    if (target.size() >= kInstallerPathChars) continue;
    if (!IsFileChanged(target, item)) continue;
    s = CreateConnection(host);
    if (s == kInvalidSocket) continue;
    const std::string download = BuildRequest(downloadType, item.fileName);
    if (!download.empty() && SendAll(s, download)) DownloadFileFromPipe(item, target, s);
    CloseConnection(s);
  }
}
