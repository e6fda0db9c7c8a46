// Index-tab insertion of the settings object (features 12 to 14): the tab
// list with its texts, the text settings of the tabs and the custom tab
// stock.
//
// The records give lengths in centimetres; pdMain keeps them in millimetres
// (the tab renderer and the page order read them so): a length is clamped
// in the record's centimetres, stored times 10 and read back divided by 10.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "framework/byte_fields.h"
#include "framework/private_block.h"
#include "framework/settings/driver_control.h"
#include "framework/tab_print.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

// Feature 12: mode, two slots left alone, the count, then the entries.
constexpr size_t kTabCountAt = 12;
constexpr size_t kTabEntriesAt = 16;
constexpr size_t kTabEntrySize = 1700;
constexpr size_t kEntryPageAt = 0;
constexpr size_t kEntryOptionAt = 4;
constexpr size_t kEntryPositionAt = 8;
constexpr size_t kEntryTextAt[3] = {12, 574, 1136};
constexpr size_t kEntryTextUnits = 281;

// Feature 13 and 14 records.
constexpr size_t kFaceSize = 32;

// The stored kind and tabs per set of each mode of feature 12.
struct TabMode {
  LONG nKind;
  INT nTabs;  // 0: the custom count
};
constexpr TabMode kModes[6] = {{0, 0}, {1, 0}, {2, 5}, {3, 8}, {6, 5}, {11, 10}};

// The value in [lo, hi], the lower bound first (NaN gives it too).
float Clamp(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

INT ClampInt(INT v, INT lo, INT hi) { return v < lo ? lo : v > hi ? hi : v; }

// A record length in centimetres, clamped, as pdMain's millimetres.
FLOAT Millimetres(const void* pRecord, size_t at, float lo, float hi) {
  return Clamp(ReadAt<FLOAT>(pRecord, at), lo, hi) * 10.0f;
}

void PutCentimetres(void* pRecord, size_t at, FLOAT mm) { WriteAt<FLOAT>(pRecord, at, mm / 10.0f); }

// Block 60004 of the working DEVMODE replaced by one holding the stream;
// false (nothing changed) when it does not fit.
bool PutTabBlock(DEVMODEW* pDevMode, const BYTE* pStream, DWORD cbStream) {
  BYTE* pArea = reinterpret_cast<BYTE*>(pDevMode) + pDevMode->dmSize;
  const size_t cbArea = pDevMode->dmDriverExtra;
  size_t used = 0, oldAt = SIZE_MAX, oldSize = 0;
  while (used + kPrivateBlockHeaderSize <= cbArea) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + used, sizeof(h));
    if (h.dwSignature != kPrivateBlockSignature || h.dwSize < kPrivateBlockHeaderSize || h.dwSize > cbArea - used) break;
    if (h.wMainID == kBlockIdTabPrint && h.wSubID == 0 && oldAt == SIZE_MAX) oldAt = used, oldSize = h.dwSize;
    used += h.dwSize;
  }
  const size_t cbBlock = size_t{kPrivateBlockHeaderSize} + cbStream;
  const size_t usedAfter = used - oldSize;
  // One byte of the area always stays free.
  if (cbBlock >= cbArea - usedAfter) return false;
  if (oldAt != SIZE_MAX) {
    std::memmove(pArea + oldAt, pArea + oldAt + oldSize, used - oldAt - oldSize);
    std::memset(pArea + usedAfter, 0, oldSize);
  }
  const PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdTabPrint, 0, kPrivateBlockVersion, 0,
                             static_cast<DWORD>(cbBlock)};
  std::memcpy(pArea + usedAfter, &h, sizeof(h));
  if (cbStream) std::memcpy(pArea + usedAfter + kPrivateBlockHeaderSize, pStream, cbStream);
  return true;
}

}  // namespace

CTabPrint* CDriverControl::MakeTabList() {
  if (m_pPrinterData) return CTabPrint::CTabPrintFromData(m_pMainBlock, m_pPrinterData);
  CTabPrint* pTabs = new (std::nothrow) CTabPrint();
  if (!pTabs) return nullptr;
  pTabs->LoadSettings(m_pMainBlock);
  pTabs->LoadTabListFromBlock(FindDevModeBlock(m_pDevMode, kBlockIdTabPrint, 0));
  return pTabs;
}

bool CDriverControl::StoreTabList(CTabPrint* pTabs) {
  if (m_pPrinterData) return pTabs->SaveTabData(m_pPrinterData);
  BYTE* pStream = nullptr;
  DWORD cbStream = 0;
  if (!pTabs->PackTabData(&pStream, &cbStream)) return false;
  std::unique_ptr<BYTE[]> stream(pStream);
  if (!stream || !m_pDevMode) return true;  // compression failed: the block stays
  if (!PutTabBlock(m_pDevMode, stream.get(), cbStream)) return false;
  // Blocks behind the old one moved.
  m_pMainBlock = FindMainBlock(m_pDevMode);
  m_pProEpiBlock = FindDevModeBlock(m_pDevMode, 10000, 0);
  return true;
}

// ---- The tab list (12) ------------------------------------------------------------

BOOL CDriverControl::SetTabInsert(void* pRecord) {
  static constexpr char kName[] = "SetTabInsert";
  if (!m_pMainBlock || (!m_pPrinterData && !m_pDevMode)) return SetLastError(kName, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kName, DCERR_ARGUMENT), FALSE;
  auto& tab = m_pMainBlock->TabPrintSettings;
  const DWORD dwMode = ReadAt<DWORD>(pRecord, 0);
  INT nTabs = 0;
  if (dwMode == 0) {
    tab.bTabInsert = 0;
  } else if (dwMode <= 5) {
    tab.bTabInsert = 1;
    tab.nPaperKind = kModes[dwMode].nKind;
    nTabs = kModes[dwMode].nTabs ? kModes[dwMode].nTabs : tab.sPositions;
  }
  const INT nCount = ReadAt<INT>(pRecord, kTabCountAt);
  if (nCount > 0) {
    std::unique_ptr<CTabPrint> tabs(MakeTabList());
    if (!tabs) return SetLastError(kName, DCERR_NO_TAB_LIST), FALSE;
    tabs->RemoveAllTabs();
    const BYTE* pEntries = static_cast<const BYTE*>(pRecord) + kTabEntriesAt;
    for (INT i = 0; i < nCount && i < kTabMaxEntries; ++i) {
      const BYTE* p = pEntries + size_t{kTabEntrySize} * i;
      TabEntry e{};
      for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < kTabTextChars && static_cast<size_t>(c) < kEntryTextUnits; ++c) {
          const WCHAR ch = ReadAt<WCHAR>(p, kEntryTextAt[k] + 2 * size_t(c));
          if (!ch) break;
          e.szLine[k][c] = ch;
        }
      }
      e.sInsertMode = static_cast<SHORT>(ReadAt<DWORD>(p, kEntryOptionAt));
      const DWORD dwPosition = ReadAt<DWORD>(p, kEntryPositionAt) & 0xFFFF;
      e.sPosition = static_cast<SHORT>(nTabs == 0 || dwPosition > static_cast<DWORD>(nTabs) ? 0 : dwPosition);
      e.wPage = static_cast<WORD>(ReadAt<DWORD>(p, kEntryPageAt));
      e.bPrint = 1;
      e.bAutoPosition = e.sPosition == 0 ? 1 : 0;
      if (!tabs->AddTab(&e)) break;
    }
    // The list may move pdMain: the count is written once the block is in.
    const SHORT sStored = static_cast<SHORT>(tabs->GetTabCount());
    if (!StoreTabList(tabs.get())) return SetLastError(kName, DCERR_WRITE), FALSE;
    if (!m_pMainBlock) return SetLastError(kName, DCERR_NOT_READY), FALSE;
    m_pMainBlock->TabPrintSettings.sStoredEntries = sStored;
  }
  SetLastError(kName, DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetTabInsert(void* pRecord) {
  static constexpr char kName[] = "GetTabInsert";
  if (!m_pMainBlock || (!m_pPrinterData && !m_pDevMode)) return SetLastError(kName, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kName, DCERR_ARGUMENT), FALSE;
  const auto& tab = m_pMainBlock->TabPrintSettings;
  if (!tab.bTabInsert) {
    WriteAt<DWORD>(pRecord, 0, 0);
  } else {
    for (DWORD m = 1; m <= 5; ++m)
      if (kModes[m].nKind == tab.nPaperKind) WriteAt<DWORD>(pRecord, 0, m);
  }
  // The record holds at most as many entries as the list keeps: a larger
  // count is no room the caller has.
  const INT nCount = std::min<INT>(ReadAt<INT>(pRecord, kTabCountAt), kTabMaxEntries);
  if (nCount > 0) {
    BYTE* pEntries = static_cast<BYTE*>(pRecord) + kTabEntriesAt;
    std::memset(pEntries, 0, size_t{kTabEntrySize} * static_cast<size_t>(nCount));
    const INT nStored = tab.sStoredEntries;
    if (nStored > 0) {
      std::unique_ptr<CTabPrint> tabs(MakeTabList());
      if (!tabs) return SetLastError(kName, DCERR_NO_TAB_LIST), FALSE;
      for (INT i = 0; i < nCount && i < nStored; ++i) {
        const TabEntry* e = tabs->GetTab(i);
        if (!e || e->bPrint != 1) continue;
        BYTE* p = pEntries + size_t{kTabEntrySize} * i;
        for (int k = 0; k < 3; ++k)
          for (int c = 0; c < kTabTextChars && e->szLine[k][c]; ++c) WriteAt<WCHAR>(p, kEntryTextAt[k] + 2 * size_t(c), e->szLine[k][c]);
        WriteAt<DWORD>(p, kEntryOptionAt, static_cast<WORD>(e->sInsertMode));
        WriteAt<DWORD>(p, kEntryPositionAt, static_cast<WORD>(e->sPosition));
        WriteAt<DWORD>(p, kEntryPageAt, e->wPage);
      }
    }
  }
  SetLastError(kName, DCERR_OK);
  return TRUE;
}

// ---- Text settings (13) -------------------------------------------------------------

BOOL CDriverControl::SetTabInsertCustomSettings(void* pRecord) {
  static constexpr char kName[] = "SetTabInsertCustomSettings";
  if (!m_pMainBlock) return SetLastError(kName, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kName, DCERR_ARGUMENT), FALSE;
  auto& tab = m_pMainBlock->TabPrintSettings;
  std::memcpy(tab.szFaceName, pRecord, kFaceSize);
  tab.szFaceName[kFaceSize - 1] = 0;
  const INT nStyle = ReadAt<INT>(pRecord, 32);
  tab.lFontStyle = nStyle == 0 || nStyle == 2 || nStyle == 4 || nStyle == 6 ? nStyle : 0;
  tab.dwTextColor = ReadAt<DWORD>(pRecord, 36);
  tab.sFontSize = static_cast<SHORT>(ClampInt(ReadAt<INT>(pRecord, 40), 1, 72));
  const DWORD dwDirection = ReadAt<DWORD>(pRecord, 44);
  tab.sDirection = static_cast<SHORT>(dwDirection >= 1 && dwDirection <= 4 ? dwDirection : 1);
  const DWORD dwAlign = ReadAt<DWORD>(pRecord, 48);
  tab.sAlignment = static_cast<SHORT>(dwAlign >= 1 && dwAlign <= 3 ? dwAlign : 2);
  tab.fTextShift = Millimetres(pRecord, 52, 0.0f, 0.4f);
  tab.fLineSpacing = Millimetres(pRecord, 56, 0.0f, 0.4f);
  SetLastError(kName, DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetTabInsertCustomSettings(void* pRecord) {
  static constexpr char kName[] = "GetTabInsertCustomSettings";
  if (!m_pMainBlock) return SetLastError(kName, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kName, DCERR_ARGUMENT), FALSE;
  const auto& tab = m_pMainBlock->TabPrintSettings;
  std::memcpy(pRecord, tab.szFaceName, kFaceSize);
  static_cast<BYTE*>(pRecord)[kFaceSize - 1] = 0;
  const LONG lStyle = tab.lFontStyle;
  if (lStyle == 0 || lStyle == 2 || lStyle == 4 || lStyle == 6) WriteAt<INT>(pRecord, 32, lStyle);
  WriteAt<DWORD>(pRecord, 36, tab.dwTextColor);
  WriteAt<INT>(pRecord, 40, tab.sFontSize);
  if (tab.sDirection >= 1 && tab.sDirection <= 4) WriteAt<DWORD>(pRecord, 44, static_cast<DWORD>(tab.sDirection));
  if (tab.sAlignment >= 1 && tab.sAlignment <= 3) WriteAt<DWORD>(pRecord, 48, static_cast<DWORD>(tab.sAlignment));
  PutCentimetres(pRecord, 52, tab.fTextShift);
  PutCentimetres(pRecord, 56, tab.fLineSpacing);
  SetLastError(kName, DCERR_OK);
  return TRUE;
}

// ---- Custom tab stock (14) ----------------------------------------------------------

BOOL CDriverControl::SetTabInsertCustomTabs(void* pRecord) {
  static constexpr char kName[] = "SetTabInsertCustomTabs";
  if (!m_pMainBlock) return SetLastError(kName, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kName, DCERR_ARGUMENT), FALSE;
  auto& tab = m_pMainBlock->TabPrintSettings;
  tab.sPositions = static_cast<SHORT>(ClampInt(ReadAt<INT>(pRecord, 0), 1, 15));
  tab.sBase = ReadAt<DWORD>(pRecord, 4) == 9 ? 2 : 1;
  tab.fFirstOffset = Millimetres(pRecord, 8, 0.0f, 2.0f);
  tab.fGap = Millimetres(pRecord, 12, 0.0f, 2.0f);
  tab.fLastOffset = Millimetres(pRecord, 16, 0.0f, 2.0f);
  tab.fExtension = Millimetres(pRecord, 20, 0.1f, 2.0f);
  tab.bCustomDefined = 1;
  tab.nPaperKind = 1;
  SetLastError(kName, DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetTabInsertCustomTabs(void* pRecord) {
  static constexpr char kName[] = "GetTabInsertCustomTabs";
  if (!m_pMainBlock) return SetLastError(kName, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kName, DCERR_ARGUMENT), FALSE;
  const auto& tab = m_pMainBlock->TabPrintSettings;
  if (tab.nPaperKind != 1) return SetLastError(kName, DCERR_TABS_NOT_CUSTOM), FALSE;
  WriteAt<INT>(pRecord, 0, tab.sPositions);
  WriteAt<DWORD>(pRecord, 4, tab.sBase == 2 ? 9 : 1);
  PutCentimetres(pRecord, 8, tab.fFirstOffset);
  PutCentimetres(pRecord, 12, tab.fGap);
  PutCentimetres(pRecord, 16, tab.fLastOffset);
  PutCentimetres(pRecord, 20, tab.fExtension);
  SetLastError(kName, DCERR_OK);
  return TRUE;
}
