// The control-set collection of the PostScript-compatible module
// ("CPdlTpdlControlSet"): no pages and no private block; when the module is
// the printer's selected PDL it sets the PDL option word of the setup record
// to 0x3F when the setup's TPDL option (+232 bit 2) is on, else to 1.
#pragma once

#include "pdl/pdl_control_set.h"

class CPdlTpdlControlSet final : public CPdlControlSetBase {
 public:
  CPdlTpdlControlSet() = default;

 protected:
  DWORD PdlOptionWord(const PRINTER_SETUP& setup) const override;
};
