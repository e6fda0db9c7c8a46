// CPlugInWrapCS: the plug-in's private block in the DEVMODEs of the
// printer-data object.
#include "framework/plugin_wrap_cs.h"

#include <cstring>
#include <memory>
#include <new>

#include "framework/printer_data_api.h"
#include "framework/private_block.h"

CPlugInWrapCS::~CPlugInWrapCS() { ReleasePlugInModule(m_pModule); }

bool CPlugInWrapCS::SetPrinterData(CApiPrinterData* pPrinterData) {
  m_pPrinterData = pPrinterData;
  return true;
}

bool CPlugInWrapCS::CheckPrivateData(CApiPrinterData* pPrinterData) {
  PlugInPrivateDataId id{};
  if (!m_pModule || !pPrinterData || !m_pModule->GetPrivateDataId(&id)) return false;
  PrivateBlockHeader* pOld = pPrinterData->FindPrivateBlock(kBlockIdPlugIn, id.wId);
  if (id.wSize == 0) {
    return !pOld || pPrinterData->RemovePrivateBlock(kBlockIdPlugIn, id.wId);
  }
  const DWORD cbBlock = kPrivateBlockHeaderSize + id.wSize;
  if (pOld && pOld->dwSize == cbBlock) return true;

  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[cbBlock]());
  if (!block) return false;
  auto* pHeader = reinterpret_cast<PrivateBlockHeader*>(block.get());
  *pHeader = PrivateBlockHeader{kPrivateBlockSignature, kBlockIdPlugIn, id.wId, kPrivateBlockVersion, 0, cbBlock};
  if (pOld) {
    // Keep what fits: a larger old block is cut, a smaller one extended
    // with zeros. The copy is taken before the old block goes.
    const DWORD cbOldData = pOld->dwSize - kPrivateBlockHeaderSize;
    const DWORD cbCopy = cbOldData < id.wSize ? cbOldData : id.wSize;
    std::memcpy(block.get() + kPrivateBlockHeaderSize, reinterpret_cast<const BYTE*>(pOld) + kPrivateBlockHeaderSize,
                cbCopy);
    pPrinterData->RemovePrivateBlock(kBlockIdPlugIn, id.wId);
  }
  return pPrinterData->AddPrivateBlock(pHeader);
}

bool CPlugInWrapCS::ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) {
  PlugInPrivateDataId id{};
  if (!m_pModule || !pPrinterData || !m_pModule->GetPrivateDataId(&id) || id.wSize == 0) return false;
  const PrivateBlockHeader* pSource = pPrinterData->FindPrivateBlockLimited(pInput, kBlockIdPlugIn, id.wId);
  PrivateBlockHeader* pTarget = pPrinterData->FindPrivateBlockLimited(pOutput, kBlockIdPlugIn, id.wId);
  if (!pSource || !pTarget) return false;
  const DWORD cbBlock = pSource->dwSize < pTarget->dwSize ? pSource->dwSize : pTarget->dwSize;
  std::memmove(reinterpret_cast<BYTE*>(pTarget) + kPrivateBlockHeaderSize,
               reinterpret_cast<const BYTE*>(pSource) + kPrivateBlockHeaderSize, cbBlock - kPrivateBlockHeaderSize);
  return true;
}
