// CTabPrint: the tab list, block 60004 and its zlib stream.
#include "framework/tab_print.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "framework/realloc_buffer.h"

namespace {

constexpr DWORD kWindow = 16384;

// The entries of the block payload inflated last. Every page of a job
// loads the list from the same block: its stream is inflated once.
struct InflatedList {
  std::mutex mu;
  std::vector<BYTE> payload;  // the zlib stream
  std::vector<BYTE> entries;  // its first entries (at most kTabMaxEntries)
};

InflatedList& LastInflated() {
  static InflatedList list;
  return list;
}

}  // namespace

CTabPrint::CTabPrint() {
  m_pHead = new (std::nothrow) Node{};
  m_pSettings = new (std::nothrow) BYTE[kTabSettingsSize]();
}

CTabPrint::~CTabPrint() {
  Clear();
  FreeLines();
}

CTabPrint* CTabPrint::CTabPrintFromData(LPCVOID pMainPrivateData, CApiPrinterData* pPrinterData) {
  CTabPrint* pTabPrint = new (std::nothrow) CTabPrint();
  if (!pTabPrint) return nullptr;
  pTabPrint->LoadSettings(pMainPrivateData);
  pTabPrint->LoadTabList(pPrinterData);
  return pTabPrint;
}

CApiTabPrint* CTabPrint::SetHistory(INT* pHistoryA, INT* pnCountA, INT* pHistoryB, INT* pnCountB) {
  m_pHistoryA = pHistoryA;
  m_pnCountA = pnCountA;
  m_pHistoryB = pHistoryB;
  m_pnCountB = pnCountB;
  return this;
}

bool CTabPrint::LoadSettings(LPCVOID pMainPrivateData) {
  if (!pMainPrivateData) {
    delete[] m_pSettings;
    m_pSettings = nullptr;
    return false;
  }
  if (!m_pSettings) m_pSettings = new (std::nothrow) BYTE[kTabSettingsSize]();
  if (!m_pSettings) return false;
  std::memcpy(m_pSettings, static_cast<const BYTE*>(pMainPrivateData) + kTabSettingsOffset, kTabSettingsSize);
  return true;
}

// ---- The list ------------------------------------------------------------------

CTabPrint::Node* CTabPrint::NodeAt(INT nIndex) const {
  if (!m_pHead || nIndex < 0 || nIndex >= m_nCount) return nullptr;
  Node* p = m_pHead->pNext;
  for (INT i = 0; p && i < nIndex; ++i) p = p->pNext;
  return p;
}

bool CTabPrint::AddTab(const TabEntry* pEntry) {
  if (!pEntry || !m_pHead || m_nCount >= kTabMaxEntries) return false;
  Node* pNode = new (std::nothrow) Node;
  if (!pNode) return false;
  std::memcpy(&pNode->entry, pEntry, sizeof(TabEntry));
  pNode->pNext = nullptr;
  Node* pTail = m_pHead;
  while (pTail->pNext) pTail = pTail->pNext;
  pTail->pNext = pNode;
  ++m_nCount;
  m_bSaved = 0;
  return true;
}

bool CTabPrint::RemoveTab(INT nIndex) {
  if (!m_pHead || m_nCount <= 0 || nIndex < 0 || nIndex >= m_nCount) return false;
  Node* pPrev = m_pHead;
  for (INT i = 0; i < nIndex && pPrev->pNext; ++i) pPrev = pPrev->pNext;
  Node* pNode = pPrev->pNext;
  if (!pNode) return false;
  pPrev->pNext = pNode->pNext;
  delete pNode;
  --m_nCount;
  m_bSaved = 0;
  return true;
}

void CTabPrint::RemoveAllTabs() {
  while (m_nCount > 0 && RemoveTab(0)) {
  }
}

TabEntry* CTabPrint::GetTab(INT nIndex) {
  Node* p = NodeAt(nIndex);
  return p ? &p->entry : nullptr;
}

bool CTabPrint::CopyFrom(const CTabPrint* pOther) {
  if (!pOther || pOther == this) return pOther == this;
  RemoveAllTabs();
  for (const Node* p = pOther->m_pHead ? pOther->m_pHead->pNext : nullptr; p; p = p->pNext)
    if (!AddTab(&p->entry)) break;
  if (pOther->m_pSettings) {
    if (!m_pSettings) m_pSettings = new (std::nothrow) BYTE[kTabSettingsSize]();
    if (m_pSettings) std::memcpy(m_pSettings, pOther->m_pSettings, kTabSettingsSize);
  }
  return true;
}

void CTabPrint::Clear() {
  RemoveAllTabs();
  delete m_pHead;
  m_pHead = nullptr;
  delete[] m_pSettings;
  m_pSettings = nullptr;
  m_nCount = 0;
}

INT CTabPrint::MarkedCount() const {
  INT m = 0;
  for (const Node* p = m_pHead ? m_pHead->pNext : nullptr; p; p = p->pNext) m += p->entry.bPrint == 1 ? 1 : 0;
  return m;
}

// ---- zlib ----------------------------------------------------------------------

INT CTabPrint::CompressData(const BYTE* pInput, BYTE** ppOut, DWORD* pcb) {
  if (!pInput || !ppOut || !pcb) return -1;
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return -1;
  ReAllocBuffer out;
  std::unique_ptr<BYTE[]> window(new (std::nothrow) BYTE[kWindow]);
  bool ok = window != nullptr && out.GetData() != nullptr;
  DWORD left = *pcb;
  const BYTE* p = pInput;
  int status = Z_OK;
  while (ok) {
    const DWORD chunk = std::min(left, kWindow);
    const int flush = left <= kWindow ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = const_cast<Bytef*>(p);
    z.avail_in = chunk;
    do {
      z.next_out = window.get();
      z.avail_out = kWindow;
      status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      const DWORD produced = kWindow - z.avail_out;
      if (produced && out.WriteToBuffer(window.get(), produced) != produced) ok = false;
    } while (ok && z.avail_out == 0);
    if (ok && z.avail_in != 0) ok = false;
    p += chunk;
    left -= chunk;
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&z);
  if (!ok || status != Z_STREAM_END) return -1;
  const DWORD cb = out.GetUsed();
  BYTE* pOut = new (std::nothrow) BYTE[cb ? cb : 1];
  if (!pOut) return -1;
  out.CopyTo(pOut, cb);
  *ppOut = pOut;
  *pcb = cb;
  return 0;
}

INT CTabPrint::DecompressData(const BYTE* pInput, DWORD cbInput, BYTE** ppOut, DWORD* pcbOut) {
  if (!pInput || !ppOut || !pcbOut) return -1;
  z_stream z{};
  const int init = inflateInit(&z);
  if (init != Z_OK) return init;
  ReAllocBuffer out;
  std::unique_ptr<BYTE[]> window(new (std::nothrow) BYTE[kWindow]);
  if (!window || !out.GetData()) {
    inflateEnd(&z);
    return Z_MEM_ERROR;
  }
  z.next_in = const_cast<Bytef*>(pInput);
  z.avail_in = cbInput;
  int status = Z_OK;
  INT result = 0;
  for (;;) {
    z.next_out = window.get();
    z.avail_out = kWindow;
    status = inflate(&z, Z_NO_FLUSH);
    if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
    if (status == Z_DATA_ERROR || status == Z_MEM_ERROR) {
      result = status;
      break;
    }
    if (status == Z_STREAM_ERROR) {
      result = -1;
      break;
    }
    const DWORD produced = kWindow - z.avail_out;
    if (produced) {
      // A stream that inflates beyond the bound is refused.
      if (out.GetUsed() + static_cast<ULONGLONG>(produced) > kTabMaxInflated) {
        result = -1;
        break;
      }
      if (out.WriteToBuffer(window.get(), produced) != produced) {
        result = Z_MEM_ERROR;
        break;
      }
    }
    if (status == Z_STREAM_END) break;
    // No progress: the input ended before the stream did.
    if (status == Z_BUF_ERROR || (produced == 0 && z.avail_in == 0)) {
      result = Z_DATA_ERROR;
      break;
    }
  }
  inflateEnd(&z);
  if (result != 0) return result;
  const DWORD cb = out.GetUsed();
  BYTE* pOut = new (std::nothrow) BYTE[cb ? cb : 1];
  if (!pOut) return Z_MEM_ERROR;
  out.CopyTo(pOut, cb);
  *ppOut = pOut;
  *pcbOut = cb;
  return 0;
}

// ---- Block 60004 -----------------------------------------------------------------

PrivateBlockHeader* CTabPrint::FindOrMakeBlock(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return nullptr;
  PrivateBlockHeader* pBlock = pPrinterData->FindPrivateBlock(kBlockIdTabPrint, 0);
  if (!pBlock) {
    pPrinterData->SaveTabPrintBlock(nullptr, 0);
    pBlock = pPrinterData->FindPrivateBlock(kBlockIdTabPrint, 0);
  }
  if (pBlock && pBlock->dwSize < kPrivateBlockHeaderSize) return nullptr;
  return pBlock;
}

INT CTabPrint::LoadTabList(CApiPrinterData* pPrinterData) {
  RemoveAllTabs();
  return LoadTabListFromBlock(FindOrMakeBlock(pPrinterData));
}

INT CTabPrint::LoadTabListFromBlock(const PrivateBlockHeader* pBlock) {
  RemoveAllTabs();
  if (!pBlock || pBlock->dwSize < kPrivateBlockHeaderSize) return 1;
  const DWORD cbPayload = pBlock->dwSize - kPrivateBlockHeaderSize;
  if (cbPayload == 0) return 1;
  const BYTE* pPayload = reinterpret_cast<const BYTE*>(pBlock) + kPrivateBlockHeaderSize;
  auto AddEntryAt = [this](const BYTE* pEntries, size_t nIndex) {
    TabEntry entry;
    std::memcpy(&entry, pEntries + nIndex * sizeof(TabEntry), sizeof(TabEntry));
    return AddTab(&entry);
  };
  InflatedList& last = LastInflated();
  std::lock_guard lock(last.mu);
  if (last.payload.size() != cbPayload || std::memcmp(last.payload.data(), pPayload, cbPayload) != 0) {
    last.payload.clear();
    last.entries.clear();
    std::unique_ptr<BYTE[]> payload(new (std::nothrow) BYTE[cbPayload]);
    if (!payload) return 0;
    std::memcpy(payload.get(), pPayload, cbPayload);
    BYTE* pInflated = nullptr;
    DWORD cbInflated = 0;
    if (DecompressData(payload.get(), cbPayload, &pInflated, &cbInflated) != 0) return 1;
    std::unique_ptr<BYTE[]> inflated(pInflated);
    const DWORD nRecords = std::min<DWORD>(cbInflated / sizeof(TabEntry), kTabMaxEntries);
    try {
      last.entries.assign(inflated.get(), inflated.get() + size_t{nRecords} * sizeof(TabEntry));
      last.payload.assign(pPayload, pPayload + cbPayload);
    } catch (const std::bad_alloc&) {
      // Nothing kept: these entries are added from the inflated stream.
      last.payload.clear();
      last.entries.clear();
      for (DWORD i = 0; i < nRecords; ++i)
        if (!AddEntryAt(inflated.get(), i)) break;
      return 1;
    }
  }
  const size_t nRecords = last.entries.size() / sizeof(TabEntry);
  for (size_t i = 0; i < nRecords; ++i)
    if (!AddEntryAt(last.entries.data(), i)) break;
  return 1;
}


void CTabPrint::ReadTabData(CApiPrinterData* pPrinterData, BYTE** ppData, DWORD* pcbData) {
  if (ppData) *ppData = nullptr;
  if (pcbData) *pcbData = 0;
  PrivateBlockHeader* pBlock = FindOrMakeBlock(pPrinterData);
  if (!pBlock || !ppData || !pcbData) return;
  const DWORD cbPayload = pBlock->dwSize - kPrivateBlockHeaderSize;
  if (cbPayload == 0) return;
  std::unique_ptr<BYTE[]> payload(new (std::nothrow) BYTE[cbPayload]);
  if (!payload) return;
  std::memcpy(payload.get(), reinterpret_cast<const BYTE*>(pBlock) + kPrivateBlockHeaderSize, cbPayload);
  BYTE* pInflated = nullptr;
  DWORD cbInflated = 0;
  if (DecompressData(payload.get(), cbPayload, &pInflated, &cbInflated) != 0) return;
  *ppData = pInflated;
  *pcbData = cbInflated;
}

bool CTabPrint::PackTabData(BYTE** ppStream, DWORD* pcbStream) {
  *ppStream = nullptr;
  *pcbStream = 0;
  if (!m_pHead) return false;
  const INT m = MarkedCount();
  const DWORD cbPacked = static_cast<DWORD>(m) * sizeof(TabEntry);
  std::unique_ptr<BYTE[]> packed(new (std::nothrow) BYTE[cbPacked ? cbPacked : 1]());
  if (!packed) return false;
  BYTE* p = packed.get();
  for (const Node* pNode = m_pHead->pNext; pNode; pNode = pNode->pNext) {
    if (pNode->entry.bPrint != 1) continue;
    std::memcpy(p, &pNode->entry, sizeof(TabEntry));
    p += sizeof(TabEntry);
    m_bSaved = 1;
  }
  BYTE* pStream = nullptr;
  DWORD cbStream = cbPacked;
  if (CompressData(packed.get(), &pStream, &cbStream) != 0) return true;
  *ppStream = pStream;
  *pcbStream = cbStream;
  return true;
}

bool CTabPrint::SaveTabData(CApiPrinterData* pPrinterData) {
  BYTE* pStream = nullptr;
  DWORD cbStream = 0;
  if (!PackTabData(&pStream, &cbStream)) return false;
  std::unique_ptr<BYTE[]> stream(pStream);
  if (stream && pPrinterData) pPrinterData->SaveTabPrintBlock(stream.get(), cbStream);
  return true;
}
