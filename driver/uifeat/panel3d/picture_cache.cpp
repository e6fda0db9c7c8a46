// The cache of a 3-D picture of the preview panel (uifeat/picture_cache.h).
#include "uifeat/picture_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/modeldata/file_replace.h"
#include "framework/printer_data.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "uifeat/panel_3d.h"
#include "uifeat/view3d_binding.h"

namespace zv::uifeat {

namespace {

// Keeps a rendered picture as a .bmp file in the driver folder, with its file name, options, size
// and highlight as registry values. Attach must come first, as the other steps work through its
// pointers. Read then loads the values and marks the cache stale when it cannot be used, ReadFile
// fetches the picture, and Save stores a newly rendered one. The stored copies that Read leaves
// behind let Save write only what changed, and once m_bDisabled is set, Read and Save leave the
// registry and the file alone.
constexpr size_t kMaxCachePath = 128;

std::string DriverModelWord(CPrinterData* pData) {
  char szDriver[260] = {};
  if (const LPCWSTR psz = pData ? pData->GetDriverName() : nullptr) ui::CopyString(szDriver, sizeof(szDriver), psz, 0, false);
  szDriver[sizeof(szDriver) - 1] = '\0';
  return ModelWordOf(szDriver);
}

}  // namespace

std::string PictureCacheName(const std::string& folder, const std::string& word, const char* pszFileWord,
                             unsigned n) {
  // The word "Panel3D", the file word "Output" and number 1 give "Panel3DOutput1.bmp". An empty
  // result means that no usable name exists.
  const std::string name = word + (pszFileWord ? pszFileWord : "") + std::to_string(n) + ".bmp";
  if (folder.empty() || word.empty() || !IsPlainFileName(name.c_str())) return std::string();
  std::string path = folder;
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  // NewName copies the path into m_szFile by its own length, so this limit is what bounds that
  // copy.
  return path.size() <= kMaxCachePath ? path : std::string();
}

// Keeps the pointers only, so the printer data and the binding must outlive the use of the cache.
void CPictureCache::Attach(CPrinterData* pData, const CView3DBinding* pBinding, bool bClient) {
  m_pData = pData;
  m_pBinding = pBinding;
  m_bClient = bClient;
}

// Without a binding the folder is empty, which makes PictureCacheName fail and NewName turn the
// cache off.
std::string CPictureCache::Folder() const { return m_pBinding ? m_pBinding->DriverFolder() : ""; }

bool CPictureCache::ReadDword(const char* pszName, DWORD* pdw, bool bPrinterData) {
  DWORD dw = 0, cb = 4;
  const bool ok = bPrinterData ? m_pData->GetPrinterRegData(pszName, &dw, &cb) : m_pData->GetUserReg(pszName, &dw, &cb);
  *pdw = ok ? dw : 0;
  // A value of no bytes counts as missing. On failure the caller's variable has already been set
  // to 0, not left as it was.
  return ok && cb != 0;
}

bool CPictureCache::WriteDword(const char* pszName, DWORD dw, bool bPrinterData) {
  return bPrinterData ? m_pData->SetPrinterRegData(pszName, REG_DWORD, &dw, 4)
                      : m_pData->SetUserReg(pszName, &dw, REG_DWORD, 4);
}

void CPictureCache::Read(DWORD* pdwOptions, DWORD* pcbSize, DWORD* pdwHighlight, DWORD dwNoHighlight) {
  if (!m_pData) return;
  if (m_bDisabled) {
    m_bStale = true;
    *pdwHighlight = dwNoHighlight;
    return;
  }
  // The media picture makes its name first (stored when its file is new).
  if (!m_v.bFirstFreeNumber) NewName();
  // Only a name of our own making in the driver folder is used.
  WCHAR szName[260] = {};
  // The size is in bytes: 260 wide characters of 2 bytes.
  DWORD cb = 520;
  const bool bName = m_pData->GetUserReg(m_v.pszName, szName, &cb) && cb >= 2 && szName[0];
  // A registry string may come back without its terminator, so the last character is forced to
  // zero before the copy.
  szName[259] = 0;
  if (bName) {
    ui::CopyString(m_szFile, sizeof(m_szFile), szName, 0, false);
    m_szFile[sizeof(m_szFile) - 1] = '\0';
  }
  // The other values describe the rejected file, so they are not read.
  if (!bName || !IsCacheFileInFolder(m_szFile, Folder())) {
    m_szFile[0] = '\0';
    NewName();
    m_bStale = true;
    return;
  }
  if (!ReadDword(m_v.pszOptions, pdwOptions, false)) {
    m_dwStoredOptions = *pdwOptions;
    m_bStale = true;
    return;
  }
  if (!ReadDword(m_v.pszSize, pcbSize, false)) {
    // The options were read, so they are kept as the stored copy and the next Save rewrites them
    // only if they differ.
    m_dwStoredOptions = *pdwOptions;
    m_dwStoredSize = *pcbSize;
    m_bStale = true;
    return;
  }
  if (m_v.bPrinterHighlight) {
    // A client reads its own value first, the printer's when it has none;
    // one taken from the printer is written per user at the next save.
    bool bFromPrinter = !m_bClient;
    bool bRead = ReadDword(m_v.pszHighlight, pdwHighlight, bFromPrinter);
    if (!bRead && m_bClient) {
      bFromPrinter = true;
      bRead = ReadDword(m_v.pszHighlight, pdwHighlight, true);
    }
    if (!bRead) {
      m_bStale = true;
      *pdwHighlight = dwNoHighlight;
      return;
    }
    // Storing 0 for a value taken from the printer makes Save see a difference: with 34 read from
    // the printer, saving 34 again still writes it for the user.
    m_dwStoredHighlight = (m_bClient && bFromPrinter) ? 0 : *pdwHighlight;
  } else {
    // Here a missing highlight does not make the cache stale; it simply means no highlight.
    if (!ReadDword(m_v.pszHighlight, pdwHighlight, false)) *pdwHighlight = dwNoHighlight;
    m_dwStoredHighlight = *pdwHighlight;
  }
  m_dwStoredOptions = *pdwOptions;
  m_dwStoredSize = *pcbSize;
  if (*pcbSize == 0) m_bStale = true;
}

bool CPictureCache::StoreName() {
  WCHAR szWide[260] = {};
  ui::CopyString(szWide, 260, m_szFile, 0, false);
  size_t nChars = 0;
  while (szWide[nChars]) ++nChars;
  // The byte count includes the terminator: a name of 10 characters is stored as 22 bytes.
  return m_pData->SetUserReg(m_v.pszName, szWide, REG_SZ, static_cast<DWORD>((nChars + 1) * 2));
}

void CPictureCache::NewName() {
  if (!m_pData) return;
  const std::string folder = Folder();
  const std::string word = DriverModelWord(m_pData);
  // A picture with a fixed number tries 1 only and accepts an existing file; the other kind goes
  // on to the first number whose file does not exist.
  const unsigned nLast = m_v.bFirstFreeNumber ? kMaxNumber : 1;
  for (unsigned n = 1; n <= nLast; ++n) {
    const std::string path = PictureCacheName(folder, word, m_v.pszFileWord, n);
    if (path.empty()) break;
    const bool bExists = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (bExists && m_v.bFirstFreeNumber) continue;
    // Must come before StoreName, which writes the name held in m_szFile.
    std::memcpy(m_szFile, path.c_str(), path.size() + 1);
    // An existing file's name stays for this picture without being stored.
    if (!bExists && !StoreName()) m_bDisabled = true;
    return;
  }
  // No name of our own can be made: no cache.
  m_szFile[0] = '\0';
  // Also reached when every number up to kMaxNumber is taken.
  m_bDisabled = true;
}

void CPictureCache::Save(DWORD dwOptions, DWORD cbSize, DWORD dwHighlight, const BYTE* pPicture) {
  if (m_bDisabled || !m_pData) return;
  const bool bPrinterData = m_v.bPrinterHighlight && !m_bClient;
  // The stored copy follows only a write that succeeded, so a failed one is tried again at the
  // next Save.
  if (dwOptions != m_dwStoredOptions && WriteDword(m_v.pszOptions, dwOptions, false)) m_dwStoredOptions = dwOptions;
  if (cbSize != m_dwStoredSize && WriteDword(m_v.pszSize, cbSize, false)) m_dwStoredSize = cbSize;
  if (dwHighlight != m_dwStoredHighlight && WriteDword(m_v.pszHighlight, dwHighlight, bPrinterData))
    m_dwStoredHighlight = dwHighlight;
  // The values above are saved even when there is no picture to write.
  if (!pPicture || cbSize == 0) return;
  // Only a name of our own making in the driver folder is written to.
  if (!m_szFile[0] || m_szFile[3] == m_v.pszFileWord[0] || !IsCacheFileInFolder(m_szFile, Folder())) {
    NewName();
    if (m_bDisabled) return;
  }
  WCHAR szPath[260] = {};
  ui::CopyString(szPath, 260, m_szFile, 0, false);
  if (WriteFileReplacing(szPath, {{pPicture, cbSize}})) {
    m_bStale = false;
    return;
  }
  for (const char* pszName : {m_v.pszName, m_v.pszOptions, m_v.pszSize}) {
    if (bPrinterData)
      m_pData->DeletePrinterRegData(pszName);
    else
      m_pData->DeleteUserReg(pszName);
  }
}

std::unique_ptr<BYTE[]> CPictureCache::ReadFile(DWORD cbSize, LONG lMaxWidth, LONG lMaxHeight) const {
  if (!IsCacheFileInFolder(m_szFile, Folder())) return nullptr;
  // The size comes from the registry, so it is bounded before it decides the allocation.
  if (cbSize == 0 || cbSize > kMaxBitmapStream) return nullptr;
  WCHAR szPath[260] = {};
  ui::CopyString(szPath, 260, m_szFile, 0, false);
  HANDLE hFile = CreateFileW(szPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[cbSize]);
  DWORD cbRead = 0;
  // The global scope is needed because the method of the same name hides the Windows function. A
  // file shorter than the stored size is refused.
  const bool bRead = p && ::ReadFile(hFile, p.get(), cbSize, &cbRead, nullptr) && cbRead == cbSize;
  // Closed before the result is judged, so the failure paths below cannot leak the handle.
  CloseHandle(hFile);
  if (!bRead) return nullptr;
  // Negative limits are raised to 0 before the check, and a stream that fails it is freed and
  // reported as no picture.
  if (!CheckBitmapStream(p.get(), cbSize, std::max<LONG>(lMaxWidth, 0), std::max<LONG>(lMaxHeight, 0), nullptr))
    return nullptr;
  return p;
}

}  // namespace zv::uifeat
