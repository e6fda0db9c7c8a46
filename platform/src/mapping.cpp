#include "platform/mapping.h"

#include <sys/mman.h>

#include <map>
#include <mutex>
#include <string>

#include "named_objects.h"
#include "platform/errors.h"
#include "platform/security.h"
#include "platform/threads.h"

#define ERROR_INVALID_ADDRESS_CODE 487L

namespace {

// The memory of a mapping: a named object file, or private memory.
struct Section {
  std::unique_ptr<zv::named::ObjectFile> file;
  void* anonymous = nullptr;
  size_t size = 0;
  bool writable = true;

  ~Section() {
    if (anonymous) ::munmap(anonymous, size);
  }
  BYTE* data() const { return static_cast<BYTE*>(file ? file->data() : anonymous); }
};

class MappingObject final : public zv::handles::HandleObject {
 public:
  explicit MappingObject(std::shared_ptr<Section> s) : section(std::move(s)) {}
  std::shared_ptr<Section> section;
};

// Views by address: a view keeps its section after the handle is closed.
std::mutex g_viewsMutex;
std::multimap<const void*, std::shared_ptr<Section>>& Views() {
  static auto* views = new std::multimap<const void*, std::shared_ptr<Section>>;
  return *views;
}

HANDLE Fail(DWORD e) {
  SetLastError(e);
  return nullptr;
}

}  // namespace

HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName) {
  const uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
  const DWORD protect = flProtect & 0xFF;
  if (hFile != INVALID_HANDLE_VALUE || size == 0 || size > (1ull << 32) ||
      (protect != PAGE_READWRITE && protect != PAGE_READONLY))
    return Fail(ERROR_INVALID_PARAMETER);
  std::optional<zv::security::Mapping> mapping =
      zv::security::MapDescriptor(lpFileMappingAttributes ? lpFileMappingAttributes->lpSecurityDescriptor : nullptr);
  if (!mapping) return nullptr;
  auto section = std::make_shared<Section>();
  bool existed = false;
  if (lpName && *lpName) {
    std::u16string key = zv::named::KeyOf(lpName);
    if (key.empty()) return nullptr;
    section->file =
        zv::named::ObjectFile::Create("map", key, static_cast<size_t>(size), zv::security::FileMode(*mapping), &existed);
    if (!section->file) return nullptr;
    section->size = section->file->size();
  } else {
    void* p = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    section->anonymous = p;
    section->size = static_cast<size_t>(size);
  }
  section->writable = protect == PAGE_READWRITE;
  HANDLE h = zv::handles::Register(std::make_unique<MappingObject>(std::move(section)));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenFileMappingW(DWORD dwDesiredAccess, BOOL /*bInheritHandle*/, LPCWSTR lpName) {
  if (!lpName) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string key = zv::named::KeyOf(lpName);
  if (key.empty()) return nullptr;
  const bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
  auto section = std::make_shared<Section>();
  section->file = zv::named::ObjectFile::Open("map", key, write);
  if (!section->file) return nullptr;
  section->size = section->file->size();
  section->writable = write;
  HANDLE h = zv::handles::Register(std::make_unique<MappingObject>(std::move(section)));
  SetLastError(ERROR_SUCCESS);
  return h;
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  auto m = zv::handles::LookupAs<MappingObject>(hFileMappingObject);
  if (!m) return Fail(ERROR_INVALID_HANDLE);
  const uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  const std::shared_ptr<Section>& s = m->section;
  if (offset > s->size || dwNumberOfBytesToMap > s->size - offset) return Fail(ERROR_INVALID_PARAMETER);
  if ((dwDesiredAccess & FILE_MAP_WRITE) && !s->writable) return Fail(ERROR_ACCESS_DENIED);
  void* view = s->data() + offset;
  std::lock_guard<std::mutex> lock(g_viewsMutex);
  Views().emplace(view, s);
  return view;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
  std::shared_ptr<Section> last;  // freed after the lock is dropped
  std::lock_guard<std::mutex> lock(g_viewsMutex);
  auto it = Views().find(lpBaseAddress);
  if (it == Views().end()) {
    SetLastError(ERROR_INVALID_ADDRESS_CODE);
    return FALSE;
  }
  last = std::move(it->second);
  Views().erase(it);
  return TRUE;
}

namespace zv::mapping {

void* SharedSection(std::u16string_view name, size_t size) {
  static std::mutex mutex;
  static auto* sections = new std::map<std::u16string, std::unique_ptr<zv::named::ObjectFile>>;
  std::u16string key = zv::named::KeyOf(name);
  if (key.empty() || size == 0) return nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = sections->find(key);
  if (it == sections->end()) {
    bool existed = false;
    auto file = zv::named::ObjectFile::Create("sec", key, size, 0600, &existed);
    if (!file) return nullptr;
    it = sections->emplace(key, std::move(file)).first;
  }
  return it->second->size() >= size ? it->second->data() : nullptr;
}

}  // namespace zv::mapping
