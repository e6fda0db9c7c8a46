// CControlSetProfil: the profile module's control-set collection. The
// printer data loads it whenever it validates a DEVMODE: it keeps block
// 40000, a bare 16-byte header of version 256, in every DEVMODE, replacing
// a damaged one. Its one page, the Profile tab, is offered only as a
// plug-in page (sheet flag 0x10000).
//
// CProfil: the module's render-time feature set (kind 4). It takes no job
// events; it only binds a profile store to the job's printer.
#pragma once

#include <memory>

#include "framework/block_collection.h"
#include "framework/feature_set_api.h"
#include "framework/private_block.h"
#include "platform/types.h"
#include "profile/profile_store.h"

class ApiControlSetProfil;

inline constexpr WORD kProfileBlockVersion = 256;
inline constexpr DWORD kProfileBlockSize = 16;

// Signature 'JtPd', sub-id 0, version 256 and 16 bytes.
bool IsProfileBlockValid(const PrivateBlockHeader* pHeader);
// The block as the collection writes it.
PrivateBlockHeader MakeProfileBlock();

class CControlSetProfil : public CBlockCollection {
 public:
  explicit CControlSetProfil(HINSTANCE hModule);

  // 1 for the plug-in page flag; else 0 with the device or document sheet;
  // else -1 (0xFFFFFFFF).
  INT GetCount(DWORD dwSheetFlags) override;
  // The page for index 0 with the plug-in page flag; else null.
  CApiControlSet* GetControlSet(INT nIndex, DWORD dwSheetFlags) override;
  // Removes a damaged block 40000 and adds the standard one where none is
  // left. True when a valid block is present afterwards.
  bool CheckPrivateData(CApiPrinterData* pPrinterData) override;
  // Looks the block up again; the header copy keeps the standard values.
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  // Keeps the printer data and gives the page the collection again.
  bool SetPrinterData(CApiPrinterData* pPrinterData) override;
  // The page's setting nodes.
  CTreeList* GetSettingNodes() override;
  // The block has no payload: both DEVMODEs stay as they are.
  bool ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) override;

  const PrivateBlockHeader& GetHeaderCopy() const { return m_header; }
  // The Profile tab, or null when it could not be made.
  ApiControlSetProfil* GetPage() const;

 private:
  PrivateBlockHeader m_header;
};

class CProfil : public CApiCommonFeatureSet {
 public:
  CProfil() = default;
  ~CProfil() override = default;

  // Keeps the job and binds a store to its printer data, pdMain and DEVMODE
  // (no owner).
  void SetPrintJob(CApiPrintJob* pJob) override;
  void DevModeChanged() override {}
  void SetIndex(INT nIndex) override { m_nIndex = nIndex; }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override;

  CProfilLinkFromToReg* GetStore() const { return m_pStore.get(); }

 private:
  std::unique_ptr<CProfilLinkFromToReg> m_pStore;
  CApiPrintJob* m_pJob = nullptr;
  INT m_nIndex = 0;
};
