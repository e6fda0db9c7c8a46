// Tests of the DEVMODE merge and verification: DEVMODEs built block by block
// in buffers of exactly their own size, and a control-set collection that
// records what it is asked and converts pdMain by copying its payload.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"

namespace mergetest {

inline std::vector<BYTE> MakeBlock(WORD id, DWORD size, WORD version = kPrivateBlockVersion, BYTE fill = 0) {
  std::vector<BYTE> block(size, fill);
  const PrivateBlockHeader header{kPrivateBlockSignature, id, 0, version, 0, size};
  std::memcpy(block.data(), &header, sizeof(header));
  return block;
}

// A pdMain of the given version and size with pages per sheet and duplex mode
// set where the block is long enough to hold them.
inline std::vector<BYTE> MakeMain(WORD version, DWORD size, WORD pagesPerSheet, WORD duplexMode = 1) {
  std::vector<BYTE> block = MakeBlock(kPdMainId, size, version);
  if (offsetof(PDMAIN, Nup.wPagesPerSheet) + sizeof(WORD) <= size)
    std::memcpy(block.data() + offsetof(PDMAIN, Nup.wPagesPerSheet), &pagesPerSheet, sizeof(WORD));
  if (offsetof(PDMAIN, Duplex.wDuplex) + sizeof(WORD) <= size)
    std::memcpy(block.data() + offsetof(PDMAIN, Duplex.wDuplex), &duplexMode, sizeof(WORD));
  return block;
}

// A wide DEVMODE of exactly dmSize + dmDriverExtra bytes.
class DevModeBytes {
 public:
  explicit DevModeBytes(WORD extra, WORD size = kDevModeWPublicSize, WORD specVersion = 0x401)
      : m_bytes(static_cast<size_t>(size) + extra, 0) {
    DEVMODEW header{};
    header.dmSpecVersion = specVersion;
    header.dmDriverVersion = 0x103;
    header.dmSize = size;
    header.dmDriverExtra = extra;
    std::memcpy(m_bytes.data(), &header, offsetof(DEVMODEW, dmFields));
  }
  // The public fields (only as far as dmSize reaches).
  DevModeBytes& Public(const std::function<void(DEVMODEW&)>& set) {
    DEVMODEW dm{};
    const size_t cb = std::min<size_t>(dm_size(), sizeof(DEVMODEW));
    std::memcpy(&dm, m_bytes.data(), cb);
    set(dm);
    std::memcpy(m_bytes.data(), &dm, cb);
    return *this;
  }
  // Appends a block after the last one placed.
  DevModeBytes& Add(const std::vector<BYTE>& block) {
    std::memcpy(m_bytes.data() + dm_size() + m_used, block.data(), block.size());
    m_used += block.size();
    return *this;
  }
  DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(m_bytes.data()); }
  const BYTE* data() const { return m_bytes.data(); }
  DWORD size() const { return static_cast<DWORD>(m_bytes.size()); }

 private:
  WORD dm_size() const {
    WORD w = 0;
    std::memcpy(&w, m_bytes.data() + offsetof(DEVMODEW, dmSize), sizeof(w));
    return w;
  }
  std::vector<BYTE> m_bytes;
  size_t m_used = 0;
};

// The current layout with a pdMain of version 346 (pages per sheet 1).
inline DevModeBytes CurrentDefault() {
  DevModeBytes dm(kPrivateAreaSize);
  dm.Public([](DEVMODEW& d) {
    d.dmOrientation = DMORIENT_PORTRAIT;
    d.dmPaperSize = 1;
    d.dmCopies = 1;
  });
  dm.Add(MakeMain(kPdMainVersion, kPdMainSize, 1));
  return dm;
}

inline PDMAIN* MainOf(CPrinterData& pd, DEVMODEW* pDevMode) {
  return reinterpret_cast<PDMAIN*>(pd.FindMainPrivateData(pDevMode));
}

// Records its calls as "<name>.<operation>", with "+v" when the printer data
// verified private data at the time. Conversion copies the input's pdMain
// payload into a current-layout block of the output.
class FakeCollection : public CApiCtrlSetCollection {
 public:
  FakeCollection(std::string name, std::vector<std::string>* pLog) : m_name(std::move(name)), m_pLog(pLog) {}

  std::function<void(CPrinterData*)> onCheck;  // runs inside CheckPrivateData

  void SetModuleIndex(INT) override {}
  INT GetModuleIndex() override { return 0; }
  INT GetCount(DWORD) override { return 0; }
  void SetUIManager(CApiUIManager*) override {}
  CApiControlSet* GetControlSet(INT, DWORD) override { return nullptr; }
  CApiUIManager* GetUIManager() override { return nullptr; }
  bool SetPrinterData(CApiPrinterData*) override { return true; }
  CApiPrinterData* GetPrinterData() override { return nullptr; }
  bool CheckPrivateData(CApiPrinterData* pPrinterData) override {
    auto* pd = static_cast<CPrinterData*>(pPrinterData);
    Log(pd, "Check");
    if (onCheck) onCheck(pd);
    return true;
  }
  void VerifyPrivateData(DWORD) override {}
  bool OnUIManagerReady(CApiPrinterData* pPrinterData) override {
    Log(static_cast<CPrinterData*>(pPrinterData), "SetupCheck");
    return true;
  }
  void DevModeChanged(CApiPrinterData* pPrinterData) override {
    Log(static_cast<CPrinterData*>(pPrinterData), "Changed");
  }
  void PrivateDataChanged(DWORD) override {}
  void InvalidateDevMode() override {}
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  bool ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) override {
    auto* pd = static_cast<CPrinterData*>(pPrinterData);
    Log(pd, "Convert");
    const PrivateBlockHeader* pIn = pd->FindPrivateBlockIn(pInput, kPdMainId, kPdMainSubId);
    if (!pIn) return false;
    std::vector<BYTE> block = MakeBlock(kPdMainId, kPdMainSize);
    const DWORD cbIn = pIn->dwSize;  // blocks need not be aligned: read by value
    const DWORD cb = std::min<DWORD>(cbIn, kPdMainSize);
    std::memcpy(block.data() + kPrivateBlockHeaderSize, reinterpret_cast<const BYTE*>(pIn) + kPrivateBlockHeaderSize,
                cb - kPrivateBlockHeaderSize);
    return pd->PutPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(block.data()), pOutput);
  }
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }

 private:
  void Log(CPrinterData* pd, const char* pszOperation) {
    m_pLog->push_back(m_name + "." + pszOperation +
                      ((pd->GetState() & CPrinterData::kStateVerifying) ? "+v" : ""));
  }
  std::string m_name;
  std::vector<std::string>* m_pLog;
};

// Gives pd the collections as if it had loaded them.
inline void UseCollections(CPrinterData& pd, std::initializer_list<CApiCtrlSetCollection*> collections) {
  for (CApiCtrlSetCollection* p : collections) pd.AddControlSetForTest(p);
  pd.SetControlSetsLoadedForTest(true);
}

}  // namespace mergetest
