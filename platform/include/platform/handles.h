// Kernel object handles. Files, find searches and the other kinds of kernel
// objects of the platform all live in one process-wide table, so that a
// single CloseHandle serves every kind.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/errors.h"
#include "platform/types.h"

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
static_assert(sizeof(SECURITY_ATTRIBUTES) == 24);

// Closes a handle of any kind registered in the table. FALSE with
// ERROR_INVALID_HANDLE for null, INVALID_HANDLE_VALUE and unknown handles.
BOOL CloseHandle(HANDLE hObject);

namespace zv::handles {

// Base of every object a handle stands for. The object is destroyed when its
// handle is closed and no call that is still using it holds a reference, so
// derived classes release their resources in the destructor.
class HandleObject {
 public:
  HandleObject() = default;
  HandleObject(const HandleObject&) = delete;
  HandleObject& operator=(const HandleObject&) = delete;
  virtual ~HandleObject() = default;
  // False for objects that have a delete call of their own (GDI objects),
  // which CloseHandle then refuses as an invalid handle.
  virtual bool ClosedByCloseHandle() const { return true; }
};

// Puts an object in the table and returns its new handle: a non-null multiple
// of 4 that is never INVALID_HANDLE_VALUE and is never handed out again in
// this process (a stale handle stays invalid).
HANDLE Register(std::unique_ptr<HandleObject> object);

// The object behind a handle, or null when the handle is not open.
std::shared_ptr<HandleObject> Lookup(HANDLE handle);

// The object behind a handle when it is of kind T, else null.
template <class T>
std::shared_ptr<T> LookupAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(Lookup(handle));
}

// Removes a handle from the table; false when it was not open. Same as
// CloseHandle but without touching the last error.
bool Close(HANDLE handle);

// Number of open handles (lets tests find leaked handles).
size_t OpenCount();

}  // namespace zv::handles
