// The output-device 3-D picture of the preview panel (uifeat/output_3d.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/ctrlset_collection_api.h"
#include "framework/modeldata/file_replace.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "uifeat/output_3d.h"
#include "uifeat/panel_3d.h"

namespace zv::uifeat {

namespace {

constexpr char kNameValue[] = "Output3DBmpName";
constexpr char kOptionsValue[] = "Output3DOptions";
constexpr char kSizeValue[] = "Output3DBmpSize";
constexpr char kHighlightValue[] = "Output3DHighLight";
constexpr DWORD kOptionKindField = 12;  // the kind word of a device-option record
constexpr DWORD kOutputBinIdField = 14;  // the id word of an output-bin record
constexpr size_t kMaxCachePath = 128;

std::string DriverModelWord(CPrinterData* pData) {
  char szDriver[260] = {};
  if (const LPCWSTR psz = pData ? pData->GetDriverName() : nullptr) ui::CopyString(szDriver, sizeof(szDriver), psz, 0, false);
  szDriver[sizeof(szDriver) - 1] = '\0';
  return ModelWordOf(szDriver);
}

}  // namespace

std::string OutputCacheName(const std::string& folder, const std::string& word, unsigned n) {
  const std::string name = word + "Output" + std::to_string(n) + ".bmp";
  if (folder.empty() || word.empty() || !IsPlainFileName(name.c_str())) return std::string();
  std::string path = folder;
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  return path.size() <= kMaxCachePath ? path : std::string();
}

COutput3D::COutput3D(HWND hView, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, const RECT& rcPicture)
    : m_hView(hView),
      m_rcPicture(rcPicture),
      m_list{{"RX3Da_Create", &m_e.Create},           {"RX3Da_SetPicture", &m_e.SetPicture},
             {"RX3Da_SetHighlight", &m_e.SetHighlight}, {"RX3Da_SetColor", &m_e.SetColor},
             {"RX3Da_SetOption", &m_e.SetOption},     {"RX3Da_SetCamera", &m_e.SetCamera},
             {"RX3Da_ShowLeftSide", &m_e.ShowLeftSide}, {"RX3Da_SetDistance", &m_e.SetDistance},
             {"RX3Da_GetBitmapStream", &m_e.GetBitmapStream}, {"RX3Da_CreateBmp", &m_e.CreateBmp},
             {"RX3Da_SetDataPath", &m_e.SetDataPath}} {
  BaseDlg::Init(nullptr, pMain, pCollection);
  if (pCollection) Attach(pCollection->GetPrinterData());
}

// The library goes with the binding; then the model tables and the dialog
// base.
COutput3D::~COutput3D() { m_pBinding.reset(); }

// ---- Building ----------------------------------------------------------------------

INT COutput3D::Build() {
  // 1.
  CApiPrinterData* pApi = m_pCtrlCollection ? m_pCtrlCollection->GetPrinterData() : nullptr;
  m_pPrinter = dynamic_cast<CPrinterData*>(pApi);
  m_pDevMode = m_pPrinter ? m_pPrinter->GetDevModeW() : nullptr;
  m_pMain = m_pPrinter ? reinterpret_cast<PDMAIN*>(m_pPrinter->GetMainPrivateData()) : nullptr;
  m_pSetup = m_pPrinter ? m_pPrinter->GetPrinterSetup() : nullptr;
  if (!m_pPrinter || !m_pDevMode || !m_pMain || !m_pSetup) return 0;
  // 2.
  m_bClient = m_pPrinter->IsThisClient();
  // 3. The bin entries (one per output bin, the record first).
  m_bOutputBins = false;
  m_bins.clear();
  CommonRecordEntry* pBins = nullptr;
  CommonFinisherEntry* pFinishers = nullptr;
  INT nBins = 0, nFinishers = 0;
  if (HasOutputBins() && GetOutputBinTable(&pBins, &nBins) && GetFinisherTable(&pFinishers, &nFinishers) &&
      ApplyBinMask(pBins, nBins, m_pSetup->dwInstalledOptions) && pBins && nBins > 0) {
    try {
      m_bins.assign(pBins, pBins + nBins);
      m_bOutputBins = true;
    } catch (const std::bad_alloc&) {
      m_bins.clear();
    }
  }
  // 4. The library, its switch and entry points; the cache values last.
  m_pBinding = std::make_unique<CView3DBinding>(m_pPrinter, m_list, std::size(m_list), [this] { ReadOutput3DCache(); });
  m_pBinding->Load3DLibrary();
  // 5.
  const DWORD dwOptions = GetOutput3DOptions();
  // 6.
  if (Mode() != 0 && !m_bBuilt) {
    const WORD wBin = CurrentBinId();
    bool bChanged;
    if (IsMailboxBin(wBin) && MailboxChosen()) {
      const WORD n = MailboxNumber();
      bChanged = n == 0 || n != m_dwHighlightedBin;
    } else {
      bChanged = wBin == 0 || wBin != m_dwHighlightedBin;
    }
    if (m_bCacheDisabled || m_bCacheStale || dwOptions != m_dwOutputOptions || bChanged) {
      m_dwOutputOptions = dwOptions;
      m_bPictureReady = SetupOutputPicture();
      RenderOutputPicture();
      m_bCacheStale = false;
    } else if (!ReadCacheFile()) {
      m_bPictureReady = SetupOutputPicture();
      RenderOutputPicture();
    }
    m_bBuilt = true;
  }
  // 7.
  if (!m_bCacheSaved) {
    SaveOutput3DCache();
    m_bCacheSaved = true;
  }
  return 1;
}

// The picture of the cache file: the stored number of bytes, and only a
// drawable stream of at most the picture's size.
bool COutput3D::ReadCacheFile() {
  if (!IsCacheFileInFolder(m_szCacheFile, m_pBinding ? m_pBinding->DriverFolder() : "")) return false;
  if (m_cbOutput == 0 || m_cbOutput > kMaxBitmapStream) return false;
  WCHAR szPath[260] = {};
  ui::CopyString(szPath, 260, m_szCacheFile, 0, false);
  HANDLE hFile = CreateFileW(szPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return false;
  std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[m_cbOutput]);
  DWORD cbRead = 0;
  const bool bRead = p && ReadFile(hFile, p.get(), m_cbOutput, &cbRead, nullptr) && cbRead == m_cbOutput;
  CloseHandle(hFile);
  if (!bRead) return false;
  const LONG w = m_rcPicture.right - m_rcPicture.left, h = m_rcPicture.bottom - m_rcPicture.top;
  if (!CheckBitmapStream(p.get(), m_cbOutput, std::max<LONG>(w, 0), std::max<LONG>(h, 0), nullptr)) return false;
  m_pOutput = std::move(p);
  return true;
}

DWORD COutput3D::GetOutput3DOptions() {
  CommonOptionEntry* pOptions = nullptr;
  INT nOptions = 0;
  if (!GetDeviceOptionTable(&pOptions, &nOptions)) {
    pOptions = nullptr;
    nOptions = 0;
  }
  const DWORD dwBits = pOptions ? GetOptionFlags(pOptions, nOptions, false) : 0;
  CommonRecordEntry* pSources = nullptr;
  INT nSources = 0;
  if (!GetPaperSourceTable(&pSources, &nSources) || !pSources) return 0;
  SetMediaSourceInstallFlag(pSources, nSources, m_pSetup ? m_pSetup->dwInstalledOptions : 0);
  return GetOptionFlagsById(pSources, nSources, dwBits);
}

WORD COutput3D::CurrentBinId() const {
  if (!m_bOutputBins || !m_pMain) return 0;
  const WORD wTray = m_pMain->wOutputBin;
  if (wTray >= m_bins.size() || !m_bins[wTray].pRecord) return 0;
  return ReadMDField<WORD>(m_bins[wTray].pRecord, kOutputBinIdField);
}

bool COutput3D::MailboxChosen() const { return m_pMain && (m_pMain->wMailbox & kMailboxChosen); }
WORD COutput3D::MailboxNumber() const { return m_pMain ? static_cast<WORD>(m_pMain->wMailbox & 0x0FFF) : 0; }

std::vector<WORD> COutput3D::InstalledOptionKinds() {
  std::vector<WORD> kinds;
  CommonOptionEntry* pOptions = nullptr;
  INT nOptions = 0;
  if (!GetDeviceOptionTable(&pOptions, &nOptions) || !pOptions) return kinds;
  for (INT i = 0; i < nOptions; ++i)
    if (pOptions[i].bInstalled && pOptions[i].pRecord)
      kinds.push_back(ReadMDField<WORD>(pOptions[i].pRecord, kOptionKindField));
  return kinds;
}

// ---- The picture ------------------------------------------------------------------

bool COutput3D::SetupOutputPicture() {
  if (Mode() == 0) return false;
  if (m_e.SetDataPath) Fn<view3d::PfnSetDataPath>(m_e.SetDataPath)(m_hView, m_pBinding->DriverFolder());
  const DWORD dwClass = m_pBinding->DeviceClass(), dwFamily = m_pBinding->ModelFamily();
  if (dwClass == 0 || dwFamily == 0) return false;
  if (!m_e.SetPicture || !m_e.SetColor || !m_e.SetOption || !m_e.SetCamera) return true;
  const WORD wVariant = PictureVariantOf(m_pPrinter->GetModelHeader());
  Fn<view3d::PfnSetPicture>(m_e.SetPicture)(m_hView, static_cast<WORD>(dwClass), static_cast<WORD>(dwFamily),
                                            m_dwOutputOptions, wVariant);
  Fn<view3d::PfnSetColor>(m_e.SetColor)(m_hView, 1, kFirstColour);
  Fn<view3d::PfnSetColor>(m_e.SetColor)(m_hView, 2, kSecondColour);
  Set3DViewDistance();
  Fn<view3d::PfnSetOption>(m_e.SetOption)(m_hView, 16);
  return true;
}

void COutput3D::RenderOutputPicture() {
  // 1.
  if (!m_bPictureReady || Mode() == 0 || !m_bOutputBins) return;
  // 2.
  const WORD wBin = CurrentBinId();
  if (IsMailboxBin(wBin))
    HighlightMailboxTray(MailboxChosen() ? MailboxNumber() : 0);
  else
    HighlightOutputBin(wBin);
  // 3.
  m_pOutput.reset();
  m_cbOutput = 0;
  const LONG lw = m_rcPicture.right - m_rcPicture.left, lh = m_rcPicture.bottom - m_rcPicture.top;
  if (!m_e.GetBitmapStream || lw <= 0 || lh <= 0) return;
  const auto pfn = Fn<view3d::PfnGetBitmapStream>(m_e.GetBitmapStream);
  const DWORD w = static_cast<DWORD>(lw), h = static_cast<DWORD>(lh);
  DWORD cb = 0;
  pfn(w, h, nullptr, &cb);
  if (cb == 0 || cb > kMaxBitmapStream) return;
  std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[cb]);
  if (!p) return;
  DWORD cbFilled = cb;
  pfn(w, h, p.get(), &cbFilled);
  m_pOutput = std::move(p);
  m_cbOutput = cb;
}

bool COutput3D::Set3DViewDistance() {
  if (!m_e.ShowLeftSide || !m_e.SetDistance || !m_pBinding) return false;
  OutputCamera cam;
  if (!OutputCameraFor(m_pBinding->DeviceClass(), m_pBinding->ModelFamily(), &cam)) return false;
  if (cam.bCamera) {
    if (m_e.SetCamera) Fn<view3d::PfnSetCamera>(m_e.SetCamera)(m_hView, cam.f1, cam.f2, cam.f3);
    return true;
  }
  if (cam.bLeft) Fn<view3d::PfnShowLeftSide>(m_e.ShowLeftSide)(m_hView);
  if (cam.bDistance) Fn<view3d::PfnSetDistance>(m_e.SetDistance)(m_hView, cam.fDistance);
  return true;
}

// ---- Highlights --------------------------------------------------------------------

void COutput3D::SendHighlight(DWORD dwMask) {
  Fn<view3d::PfnSetHighlight>(m_e.SetHighlight)(m_hView, m_dwMaskSent, dwMask);
  m_dwMaskSent = dwMask;
}

bool COutput3D::HighlightOutputBin(WORD wBinId) {
  if (Mode() == 0) return false;
  if (!m_e.SetHighlight) return true;
  m_dwHighlightedBin = wBinId;
  DWORD dwMask = 0;
  switch (OutputBinMaskFor(wBinId, m_pBinding->DeviceClass(), m_pBinding->ModelFamily(),
                           m_pMain ? m_pMain->Staple.wStaple : 0, &dwMask)) {
    case BinHighlight::kMailbox: HighlightMailboxTray(0); break;
    case BinHighlight::kDefaultTray: HighlightDefaultTray(); break;
    case BinHighlight::kMask: SendHighlight(dwMask); break;
  }
  return true;
}

bool COutput3D::HighlightDefaultTray() {
  if (Mode() == 0) return false;
  if (!m_e.SetHighlight) return true;
  for (DWORD dwMask : DefaultTrayMasks(m_pBinding->DeviceClass(), m_pBinding->ModelFamily(), InstalledOptionKinds()))
    SendHighlight(dwMask);
  return true;
}

void COutput3D::HighlightMailboxTray(WORD wNumber) {
  if (Mode() == 0 || !m_e.SetHighlight) return;
  m_dwHighlightedBin = wNumber;
  const MailboxFlags flags = MailboxFlagsFor(m_pBinding->DeviceClass(), m_pBinding->ModelFamily(), InstalledOptionKinds());
  DWORD dwMask = 0;
  if (MailboxMaskFor(wNumber, MailboxChosen(), flags, &dwMask)) SendHighlight(dwMask);
}

// ---- The cache ---------------------------------------------------------------------

bool COutput3D::ReadDword(const char* pszName, DWORD* pdw, bool bPrinterData) {
  DWORD dw = 0, cb = 4;
  const bool ok = bPrinterData ? m_pPrinter->GetPrinterRegData(pszName, &dw, &cb) : m_pPrinter->GetUserReg(pszName, &dw, &cb);
  *pdw = ok ? dw : 0;
  return ok && cb != 0;
}

bool COutput3D::WriteDword(const char* pszName, DWORD dw, bool bPrinterData) {
  return bPrinterData ? m_pPrinter->SetPrinterRegData(pszName, REG_DWORD, &dw, 4)
                      : m_pPrinter->SetUserReg(pszName, &dw, REG_DWORD, 4);
}

void COutput3D::ReadOutput3DCache() {
  if (!m_pPrinter) return;
  // 1.
  if (m_bCacheDisabled) {
    m_bCacheStale = true;
    m_dwHighlightedBin = 0;
    return;
  }
  // 2. Only a name of our own making in the driver folder is used.
  WCHAR szName[260] = {};
  DWORD cb = 520;
  const bool bName = m_pPrinter->GetUserReg(kNameValue, szName, &cb) && cb >= 2 && szName[0];
  szName[259] = 0;
  if (bName) {
    ui::CopyString(m_szCacheFile, sizeof(m_szCacheFile), szName, 0, false);
    m_szCacheFile[sizeof(m_szCacheFile) - 1] = '\0';
  }
  if (!bName || !IsCacheFileInFolder(m_szCacheFile, m_pBinding ? m_pBinding->DriverFolder() : "")) {
    m_szCacheFile[0] = '\0';
    NewOutput3DBmpName();
    m_bCacheStale = true;
    return;
  }
  // 3.
  if (!ReadDword(kOptionsValue, &m_dwOutputOptions, false)) {
    m_dwStoredOptions = m_dwOutputOptions;
    m_bCacheStale = true;
    return;
  }
  if (!ReadDword(kSizeValue, &m_cbOutput, false)) {
    m_dwStoredOptions = m_dwOutputOptions;
    m_dwStoredSize = m_cbOutput;
    m_bCacheStale = true;
    return;
  }
  // 4. A client reads its own value first, the printer's when it has none.
  bool bFromPrinter = !m_bClient;
  bool bRead = ReadDword(kHighlightValue, &m_dwHighlightedBin, bFromPrinter);
  if (!bRead && m_bClient) {
    bFromPrinter = true;
    bRead = ReadDword(kHighlightValue, &m_dwHighlightedBin, true);
  }
  if (!bRead) {
    m_bCacheStale = true;
    m_dwHighlightedBin = 0;
    return;
  }
  // 5.
  m_dwStoredOptions = m_dwOutputOptions;
  m_dwStoredSize = m_cbOutput;
  m_dwStoredHighlight = (m_bClient && bFromPrinter) ? 0 : m_dwHighlightedBin;
  if (m_cbOutput == 0) m_bCacheStale = true;
}

void COutput3D::NewOutput3DBmpName() {
  const std::string folder = m_pBinding ? m_pBinding->DriverFolder() : "";
  const std::string word = DriverModelWord(m_pPrinter);
  for (unsigned n = 1; n <= kMaxCacheNumber; ++n) {
    const std::string path = OutputCacheName(folder, word, n);
    if (path.empty()) break;
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    std::memcpy(m_szCacheFile, path.c_str(), path.size() + 1);
    WCHAR szWide[260] = {};
    ui::CopyString(szWide, 260, m_szCacheFile, 0, false);
    size_t nChars = 0;
    while (szWide[nChars]) ++nChars;
    if (!m_pPrinter->SetUserReg(kNameValue, szWide, REG_SZ, static_cast<DWORD>((nChars + 1) * 2))) m_bCacheDisabled = true;
    return;
  }
  // No name of our own can be made: no cache.
  m_szCacheFile[0] = '\0';
  m_bCacheDisabled = true;
}

void COutput3D::SaveOutput3DCache() {
  // 1.
  if (m_bCacheDisabled || !m_pPrinter) return;
  // 2.
  if (m_dwOutputOptions != m_dwStoredOptions && WriteDword(kOptionsValue, m_dwOutputOptions, false))
    m_dwStoredOptions = m_dwOutputOptions;
  if (m_cbOutput != m_dwStoredSize && WriteDword(kSizeValue, m_cbOutput, false)) m_dwStoredSize = m_cbOutput;
  if (m_dwHighlightedBin != m_dwStoredHighlight && WriteDword(kHighlightValue, m_dwHighlightedBin, !m_bClient))
    m_dwStoredHighlight = m_dwHighlightedBin;
  // 3.
  if (!m_pOutput || m_cbOutput == 0) return;
  // 4.
  if (!m_szCacheFile[0] || m_szCacheFile[3] == 'O' ||
      !IsCacheFileInFolder(m_szCacheFile, m_pBinding ? m_pBinding->DriverFolder() : "")) {
    NewOutput3DBmpName();
    if (m_bCacheDisabled) return;
  }
  // 5.
  WCHAR szPath[260] = {};
  ui::CopyString(szPath, 260, m_szCacheFile, 0, false);
  if (WriteFileReplacing(szPath, {{m_pOutput.get(), m_cbOutput}})) {
    m_bCacheStale = false;
    return;
  }
  // 6.
  for (const char* pszName : {kNameValue, kOptionsValue, kSizeValue}) {
    if (m_bClient)
      m_pPrinter->DeleteUserReg(pszName);
    else
      m_pPrinter->DeletePrinterRegData(pszName);
  }
}

}  // namespace zv::uifeat
