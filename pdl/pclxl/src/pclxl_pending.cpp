// Operations declared for the emitter and not written yet: each answers as
// "nothing done".
#include "pdl/pclxl/pdl_pclxl.h"

