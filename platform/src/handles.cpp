#include "platform/handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace zv::handles {
namespace {

struct Table {
  std::mutex mutex;
  uintptr_t next = 0x1000;
  std::unordered_map<uintptr_t, std::shared_ptr<HandleObject>> objects;
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: handles may be closed during exit
  return *table;
}

}  // namespace

HANDLE Register(std::unique_ptr<HandleObject> object) {
  if (!object) return nullptr;
  Table& t = TheTable();
  std::shared_ptr<HandleObject> shared(std::move(object));
  std::lock_guard<std::mutex> lock(t.mutex);
  uintptr_t value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(shared));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> Lookup(HANDLE handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) return nullptr;
  return it->second;
}

bool Close(HANDLE handle) {
  Table& t = TheTable();
  std::shared_ptr<HandleObject> object;  // released after the lock is dropped
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) return false;
    object = std::move(it->second);
    t.objects.erase(it);
  }
  return true;
}

size_t OpenCount() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.objects.size();
}

}  // namespace zv::handles

BOOL CloseHandle(HANDLE hObject) {
  auto object = zv::handles::Lookup(hObject);
  if (!object || !object->ClosedByCloseHandle() || !zv::handles::Close(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
