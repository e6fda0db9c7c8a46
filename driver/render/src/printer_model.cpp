// The model data of the PDEV: which model file, loading it (a compiled
// binary file, or an XML file through the shared model-data cache), finding
// records in it and choosing the device-font file.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/dev_fonts.h"
#include "framework/device_fonts.h"
#include "framework/modeldata/image.h"
#include "framework/modeldata/model_cache.h"
#include "framework/modeldata/record.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/private_block.h"
#include "framework/universal_driver.h"
#include "pdev_internal.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "render/printer.h"

namespace {

constexpr char16_t kUniversalMdxFileValue[] = u"UniversalMDXFile";
constexpr DWORD kModelHeaderTwoFontFiles = kModelHeaderTwoDevFontFiles;
// Only this many characters of the stored value are used; the buffer they go into has one more
// element, which stays zero and ends the string.
constexpr size_t kMaxModelValueChars = 260;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// Gives the index just behind the last backslash: for "C:\drv\m.xml" the backslashes are at 2 and
// 6, so the result is 7. Without a backslash the result is 0 and the whole text counts as the
// name; a path ending in a backslash leaves an empty name.
size_t NameStart(std::u16string_view path) {
  const size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// The folder keeps its closing backslash, so a file name can be appended to it directly.
std::u16string FolderOf(std::u16string_view path) { return std::u16string(path.substr(0, NameStart(path))); }

// Reads the whole rest of an open file from offset into a malloc block.
BYTE* ReadRest(HANDLE h, LONGLONG offset, LONGLONG cbFile, DWORD* pcbRead) {
  *pcbRead = 0;
  // Checked before the size is narrowed to a DWORD. A file that ends at or before the offset is
  // refused, so the allocation below is for at least one byte.
  if (cbFile <= offset || cbFile - offset > MODEL_CACHE_MAX_DATA) return nullptr;
  const DWORD cb = static_cast<DWORD>(cbFile - offset);
  // The block comes from malloc because the caller stores it in m_pModelData, which is released
  // with std::free.
  auto* pData = static_cast<BYTE*>(std::malloc(cb));
  if (!pData) return nullptr;
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  DWORD cbRead = 0;
  // The seek counts from the start of the file, so whatever the caller has read before does not
  // matter. A short read is accepted as long as it gives some bytes; *pcbRead then holds the real
  // count, which can be less than the block's size.
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !ReadFile(h, pData, cb, &cbRead, nullptr) || cbRead == 0) {
    std::free(pData);
    return nullptr;
  }
  *pcbRead = cbRead;
  return pData;
}

}  // namespace

// The locale call returns the language id as hexadecimal text, which is parsed by hand: "0411"
// goes through 0, 4, 0x41 and ends as 0x411, which is 1041. Parsing stops at the first character
// that is not a hex digit. If the call fails, 1033 (US English) is returned.
LANGID GetDefaultLanguageId() {
  char szText[16] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, szText, sizeof(szText)) == 0) return 1033;
  WORD w = 0;
  for (const char* p = szText; *p; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (*p >= 'A' && *p <= 'F')
      digit = *p - 'A' + 10;
    else if (*p >= 'a' && *p <= 'f')
      digit = *p - 'a' + 10;
    else
      break;
    w = static_cast<WORD>((w << 4) | digit);
  }
  return w;
}

bool IsWindows7OrLater() { return zv::version::IsWin7OrLater(); }

// *pcbSize is the buffer's capacity on entry and the size the spooler reports on return, also when
// the call fails. A null buffer therefore serves as a size query: the result is false, but the
// size is filled in.
bool CPrinter::GetPrinterRegData(LPCWSTR pszValueName, BYTE* pBuffer, DWORD* pcbSize) {
  ZV_TRACE_SCOPE("CPrinterData::GetPrinterRegData()");
  if (!m_hPrinter) return false;
  DWORD dwType = 0;
  DWORD cbNeeded = 0;
  const DWORD dwResult =
      GetPrinterDataW(m_hPrinter, pszValueName, &dwType, pBuffer, pcbSize ? *pcbSize : 0, &cbNeeded);
  if (pcbSize) *pcbSize = cbNeeded;
  return dwResult == ERROR_SUCCESS;
}

bool CPrinter::IsServerConnection() {
  DWORD cbNeeded = 0;
  // This call is expected to fail; it is made for the size alone. A size still at 0 means the
  // printer could not be queried, which is answered as not being a server connection.
  GetPrinterW(m_hPrinter, 2, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) return false;
  std::vector<BYTE> info(cbNeeded);
  if (!GetPrinterW(m_hPrinter, 2, info.data(), cbNeeded, &cbNeeded)) return false;
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  return pInfo->pServerName && pInfo->pServerName[0];
}

bool CPrinter::GetUserTempFolder(LPWSTR pszBuffer, DWORD cchBuffer) {
  // Model files made at run time live in the universal work folder: the
  // temporary folder of a user's process, a protected spooler folder for a
  // service. A public folder any user can write to is never used.
  std::u16string folder;
  if (!pszBuffer || cchBuffer == 0) return false;
  pszBuffer[0] = 0;
  // A folder that does not fit with its NUL is refused, not cut short, and the buffer then holds
  // an empty string.
  if (!::GetUniversalWorkFolder(&folder) || folder.size() >= cchBuffer) return false;
  zv::StrCopy(pszBuffer, cchBuffer, folder);
  DebugPrintW(u"MLN %s\n", pszBuffer);
  return true;
}

// Walks the records from the start, each step as long as the record's own dwLength, and returns
// the first match. The pointer leads into m_pModelData, so it is valid only as long as that block
// is.
const ModelDataRecord* CPrinter::FindModelRecord(WORD wSection, WORD wIndex) const {
  if (!m_pModelData) return nullptr;
  DWORD offset = 0;
  while (offset < m_cbModelData) {
    const BYTE* p = m_pModelData + offset;
    // The check gets the bytes still left in the block, so a record is looked at only after it
    // passed. One unsound record ends the search, because without a reliable length the next
    // record cannot be located.
    if (!IsMDRecordSound(p, m_cbModelData - offset)) return nullptr;
    const auto* pRecord = reinterpret_cast<const ModelDataRecord*>(p);
    if (pRecord->wSection == wSection && pRecord->wIndex == wIndex) return pRecord;
    offset += pRecord->dwLength;
  }
  return nullptr;
}

// Loads from the cache only; nothing is compiled here. The stamp is taken from the model file
// itself, so that file must be reachable even though its contents come from the cache.
bool CPrinter::ReadModelDataFile(LPCWSTR pszModelPath) {
  ZV_TRACE_SCOPE("CPrinter::ReadModelDataFile()");
  std::u16string folder;
  ModelSourceStamp stamp;
  if (!GetModelCacheFolder(&folder) || !GetModelSourceStamp(pszModelPath, &stamp)) return false;
  CModelDataImage image;
  if (ReadModelCacheFile(folder, stamp, &image, MODEL_CACHE_OWNER_PRINTER) != ModelCacheResult::Hit) return false;
  // The old block is released only after a hit, so a miss leaves the loaded data in place.
  std::free(m_pModelData);
  m_pModelData = image.Detach(&m_cbModelData);
  return true;
}

// Stores the loaded data under the same folder, stamp and owner that ReadModelDataFile looks up,
// so both have to be given the same model path to meet.
bool CPrinter::WriteModelDataFile(LPCWSTR pszModelPath) {
  ZV_TRACE_SCOPE("CPrinter::WriteModelDataFile()");
  std::u16string folder;
  ModelSourceStamp stamp;
  if (!m_pModelData || !GetModelCacheFolder(&folder) || !GetModelSourceStamp(pszModelPath, &stamp)) return false;
  CModelDataImage image;
  if (!image.Assign(m_pModelData, m_cbModelData)) return false;
  return WriteModelCacheFile(folder, stamp, image, MODEL_CACHE_OWNER_PRINTER);
}

bool CPrinter::LoadModelData() {
  ZV_TRACE_SCOPE("CPrinter::LoadModelData()");
  if (m_pModelData) return true;
  // The main block is required because the quality and the font flags are read from it once the
  // records are loaded.
  if (!m_pMain) return false;

  // The driver's data file is the default model file.
  DWORD cbNeeded = 0;
  // The size query has to fail with ERROR_INSUFFICIENT_BUFFER; success or another error gives no
  // usable size and ends the load.
  if (GetPrinterDriverW(m_hPrinter, nullptr, 2, nullptr, 0, &cbNeeded) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || cbNeeded == 0)
    return false;
  std::vector<BYTE> driverInfo(cbNeeded);
  if (!GetPrinterDriverW(m_hPrinter, nullptr, 2, driverInfo.data(), cbNeeded, &cbNeeded)) return false;
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_2W*>(driverInfo.data());
  const std::u16string defaultFile = pInfo->pDataFile ? std::u16string(pInfo->pDataFile) : std::u16string();

  // "UniversalMDXFile" may name another model file. Only its file name is
  // taken: the file is read from the universal work folder, or from the
  // driver folder when the value names that folder. Printer data never
  // points the driver at a file elsewhere.
  std::u16string modelFile = defaultFile;
  WCHAR szValue[kMaxModelValueChars + 1] = {};
  DWORD cbValue = 0;
  // The result is ignored because a size query reports false. A size of one WCHAR or less means a
  // missing or empty value, and the default file stays chosen.
  GetPrinterRegData(kUniversalMdxFileValue, nullptr, &cbValue);
  if (cbValue > sizeof(WCHAR)) {
    DWORD cbRead = kMaxModelValueChars * sizeof(WCHAR);
    // Registry data need not end in a NUL, so the buffer is zeroed and has one WCHAR more than the
    // read may fill. For a 40-byte value it has max(40, 520) + 2 = 522 bytes, of which 520 are
    // offered to the call.
    std::vector<BYTE> value(std::max<DWORD>(cbValue, cbRead) + sizeof(WCHAR), 0);
    cbRead = static_cast<DWORD>(value.size() - sizeof(WCHAR));
    // If this read fails, szValue stays empty, so the name is empty too and the default file is
    // kept.
    if (GetPrinterRegData(kUniversalMdxFileValue, value.data(), &cbRead))
      std::memcpy(szValue, value.data(), std::min<size_t>(cbRead, kMaxModelValueChars * sizeof(WCHAR)));
    const std::u16string_view stored(szValue);
    const size_t nameAt = NameStart(stored);
    const std::u16string name(stored.substr(nameAt));
    const std::u16string folder(stored.substr(0, nameAt));
    if (!name.empty() && IsPlainFileName(name)) {
      const std::u16string driverFolder = FolderOf(defaultFile);
      if (!folder.empty() && zv::EqualsI(folder, driverFolder)) {
        modelFile = folder + name;
      } else {
        WCHAR szWork[MAX_PATH] = {};
        // Without a work folder modelFile keeps the default file.
        if (GetUserTempFolder(szWork, MAX_PATH)) modelFile = std::u16string(szWork) + name;
      }
    } else if (!name.empty()) {
      DebugPrintW(u"CPrinter::LoadModelData(): the universal model file %s is not a file name\n", szValue);
    }
  }
  // A final s becomes x, so "model.mds" is loaded as "model.mdx". This applies to the default name
  // too; if the changed name cannot be opened as a binary file, the fallback below still tries the
  // default as the spooler gave it.
  if (!modelFile.empty() && (modelFile.back() == u's' || modelFile.back() == u'S')) modelFile.back() = u'x';

  if (zv::Find(zv::ToUpper(modelFile), u".XML") != std::u16string::npos) {
    std::u16string cacheFolder;
    // A missing cache folder does not end the load; an empty folder name is passed on instead.
    if (!GetModelCacheFolder(&cacheFolder)) cacheFolder.clear();
    CModelDataImage image;
    if (!LoadModelDataCached(cacheFolder, modelFile.c_str(), CompileXMLModelFile, &image, MODEL_CACHE_OWNER_PRINTER))
      return false;
    m_pModelData = image.Detach(&m_cbModelData);
    // An empty result must reset m_pModelData to null, or the check at the top would take the next
    // call for already loaded.
    if (!m_pModelData || m_cbModelData == 0) {
      std::free(m_pModelData);
      m_pModelData = nullptr;
      m_cbModelData = 0;
      return false;
    }
  } else {
    HANDLE h = CreateFileW(modelFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // The second attempt is made only if it would open another name. modelFile is changed along
    // with it, because the font file's folder is derived from it later.
    if (h == INVALID_HANDLE_VALUE && modelFile != defaultFile) {
      modelFile = defaultFile;
      h = CreateFileW(modelFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) {
      DebugPrint("CPrinter::LoadModelData(): Error - Could not open the file [UM]\n");
      return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) {
      DebugPrint("CPrinter::LoadModelData(): Error #%d - Could not get the file size [UM]\n",
                 static_cast<int>(GetLastError()));
      CloseHandle(h);
      return false;
    }
    char head[5] = {};
    DWORD cbHead = 0;
    if (!ReadFile(h, head, sizeof(head), &cbHead, nullptr) || cbHead == 0) {
      DebugPrint("CPrinter::LoadModelData(): Error #%d - Could not Read the file [UM]\n",
                 static_cast<int>(GetLastError()));
      CloseHandle(h);
      return false;
    }
    // Records start behind a file header of 48 bytes when the file begins with "*Lang", otherwise
    // of 16. A 1000-byte file thus gives 952 or 984 bytes of records.
    const LONGLONG skip = (cbHead == 5 && std::memcmp(head, "*Lang", 5) == 0) ? 48 : 16;
    DWORD cbData = 0;
    BYTE* pData = ReadRest(h, skip, size.QuadPart, &cbData);
    CloseHandle(h);
    if (!pData) {
      DebugPrint("CPrinter::LoadModelData(): Error #%d - Could not Read the file [UM]\n",
                 static_cast<int>(GetLastError()));
      return false;
    }
    m_pModelData = pData;
    m_cbModelData = cbData;
  }

  m_pModelHeader = FindModelRecord(1, 0);
  // The word at offset 406 of the main block selects which record of section 7 describes the
  // resolution. If the model has no such record, the function returns false at the end although
  // the data stays loaded.
  const WORD wQuality = render_detail::BlockValue<WORD>(m_pMain, m_pMain->dwSize, 406);
  m_pResolution = FindModelRecord(7, wQuality);

  if (const ModelDataRecord* pFonts = FindModelRecord(11, 0)) {
    const DWORD dwHeader194 = render_detail::BlockValue<DWORD>(m_pModelHeader, m_pModelHeader ? m_pModelHeader->dwLength : 0, 194);
    const bool bTwoFiles = (dwHeader194 & kModelHeaderTwoFontFiles) != 0;
    const DWORD dwMain16 = render_detail::BlockValue<DWORD>(m_pMain, m_pMain->dwSize, 16);
    // UseFirstFontFile is asked only when the header says there are two font files; with one file
    // the argument is simply false.
    const std::u16string name = ChooseDeviceFontFile(pFonts, bTwoFiles, bTwoFiles && UseFirstFontFile(), GetPdlClass(),
                                                     (dwMain16 & kMainFlagPcl5DevFontsOnly) != 0);
    std::u16string folder = FolderOf(modelFile);
    // A folder cut to 259 characters plus a name of at least one character reaches 260, which the
    // length test below refuses. An overlong folder therefore leaves m_szDevFontFile unchanged
    // instead of producing a wrong path.
    if (folder.size() > MAX_PATH - 1) folder.resize(MAX_PATH - 1);
    const std::u16string path = folder + name;
    if (!name.empty() && path.size() < MAX_PATH) {
      zv::StrCopy(m_szDevFontFile, MAX_PATH, path);
      if (m_pDevFonts) m_pDevFonts->SetFontFileName(m_szDevFontFile);
    }
  }
  return m_pModelHeader && m_pResolution;
}

bool CPrinter::UseDeviceFonts() {
  const BYTE bPdl = GetPdlClass();
  if (!m_pMain || IsGdiMode() || bPdl == 7) {
    DebugPrint("CPrinter::UseDeviceFonts(): False!\n");
    return false;
  }
  const DWORD dwMain16 = render_detail::BlockValue<DWORD>(m_pMain, m_pMain->dwSize, 16);
  // Bit 18 turns device fonts off, except for classes 1 and 2: with the bit set, class 1 still
  // gives true and class 3 gives false.
  if (!(dwMain16 & (1u << 18)) || bPdl == 1 || bPdl == 2) {
    DebugPrint("CPrinter::UseDeviceFonts(): True\n");
    return true;
  }
  return false;
}

bool CPrinter::UseFirstFontFile() {
  // The header is looked up again, so this also works while LoadModelData is still running or when
  // no data is loaded, in which case the pointer becomes null.
  m_pModelHeader = FindModelRecord(1, 0);
  // The :: is needed because the plain name would find this member, which hides the free function.
  return ::UseFirstFontFile(m_pModelHeader, GetDefaultLanguageId());
}

// A model without the two-file flag, or without a header, gives true. With the flag the answer is
// the opposite of UseFirstFontFile, so both follow the same language choice.
bool CPrinter::IsNonJapaneseFontSet() {
  m_pModelHeader = FindModelRecord(1, 0);
  if (m_pModelHeader &&
      (render_detail::BlockValue<DWORD>(m_pModelHeader, m_pModelHeader->dwLength, 194) & kModelHeaderTwoFontFiles))
    return !UseFirstFontFile();
  return true;
}
