// Model-data cache files: compiled images of XML model files, kept so that
// the next load need not compile the XML again.
//
// One folder serves every user and process: the Default User's local
// application-data folder with the subfolder "Morvade"
// (GetModelCacheFolder). The file of a model is its base name (the part
// after the last backslash or slash, cut at its first dot, upper-cased), an
// underscore, eight upper-case hexadecimal digits of a 32-bit FNV-1a hash of
// the model's full path (upper-cased, slashes as backslashes) and ".bin":
// C:\DRIVERS\abc123.v2.xml gives ABC123_XXXXXXXX.bin, the X's being the hash.
//
// A cache file is tied to its model file: its header names the model file's
// full path, size and last-write time, and a cache whose key does not match
// the model file is not used (it is compiled again and the cache rewritten).
// Two model files with one base name therefore never get each other's data.
// Layout (little-endian):
//
//   0   ModelCacheFileHeader (32 bytes)
//   32  the model file's path, cchSourcePath UTF-16 units, no terminator
//   ..  the record area, dwDataLength bytes (model-data records)
//
// The file is exactly that long. Every length in it is checked against the
// file's size before anything is allocated, the record area against its
// checksum and its records against the framing rules; any mismatch counts
// as a damaged cache. A cache is written to a temporary file in the folder
// and renamed over the old one, so a reader sees either the old or the new
// file. A compilation that fails or yields no records writes no cache.
//
// Four owners use these routines (the model-data reader, the module
// manager, the printer-data object and the PDEV); each passes its names for
// the trace scopes and debug lines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "framework/modeldata/image.h"
#include "platform/types.h"

#pragma pack(push, 1)
struct ModelCacheFileHeader {
  DWORD dwSignature;       // MODEL_CACHE_SIGNATURE
  WORD wVersion;           // MODEL_CACHE_VERSION
  WORD cchSourcePath;      // UTF-16 units of the path behind the header
  ULONGLONG qwSourceSize;  // model file size in bytes
  FILETIME ftSourceWrite;  // model file last-write time
  DWORD dwDataLength;      // bytes of the record area
  DWORD dwDataChecksum;    // 32-bit FNV-1a of the record area
};
#pragma pack(pop)
static_assert(sizeof(ModelCacheFileHeader) == 32);
static_assert(offsetof(ModelCacheFileHeader, cchSourcePath) == 6);
static_assert(offsetof(ModelCacheFileHeader, qwSourceSize) == 8);
static_assert(offsetof(ModelCacheFileHeader, ftSourceWrite) == 16);
static_assert(offsetof(ModelCacheFileHeader, dwDataLength) == 24);
static_assert(offsetof(ModelCacheFileHeader, dwDataChecksum) == 28);

// 'JtMc', stored as the bytes "cMtJ".
inline constexpr DWORD MODEL_CACHE_SIGNATURE = 0x4A744D63u;
inline constexpr WORD MODEL_CACHE_VERSION = 1;
// Longest model-file path a cache names.
inline constexpr WORD MODEL_CACHE_MAX_PATH = 32767;
// Largest record area a cache file may hold.
inline constexpr DWORD MODEL_CACHE_MAX_DATA = 256u * 1024 * 1024;

// The names one owner of cache files writes into its trace scopes
// ("<trace>::ReadModelDataFile()") and debug lines ("<log>::...").
struct ModelCacheOwner {
  const char* pszLogClass;
  const char* pszTraceClass;
};
inline constexpr ModelCacheOwner MODEL_CACHE_OWNER_MDXDATA{"CMDXData", "CMDXData"};
inline constexpr ModelCacheOwner MODEL_CACHE_OWNER_MODULEMGR{"CModuleMgr", "CModuleMgr"};
inline constexpr ModelCacheOwner MODEL_CACHE_OWNER_PRINTERDATA{"CPrinterData", "CPrinterData"};
inline constexpr ModelCacheOwner MODEL_CACHE_OWNER_PRINTER{"CPrinterData", "CPrinter"};

// What ties a cache to its model file.
struct ModelSourceStamp {
  std::u16string strPath;  // the model file's full path (compared without case)
  ULONGLONG qwSize = 0;
  FILETIME ftLastWrite{};
};

// Fills pStamp from the model file (its path as given, its size and
// last-write time). False when the file cannot be opened or read.
bool GetModelSourceStamp(LPCWSTR pszModelPath, ModelSourceStamp* pStamp);

// The cache file name of a model path ("ABC123_XXXXXXXX.bin", the X's the
// hash of the path); empty when the path has no base name or the name would
// exceed 259 characters.
std::u16string GetModelCacheFileName(LPCWSTR pszModelPath);

// The cache folder: "Morvade" in the Default User's local application-data
// folder (created when missing). False when the shell folder cannot be had.
bool GetModelCacheFolder(std::u16string* pFolder);

// 32-bit FNV-1a of a byte range.
DWORD ModelCacheChecksum(const BYTE* pData, size_t cb);

enum class ModelCacheResult {
  Hit,      // the image was read
  Missing,  // no cache file, or it cannot be opened
  Stale,    // the cache belongs to another model file or version of it
  Damaged,  // a length, the checksum or a record does not hold up
};

// Reads the cache of stamp's model file from the folder into pImage (freed
// first; left empty unless the result is Hit).
ModelCacheResult ReadModelCacheFile(const std::u16string& folder, const ModelSourceStamp& stamp,
                                    CModelDataImage* pImage, const ModelCacheOwner& owner);

// Writes the image as the cache of stamp's model file (creating the folder
// when missing). Refuses an image that is not loaded, is empty or damaged.
bool WriteModelCacheFile(const std::u16string& folder, const ModelSourceStamp& stamp, const CModelDataImage& image,
                         const ModelCacheOwner& owner);

// Compiles a model file into an image; false when it fails.
using ModelCompileFn = std::function<bool(LPCWSTR pszModelPath, CModelDataImage* pImage)>;

// The load every owner runs: the cache when it matches the model file,
// else the compilation, whose image is cached when it is sound and holds
// records. An empty folder turns caching off. Returns true with a sound,
// non-empty image; otherwise false with pImage empty. *pbFromCache tells
// whether the cache served it.
bool LoadModelDataCached(const std::u16string& folder, LPCWSTR pszModelPath, const ModelCompileFn& compile,
                         CModelDataImage* pImage, const ModelCacheOwner& owner, bool* pbFromCache = nullptr);
