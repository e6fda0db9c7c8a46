// Private interface of the persistent key/value store behind the registry and
// the spooler's printer data: one SQLite database <state folder>/registry.db,
// shared by every process that uses the same state folder.
//
// Key paths passed here are normalised (see NormalizePath): segments separated
// by one backslash, no leading or trailing backslash, "" for the root itself.
// Names are compared without case. Every write is one committed transaction,
// or one all-or-nothing step of a transaction the thread holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/types.h"

namespace zv::store {

// The two physical hives. HKEY_CURRENT_USER lives under Users\<user>,
// HKEY_CLASSES_ROOT under Machine\SOFTWARE\Classes.
enum class Root : int { Machine = 1, Users = 2 };

using KeyId = int64_t;

struct Value {
  std::u16string name;  // as first written
  DWORD type = 0;
  std::vector<BYTE> data;
};
using ValuePtr = std::shared_ptr<const Value>;

struct KeyInfo {
  DWORD subKeys = 0;
  DWORD maxSubKeyLen = 0;     // UTF-16 units, without terminator
  DWORD values = 0;
  DWORD maxValueNameLen = 0;  // UTF-16 units, without terminator
  DWORD maxValueLen = 0;      // bytes
  FILETIME lastWrite{};
};

// ---- text helpers --------------------------------------------------------

// Case folding used for every key and value name comparison.
char16_t FoldChar(char16_t c);
std::u16string FoldCase(std::u16string_view s);

// Lossless UTF-16 <-> UTF-8 (lone surrogates are kept as 3-byte sequences so
// that any name a caller can pass round-trips through the database).
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);

// Conversions through the ANSI code page (CP_ACP) for the "A" entry points.
std::string WideToAnsi(std::u16string_view s);
std::u16string AnsiToWide(std::string_view s);

// Splits on backslashes, drops empty segments and joins again.
// ERROR_INVALID_PARAMETER when a segment is longer than 255 units.
LONG NormalizePath(std::u16string_view in, std::u16string* out);
std::u16string JoinPath(std::u16string_view base, std::u16string_view sub);

// ---- reads ---------------------------------------------------------------

// ERROR_FILE_NOT_FOUND when the key does not exist.
LONG FindKey(Root root, std::u16string_view path, KeyId* id);
// The same, with the key's path as the store spells it (the case each key
// was created with).
LONG FindKey(Root root, std::u16string_view path, KeyId* id, std::u16string* storedPath);
// ERROR_SUCCESS while the key exists, ERROR_KEY_DELETED once it is gone.
LONG CheckKey(KeyId id);
// ERROR_FILE_NOT_FOUND for a missing value, ERROR_KEY_DELETED for a gone key.
LONG GetValue(KeyId key, std::u16string_view name, ValuePtr* out);
// Values in the order they were first written; ERROR_NO_MORE_ITEMS past the end.
LONG EnumValue(KeyId key, DWORD index, ValuePtr* out);
// Sub-keys ordered by folded name; ERROR_NO_MORE_ITEMS past the end.
LONG EnumSubKey(KeyId key, DWORD index, std::u16string* name, FILETIME* lastWrite);
LONG QueryKeyInfo(KeyId key, KeyInfo* info);

// ---- writes (each one committed transaction) ------------------------------

LONG CreateKey(Root root, std::u16string_view path, KeyId* id, bool* created);
LONG SetValue(KeyId key, std::u16string_view name, DWORD type, const void* data, size_t size);
LONG DeleteValue(KeyId key, std::u16string_view name);
// Deletes the key at path. Without withSubKeys a key that has sub-keys is
// refused with ERROR_ACCESS_DENIED. The root of a hive cannot be deleted.
LONG DeleteKey(Root root, std::u16string_view path, bool withSubKeys);
// Deletes every value and sub-key of the key but keeps the key.
LONG DeleteKeyContents(KeyId key);

// Several changes as one transaction: body runs with the store locked and the
// transaction open; it commits when body returns ERROR_SUCCESS and rolls back
// otherwise.
class Writer {
 public:
  LONG FindKey(Root root, std::u16string_view path, KeyId* id);
  LONG CreateKey(Root root, std::u16string_view path, KeyId* id, bool* created);
  LONG SetValue(KeyId key, std::u16string_view name, DWORD type, const void* data, size_t size);

 private:
  friend LONG Write(const std::function<LONG(Writer&)>& body);
  Writer() = default;
};
LONG Write(const std::function<LONG(Writer&)>& body);

// A transaction held across calls by the calling thread (see
// zv::state::StoreTransaction): Begin locks the store for this thread and
// opens the transaction, or a savepoint of one already held; End commits or
// rolls it back and unlocks. Writes made meanwhile join it.
LONG BeginTransaction();
LONG EndTransaction(bool commit);

// Closes the connection; the next call opens the database again.
void Close();

// The user whose hive HKEY_CURRENT_USER maps to (see zv::identity::UserName).
std::u16string CurrentUserName();
// The hive of the user the current thread impersonates (see
// zv::identity::ImpersonatedUserName); CurrentUserName() without one.
std::u16string ImpersonatedUserName();

}  // namespace zv::store
