/*
 * Finds resources such as strings in a table that a module carries as an exported ELF symbol, and
 * serves the Win32 resource calls from it. OpenTable checks a table once, after which the other
 * functions rely on its offsets without checking them again. For loaded modules ModuleTable adds
 * an index and keeps the result under a lock; tables read from a file or memory image are searched
 * by walking the entries. A resource handle is the address of its entry, and loaded data is a
 * pointer into the table, so both are good only while the module stays loaded.
 */
#include "platform/resources.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/loader.h"
#include "platform/strings.h"
#include "resources_internal.h"

namespace zv::res {
namespace {

// Copies the value out, because fields in the table need not be aligned for T.
template <class T>
T Read(const BYTE* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A string name at `offset`, or false when it does not fit in the table.
bool StringAt(const BYTE* base, size_t size, uint32_t offset, std::u16string* out) {
  // The offset is compared first so that the subtraction cannot wrap.
  if (offset > size || size - offset < 2) return false;
  uint16_t units = Read<uint16_t>(base + offset);
  // A name is a 16-bit count followed by that many UTF-16 units, without a terminator. With 10
  // bytes left, 8 follow the count, so at most 4 units fit.
  if ((size - offset - 2) / 2 < units) return false;
  if (out) {
    out->resize(units);
    std::memcpy(out->data(), base + offset + 2, units * 2u);
  }
  return true;
}

bool ParseId(std::u16string_view digits, WORD* id) {
  // Five digits at most keeps v within 99999, so it cannot overflow before the 16-bit test.
  // "00007" gives 7 and "65536" is refused.
  if (digits.empty() || digits.size() > 5) return false;
  uint32_t v = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  if (v > 0xFFFF) return false;
  *id = static_cast<WORD>(v);
  return true;
}

// The index's text of an entry's type or name field.
TableIndex::KeyText FieldKey(const Table& t, uint32_t field, bool isString) {
  // The leading mark separates ids from names: id 97 becomes "#a" and the name "a" becomes "$a".
  // The id is stored as a single character, not as digits.
  if (!isString) return TableIndex::KeyText{u'#', static_cast<char16_t>(field)};
  std::u16string s;
  // The result is not tested because OpenTable has already checked this offset.
  StringAt(t.base, t.size, field, &s);
  for (char16_t& c : s) c = zv::ToLower(c);
  return u'$' + s;
}

// The index's text of a key asked for.
TableIndex::KeyText KeyText(const Key& key) {
  // Has to build the same text as FieldKey, or indexed lookups would miss. Names are lowered in
  // both, which makes the lookup ignore case.
  if (!key.isString) return TableIndex::KeyText{u'#', static_cast<char16_t>(key.id)};
  std::u16string s = key.name;
  for (char16_t& c : s) c = zv::ToLower(c);
  return u'$' + s;
}

// The comparison used when walking a table. An id and a name are never equal, even when the name
// consists of digits.
bool EntryMatches(const Table& t, uint32_t field, bool isString, const Key& key) {
  if (isString != key.isString) return false;
  if (!isString) return field == key.id;
  std::u16string s;
  return StringAt(t.base, t.size, field, &s) && zv::EqualsI(s, key.name);
}

// The checked and indexed tables of loaded modules, by address and size.
std::mutex& KeptTablesLock() {
  // Allocated and not destroyed, so it can still be used while the process shuts down.
  static auto* m = new std::mutex;
  return *m;
}

// Must be used with KeptTablesLock held.
std::map<std::pair<const void*, size_t>, Table>& KeptTables() {
  static auto* kept = new std::map<std::pair<const void*, size_t>, Table>;
  return *kept;
}

// The language order of FindResourceW: neutral, English (United States),
// then any.
bool IsNeutralRequest(WORD language) { return PRIMARYLANGID(language) == LANG_NEUTRAL; }

// ---------------------------------------------------------------------------
// Module images

using Reader = std::function<bool(uint64_t offset, void* out, size_t n)>;

// Avoids adding offset and length, which could wrap: offset 8 with length 2^64-4 sums to 4 and
// would seem to fit in 16, but here the length is compared with the 8 bytes left.
bool InRange(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

DWORD ReadTableFromImage(const Reader& read, uint64_t fileSize, std::vector<BYTE>* table) {
  Elf64_Ehdr eh;
  if (fileSize < sizeof eh || !read(0, &eh, sizeof eh)) return ERROR_BAD_EXE_FORMAT;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return ERROR_BAD_EXE_FORMAT;
  // An image without section headers is well formed but offers no way to find the table, so it
  // counts as having no resources rather than as a bad image.
  if (eh.e_shoff == 0 || eh.e_shnum == 0) return ERROR_RESOURCE_DATA_NOT_FOUND;
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || !InRange(eh.e_shoff, uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr), fileSize))
    return ERROR_BAD_EXE_FORMAT;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!read(eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return ERROR_BAD_EXE_FORMAT;

  // Comparing the terminator as well stops a longer symbol name that begins the same way from
  // matching.
  const size_t nameLength = sizeof kTableSymbol;  // with the terminator
  for (const Elf64_Shdr& dynsym : sections) {
    if (dynsym.sh_type != SHT_DYNSYM || dynsym.sh_entsize != sizeof(Elf64_Sym)) continue;
    if (dynsym.sh_link >= sections.size()) continue;
    // A symbol section's sh_link gives the section that holds its names. Symbol sections with
    // unusable links or ranges are passed over, not treated as errors.
    const Elf64_Shdr& strtab = sections[dynsym.sh_link];
    if (strtab.sh_type != SHT_STRTAB || !InRange(strtab.sh_offset, strtab.sh_size, fileSize) ||
        !InRange(dynsym.sh_offset, dynsym.sh_size, fileSize))
      continue;
    std::vector<char> names(strtab.sh_size);
    std::vector<Elf64_Sym> symbols(dynsym.sh_size / sizeof(Elf64_Sym));
    if (!read(strtab.sh_offset, names.data(), names.size()) ||
        !read(dynsym.sh_offset, symbols.data(), symbols.size() * sizeof(Elf64_Sym)))
      continue;
    for (const Elf64_Sym& sym : symbols) {
      if (sym.st_name >= names.size() || names.size() - sym.st_name < nameLength ||
          std::memcmp(names.data() + sym.st_name, kTableSymbol, nameLength) != 0)
        continue;
      // An undefined symbol is a reference to another module's table. Reserved section numbers
      // fall outside the list and are skipped as well.
      if (sym.st_shndx == SHN_UNDEF || sym.st_shndx >= sections.size()) continue;
      const Elf64_Shdr& home = sections[sym.st_shndx];
      // A section without file contents has no bytes to read, and the symbol must lie wholly
      // inside its section.
      if (home.sh_type == SHT_NOBITS || sym.st_value < home.sh_addr ||
          !InRange(sym.st_value - home.sh_addr, sym.st_size, home.sh_size))
        return ERROR_INVALID_DATA;
      // Turns the symbol's address into a file position: with the section at address 0x2000 and
      // file offset 0x1000, a symbol at 0x2040 is read from 0x1040.
      uint64_t offset = home.sh_offset + (sym.st_value - home.sh_addr);
      // The first test catches a sum that wrapped around.
      if (offset < home.sh_offset || !InRange(offset, sym.st_size, fileSize) || sym.st_size < sizeof(TableHeader))
        return ERROR_INVALID_DATA;
      table->resize(sym.st_size);
      if (!read(offset, table->data(), table->size())) return ERROR_INVALID_DATA;
      Table t;
      // Checked on the copy just read, so the caller receives either a valid table or an empty
      // vector.
      if (DWORD rc = OpenTable(table->data(), table->size(), &t); rc != ERROR_SUCCESS) {
        table->clear();
        return rc;
      }
      // Drops bytes of the symbol beyond the size given in the table's header.
      table->resize(t.size);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_RESOURCE_DATA_NOT_FOUND;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables

DWORD OpenTable(const void* data, size_t size, Table* out) {
  const BYTE* base = static_cast<const BYTE*>(data);
  if (!base || size < sizeof(TableHeader)) return ERROR_INVALID_DATA;
  TableHeader h = Read<TableHeader>(base);
  // The header may be larger than the structure known here, but the stated total must cover it and
  // fit in the memory given.
  if (h.magic != kTableMagic || h.version != kTableVersion || h.headerSize < sizeof(TableHeader) ||
      h.totalSize > size || h.totalSize < h.headerSize)
    return ERROR_INVALID_DATA;
  // From here on every offset is held to the table's own size, not to the larger buffer around it.
  size = h.totalSize;
  // Dividing the space left by the entry size avoids the overflow that multiplying entryCount
  // could cause.
  if (h.entryOffset % 4 != 0 || h.entryOffset > size || (size - h.entryOffset) / sizeof(TableEntry) < h.entryCount)
    return ERROR_INVALID_DATA;
  // The null index makes FindEntry walk the entries; ModuleTable fills it in for loaded modules.
  Table t{base, size, h.entryCount, h.entryOffset, nullptr};
  for (uint32_t i = 0; i < t.count; ++i) {
    TableEntry e = t.Entry(i);
    // The field is an offset to a name or a 16-bit id, depending on the flag. Checking every entry
    // now is what lets later code ignore the result of StringAt.
    if ((e.flags & kTypeIsString) ? !StringAt(base, size, e.type, nullptr) : e.type > 0xFFFF) return ERROR_INVALID_DATA;
    if ((e.flags & kNameIsString) ? !StringAt(base, size, e.name, nullptr) : e.name > 0xFFFF) return ERROR_INVALID_DATA;
    if (e.dataOffset % 4 != 0 || !InRange(e.dataOffset, e.dataSize, size)) return ERROR_INVALID_DATA;
  }
  *out = t;
  return ERROR_SUCCESS;
}

// The index is not checked, so it has to be below count.
TableEntry Table::Entry(uint32_t index) const {
  return Read<TableEntry>(base + entryOffset + size_t{index} * sizeof(TableEntry));
}

const BYTE* Table::EntryAddress(uint32_t index) const { return base + entryOffset + size_t{index} * sizeof(TableEntry); }

// The reverse of EntryAddress, and the check on handles that come from callers. A pointer outside
// the entries or into the middle of one is refused.
bool Table::IndexOf(const void* entry, uint32_t* index) const {
  const BYTE* p = static_cast<const BYTE*>(entry);
  const BYTE* first = base + entryOffset;
  if (p < first || p >= first + size_t{count} * sizeof(TableEntry)) return false;
  size_t delta = static_cast<size_t>(p - first);
  if (delta % sizeof(TableEntry) != 0) return false;
  *index = static_cast<uint32_t>(delta / sizeof(TableEntry));
  return true;
}

// Meant for entries with kNameIsString set; otherwise the field holds an id and not an offset.
std::u16string Table::NameOf(uint32_t index) const {
  TableEntry e = Entry(index);
  std::u16string s;
  StringAt(base, size, e.name, &s);
  return s;
}

Key MakeKey(LPCWSTR s) {
  Key k;
  if (IS_INTRESOURCE(s)) {
    k.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(s));
    return k;
  }
  std::u16string_view v(s);
  // "#123" means id 123. When the digits do not parse, as in "#70000", the whole text including
  // the mark is taken as a name.
  if (!v.empty() && v[0] == u'#' && ParseId(v.substr(1), &k.id)) return k;
  k.isString = true;
  k.name = zv::ToUpper(v);
  return k;
}

DWORD FindEntry(const Table& t, const Key& type, const Key& name, WORD language, uint32_t* index) {
  bool typeSeen = false;
  std::vector<uint32_t> walked;
  const std::vector<uint32_t>* kept = nullptr;
  if (t.index) {
    // The index gives the same result as the walk below: the matching entries in table order, and
    // whether the type exists at all.
    const TableIndex& x = *t.index;
    if (auto ty = x.types.find(KeyText(type)); ty != x.types.end()) {
      typeSeen = true;
      if (!name.isString) {
        // The type's number sits above the 16 bits of the id: type number 2 with id 5 is looked up
        // as 0x20005.
        if (auto it = x.byId.find(uint64_t{ty->second} << 16 | name.id); it != x.byId.end()) kept = &it->second;
      } else if (auto it = x.byName.find({ty->second, KeyText(name)}); it != x.byName.end()) {
        kept = &it->second;
      }
    }
  } else {
    for (uint32_t i = 0; i < t.count; ++i) {
      TableEntry e = t.Entry(i);
      if (!EntryMatches(t, e.type, (e.flags & kTypeIsString) != 0, type)) continue;
      typeSeen = true;
      if (EntryMatches(t, e.name, (e.flags & kNameIsString) != 0, name)) walked.push_back(i);
    }
  }
  const std::vector<uint32_t>& found = kept ? *kept : walked;
  // typeSeen decides which error the caller gets: a missing name within a known type, or an
  // unknown type.
  if (found.empty()) return typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
  auto pick = [&](WORD wanted) {
    for (uint32_t i : found)
      if (t.Entry(i).language == wanted) {
        *index = i;
        return true;
      }
    return false;
  };
  // Just the primary language is tested. When neither neutral nor English (United States) is
  // there, the first entry in the table is taken, so a neutral request succeeds once the name
  // exists.
  if (IsNeutralRequest(language)) {
    if (pick(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)) || pick(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)))
      return ERROR_SUCCESS;
    *index = found.front();
    return ERROR_SUCCESS;
  }
  // Goes from exact to general: for Canadian French, 0x0C0C, then 0x000C, then 0. Unlike a neutral
  // request, this one fails when none of them is present.
  if (pick(language) || pick(MAKELANGID(PRIMARYLANGID(language), SUBLANG_NEUTRAL)) ||
      pick(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)))
    return ERROR_SUCCESS;
  return ERROR_RESOURCE_LANG_NOT_FOUND;
}

DWORD ModuleTable(HMODULE module, Table* out) {
  FARPROC proc = GetProcAddress(module, kTableSymbol);
  if (!proc) return GetLastError() == ERROR_MOD_NOT_FOUND ? ERROR_MOD_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND;
  const void* data = reinterpret_cast<const void*>(proc);
  // The symbol's size bounds the table; without it the header has the say.
  size_t size = 0;
  Dl_info info;
  void* extra = nullptr;
  // dladdr1 reports the nearest symbol, so its size is used only when it starts exactly at the
  // table.
  if (dladdr1(data, &info, &extra, RTLD_DL_SYMENT) && extra && info.dli_saddr == data)
    size = static_cast<const ElfW(Sym)*>(extra)->st_size;
  if (size == 0) {
    TableHeader h;
    std::memcpy(&h, data, sizeof h);
    size = h.totalSize;
  }
  // Held from the lookup until the table is stored, so two threads do not check and index the same
  // module at once.
  std::lock_guard<std::mutex> lock(KeptTablesLock());
  std::map<std::pair<const void*, size_t>, Table>& kept = KeptTables();
  if (auto it = kept.find({data, size}); it != kept.end()) {
    *out = it->second;
    return ERROR_SUCCESS;
  }
  Table t;
  // A failed check is not remembered; the next call for the module tries again.
  if (DWORD rc = OpenTable(data, size, &t); rc != ERROR_SUCCESS) return rc;
  auto index = std::make_shared<TableIndex>();
  for (uint32_t i = 0; i < t.count; ++i) {
    TableEntry e = t.Entry(i);
    const uint32_t next = static_cast<uint32_t>(index->types.size());
    // A new type gets the next free number, while one already present keeps its own, as
    // try_emplace leaves existing entries alone.
    const uint32_t type =
        index->types.try_emplace(FieldKey(t, e.type, (e.flags & kTypeIsString) != 0), next).first->second;
    // Entries are appended in table order, which FindEntry relies on when it falls back to the
    // first one.
    if (e.flags & kNameIsString)
      index->byName[{type, FieldKey(t, e.name, true)}].push_back(i);
    else
      index->byId[uint64_t{type} << 16 | e.name].push_back(i);
  }
  // The index is shared by copies of the Table, so those already handed out keep it after
  // ForgetModuleTables.
  t.index = std::move(index);
  kept[{data, size}] = t;
  *out = t;
  return ERROR_SUCCESS;
}

// Kept tables are recognised by address and size alone, so they have to be dropped before another
// module can be loaded at the same address.
void ForgetModuleTables() {
  std::lock_guard<std::mutex> lock(KeptTablesLock());
  KeptTables().clear();
}

DWORD FindInTable(const void* table, size_t size, LPCWSTR type, LPCWSTR name, WORD language, const BYTE** data,
                  DWORD* dataSize) {
  if (!type || !name) return ERROR_INVALID_PARAMETER;
  // This table has no index and is checked on each call. The data pointer returned leads into the
  // caller's own memory.
  Table t;
  if (DWORD rc = OpenTable(table, size, &t); rc != ERROR_SUCCESS) return rc;
  uint32_t index = 0;
  if (DWORD rc = FindEntry(t, MakeKey(type), MakeKey(name), language, &index); rc != ERROR_SUCCESS) return rc;
  TableEntry e = t.Entry(index);
  if (data) *data = t.base + e.dataOffset;
  if (dataSize) *dataSize = e.dataSize;
  return ERROR_SUCCESS;
}

DWORD ReadImageTable(const void* image, size_t size, std::vector<BYTE>* table) {
  table->clear();
  const BYTE* bytes = static_cast<const BYTE*>(image);
  // Memory counterpart of the file reader below, so both kinds of image go through the same
  // parser.
  Reader read = [&](uint64_t offset, void* out, size_t n) {
    if (!InRange(offset, n, size)) return false;
    if (n) std::memcpy(out, bytes + offset, n);
    return true;
  };
  return ReadTableFromImage(read, size, table);
}

DWORD ReadFileTable(const std::filesystem::path& hostPath, std::vector<BYTE>* table) {
  table->clear();
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ERROR_FILE_NOT_FOUND;
  struct stat st;
  // Only regular files are accepted, because the size from fstat bounds the reads.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ERROR_FILE_NOT_FOUND;
  }
  Reader read = [&](uint64_t offset, void* out, size_t n) {
    BYTE* p = static_cast<BYTE*>(out);
    // pread may deliver less than asked, so it is repeated until n bytes are there. An early end
    // of file counts as failure, just like an error.
    while (n > 0) {
      ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
      offset += static_cast<uint64_t>(got);
    }
    return true;
  };
  DWORD rc = ReadTableFromImage(read, static_cast<uint64_t>(st.st_size), table);
  ::close(fd);
  return rc;
}

}  // namespace zv::res

// ===========================================================================
// Win32 entry points
// ===========================================================================

using namespace zv::res;

namespace {

template <class T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// A narrow type or name as the wide argument it stands for (ids stay ids).
struct WideName {
  explicit WideName(LPCSTR s) {
    // Ids and null pass through unchanged, which leaves the null check to the wide function.
    if (!s || IS_INTRESOURCE(s)) {
      ptr = reinterpret_cast<LPCWSTR>(s);
    } else {
      text = zv::MultiByteToU16(CP_ACP, s);
      // ptr leads into this object's own text, so the object must stay in place for as long as ptr
      // is used.
      ptr = text.c_str();
    }
  }
  std::u16string text;
  LPCWSTR ptr;
};

// The entry hResInfo stands for in the module's table.
DWORD ResolveEntry(HMODULE module, HRSRC info, Table* t, TableEntry* entry) {
  if (DWORD rc = ModuleTable(module, t); rc != ERROR_SUCCESS) return rc;
  uint32_t index = 0;
  // Catches handles found in another module, whose addresses lie outside this table.
  if (!info || !t->IndexOf(info, &index)) return ERROR_INVALID_HANDLE;
  *entry = t->Entry(index);
  return ERROR_SUCCESS;
}

// String uID of the module's string tables.
DWORD FindString(HMODULE module, UINT id, const char16_t** text, size_t* length) {
  Table t;
  if (DWORD rc = ModuleTable(module, &t); rc != ERROR_SUCCESS) return rc;
  // Strings are stored in blocks of 16, numbered from 1: id 35 is in block 3, at position 3.
  const WORD block = static_cast<WORD>(((id & 0xFFFF) >> 4) + 1);
  uint32_t index = 0;
  if (DWORD rc = FindEntry(t, MakeKey(RT_STRING), MakeKey(MAKEINTRESOURCEW(block)), 0, &index); rc != ERROR_SUCCESS)
    return ERROR_RESOURCE_NAME_NOT_FOUND;
  TableEntry e = t.Entry(index);
  const BYTE* p = t.base + e.dataOffset;
  size_t left = e.dataSize;
  for (UINT i = 0;; ++i) {
    // Each string in the block is a 16-bit length and its units, so earlier ones have to be
    // stepped over to reach the wanted one. A block that ends early does not contain it.
    if (left < 2) return ERROR_RESOURCE_NAME_NOT_FOUND;
    uint16_t units;
    std::memcpy(&units, p, 2);
    if ((left - 2) / 2 < units) return ERROR_INVALID_DATA;
    if (i == (id & 15)) {
      // An empty slot looks the same as an empty string, and both are reported as not found.
      if (units == 0) return ERROR_RESOURCE_NAME_NOT_FOUND;
      *text = reinterpret_cast<const char16_t*>(p + 2);
      *length = units;
      return ERROR_SUCCESS;
    }
    p += 2 + units * 2u;
    left -= 2 + units * 2u;
  }
}

}  // namespace

HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
  if (!lpType || !lpName) return Fail(ERROR_INVALID_PARAMETER, HRSRC{});
  Table t;
  if (DWORD rc = ModuleTable(hModule, &t); rc != ERROR_SUCCESS) return Fail(rc, HRSRC{});
  uint32_t index = 0;
  if (DWORD rc = FindEntry(t, MakeKey(lpType), MakeKey(lpName), wLanguage, &index); rc != ERROR_SUCCESS)
    return Fail(rc, HRSRC{});
  // The entry's address serves as the handle; ResolveEntry turns it back into an index. The cast
  // removes const for the type alone.
  return reinterpret_cast<HRSRC>(const_cast<BYTE*>(t.EntryAddress(index)));
}

HRSRC FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
  WideName type(lpType), name(lpName);
  return FindResourceExW(hModule, type.ptr, name.ptr, wLanguage);
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  // This call takes the name before the type, the reverse of FindResourceExW.
  return FindResourceExW(hModule, lpType, lpName, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  WideName type(lpType), name(lpName);
  return FindResourceExW(hModule, type.ptr, name.ptr, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
  Table t;
  TableEntry e;
  if (DWORD rc = ResolveEntry(hModule, hResInfo, &t, &e); rc != ERROR_SUCCESS) return Fail(rc, HGLOBAL{});
  // Points straight at the module's data; nothing is allocated or copied.
  return const_cast<BYTE*>(t.base + e.dataOffset);
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  Table t;
  TableEntry e;
  if (DWORD rc = ResolveEntry(hModule, hResInfo, &t, &e); rc != ERROR_SUCCESS) return Fail(rc, DWORD{0});
  return e.dataSize;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0) return Fail(ERROR_INVALID_PARAMETER, 0);
  const char16_t* text = nullptr;
  size_t length = 0;
  if (DWORD rc = FindString(hInstance, uID, &text, &length); rc != ERROR_SUCCESS) {
    if (cchBufferMax > 0) lpBuffer[0] = 0;
    return Fail(rc, 0);
  }
  // With a zero size the caller gets a pointer to the text in the table instead of a copy. That
  // text has no terminator, so the returned length is needed to read it.
  if (cchBufferMax == 0) {
    std::memcpy(lpBuffer, &text, sizeof text);  // lpBuffer is an LPCWSTR*
    return static_cast<int>(length);
  }
  // One unit is kept for the terminator: "hello" into a buffer of 4 gives "hel" and returns 3.
  size_t n = std::min(length, static_cast<size_t>(cchBufferMax) - 1);
  std::memcpy(lpBuffer, text, n * sizeof(char16_t));
  lpBuffer[n] = 0;
  return static_cast<int>(n);
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  // Zero is refused here, since there is no narrow text in the table to point to.
  if (!lpBuffer || cchBufferMax <= 0) return Fail(ERROR_INVALID_PARAMETER, 0);
  const char16_t* text = nullptr;
  size_t length = 0;
  if (DWORD rc = FindString(hInstance, uID, &text, &length); rc != ERROR_SUCCESS) {
    lpBuffer[0] = 0;
    return Fail(rc, 0);
  }
  std::string narrow = zv::U16ToMultiByte(CP_ACP, std::u16string_view(text, length));
  // The limit counts bytes of the converted text, not characters of the stored one.
  size_t n = std::min(narrow.size(), static_cast<size_t>(cchBufferMax) - 1);
  std::memcpy(lpBuffer, narrow.data(), n);
  lpBuffer[n] = 0;
  return static_cast<int>(n);
}

BOOL EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam) {
  if (!lpType || !lpEnumFunc) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  Table t;
  if (DWORD rc = ModuleTable(hModule, &t); rc != ERROR_SUCCESS) return Fail(rc, FALSE);
  const Key type = MakeKey(lpType);
  std::vector<uint32_t> seen;  // one call per name, whatever its languages
  for (uint32_t i = 0; i < t.count; ++i) {
    TableEntry e = t.Entry(i);
    if (!EntryMatches(t, e.type, (e.flags & kTypeIsString) != 0, type)) continue;
    bool repeated = false;
    for (uint32_t j : seen) {
      TableEntry o = t.Entry(j);
      // The name fields can be compared as numbers only when both are ids. For strings they are
      // offsets, and equal names may be stored at different places.
      if ((o.flags & kNameIsString) == (e.flags & kNameIsString) &&
          ((e.flags & kNameIsString) ? zv::EqualsI(t.NameOf(j), t.NameOf(i)) : o.name == e.name))
        repeated = true;
    }
    if (repeated) continue;
    seen.push_back(i);
    // Lives for one pass of the loop, so the callback has to copy a name it wants to keep.
    std::u16string text;
    LPWSTR name = MAKEINTRESOURCEW(e.name);
    if (e.flags & kNameIsString) {
      text = t.NameOf(i);
      name = text.data();
    }
    // A callback that returns FALSE ends the enumeration, which is reported as a failure with its
    // own error code.
    if (!lpEnumFunc(hModule, lpType, name, lParam)) return Fail(ERROR_RESOURCE_ENUM_USER_STOP, FALSE);
  }
  if (seen.empty()) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, FALSE);
  return TRUE;
}

BOOL EnumResourceLanguagesW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, ENUMRESLANGPROCW lpEnumFunc,
                            LONG_PTR lParam) {
  if (!lpType || !lpName || !lpEnumFunc) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  Table t;
  if (DWORD rc = ModuleTable(hModule, &t); rc != ERROR_SUCCESS) return Fail(rc, FALSE);
  const Key type = MakeKey(lpType);
  const Key name = MakeKey(lpName);
  // The two flags tell an unknown type from a known type without this name, matching the errors of
  // FindEntry.
  bool typeSeen = false;
  bool nameSeen = false;
  std::vector<uint16_t> seen;  // one call per language
  for (uint32_t i = 0; i < t.count; ++i) {
    TableEntry e = t.Entry(i);
    if (!EntryMatches(t, e.type, (e.flags & kTypeIsString) != 0, type)) continue;
    typeSeen = true;
    if (!EntryMatches(t, e.name, (e.flags & kNameIsString) != 0, name)) continue;
    nameSeen = true;
    if (std::find(seen.begin(), seen.end(), e.language) != seen.end()) continue;
    seen.push_back(e.language);
    // The callback receives the type and name just as the caller passed them, not their converted
    // keys.
    if (!lpEnumFunc(hModule, lpType, lpName, e.language, lParam)) return Fail(ERROR_RESOURCE_ENUM_USER_STOP, FALSE);
  }
  if (!typeSeen) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, FALSE);
  if (!nameSeen) return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, FALSE);
  return TRUE;
}
