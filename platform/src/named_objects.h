// Named kernel objects shared between processes: one small file per object
// under the state folder's "objects" folder, mapped shared. Every process that
// has the object open holds a shared lock on its file; a file nobody holds is
// stale and is replaced by the next creator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace zv::named {

// The folder of the object files (made when missing).
std::filesystem::path ObjectsFolder();

// The key of a name: case folded, "Global\" / "Local\" prefix dropped; empty
// when the name is not valid (ERROR_INVALID_NAME set).
std::u16string KeyOf(std::u16string_view name);

// Held while objects are created, opened or closed, across processes (not
// reentrant: a thread must not take it twice).
class FolderLock {
 public:
  FolderLock();
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// A file name for a key, unique per kind ("ev", "map", ...).
std::string FileNameOf(std::string_view kind, std::u16string_view key);

// An open object file with its shared mapping.
class ObjectFile {
 public:
  ~ObjectFile();
  ObjectFile(const ObjectFile&) = delete;
  ObjectFile& operator=(const ObjectFile&) = delete;

  // Creates (or opens when it is alive) the object. `size` bytes are zeroed
  // for a new object; `mode` is the host file mode of a new object. Sets
  // *existed. Null with the last error set on failure.
  static std::unique_ptr<ObjectFile> Create(std::string_view kind, std::u16string_view key, size_t size,
                                            uint32_t mode, bool* existed);
  // Opens a live object: ERROR_FILE_NOT_FOUND when none, ERROR_ACCESS_DENIED
  // when its mode refuses `write` (or reading).
  static std::unique_ptr<ObjectFile> Open(std::string_view kind, std::u16string_view key, bool write);

  void* data() const { return data_; }
  size_t size() const { return size_; }
  bool writable() const { return writable_; }

 private:
  ObjectFile() = default;
  int fd_ = -1;
  void* data_ = nullptr;
  size_t size_ = 0;
  bool writable_ = false;
  std::filesystem::path path_;
};

// Removes object files no process holds.
void Purge();

}  // namespace zv::named
