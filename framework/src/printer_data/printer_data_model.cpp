// CPrinterData: loading the printer's model data.
//
// The model file is the driver's data file, or for a printer served by the
// universal driver the model file chosen for its device (stored in
// "UniversalMDXFile"). It comes in three forms:
//  - a compiled model file: its records are read as they stand; a missing
//    "...x" file is looked for as "...f";
//  - a model text file ("...s"): compiled first into the compiled model
//    file of the same name ending in "x", again only when the text file or
//    the driver file changed;
//  - an XML model file (".XML" in its name): read from the shared
//    model-data cache when the cache belongs to that very file, otherwise
//    compiled and cached.
//
// Record pointers handed out before a load stay readable afterwards: memory
// of earlier model data is kept until the object goes away.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/model_cache.h"
#include "framework/modeldata/model_text.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "framework/universal_driver.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

// Compiled model files: an optional 32-byte language line ("*Lang...") and
// 16 bytes precede the records.
constexpr char kLangHeader[] = "*Lang";
constexpr DWORD kLangHeaderLength = 5;
constexpr DWORD kRecordsAfterLang = 48;
constexpr DWORD kRecordsPlain = 16;
// The largest record area a compiled model file may hold.
constexpr ULONGLONG kMaxCompiledModelData = MODEL_CACHE_MAX_DATA;

constexpr INT kPlatformAnsi = 3;

// Model header fields of the defaults.
constexpr DWORD kHeaderDefaultMediaSize = 22;
constexpr DWORD kHeaderDefaultMediaType = 24;
constexpr DWORD kHeaderDefaultPaperSource = 26;
constexpr DWORD kHeaderDefaultOutputBin = 28;
constexpr DWORD kHeaderDefaultQuality = 30;
constexpr DWORD kHeaderPrintRate = 228;

constexpr char kUniversalMdxFileValue[] = "UniversalMDXFile";

std::u16string_view View(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

bool EndsWithEither(std::u16string_view s, char16_t lower, char16_t upper) {
  return !s.empty() && (s.back() == lower || s.back() == upper);
}

// The folder part of a path (up to and with its last separator) and the
// name after it.
size_t NameStart(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? 0 : slash + 1;
}

HANDLE OpenForReading(const std::u16string& path) {
  if (path.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

bool ReadExact(HANDLE h, void* p, DWORD cb) {
  DWORD cbRead = 0;
  return ReadFile(h, p, cb, &cbRead, nullptr) && cbRead == cb;
}

}  // namespace

void CPrinterData::FreeDeleter::operator()(BYTE* p) const { std::free(p); }

void CPrinterData::CommonDataDeleter::operator()(CPrinterCommonData* p) const { delete p; }

// ---- Code page of the object --------------------------------------------------------

std::string CPrinterData::ToObjectCodePage(std::u16string_view text) const {
  if (m_uCodePage) return zv::U16ToMultiByte(m_uCodePage, text);
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t c : text) narrow.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  return narrow;
}

std::u16string CPrinterData::FromObjectCodePage(std::string_view text) const {
  if (m_uCodePage) return zv::MultiByteToU16(m_uCodePage, text);
  std::u16string wide;
  wide.reserve(text.size());
  for (char c : text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return wide;
}

// ---- Record lookup --------------------------------------------------------------------

bool CPrinterData::EnsureModelData() {
  if (!m_modelData.IsLoaded() && !m_bLoadingModel) LoadModelData();
  return m_modelData.IsLoaded();
}

ModelDataRecord* CPrinterData::GetMDRecord(WORD wSection, WORD wIndex) {
  EnsureModelData();
  return const_cast<ModelDataRecord*>(m_mdLookup.GetMDRecord(wSection, wIndex));
}

INT CPrinterData::GetMDRecordCount(WORD wSection) {
  EnsureModelData();
  return m_mdLookup.GetMDRecordCount(wSection);
}

void CPrinterData::ForgetModelRecords() {
  m_keptHeader = KeptRecord{};
  m_keptMediaType = KeptRecord{};
  m_keptSource = KeptRecord{};
  m_keptOutputBin = KeptRecord{};
  m_keptQuality = KeptRecord{};
  m_keptMemory = KeptRecord{};
  m_keptRamDisk = KeptRecord{};
  m_keptSection14 = KeptRecord{};
  m_keptDestMedia.nIndex = -1;
  m_keptDestMedia.qwGeneration = 0;
  m_keptSourceMedia.nIndex = -1;
  m_keptSourceMedia.qwGeneration = 0;
  if (m_pCommonData) {
    m_pCommonData->Init();
    m_pCommonData->Attach(this);
  }
}

// ---- Loading --------------------------------------------------------------------------

void CPrinterData::TakeModelDefaults() {
  const ModelDataRecord* pHeader = GetModelHeader();
  if (!pHeader) return;
  const auto word = [pHeader](DWORD offset) { return static_cast<SHORT>(ReadMDField<WORD>(pHeader, offset)); };
  m_modelDefaults.sDestMediaSize = word(kHeaderDefaultMediaSize);
  m_modelDefaults.sSourceMediaSize = word(kHeaderDefaultMediaSize);
  m_modelDefaults.sMediaType = word(kHeaderDefaultMediaType);
  m_modelDefaults.sPaperSource = word(kHeaderDefaultPaperSource);
  m_modelDefaults.sOutputBin = word(kHeaderDefaultOutputBin);
  m_modelDefaults.sQuality = word(kHeaderDefaultQuality);
  m_modelDefaults.dwPrintRate = ReadMDField<WORD>(pHeader, kHeaderPrintRate);
  m_modelDefaults.bColorDevice = ModelHeader(pHeader).IsColorDevice();
  m_modelDefaults.bStapler = ModelHeader(pHeader).Has(model_header::kStapler);
}

bool CPrinterData::ReadCompiledModelFile(const std::u16string& path, HANDLE hOpened) {
  HANDLE h = hOpened;
  if (h == INVALID_HANDLE_VALUE) h = OpenForReading(path);
  if (h == INVALID_HANDLE_VALUE && EndsWithEither(path, u'x', u'X')) {
    std::u16string fallback = path;
    fallback.back() = u'f';
    h = OpenForReading(fallback);
  }
  if (h == INVALID_HANDLE_VALUE) {
    DebugPrintW(u"CPrinterData::LoadModelData(): Error #%d - Could not open the model file %s\n",
                static_cast<int>(GetLastError()), path.c_str());
    return false;
  }

  char lang[kLangHeaderLength] = {};
  DWORD cbLang = 0;
  ReadFile(h, lang, kLangHeaderLength, &cbLang, nullptr);
  const DWORD dwStart = (cbLang == kLangHeaderLength && std::memcmp(lang, kLangHeader, kLangHeaderLength) == 0)
                            ? kRecordsAfterLang
                            : kRecordsPlain;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) {
    DebugPrint("CPrinterData::LoadModelData(): Error #%d - Could not get the file size [UU]\n",
               static_cast<int>(GetLastError()));
    CloseHandle(h);
    return false;
  }
  const ULONGLONG cbFile = static_cast<ULONGLONG>(size.QuadPart);
  if (cbFile < dwStart || cbFile - dwStart > kMaxCompiledModelData) {
    DebugPrint("CPrinterData::LoadModelData(): Error - the model file is not a compiled model file\n");
    CloseHandle(h);
    return false;
  }
  const DWORD cbData = static_cast<DWORD>(cbFile - dwStart);
  BYTE* pData = nullptr;
  if (cbData) {
    pData = static_cast<BYTE*>(std::malloc(cbData));
    LARGE_INTEGER at{};
    at.QuadPart = dwStart;
    if (!pData || !SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !ReadExact(h, pData, cbData)) {
      std::free(pData);
      CloseHandle(h);
      return false;
    }
  }
  CloseHandle(h);
  // A record that breaks the framing ends the model data there: the records
  // before it stay, and the load counts as failed.
  const bool bSound = m_modelData.Attach(pData, cbData);
  m_mdLookup.SetImage(&m_modelData);
  if (!bSound) DebugPrint("CPrinterData::LoadModelData(): Error - a model-data record is damaged\n");
  return bSound;
}

// The universal model file: the one stored in "UniversalMDXFile", looked for
// in the universal work folder, else the one made for the model last
// selected, else the driver's default model file.
std::u16string CPrinterData::ChooseUniversalModelPath(const std::u16string& /*dataFile*/, HANDLE* phOpened) {
  DebugPrint("*** LOG -- CPrinterData:LoadModelData() MDX changed to UPD\n");
  std::u16string stored;
  if (ReadTextValue(kUniversalMdxFileValue, &stored)) zv::StrCopy(m_szUniversalModelPath, MAX_PATH, stored);

  // Whatever the value names, the file is read from the work folder (or,
  // before Windows 7, from the driver folder when it names that folder):
  // printer data must not steer the spooler to a file elsewhere.
  std::u16string path;
  std::u16string_view current(m_szUniversalModelPath);
  const size_t nameAt = NameStart(current);
  std::u16string_view name = current.substr(nameAt);
  std::u16string_view folder = current.substr(0, nameAt);
  if (IsPlainFileName(name)) {
    std::u16string work;
    if (!IsWin7OrLater() && !folder.empty() && zv::EqualsI(folder, m_szDriverDirectory))
      path = std::u16string(folder) + std::u16string(name);
    else if (::GetUniversalWorkFolder(&work))
      path = work + std::u16string(name);
  } else if (!current.empty()) {
    DebugPrintW(u" *** the universal model file %s is not a file name\n", m_szUniversalModelPath);
  }

  HANDLE h = OpenForReading(path);
  if (h != INVALID_HANDLE_VALUE) {
    *phOpened = h;
    return path;
  }

  if (HasServerName() || IsWin7OrLater()) {
    // Can a model file be made there at all?
    HANDLE hProbe =
        path.empty() ? INVALID_HANDLE_VALUE
                     : CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hProbe == INVALID_HANDLE_VALUE) return std::u16string(View(GetUniversalModelDataName()));
    CloseHandle(hProbe);
    DeleteFileW(path.c_str());

    CHAR szModel[MAX_PATH] = {};
    GetUniversalModelName(szModel);
    std::string client = GetUniversalClientModelDataFile(szModel);
    if (!client.empty()) {
      std::u16string clientPath = FromObjectCodePage(client);
      // A bare default name is one of the driver's own files.
      if (NameStart(clientPath) == 0) clientPath = std::u16string(m_szDriverDirectory) + clientPath;
      h = OpenForReading(clientPath);
      if (h != INVALID_HANDLE_VALUE) {
        *phOpened = h;
        return clientPath;
      }
    }
    return std::u16string(View(GetUniversalModelDataName()));
  }

  std::u16string fallback(View(GetUniversalModelDataName()));
  if (!WriteTextValue(kUniversalMdxFileValue, fallback))
    DebugPrint(" *** LOG LoadModelData -- Error writing MDX file name to registry\n");
  return fallback;
}

std::u16string CPrinterData::ChooseModelPath(HANDLE* phOpened) {
  const auto* pInfo2 = reinterpret_cast<const DRIVER_INFO_2W*>(GetDriverInfoW(2));
  if (!pInfo2) {
    DebugPrint(" *** CPrinterData::LoadModelData(): Error - GetDriverInfo() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    return {};
  }
  const std::u16string dataFile(View(pInfo2->pDataFile));
  std::u16string path = IsUniversalDriverInstalled() ? ChooseUniversalModelPath(dataFile, phOpened) : dataFile;

  if (EndsWithEither(path, u's', u'S')) {
    // A model text file: its compiled form ends in "x" and is kept up to date
    // with the text file and the driver file.
    std::u16string source = path;
    path.back() = u'x';
    CModelData compiler;
    if (!compiler.CompileIfChanged(pInfo2->pDriverPath ? pInfo2->pDriverPath : u"", source.c_str(), path.c_str()))
      DebugPrintW(u"CPrinterData::LoadModelData(): the model text file %s was not compiled\n", source.c_str());
  }
  return path;
}

bool CPrinterData::LoadModelData() {
  ZV_TRACE_SCOPE("CPrinterData::LoadModelData()");
  if (m_bLoadingModel) return false;
  m_bLoadingModel = true;
  struct LoadingScope {
    bool& bLoading;
    ~LoadingScope() { bLoading = false; }
  } scope{m_bLoadingModel};

  try {
    // Earlier model data stays readable for the pointers taken into it.
    DWORD cbOld = 0;
    if (BYTE* pOld = m_modelData.Detach(&cbOld)) m_retiredModelBlocks.emplace_back(pOld);
    m_mdLookup.SetImage(&m_modelData);
    m_bModelFromCache = false;
    ForgetModelRecords();

    // Printers of the single-byte platform have no model file.
    if (m_nPlatform == kPlatformAnsi) return false;

    HANDLE hOpened = INVALID_HANDLE_VALUE;
    const std::u16string path = ChooseModelPath(&hOpened);
    if (path.empty()) {
      if (hOpened != INVALID_HANDLE_VALUE) CloseHandle(hOpened);
      return false;
    }

    bool bLoaded = false;
    if (zv::Find(zv::ToUpper(path), u".XML") != std::u16string::npos) {
      if (hOpened != INVALID_HANDLE_VALUE) CloseHandle(hOpened);
      std::u16string folder;
      if (!GetModelCacheFolder(&folder)) folder.clear();
      CModelDataImage image;
      bLoaded = LoadModelDataCached(folder, path.c_str(), CompileXMLModelFile, &image, MODEL_CACHE_OWNER_PRINTERDATA,
                                    &m_bModelFromCache);
      if (!bLoaded) {
        DebugPrintW(u"CPrinterData::LoadModelData(): Error - the XML model file %s could not be compiled\n",
                    path.c_str());
        return false;
      }
      m_modelData = std::move(image);
      m_mdLookup.SetImage(&m_modelData);
    } else {
      bLoaded = ReadCompiledModelFile(path, hOpened);
      if (!bLoaded) return false;
    }
    TakeModelDefaults();
    return true;
  } catch (const std::bad_alloc&) {
    DebugPrint(" *** CPrinterData::LoadModelData(): out of memory\n");
    return false;
  }
}

bool CPrinterData::ReloadModelData() {
  ZV_TRACE_SCOPE("CPrinterData::ReloadModelData()");
  DWORD cbOld = 0;
  std::unique_ptr<BYTE, FreeDeleter> pOld(m_modelData.Detach(&cbOld));
  if (!LoadModelData()) {
    // The object holds no model data now.
    DWORD cbPartial = 0;
    if (BYTE* pPartial = m_modelData.Detach(&cbPartial)) m_retiredModelBlocks.emplace_back(pPartial);
    if (pOld) m_retiredModelBlocks.push_back(std::move(pOld));
    m_mdLookup.SetImage(&m_modelData);
    ForgetModelRecords();
    return false;
  }
  const DWORD cbNew = m_modelData.GetSize();
  if (pOld && cbNew <= cbOld) {
    // The fresh data goes where the old data was.
    DWORD cbFresh = 0;
    std::unique_ptr<BYTE, FreeDeleter> pFresh(m_modelData.Detach(&cbFresh));
    if (cbFresh) std::memcpy(pOld.get(), pFresh.get(), cbFresh);
    if (!m_modelData.Attach(pOld.release(), cbFresh)) {
      m_mdLookup.SetImage(&m_modelData);
      ForgetModelRecords();
      return false;
    }
  } else if (pOld) {
    m_retiredModelBlocks.push_back(std::move(pOld));
  }
  m_mdLookup.SetImage(&m_modelData);
  ForgetModelRecords();
  TakeModelDefaults();
  // The current records are taken again from the fresh data when next asked.
  return GetModelHeader() != nullptr;
}

// ---- The model-data cache -------------------------------------------------------------

bool CPrinterData::ReadModelDataFile(LPCWSTR pszModelPath) {
  ZV_TRACE_SCOPE("CPrinterData::ReadModelDataFile()");
  std::u16string folder;
  if (!pszModelPath || !GetModelCacheFolder(&folder)) return false;
  ModelSourceStamp stamp;
  if (!GetModelSourceStamp(pszModelPath, &stamp)) {
    DebugPrint("CPrinterData::ReadModelDataFile(): Error #%d - File does not exist\n",
               static_cast<int>(GetLastError()));
    return false;
  }
  CModelDataImage image;
  const ModelCacheResult result = ReadModelCacheFile(folder, stamp, &image, MODEL_CACHE_OWNER_PRINTERDATA);
  if (result != ModelCacheResult::Hit) {
    if (result == ModelCacheResult::Missing)
      DebugPrint("CPrinterData::ReadModelDataFile(): Error #%d - File does not exist\n",
                 static_cast<int>(GetLastError()));
    else
      DebugPrint("CPrinterData::ReadModelDataFile - Failed to read data from file : (%d)\n", static_cast<int>(result));
    return false;
  }
  DWORD cbOld = 0;
  if (BYTE* pOld = m_modelData.Detach(&cbOld)) m_retiredModelBlocks.emplace_back(pOld);
  m_modelData = std::move(image);
  m_mdLookup.SetImage(&m_modelData);
  ForgetModelRecords();
  return true;
}

bool CPrinterData::WriteModelDataFile(LPCWSTR pszModelPath) {
  ZV_TRACE_SCOPE("CPrinterData::WriteModelDataFile()");
  std::u16string folder;
  if (!pszModelPath || !GetModelCacheFolder(&folder)) {
    DebugPrint("CPrinterData::WriteModelData() : Cannot create directory");
    return false;
  }
  ModelSourceStamp stamp;
  if (!GetModelSourceStamp(pszModelPath, &stamp) ||
      !WriteModelCacheFile(folder, stamp, m_modelData, MODEL_CACHE_OWNER_PRINTERDATA)) {
    DebugPrint("CPrinterData::WriteModelDataFile - Failed to write data to file : (%d)\n",
               static_cast<int>(GetLastError()));
    return false;
  }
  return true;
}

// ---- Registry ---------------------------------------------------------------------------

bool CPrinterData::GetRegistryData(HKEY hRoot, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hRoot, pszSubKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  LONG rc = RegQueryValueExW(hKey, pszValueName, nullptr, &type, static_cast<LPBYTE>(pData), pcbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}
