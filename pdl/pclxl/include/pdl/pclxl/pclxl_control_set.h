// The control-set collection of the PCL XL module ("CMainControlSet"): no
// pages and no private block; when the module is the printer's selected PDL
// it sets the PDL option word of the setup record to 3 (bits 0 and 1, every
// other bit cleared). Its module number, once stored, is not given back:
// GetModuleIndex answers 0.
#pragma once

#include "pdl/pdl_control_set.h"

class CMainControlSet final : public CPdlControlSetBase {
 public:
  CMainControlSet() = default;

  INT GetModuleIndex() override { return 0; }

 protected:
  DWORD PdlOptionWord(const PRINTER_SETUP& setup) const override;
};
