// Main feature sets for driving the job and the page order without the real
// one: a stub that answers every call with nothing, and one that hands out a
// fixed tab list in a locked global block, as the real one answers.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "framework/feature_set_api.h"
#include "platform/wingdi.h"

// Every call answered with nothing: page 1, no tab list, no sheet ended.
class CStubMainFeatureSet : public CApiMainFeatureSet {
 public:
  INT GetPageNumber() override { return 1; }
  RECTL* GetPagePlacement() override { return &m_rc; }
  FLOAT GetPageScale() override { return 1.0f; }
  LPVOID GetTabData(CApiPrinterData*, DWORD*) override { return nullptr; }
  bool FlushSheet(bool) override { return false; }
  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT) override {}
  INT GetIndex() override { return 1; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindMain; }
  DWORD StartDoc(DWORD) override { return 0; }
  DWORD StartPage(DWORD, ULONGLONG) override { return 0; }
  DWORD EndPage(DWORD, BYTE) override { return 0; }
  DWORD EndDoc(DWORD) override { return 0; }

 private:
  RECTL m_rc{};
};

// Hands out a copy of its block of stored tab records (none for an empty
// block); each copy is a fresh locked global block the caller frees. With
// handedOut, the address of every copy is recorded there.
class CTabBlockFeatureSet final : public CStubMainFeatureSet {
 public:
  explicit CTabBlockFeatureSet(std::vector<BYTE> block, std::vector<LPVOID>* handedOut = nullptr)
      : m_block(std::move(block)), m_handedOut(handedOut) {}
  LPVOID GetTabData(CApiPrinterData*, DWORD* pcb) override {
    if (m_block.empty()) return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, m_block.size());
    LPVOID p = h ? GlobalLock(h) : nullptr;
    if (!p) return nullptr;
    std::memcpy(p, m_block.data(), m_block.size());
    *pcb = static_cast<DWORD>(m_block.size());
    if (m_handedOut) m_handedOut->push_back(p);
    return p;
  }

 private:
  std::vector<BYTE> m_block;
  std::vector<LPVOID>* m_handedOut;
};
