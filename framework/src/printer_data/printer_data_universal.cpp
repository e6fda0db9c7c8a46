// CPrinterData: the model file of a printer served by the universal driver.
//
// The universal driver serves many device models. Until the device's model
// is known one of its default model files stands in ("VQUPD10.MDX" to
// "VQUPD60.MDX", by OEM and colour). Once it is known the model is looked up
// in the universal model list (the driver's dependent file ending in "DAT"),
// its model file is produced from the model bundles (the files ending in
// "MDU" and "BIN", or the XML model list ending in "XMU") into the universal
// work folder, its path is stored in "UniversalMDXFile", and the model data
// is loaded from it.
//
// Universal model list: lines ended by CR LF of at most 255 bytes; fields
// separated by commas (empty fields do not count): 1 kind ("S" for a model),
// 2 model name (29 characters compared), 3 unused, 4 maker code ("VQ",
// "M" or "OEM"), 5 source name in the bundles (with an extension), 6 model
// file name, and for a Japanese user interface 7 and 8 in place of 5 and 6.
// A model file name from the list must be a plain file name; a line that
// names anything else is not used.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data.h"
#include "framework/universal_driver.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

constexpr char kUniversalMdxFileValue[] = "UniversalMDXFile";
constexpr char kModelNameValue[] = "UniversalModelName";
constexpr char kOemIdValue[] = "UniversalOEMID";
constexpr char kSupportedDeviceValue[] = "UniversalSupportedDevice";

constexpr DWORD kUnknownOemId = 9999;
constexpr DWORD kListLineSize = 256;
constexpr size_t kListModelChars = 29;
constexpr BYTE kLanguageJapanese = 17;

constexpr char16_t kUniversalDriverName[] = u"ZV DRIVER for Universal Printing";
constexpr char16_t kUniversalSystemName[] = u"Universal Printing System";

// The default model files: monochrome and colour by OEM id.
const char16_t* DefaultModelFile(DWORD dwOemId, bool bColor) {
  switch (dwOemId) {
    case 1:
      return bColor ? u"VQUPD60.MDX" : u"VQUPD50.MDX";
    case 2:
      return bColor ? u"VQUPD40.MDX" : u"VQUPD30.MDX";
    default:
      return bColor ? u"VQUPD20.MDX" : u"VQUPD10.MDX";
  }
}

// The fields of a list line: split at commas and line feeds, empty fields
// left out, the line's carriage return not part of its last field.
std::vector<std::string> SplitListLine(std::string_view line, bool bKeepReturn = false) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find_first_of(",\n", start);
    if (end == std::string_view::npos) end = line.size();
    std::string field(line.substr(start, end - start));
    while (!bKeepReturn && !field.empty() && field.back() == '\r') field.pop_back();
    if (!field.empty()) fields.push_back(std::move(field));
    start = end + 1;
  }
  return fields;
}

// Calls onLine with the fields of every line of the list until it answers
// true. False when the list cannot be opened.
template <typename OnLine>
bool WalkList(const std::u16string& path, OnLine onLine, bool bKeepReturn = false) {
  if (path.empty()) return false;
  HANDLE h =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char line[kListLineSize] = {};
  DWORD cch = 0;
  while ((cch = CPrinterData::ReadListLine(h, line, kListLineSize)) != 0) {
    if (onLine(SplitListLine(std::string_view(line, cch), bKeepReturn))) break;
  }
  CloseHandle(h);
  return true;
}

bool ModelFieldIs(const std::vector<std::string>& fields, std::string_view model) {
  return fields.size() >= 2 && std::string_view(fields[1]).substr(0, kListModelChars) == model;
}

bool FileExists(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ContainsI(std::u16string_view hay, std::u16string_view needle) {
  return zv::FindI(hay, needle) != std::u16string_view::npos;
}

}  // namespace

struct CPrinterData::UniversalListEntry {
  std::string source;  // source name in the bundles
  std::string file;    // model file name
};

// ---- The driver's files ------------------------------------------------------------------

std::u16string CPrinterData::DependentFileName(std::u16string_view ending) {
  const auto* pInfo3 = reinterpret_cast<const DRIVER_INFO_3W*>(GetDriverInfoW(3));
  if (!pInfo3 || !pInfo3->pDependentFiles) return {};
  for (LPCWSTR p = pInfo3->pDependentFiles; *p; p += zv::StrLen(p) + 1) {
    std::u16string_view file(p);
    const size_t slash = file.find_last_of(u"\\/");
    std::u16string_view name = slash == std::u16string_view::npos ? file : file.substr(slash + 1);
    if (name.size() >= ending.size() && zv::EqualsI(name.substr(name.size() - ending.size()), ending) &&
        IsPlainFileName(name))
      return std::u16string(name);
  }
  return {};
}

std::u16string CPrinterData::UniversalListPath() {
  std::u16string name = DependentFileName(u"DAT");
  return name.empty() ? std::u16string() : std::u16string(m_szDriverDirectory) + name;
}

DWORD CPrinterData::HeaderOemId() {
  const ModelDataRecord* pHeader = GetModelHeader();
  const ModelHeader header(pHeader);
  if (!header.Has(model_header::kOemModel)) return 0;
  return header.OemNumber();
}

bool CPrinterData::FindUniversalListEntry(LPCSTR pszModelName, bool bModelLinesOnly, WORD wLanguage,
                                          UniversalListEntry* pEntry) {
  const std::string_view model(pszModelName ? pszModelName : "");
  bool bFound = false;
  const bool bOpened = WalkList(UniversalListPath(), [&](const std::vector<std::string>& fields) {
    if (bModelLinesOnly && (fields.empty() || fields[0] != "S")) return false;
    if (!ModelFieldIs(fields, model)) return false;
    size_t source = 4, file = 5;
    if (LOBYTE(wLanguage) == kLanguageJapanese && fields.size() >= 7) source = 6, file = 7;
    pEntry->source = source < fields.size() ? fields[source] : std::string();
    pEntry->file = file < fields.size() ? fields[file] : std::string();
    bFound = true;
    return true;
  });
  return bOpened && bFound;
}

DWORD CPrinterData::ReadListLine(HANDLE hFile, LPSTR pszBuffer, DWORD cbBuffer) {
  if (!pszBuffer || cbBuffer == 0) return 0;
  DWORD n = 0;
  bool bAfterReturn = false;
  for (;;) {
    char c = 0;
    DWORD cbRead = 0;
    if (!ReadFile(hFile, &c, 1, &cbRead, nullptr) || cbRead == 0) return 0;
    pszBuffer[n++] = c;
    if (n >= cbBuffer) return 0;  // no room for the line and its end
    if (bAfterReturn && c == '\n') {
      pszBuffer[n] = '\0';
      return n;
    }
    bAfterReturn = c == '\r';
  }
}

// ---- Producing the model file --------------------------------------------------------------

LPCSTR CPrinterData::ProduceUniversalModelFile(LPCSTR pszModelName, bool bClient) {
  CHAR* pszOut = bClient ? m_szClientModelFile : m_szMdxNameFromData;
  auto answer = [&](std::u16string_view text) -> LPCSTR {
    std::string narrow = ToObjectCodePage(text);
    if (narrow.size() >= MAX_PATH) narrow.clear();
    std::memcpy(pszOut, narrow.c_str(), narrow.size() + 1);
    return pszOut;
  };

  const DWORD dwOemId = bClient ? GetUniversalOemId() : HeaderOemId();
  std::u16string name = DefaultModelFile(dwOemId, false);
  if (!bClient) {
    if (!GetDriverInfoW(2)) {
      DebugPrint(" *** CPrinterData::LoadModelData(): Error - GetDriverInfo() failed, error# %d\n",
                 static_cast<int>(GetLastError()));
      return answer(name);
    }
    if (!pszModelName || !*pszModelName) return answer(name);
  }
  if (GetUniversalColorMode()) name = DefaultModelFile(dwOemId, true);
  const std::u16string defaultName = name;

  WORD wLanguage = GetLanguageId();
  if (!bClient) {
    const PRINTER_SETUP* pSetup = GetPrinterSetup();
    if (pSetup && pSetup->bUserSetChange) wLanguage = LOWORD(pSetup->dwUserLangID);
  }
  UniversalListEntry entry;
  std::string source;
  bool bOpened = false;
  bool bFound = false;
  {
    const std::u16string list = UniversalListPath();
    HANDLE h = list.empty() ? INVALID_HANDLE_VALUE
                            : CreateFileW(list.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
    bOpened = h != INVALID_HANDLE_VALUE;
    if (bOpened) CloseHandle(h);
  }
  if (!bOpened) return answer(name);
  bFound = FindUniversalListEntry(pszModelName, true, wLanguage, &entry);
  if (bFound) {
    std::u16string file = FromObjectCodePage(entry.file);
    if (IsPlainFileName(file)) {
      name = file;
      source = entry.source;
    } else {
      DebugPrint(" *** the universal model list names no plain model file for %s\n", pszModelName);
    }
  }

  std::u16string folder;
  if (bClient || IsWin7OrLater()) {
    if (!::GetUniversalWorkFolder(&folder)) return bClient ? answer(u"") : answer(defaultName);
  } else {
    folder = m_szDriverDirectory;
  }
  const std::u16string target = folder + name;
  const std::string targetNarrow = ToObjectCodePage(target);
  if (bClient) DebugPrint(" *** LOG %s\n", targetNarrow.c_str());
  const bool bExisted = FileExists(target);
  DebugPrint(bExisted ? " *** LOG EXISTING -- Overwrite the MDX %s\n" : " *** LOG Creating the MDX %s\n",
             targetNarrow.c_str());

  DWORD dwResult = kUniversalProducerMissing;
  bool bAttempted = false;
  const size_t dot = source.rfind('.');
  const std::u16string driverFolder(m_szDriverDirectory);
  if (dot != std::string::npos) {
    if (ContainsI(target, u".MDX")) {
      const std::u16string tables = DependentFileName(u"MDU");
      const std::u16string bundle = DependentFileName(u"BIN");
      if (!tables.empty() && !bundle.empty()) {
        bAttempted = true;
        dwResult = ProduceUniversalMdxFile(driverFolder + tables, driverFolder + bundle, source.substr(0, dot), target);
      }
    } else {
      const std::u16string list = DependentFileName(u"XMU");
      if (!list.empty()) {
        bAttempted = true;
        dwResult = ProduceUniversalXmlFile(driverFolder + list, pszModelName, target);
      }
    }
  }
  if (bAttempted && dwResult == 0) return answer(target);
  if (bClient) return answer(u"");
  return answer(bExisted ? name : defaultName);
}

LPCSTR CPrinterData::GetMDXNameFromData(LPCSTR pszModelName) { return ProduceUniversalModelFile(pszModelName, false); }

LPCSTR CPrinterData::GetUniversalClientModelDataFile(LPCSTR pszModelName) {
  return ProduceUniversalModelFile(pszModelName, true);
}

LPCSTR CPrinterData::GetUniversalModelDataFile(LPCSTR pszModelName) {
  std::u16string path = FromObjectCodePage(GetMDXNameFromData(pszModelName));
  if (path.find(u'\\') == std::u16string::npos) path = std::u16string(m_szDriverDirectory) + path;
  if (path.size() >= MAX_PATH) path = std::u16string(m_szDriverDirectory);
  const std::string narrow = ToObjectCodePage(path);
  DebugPrint("*** LOG MDX File Name %s\n", narrow.c_str());
  zv::StrCopy(m_szUniversalModelPath, MAX_PATH, path);
  if (!WriteTextValue(kUniversalMdxFileValue, path)) DebugPrint(" *** LOG Error writing MDX file name to registry\n");
  if (!IsUniversalDriverOff() && !WriteTextValue(kModelNameValue, FromObjectCodePage(pszModelName ? pszModelName : "")))
    DebugPrint(" *** LOG Error writing model file name to registry\n");
  const size_t cb = narrow.size() < MAX_PATH ? narrow.size() : 0;
  std::memcpy(m_szUniversalModelFile, narrow.c_str(), cb);
  m_szUniversalModelFile[cb] = '\0';
  return m_szUniversalModelFile;
}

bool CPrinterData::UpdateUniversalModelDataFile(LPCSTR pszModelName, DWORD_PTR /*reserved1*/, DWORD_PTR /*reserved2*/) {
  ZV_TRACE_SCOPE("CPrinterData::UpdateUniversalModelDataFile()");
  if (IsUniversalDriverOff() && GetDeviceConfigOnce()) return true;

  zv::StrCopy(m_szSelectedUniversalModel, MAX_PATH,
              FromObjectCodePage(pszModelName ? pszModelName : "").substr(0, MAX_PATH - 1));
  const std::u16string path = FromObjectCodePage(GetUniversalModelDataFile(pszModelName));
  zv::StrCopy(m_szUniversalModelPath, MAX_PATH, path.substr(0, MAX_PATH - 1));
  SetUniversalDriverInstalled(true);
  ForgetModelRecords();

  if (!LoadModelData()) {
    const auto* pInfo2 = reinterpret_cast<const DRIVER_INFO_2W*>(GetDriverInfoW(2));
    if (!pInfo2) {
      DebugPrint("CPrinterData::LoadModelData(): Error - GetDriverInfo() failed, error# %d\n",
                 static_cast<int>(GetLastError()));
      return false;
    }
    zv::StrCopy(m_szUniversalModelPath, MAX_PATH,
                std::u16string_view(pInfo2->pDataFile ? pInfo2->pDataFile : u"").substr(0, MAX_PATH - 1));
    LoadModelData();
  }
  // The current records are taken from the new model data when next asked.
  return true;
}

LPCWSTR CPrinterData::GetUniversalModelDataName() {
  const std::u16string_view driver(m_szDriverName);
  const bool bColor = GetUniversalColorMode();
  const char16_t* pszFile = nullptr;
  if (zv::EqualsI(driver, kUniversalDriverName))
    pszFile = DefaultModelFile(0, bColor);
  else if (zv::Find(driver, kUniversalSystemName) != std::u16string_view::npos)
    pszFile = DefaultModelFile(GetUniversalOemId() == 1 ? 1 : 2, bColor);
  std::u16string path(m_szDriverDirectory);
  if (pszFile) path += pszFile;
  zv::StrCopy(m_szUniversalModelPath, MAX_PATH, path.substr(0, MAX_PATH - 1));
  return m_szUniversalModelPath;
}

bool CPrinterData::GetUniversalModelFile() {
  std::u16string stored;
  ReadTextValue(kUniversalMdxFileValue, &stored);
  if (stored.empty()) return true;
  const DWORD dwOemId = HeaderOemId();
  return zv::Find(stored, DefaultModelFile(dwOemId, false)) != std::u16string::npos ||
         zv::Find(stored, DefaultModelFile(dwOemId, true)) != std::u16string::npos;
}

// ---- OEM id and supported models ---------------------------------------------------------

bool CPrinterData::SetUniversalOemId(DWORD dwOemId) { return WriteDwordValue(kOemIdValue, dwOemId); }

DWORD CPrinterData::GetUniversalOemId() {
  DWORD dwOemId = kUnknownOemId;
  if (!ReadDwordValue(kOemIdValue, &dwOemId)) dwOemId = kUnknownOemId;
  if (dwOemId != kUnknownOemId) return dwOemId;

  const auto* pInfo2 = reinterpret_cast<const DRIVER_INFO_2W*>(GetDriverInfoW(2));
  if (!pInfo2) return kUnknownOemId;
  const std::u16string_view dataFile(pInfo2->pDataFile ? pInfo2->pDataFile : u"");
  if (ContainsI(dataFile, u"VQUPD10.MDX") || ContainsI(dataFile, u"VQUPD20.MDX"))
    dwOemId = 0;
  else if (ContainsI(dataFile, u"VQUPD30.MDX") || ContainsI(dataFile, u"VQUPD40.MDX"))
    dwOemId = 2;
  else if (ContainsI(dataFile, u"VQUPD50.MDX") || ContainsI(dataFile, u"VQUPD60.MDX"))
    dwOemId = 1;
  WriteDwordValue(kOemIdValue, dwOemId);
  return dwOemId;
}

bool CPrinterData::SetUniversalSupportedDevice(DWORD dwValue) {
  return WriteDwordValue(kSupportedDeviceValue, dwValue);
}

bool CPrinterData::CheckUniversalSupportedModel(LPCWSTR pszModelName) {
  if (!GetDriverInfoW(2)) {
    DebugPrint(" *** CPrinterData::LoadModelData(): Error - GetDriverInfo() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    WriteDwordValue(kSupportedDeviceValue, 0);
    return false;
  }
  const std::string model = ToObjectCodePage(pszModelName ? std::u16string_view(pszModelName) : std::u16string_view());
  bool bFound = false;
  if (!WalkList(UniversalListPath(), [&](const std::vector<std::string>& fields) {
        bFound = !fields.empty() && fields[0] == "S" && ModelFieldIs(fields, model);
        return bFound;
      })) {
    WriteDwordValue(kSupportedDeviceValue, 0);
    return false;
  }
  WriteDwordValue(kSupportedDeviceValue, bFound ? 1 : 0);
  return bFound;
}

bool CPrinterData::WalkListFile(const std::u16string& path, bool bKeepReturn,
                                const std::function<bool(const std::vector<std::string>&)>& onLine) {
  return WalkList(path, onLine, bKeepReturn);
}

bool CPrinterData::FindModelLineExact(std::string_view model, bool* pbFound) {
  *pbFound = false;
  return WalkList(
      UniversalListPath(),
      [&](const std::vector<std::string>& fields) {
        *pbFound = fields.size() >= 2 && fields[0] == "S" && fields[1] == model;
        return *pbFound;
      },
      true);
}

bool CPrinterData::IsUniversalSupportedDevice() {
  DWORD dwSupported = 0;
  if (ReadDwordValue(kSupportedDeviceValue, &dwSupported)) return dwSupported != 0;
  std::u16string model;
  if (ReadTextValue(kModelNameValue, &model) && model.empty()) return false;
  return CheckUniversalSupportedModel(model.c_str());
}

// ---- Maker prefixes ----------------------------------------------------------------------------

LPCSTR CPrinterData::FindModelInListFile(LPCSTR pszModelName) {
  m_szModelPrefix[0] = '\0';
  if (!GetDriverInfoW(2)) {
    DebugPrint(" *** CPrinterData::LoadModelData(): Error - GetDriverInfo() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    return m_szModelPrefix;
  }
  if (!pszModelName) return m_szModelPrefix;
  const std::string_view model(pszModelName);
  WalkList(UniversalListPath(), [&](const std::vector<std::string>& fields) {
    if (fields.size() < 4 || !ModelFieldIs(fields, model)) return false;
    const char* pszPrefix = "";
    if (fields[3] == "VQ")
      pszPrefix = "Morvade Quel ";
    else if (fields[3] == "M")
      pszPrefix = "Morvade ";
    else if (fields[3] == "OEM")
      pszPrefix = "OEM ";
    std::strncpy(m_szModelPrefix, pszPrefix, sizeof(m_szModelPrefix) - 1);
    m_szModelPrefix[sizeof(m_szModelPrefix) - 1] = '\0';
    return true;
  });
  return m_szModelPrefix;
}

LPCSTR CPrinterData::FindModelInListFileA(LPCSTR pszDeviceName) {
  const std::string driver = ToObjectCodePage(std::u16string_view(m_szDriverName).substr(0, 39));
  std::strncpy(m_szBareModelName, driver.c_str(), sizeof(m_szBareModelName) - 1);
  m_szBareModelName[sizeof(m_szBareModelName) - 1] = '\0';
  if (!GetDriverInfoW(2) || !pszDeviceName) return m_szBareModelName;
  const std::string_view device(pszDeviceName);
  WalkList(UniversalListPath(), [&](const std::vector<std::string>& fields) {
    if (fields.size() < 4) return false;
    const std::string_view model = std::string_view(fields[1]).substr(0, kListModelChars);
    if (device.find(model) == std::string_view::npos) return false;
    const size_t skip = fields[3] == "VQ" ? 13 : 8;  // "Morvade Quel " or "Morvade "
    const std::string_view bare = device.size() > skip ? device.substr(skip, 31) : std::string_view();
    std::memcpy(m_szBareModelName, bare.data(), bare.size());
    m_szBareModelName[bare.size()] = '\0';
    return true;
  });
  return m_szBareModelName;
}
