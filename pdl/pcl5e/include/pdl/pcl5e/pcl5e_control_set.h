// The control-set collection of the PCL5e module ("CPdl5EControlSet"): no
// pages and no private block; when the module is the printer's selected PDL
// it sets the PDL option word of the setup record to 2 (bit 1, every other
// bit cleared).
#pragma once

#include "pdl/pdl_control_set.h"

class CPdl5EControlSet final : public CPdlControlSetBase {
 public:
  CPdl5EControlSet() = default;

 protected:
  DWORD PdlOptionWord(const PRINTER_SETUP& setup) const override;
};
