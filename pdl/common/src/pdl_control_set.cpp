// The empty control-set collection of the PDL modules.
#include "pdl/pdl_control_set.h"

#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"

bool CPdlControlSetBase::OnUIManagerReady(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return false;
  PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  if (!pSetup) return false;
  const DWORD n = pPrinterData->FindPdlModuleNumber(pSetup->bPdlId);
  if (n != static_cast<DWORD>(m_nModuleIndex)) return false;
  pSetup->dwPdlOptionFlags = PdlOptionWord(*pSetup);
  return true;
}
