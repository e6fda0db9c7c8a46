#include "platform/verinfo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "resources_internal.h"

namespace zv::ver {
namespace {

constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";
constexpr char16_t kEmptyText[] = u"";

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

struct Node {
  size_t end = 0;  // start + wLength
  bool text = false;
  std::u16string key;
  size_t valueStart = 0;
  size_t valueBytes = 0;
  size_t childrenStart = 0;
};

// The node at `start`, which must lie inside [start, limit).
bool ParseNode(const BYTE* b, size_t limit, size_t start, Node* n) {
  if (start > limit || limit - start < sizeof(NodeHeader)) return false;
  NodeHeader h;
  std::memcpy(&h, b + start, sizeof h);
  if (h.wLength < sizeof(NodeHeader) || h.wLength > limit - start) return false;
  n->end = start + h.wLength;
  n->text = h.wType == 1;
  n->key.clear();
  size_t pos = start + sizeof(NodeHeader);
  for (;;) {
    if (n->end - pos < 2) return false;  // the key is not terminated
    char16_t c;
    std::memcpy(&c, b + pos, 2);
    pos += 2;
    if (c == 0) break;
    n->key += c;
  }
  n->valueStart = std::min(Align4(pos), n->end);
  n->valueBytes = n->text ? size_t{h.wValueLength} * 2 : h.wValueLength;
  if (n->valueBytes > n->end - n->valueStart) {
    // Some writers count text values in bytes; the terminator check below
    // still keeps a text inside the node.
    if (!n->text) return false;
    n->valueBytes = n->end - n->valueStart;
  }
  n->childrenStart = std::min(Align4(n->valueStart + n->valueBytes), n->end);
  return true;
}

// Splits "\a\b" into its keys.
std::vector<std::u16string_view> Keys(std::u16string_view path) {
  std::vector<std::u16string_view> keys;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find(u'\\', pos);
    if (next == std::u16string_view::npos) next = path.size();
    if (next > pos) keys.push_back(path.substr(pos, next - pos));
    pos = next + 1;
  }
  return keys;
}

}  // namespace

DWORD Query(const void* block, size_t size, std::u16string_view subBlock, QueryResult* result) {
  const BYTE* b = static_cast<const BYTE*>(block);
  if (!b || !result) return ERROR_INVALID_PARAMETER;
  Node node;
  if (!ParseNode(b, size, 0, &node) || node.key != kRootKey) return ERROR_INVALID_DATA;
  std::vector<std::u16string_view> keys = Keys(subBlock);
  if (keys.empty()) {
    VS_FIXEDFILEINFO info;
    if (node.text || node.valueBytes != sizeof info) return ERROR_INVALID_DATA;
    std::memcpy(&info, b + node.valueStart, sizeof info);
    if (info.dwSignature != VS_FFI_SIGNATURE) return ERROR_INVALID_DATA;
    *result = QueryResult{b + node.valueStart, static_cast<UINT>(sizeof info), false, node.valueStart};
    return ERROR_SUCCESS;
  }
  for (std::u16string_view key : keys) {
    size_t pos = node.childrenStart;
    Node child;
    bool found = false;
    while (!found && node.end - pos >= sizeof(NodeHeader)) {
      if (!ParseNode(b, node.end, pos, &child)) return ERROR_INVALID_DATA;
      found = zv::EqualsI(child.key, key);
      pos = Align4(child.end);
      if (pos > node.end) break;
    }
    if (!found) return ERROR_RESOURCE_TYPE_NOT_FOUND;
    node = std::move(child);
  }
  if (!node.text) {
    *result = QueryResult{b + node.valueStart, static_cast<UINT>(node.valueBytes), false, node.valueStart};
    return ERROR_SUCCESS;
  }
  if (node.valueBytes < 2) {
    *result = QueryResult{reinterpret_cast<const BYTE*>(kEmptyText), 0, true, node.valueStart};
    return ERROR_SUCCESS;
  }
  // A text must be terminated inside its value.
  for (size_t i = 0; i + 2 <= node.valueBytes; i += 2) {
    char16_t c;
    std::memcpy(&c, b + node.valueStart + i, 2);
    if (c == 0) {
      *result = QueryResult{b + node.valueStart, static_cast<UINT>(i / 2 + 1), true, node.valueStart};
      return ERROR_SUCCESS;
    }
  }
  return ERROR_INVALID_DATA;
}

}  // namespace zv::ver

// ===========================================================================
// Win32 entry points
// ===========================================================================

namespace {

using zv::ver::kAnsiAreaMagic;

constexpr size_t kAreaHeader = 16;  // magic, wLength, ~wLength, reserved

template <class T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

// The bytes of a file's version resource (at most 0xFFFF, the largest block).
DWORD VersionResource(LPCWSTR fileName, std::vector<BYTE>* out) {
  if (!fileName || !*fileName) return ERROR_INVALID_PARAMETER;
  std::u16string name(fileName);
  if (name.find_first_of(u"\\/:") == std::u16string::npos) name = zv::fs::SystemDirectory() + u"\\" + name;
  std::vector<BYTE> table;
  std::filesystem::path host = zv::fs::ToHostPath(name);
  DWORD rc = host.empty() ? ERROR_FILE_NOT_FOUND : zv::res::ReadFileTable(host, &table);
  if (rc == ERROR_FILE_NOT_FOUND && zv::EqualsI(name, zv::loader::HostImagePath())) {
    zv::res::Table t;
    rc = zv::res::ModuleTable(nullptr, &t);
    if (rc == ERROR_SUCCESS) table.assign(t.base, t.base + t.size);
  }
  if (rc != ERROR_SUCCESS) return rc;
  const BYTE* data = nullptr;
  DWORD size = 0;
  rc = zv::res::FindInTable(table.data(), table.size(), RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO),
                            MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), &data, &size);
  if (rc == ERROR_RESOURCE_NAME_NOT_FOUND || rc == ERROR_RESOURCE_LANG_NOT_FOUND) rc = ERROR_RESOURCE_TYPE_NOT_FOUND;
  if (rc != ERROR_SUCCESS) return rc;
  if (size < sizeof(zv::ver::NodeHeader)) return ERROR_INVALID_DATA;
  out->assign(data, data + std::min<DWORD>(size, 0xFFFF));
  return ERROR_SUCCESS;
}

DWORD BufferSize(size_t blockBytes) { return static_cast<DWORD>(Align4(blockBytes) + kAreaHeader + 2 * blockBytes); }

std::u16string FromAnsi(LPCSTR s) { return s ? zv::MultiByteToU16(CP_ACP, s) : std::u16string(); }

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  std::vector<BYTE> block;
  if (DWORD rc = VersionResource(lptstrFilename, &block); rc != ERROR_SUCCESS) return Fail(rc, DWORD{0});
  return BufferSize(block.size());
}

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (!lptstrFilename) {
    if (lpdwHandle) *lpdwHandle = 0;
    return Fail(ERROR_INVALID_PARAMETER, DWORD{0});
  }
  return GetFileVersionInfoSizeW(FromAnsi(lptstrFilename).c_str(), lpdwHandle);
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  if (!lpData) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (dwLen < sizeof(zv::ver::NodeHeader)) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::vector<BYTE> block;
  if (DWORD rc = VersionResource(lptstrFilename, &block); rc != ERROR_SUCCESS) return Fail(rc, FALSE);
  BYTE* out = static_cast<BYTE*>(lpData);
  const size_t copied = std::min<size_t>(block.size(), dwLen);
  std::memcpy(out, block.data(), copied);
  // The block never claims more than the buffer holds.
  WORD length;
  std::memcpy(&length, out, sizeof length);
  if (length > copied) {
    length = static_cast<WORD>(copied);
    std::memcpy(out, &length, sizeof length);
  }
  if (dwLen >= BufferSize(length)) {
    const uint32_t area[4] = {kAnsiAreaMagic, length, ~uint32_t{length}, 0};
    std::memcpy(out + Align4(length), area, sizeof area);
  }
  return TRUE;
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData) {
  if (!lptstrFilename) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  return GetFileVersionInfoW(FromAnsi(lptstrFilename).c_str(), dwHandle, dwLen, lpData);
}

BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (!pBlock || !lpSubBlock || !lplpBuffer) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  WORD length;
  std::memcpy(&length, pBlock, sizeof length);
  zv::ver::QueryResult r;
  if (DWORD rc = zv::ver::Query(pBlock, length, lpSubBlock, &r); rc != ERROR_SUCCESS) return Fail(rc, FALSE);
  *lplpBuffer = const_cast<BYTE*>(r.value);
  if (puLen) *puLen = r.length;
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (!pBlock || !lpSubBlock || !lplpBuffer) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  WORD length;
  std::memcpy(&length, pBlock, sizeof length);
  zv::ver::QueryResult r;
  if (DWORD rc = zv::ver::Query(pBlock, length, FromAnsi(lpSubBlock), &r); rc != ERROR_SUCCESS)
    return Fail(rc, FALSE);
  if (!r.text || r.length == 0) {
    *lplpBuffer = const_cast<BYTE*>(r.text ? reinterpret_cast<const BYTE*>("") : r.value);
    if (puLen) *puLen = r.length;
    return TRUE;
  }
  BYTE* block = static_cast<BYTE*>(const_cast<void*>(pBlock));
  uint32_t area[4];
  std::memcpy(area, block + Align4(length), sizeof area);
  if (area[0] != kAnsiAreaMagic || area[1] != length || area[2] != ~uint32_t{length})
    return Fail(ERROR_INVALID_DATA, FALSE);
  // Each text gets the slot at twice its offset: 4 bytes per UTF-16 unit,
  // which holds any ANSI code page's form of it.
  char* slot = reinterpret_cast<char*>(block + Align4(length) + kAreaHeader + 2 * r.offset);
  const size_t capacity = size_t{r.length} * 4;
  std::u16string text(r.length - 1, u'\0');
  std::memcpy(text.data(), r.value, text.size() * 2);
  std::string narrow = zv::U16ToMultiByte(CP_ACP, text);
  if (narrow.size() >= capacity) narrow.resize(capacity - 1);
  std::memcpy(slot, narrow.c_str(), narrow.size() + 1);
  *lplpBuffer = slot;
  if (puLen) *puLen = static_cast<UINT>(narrow.size() + 1);
  return TRUE;
}
