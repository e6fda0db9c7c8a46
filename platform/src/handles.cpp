#include "platform/handles.h"

#include <cstdint>
#include <mutex>

#include "no_coverage.h"
#include "ui/wm/window_table.h"

namespace zv::handles {
namespace {

// Every GDI call looks its objects up here, and every object made or deleted
// comes in or goes out: an open-addressed table keeps that to a slot or two
// and no allocation but its array's growth.
struct Table {
  std::mutex mutex;
  uint64_t next = 0x1000;
  zv::wm::WindowTable<HandleObject, uint64_t> objects;
};

uint64_t Key(HANDLE handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }

// Called on every handle call: the fuzz builds leave its one-time set-up
// check without coverage tracing.
ZV_NO_COVERAGE Table& TheTable() {
  static Table* table = new Table;  // never destroyed: handles may be closed during exit
  return *table;
}

}  // namespace

HANDLE Register(std::unique_ptr<HandleObject> object) {
  if (!object) return nullptr;
  Table& t = TheTable();
  std::shared_ptr<HandleObject> shared(std::move(object));
  std::lock_guard<std::mutex> lock(t.mutex);
  const uint64_t value = t.next;
  t.next += 4;
  t.objects.Put(value, std::move(shared));
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
}

std::shared_ptr<HandleObject> Lookup(HANDLE handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  const std::shared_ptr<HandleObject>* object = t.objects.Find(Key(handle));
  return object ? *object : nullptr;
}

bool Close(HANDLE handle) {
  Table& t = TheTable();
  std::shared_ptr<HandleObject> object;  // released after the lock is dropped
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    const uint64_t key = Key(handle);
    const std::shared_ptr<HandleObject>* found = t.objects.Find(key);
    if (!found) return false;
    object = *found;
    t.objects.Erase(key);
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
