// The control-set collection of the PCL5c module ("CPdl5CControlSet"): no
// pages and no private block; when the module is the printer's selected PDL
// it sets the PDL option word of the setup record to 2 (bit 1, every other
// bit cleared).
#pragma once

#include "pdl/pdl_control_set.h"

class CPdl5CControlSet final : public CPdlControlSetBase {
 public:
  CPdl5CControlSet() = default;

 protected:
  DWORD PdlOptionWord(const PRINTER_SETUP& setup) const override;
};
