// Job-ticket writers not written yet: each writes nothing until its own
// file takes it over (and removes it from here).

#include "pdl/pdl_init.h"


