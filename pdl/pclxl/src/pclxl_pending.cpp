// Operations declared for the emitter and not written yet: each answers as
// "nothing done".
#include "pdl/pclxl/pdl_pclxl.h"

INT CPdlPclXL::SendPath(const BYTE*, SIZE_T) { return 0; }
FLOAT CPdlPclXL::GetAngle(double, double) { return 0.0f; }
bool CPdlPclXL::RoundTextRegion(RECTL*) { return true; }
