// The PDEV object: creation and destruction, the DEVMODE copy, the PDL
// snapshot, the device surface and the reset of a PDEV.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/debug.h"
#include "framework/dev_fonts.h"
#include "framework/private_block.h"
#include "framework/settings/devmode_agreement.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "pdev_internal.h"
#include "render/cache.h"
#include "render/printer.h"

namespace {

constexpr WORD kOlderPublicSizes[] = {188, 212, 220};

bool HasBlockSignature(const BYTE* p) {
  DWORD dw = 0;
  std::memcpy(&dw, p, sizeof(dw));
  return dw == kPrivateBlockSignature;
}

// The offset of the private area in a DEVMODE of total bytes: dmSize when
// the signature stands there, else one of the older public sizes; 0 when
// there is none.
WORD FindPrivateArea(const DEVMODEW* pdm) {
  const auto* p = reinterpret_cast<const BYTE*>(pdm);
  const DWORD cbTotal = DWORD{pdm->dmSize} + pdm->dmDriverExtra;
  auto fits = [&](DWORD offset) { return offset + kPrivateBlockHeaderSize <= cbTotal; };
  if (fits(pdm->dmSize) && HasBlockSignature(p + pdm->dmSize)) return pdm->dmSize;
  for (WORD offset : kOlderPublicSizes)
    if (fits(offset) && HasBlockSignature(p + offset)) return offset;
  return 0;
}

bool ProcessNameContains(const char16_t* pszName) {
  WCHAR szPath[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  return zv::Find(zv::ToLower(std::u16string(szPath)), pszName) != std::u16string::npos;
}

}  // namespace

namespace render_detail {

bool IsHostProcess(const char16_t* pszImageName) { return ProcessNameContains(pszImageName); }

}  // namespace render_detail

CPrinter::CPrinter(HANDLE hPrinter, HDEV hdev, LPCWSTR pszPrinterName) : m_hPrinter(hPrinter), m_hdevEnable(hdev) {
  if (pszPrinterName) {
    size_t n = 0;
    while (n + 1 < kPrinterNameChars && pszPrinterName[n]) {
      m_szPrinterName[n] = pszPrinterName[n];
      ++n;
    }
  }
  m_pCache = new CCache();
  m_pDevFonts = new CDevFonts();
}

CPrinter::~CPrinter() {
  if (m_devInfo.hpalDefault) EngDeletePalette(m_devInfo.hpalDefault);
  delete[] m_pScratch;
  std::free(m_pModelData);
  delete[] m_pRecordBuffer;
  std::free(m_pDevMode);
  while (InstalledFontNode* pNode = m_pInstalledFonts) {
    m_pInstalledFonts = pNode->pNext;
    delete[] pNode->pszFaceName;
    delete pNode;
  }
  delete[] m_pSubstTable;
  m_preDocQueue.RemoveAll();
  ReleaseSavedBitmap();
  render_detail::DestroyUserDriver(m_pUserDriver);
  delete m_pFaceNames;
  delete m_pDevFonts;
  delete m_pCache;
}

bool CPrinter::IsGdiMode() const { return (render_detail::SetupDword(m_setup, 48) & 1u) != 0; }

BYTE CPrinter::GetPdlClass() const { return reinterpret_cast<const BYTE*>(&m_setup)[193]; }

PrivateBlockHeader* FindDevModeBlock(const DEVMODEW* pDevMode, WORD wId, WORD wSubId) {
  if (!pDevMode) return nullptr;
  auto* p = reinterpret_cast<BYTE*>(const_cast<DEVMODEW*>(pDevMode));
  const DWORD cbExtra = pDevMode->dmDriverExtra;
  DWORD used = 0;
  while (used + kPrivateBlockHeaderSize <= cbExtra) {
    auto* pBlock = reinterpret_cast<PrivateBlockHeader*>(p + pDevMode->dmSize + used);
    if (pBlock->dwSignature != kPrivateBlockSignature || pBlock->dwSize == 0) break;
    // A block that claims more than the area holds is not followed.
    if (pBlock->dwSize > cbExtra - used) break;
    if (pBlock->wMainID == wId && pBlock->wSubID == wSubId) return pBlock;
    used += pBlock->dwSize;
  }
  return nullptr;
}

bool CPrinter::ApplyPdlSnapshot(const BYTE* pBlock, PRINTER_SETUP* pSetup) {
  if (!pBlock || !pSetup) return false;
  const auto* pHeader = reinterpret_cast<const PrivateBlockHeader*>(pBlock);
  // An older block is shorter than the fields copied below.
  if (pHeader->dwSignature != kPrivateBlockSignature || pHeader->wMainID != kPdlSnapshotBlockId ||
      pHeader->dwSize < kPdlSettingBlockSize)
    return false;
  if (pBlock[64] == 0) return false;
  const BYTE bClass = pBlock[65];
  if (bClass > 13 || !((1u << bClass) & ((1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 7) | (1u << 11) |
                                         (1u << 13))))
    return false;

  auto* pTo = reinterpret_cast<BYTE*>(pSetup);
  auto word = [](const BYTE* p, size_t at) {
    DWORD dw = 0;
    std::memcpy(&dw, p + at, sizeof(dw));
    return dw;
  };
  const ULONGLONG qwBlock = (ULONGLONG{word(pBlock, 716)} << 32) | word(pBlock, 720);
  const ULONGLONG qwSetup = (ULONGLONG{word(pTo, 4176)} << 32) | word(pTo, 4180);
  if (qwBlock <= qwSetup) return false;

  // Work on a copy of the block's TPDL flags: the DEVMODE stays as given.
  WORD wBlockFlags = 0;
  std::memcpy(&wBlockFlags, pBlock + 104, sizeof(wBlockFlags));
  WORD wSetupFlags = 0;
  std::memcpy(&wSetupFlags, pTo + 232, sizeof(wSetupFlags));
  if (!render_detail::IsHostProcess(u"explorer.exe") && pTo[193] != 3 && (wSetupFlags & 0x4) && bClass == 3)
    wBlockFlags = static_cast<WORD>(wBlockFlags & ~0x4);

  std::memcpy(pTo + 48, pBlock + 16, 44);
  std::memcpy(pTo + 92, pBlock + 60, 4);
  std::memcpy(pTo + 192, pBlock + 64, 8);
  constexpr DWORD kOptionMask = (1u << 18) | (1u << 19) | (1u << 20) | (1u << 22) | (1u << 23) | (1u << 24) |
                                (3u << 25);
  const DWORD dwOptions = (word(pTo, 8) & ~kOptionMask) | (word(pBlock, 72) & kOptionMask);
  std::memcpy(pTo + 8, &dwOptions, 4);
  std::memcpy(pTo + 208, pBlock + 80, 8);
  std::memcpy(pTo + 216, pBlock + 88, 8);
  std::memcpy(pTo + 224, pBlock + 96, 8);
  std::memcpy(pTo + 232, &wBlockFlags, 2);
  std::memcpy(pTo + 412, pBlock + 108, 80);
  std::memcpy(pTo + 492, pBlock + 188, 528);
  std::memcpy(pTo + 4456, pBlock + 724, 528);
  std::memcpy(pTo + 4176, pBlock + 716, 4);
  std::memcpy(pTo + 4180, pBlock + 720, 4);
  return true;
}

bool CPrinter::SetupDevMode(const DEVMODEW* pDevMode) {
  if (!pDevMode) {
    DebugPrint("CPrinter::SetupDevMode(): Invalid Devmode!\n");
    return false;
  }
  const WORD wArea = FindPrivateArea(pDevMode);
  DEVMODEW* pCopy = nullptr;
  if (wArea == 0) {
    if (!m_pDevMode) return false;
    // A public part alone: the previous private area and sizes stay.
    const DWORD cbOld = DWORD{m_pDevMode->dmSize} + m_pDevMode->dmDriverExtra;
    pCopy = static_cast<DEVMODEW*>(std::calloc(1, std::max<size_t>(cbOld, sizeof(DEVMODEW))));
    if (!pCopy) {
      DebugPrint("CPrinter::SetupDevMode(): Could not allocate memory!\n");
      std::free(m_pDevMode);
      m_pDevMode = nullptr;
      m_pMain = nullptr;
      return false;
    }
    std::memcpy(pCopy, m_pDevMode, cbOld);
    std::memcpy(pCopy, pDevMode, std::min<size_t>(pDevMode->dmSize, m_pDevMode->dmSize));
    pCopy->dmSize = m_pDevMode->dmSize;
    pCopy->dmDriverExtra = m_pDevMode->dmDriverExtra;
    pCopy->dmDriverVersion = m_pDevMode->dmDriverVersion;
  } else {
    // Only dmSize + dmDriverExtra bytes were handed over. A private area
    // found past dmSize keeps what of it lies within them; the rest of the
    // copy stays zero and the area is cut to the bytes received.
    const DWORD cbReceived = DWORD{pDevMode->dmSize} + pDevMode->dmDriverExtra;
    const DWORD cbTotal = DWORD{wArea} + pDevMode->dmDriverExtra;
    pCopy = static_cast<DEVMODEW*>(std::calloc(1, std::max<size_t>(cbTotal, sizeof(DEVMODEW))));
    if (!pCopy) {
      DebugPrint("CPrinter::SetupDevMode(): Could not allocate memory!\n");
      return false;
    }
    std::memcpy(pCopy, pDevMode, std::min(cbTotal, cbReceived));
    pCopy->dmSize = wArea;
    if (cbTotal > cbReceived) pCopy->dmDriverExtra = static_cast<WORD>(cbReceived - wArea);
  }
  std::free(m_pDevMode);
  m_pDevMode = pCopy;

  if (m_pDevMode->dmOrientation != 1 && m_pDevMode->dmOrientation != 2) m_pDevMode->dmOrientation = 1;

  m_pMain = nullptr;
  auto* p = reinterpret_cast<BYTE*>(m_pDevMode) + m_pDevMode->dmSize;
  const DWORD cbExtra = m_pDevMode->dmDriverExtra;
  if (cbExtra < kPrivateBlockHeaderSize) return false;
  auto* pFirst = reinterpret_cast<PrivateBlockHeader*>(p);
  if (pFirst->dwSignature != kPrivateBlockSignature || pFirst->dwSize == 0) return false;
  DWORD used = 0;
  while (used + kPrivateBlockHeaderSize <= cbExtra) {
    auto* pBlock = reinterpret_cast<PrivateBlockHeader*>(p + used);
    if (pBlock->dwSignature != kPrivateBlockSignature || pBlock->dwSize == 0 || pBlock->dwSize > cbExtra - used)
      break;
    if (pBlock->wMainID == kBlockIdMain) {
      m_pMain = pBlock;
      if (!LoadModelData()) {
        m_pMain = nullptr;
        return false;
      }
      // The copies the DEVMODE asks for are the job's copies everywhere.
      if (pBlock->dwSize >= offsetof(PDMAIN, wCopies) + sizeof(WORD))
        zv::settings::TakeDevModeCopies(m_pDevMode, reinterpret_cast<PDMAIN*>(pBlock));
      break;
    }
    used += pBlock->dwSize;
  }
  return m_pMain != nullptr;
}

HSURF CPrinter::EnableSurface() {
  if (m_hSurface) {
    EngDeleteSurface(m_hSurface);
    m_hSurface = nullptr;
  }
  const SIZEL size{static_cast<LONG>(m_cxSurface), static_cast<LONG>(m_cySurface)};
  HSURF hSurface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(this), size, BMF_24BPP);
  if (!hSurface) {
    DebugPrint("CPrinter::EnableSurface(): Error Enabling surface\n");
    return nullptr;
  }
  constexpr FLONG kHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                           HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS |
                           HOOK_STRETCHBLTROP;
  static_assert(kHooks == 0x25FB);
  if (!EngAssociateSurface(hSurface, m_hdevComplete, kHooks)) {
    DebugPrint("CPrinter::EnableSurface(): Error Associating the surface\n");
    EngDeleteSurface(hSurface);
    return nullptr;
  }
  m_hSurface = hSurface;
  return hSurface;
}

bool CPrinter::ResetFrom(CPrinter* pOld) {
  std::memcpy(m_szPrinterName, pOld->m_szPrinterName, sizeof(m_szPrinterName));
  m_pJob = pOld->m_pJob;
  delete m_pFaceNames;
  m_pFaceNames = pOld->m_pFaceNames;
  pOld->m_pFaceNames = nullptr;
  // The old PDEV's last records go to the job while its user driver still
  // owns it; flushed after the take-over they would reach a user driver that
  // no longer knows the job and be dropped.
  pOld->FlushBuffer();
  if (pOld->m_pUserDriver && m_pJob) {
    if (CUserDriver* pUserDriver = GetUserDriver())
      render_detail::UserDriverTakeOverJob(pUserDriver, m_pJob, pOld->m_pUserDriver);
  }
  FlushBuffer();
  if (m_pCache) m_pCache->Reset();
  return true;
}
