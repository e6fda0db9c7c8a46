// Model-data cache files: keyed to their model file, checked before use,
// replaced atomically.
#include "framework/modeldata/model_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/modeldata/file_replace.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/strings.h"

namespace {

// Limits the whole cache file name, including the hash and the extension.
constexpr size_t kMaxCacheName = 259;

// Closes a file handle on every way out.
class CFileHandle {
 public:
  explicit CFileHandle(HANDLE h) : m_h(h) {}
  ~CFileHandle() { Close(); }
  // Copying is ruled out because two owners would close the same handle twice.
  CFileHandle(const CFileHandle&) = delete;
  CFileHandle& operator=(const CFileHandle&) = delete;
  bool IsValid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
  HANDLE Get() const { return m_h; }
  // The handle is marked invalid after closing, so the destructor does nothing after an explicit
  // close.
  void Close() {
    if (IsValid()) CloseHandle(m_h);
    m_h = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE m_h;
};

// Reads exactly cb bytes; false on an error or a short read.
bool ReadExact(HANDLE h, void* p, size_t cb) {
  BYTE* dst = static_cast<BYTE*>(p);
  while (cb) {
    DWORD chunk = cb > 0x40000000u ? 0x40000000u : static_cast<DWORD>(cb);
    DWORD done = 0;
    if (!ReadFile(h, dst, chunk, &done, nullptr)) return false;
    if (done == 0) {
      // At the end of a file ReadFile succeeds with 0 bytes and reports no failure, so an error is
      // set here for callers that log it.
      SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    dst += done;
    cb -= done;
  }
  return true;
}

// Joins a folder and a name with the folder's own separator (a host folder
// starting with "/" keeps slashes).
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
  // "/var/c" and "a.bin" give "/var/c/a.bin", while "C:\c" gets a backslash. A separator already
  // at the end is not doubled, and an empty folder leaves the name alone.
  std::u16string path = folder;
  char16_t sep = (!folder.empty() && folder[0] == u'/') ? u'/' : u'\\';
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += sep;
  return path + name;
}

// Paths compare without case and with either separator.
bool SamePath(std::u16string_view a, std::u16string_view b) {
  // Equal lengths are needed for the loop, which uses one index for both. "C:/m/a.xml" and
  // "c:\M\A.XML" are the same path here.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] == u'/' ? u'\\' : zv::ToUpper(a[i]);
    char16_t y = b[i] == u'/' ? u'\\' : zv::ToUpper(b[i]);
    if (x != y) return false;
  }
  return true;
}

// Creates a folder and any missing folders above it.
bool EnsureFolder(const std::u16string& folder, int depth = 0) {
  if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
  DWORD attrs = GetFileAttributesW(folder.c_str());
  // Creation also fails when the name exists, which is fine for a folder but not for a file.
  if (attrs != INVALID_FILE_ATTRIBUTES) return (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Only a missing path is worth another try; for other errors, creating the parents would not
  // help.
  if (GetLastError() != ERROR_PATH_NOT_FOUND && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  size_t sep = folder.find_last_of(u"\\/");
  if (depth > 64 || sep == std::u16string::npos || sep == 0) return false;
  // The parent must exist before the folder can be created: for "C:\a\b" with neither present, the
  // inner call makes "C:\a" and this one then adds "b".
  return EnsureFolder(folder.substr(0, sep), depth + 1) && CreateDirectoryW(folder.c_str(), nullptr);
}

std::string ScopeName(const char* pszClass, const char* pszMethod) {
  return std::string(pszClass ? pszClass : "") + "::" + pszMethod;
}

int LastError() { return static_cast<int>(GetLastError()); }

}  // namespace

// Each byte is mixed in before the multiplication, so the order of the bytes matters as well as
// their values. The result is stored in cache files, so a change here makes existing ones fail
// their check.
DWORD ModelCacheChecksum(const BYTE* pData, size_t cb) {
  DWORD h = 2166136261u;
  for (size_t i = 0; i < cb; ++i) {
    h ^= pData[i];
    h *= 16777619u;
  }
  return h;
}

// Identifies a model file by path, size and write time without reading its contents. Opening for
// attributes with full sharing lets it work beside other users of the file. The stamp is written
// only after everything has succeeded.
bool GetModelSourceStamp(LPCWSTR pszModelPath, ModelSourceStamp* pStamp) {
  if (!pszModelPath || !*pszModelPath || !pStamp) return false;
  CFileHandle file(CreateFileW(pszModelPath, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  LARGE_INTEGER size{};
  FILETIME written{};
  if (!GetFileSizeEx(file.Get(), &size) || !GetFileTime(file.Get(), nullptr, nullptr, &written)) return false;
  pStamp->strPath = zv::U16(pszModelPath);
  pStamp->qwSize = static_cast<ULONGLONG>(size.QuadPart);
  pStamp->ftLastWrite = written;
  return true;
}

// Builds the name from the upper-cased base name and a hash of the whole path, so "C:\m\ab.v2.xml"
// gives "AB_", eight hex digits and ".bin". An empty result means that the file cannot be cached.
std::u16string GetModelCacheFileName(LPCWSTR pszModelPath) {
  std::u16string path = zv::U16(pszModelPath);
  size_t slash = path.find_last_of(u"\\/");
  std::u16string base = slash == std::u16string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find(u'.');
  if (dot != std::u16string::npos) base.resize(dot);
  // The base is empty if the path ends in a separator or the file name starts with a dot.
  if (base.empty() || base.size() + 4 > kMaxCacheName) return {};
  for (char16_t& c : base)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  // The name carries a hash of the full source path, so two model files with
  // one base name in different folders never share a cache file.
  uint32_t hash = 2166136261u;
  for (char16_t c : path) {
    // Case and separators are folded before hashing, so that other spellings of one path lead to
    // the same cache file.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c == u'/') c = u'\\';
    hash = (hash ^ c) * 16777619u;
  }
  char16_t suffix[10];
  static const char16_t kHex[] = u"0123456789ABCDEF";
  suffix[0] = u'_';
  // The highest four bits come first: a hash of 0x1234ABCD is written as "1234ABCD".
  for (int i = 0; i < 8; ++i) suffix[1 + i] = kHex[(hash >> (28 - 4 * i)) & 0xF];
  suffix[9] = 0;
  // The 13 characters are the underscore, eight digits and ".bin", which leaves 246 for the base.
  if (base.size() + 13 > kMaxCacheName) return {};
  return base + suffix + u".bin";
}

bool GetModelCacheFolder(std::u16string* pFolder) {
  if (!pFolder) return false;
  WCHAR path[MAX_PATH] = {};
  // (HANDLE)-1 asks for the Default User's folder, shared by every user.
  HRESULT hr = SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, reinterpret_cast<HANDLE>(-1),
                                SHGFP_TYPE_CURRENT, path);
  // The output is left alone on failure, so the caller has to clear its own string, as ParseXML
  // does.
  if (FAILED(hr) || !path[0]) return false;
  *pFolder = JoinPath(zv::U16(path), u"Morvade");
  return true;
}

ModelCacheResult ReadModelCacheFile(const std::u16string& folder, const ModelSourceStamp& stamp,
                                    CModelDataImage* pImage, const ModelCacheOwner& owner) {
  // The text is declared before the trace object, so it still exists when that object is
  // destroyed.
  std::string scope = ScopeName(owner.pszTraceClass, "ReadModelDataFile()");
  CTraceScope trace(scope.c_str());
  const char* cls = owner.pszLogClass ? owner.pszLogClass : "";
  if (!pImage) return ModelCacheResult::Missing;
  // The image is emptied first, so each result but Hit leaves it unloaded. LoadModelDataCached
  // treats the other results alike and compiles the model.
  pImage->Free();

  std::u16string name = GetModelCacheFileName(stamp.strPath.c_str());
  if (folder.empty() || name.empty()) return ModelCacheResult::Missing;
  std::u16string path = JoinPath(folder, name);

  // Delete sharing lets a writer replace the file while it is being read.
  CFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) {
    DebugPrint("%s::ReadModelDataFile(): Error #%d - File does not exist\n", cls, LastError());
    return ModelCacheResult::Missing;
  }

  LARGE_INTEGER fileSize{};
  ModelCacheFileHeader hdr{};
  if (!GetFileSizeEx(file.Get(), &fileSize) || fileSize.QuadPart < static_cast<LONGLONG>(sizeof(hdr)) ||
      !ReadExact(file.Get(), &hdr, sizeof(hdr))) {
    DebugPrint("%s::ReadModelDataFile - Failed to read data from file : (%d)\n", cls, LastError());
    return ModelCacheResult::Damaged;
  }
  if (hdr.dwSignature != MODEL_CACHE_SIGNATURE) {
    DebugPrint("%s::ReadModelDataFile(): the cache file has no valid header\n", cls);
    return ModelCacheResult::Damaged;
  }
  // Tested before the remaining fields are used, because they may mean something else in another
  // version.
  if (hdr.wVersion != MODEL_CACHE_VERSION) return ModelCacheResult::Stale;

  // The lengths must add up to the file exactly, before anything is allocated.
  ULONGLONG expected = sizeof(hdr) + 2ull * hdr.cchSourcePath + hdr.dwDataLength;
  if (hdr.dwDataLength == 0 || hdr.dwDataLength > MODEL_CACHE_MAX_DATA || hdr.cchSourcePath > MODEL_CACHE_MAX_PATH ||
      expected != static_cast<ULONGLONG>(fileSize.QuadPart)) {
    DebugPrint("%s::ReadModelDataFile(): Error #%d - Could not get the file size [UU]\n", cls, LastError());
    return ModelCacheResult::Damaged;
  }

  std::u16string cachedPath(hdr.cchSourcePath, u'\0');
  // The path is stored as 2-byte characters without a terminator.
  if (!ReadExact(file.Get(), cachedPath.data(), 2u * cachedPath.size())) {
    DebugPrint("%s::ReadModelDataFile - Failed to read data from file : (%d)\n", cls, LastError());
    return ModelCacheResult::Damaged;
  }
  // The full path is compared because the file name carries only a 32-bit hash of it. Size and
  // both halves of the write time show whether the model file has changed since.
  if (!SamePath(cachedPath, stamp.strPath) || hdr.qwSourceSize != stamp.qwSize ||
      hdr.ftSourceWrite.dwLowDateTime != stamp.ftLastWrite.dwLowDateTime ||
      hdr.ftSourceWrite.dwHighDateTime != stamp.ftLastWrite.dwHighDateTime) {
    DebugPrint("%s::ReadModelDataFile(): the cache belongs to another model file\n", cls);
    return ModelCacheResult::Stale;
  }

  BYTE* pBlock = static_cast<BYTE*>(std::malloc(hdr.dwDataLength));
  // Running out of memory says nothing about the file, so it is not reported as damaged.
  if (!pBlock) return ModelCacheResult::Missing;
  if (!ReadExact(file.Get(), pBlock, hdr.dwDataLength)) {
    DebugPrint("%s::ReadModelDataFile - Failed to read data from file : (%d)\n", cls, LastError());
    std::free(pBlock);
    return ModelCacheResult::Damaged;
  }
  // The checksum is tested first, and Attach then checks the record structure. Attach is not
  // reached if the checksum is wrong.
  if (ModelCacheChecksum(pBlock, hdr.dwDataLength) != hdr.dwDataChecksum || !pImage->Attach(pBlock, hdr.dwDataLength)) {
    // An unloaded image means that Attach never took the block, so it is freed here. Otherwise the
    // image owns it and the next line releases it; freeing in both places would release it twice.
    if (!pImage->IsLoaded()) std::free(pBlock);
    pImage->Free();
    DebugPrint("%s::ReadModelDataFile(): the cached model data is damaged\n", cls);
    return ModelCacheResult::Damaged;
  }
  return ModelCacheResult::Hit;
}

bool WriteModelCacheFile(const std::u16string& folder, const ModelSourceStamp& stamp, const CModelDataImage& image,
                         const ModelCacheOwner& owner) {
  std::string scope = ScopeName(owner.pszTraceClass, "WriteModelDataFile()");
  CTraceScope trace(scope.c_str());
  const char* cls = owner.pszLogClass ? owner.pszLogClass : "";
  // Refuses the same sizes that ReadModelCacheFile would reject, so no file is written that could
  // not be read back.
  if (!image.IsLoaded() || image.IsEmpty() || image.IsDamaged() || image.GetSize() > MODEL_CACHE_MAX_DATA) return false;
  if (stamp.strPath.empty() || stamp.strPath.size() > MODEL_CACHE_MAX_PATH) return false;
  std::u16string name = GetModelCacheFileName(stamp.strPath.c_str());
  if (folder.empty() || name.empty()) return false;

  if (!EnsureFolder(folder)) {
    DebugPrint("%s::WriteModelData() : Cannot create directory", cls);
    return false;
  }

  ModelCacheFileHeader hdr{};
  hdr.dwSignature = MODEL_CACHE_SIGNATURE;
  hdr.wVersion = MODEL_CACHE_VERSION;
  hdr.cchSourcePath = static_cast<WORD>(stamp.strPath.size());
  hdr.qwSourceSize = stamp.qwSize;
  hdr.ftSourceWrite = stamp.ftLastWrite;
  hdr.dwDataLength = image.GetSize();
  // Covers the records only; the header fields are checked one by one on reading.
  hdr.dwDataChecksum = ModelCacheChecksum(image.GetData(), image.GetSize());

  std::u16string path = JoinPath(folder, name);
  // The order of the parts is the order in which ReadModelCacheFile reads them. Replacing through
  // a temporary file means that a failed write leaves the old cache in place.
  bool ok = WriteFileReplacing(path.c_str(), {{&hdr, sizeof(hdr)},
                                              {stamp.strPath.data(), 2u * stamp.strPath.size()},
                                              {image.GetData(), image.GetSize()}});
  if (!ok) DebugPrint("%s::WriteModelDataFile - Failed to write data to file : (%d)\n", cls, LastError());
  return ok;
}

bool LoadModelDataCached(const std::u16string& folder, LPCWSTR pszModelPath, const ModelCompileFn& compile,
                         CModelDataImage* pImage, const ModelCacheOwner& owner, bool* pbFromCache) {
  // Set before the first return, so it is true only after a cache hit.
  if (pbFromCache) *pbFromCache = false;
  if (!pImage) return false;
  pImage->Free();
  // The stamp is taken before compiling: a model file that changes during
  // the compilation leaves a cache that the next load finds stale.
  ModelSourceStamp stamp;
  bool stamped = GetModelSourceStamp(pszModelPath, &stamp);
  // Without a stamp the cache can be neither checked nor keyed, so the model is compiled and
  // nothing is stored.
  if (stamped && !folder.empty() && ReadModelCacheFile(folder, stamp, pImage, owner) == ModelCacheResult::Hit) {
    if (pbFromCache) *pbFromCache = true;
    return true;
  }
  // A compiler that reports success must also have left a loaded, non-empty and undamaged image.
  // Anything else is freed, so the caller gets no partial data.
  if (!compile || !compile(pszModelPath, pImage) || !pImage->IsLoaded() || pImage->IsEmpty() || pImage->IsDamaged()) {
    pImage->Free();
    return false;
  }
  // The result is ignored on purpose: the image is complete, and a failed write only means that
  // the next load compiles again.
  if (stamped && !folder.empty()) WriteModelCacheFile(folder, stamp, *pImage, owner);
  return true;
}
