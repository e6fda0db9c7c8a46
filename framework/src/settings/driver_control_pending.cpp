// Accessors of the settings object that are not built yet. Each one records
// code 3 (the feature does not exist in this direction) under its own name,
// returns false (0, or no PDL for GetPdlID) and changes nothing.
//
// One accessor per line: whoever builds an accessor deletes its line here and
// writes the real body in a file of its own topic.
#include "framework/settings/driver_control.h"

#define ZV_NOT_BUILT_GIVING(ret, name, params, result) \
  ret CDriverControl::name params {                     \
    SetLastError(#name, DCERR_NO_FEATURE);              \
    return result;                                      \
  }
#define ZV_NOT_BUILT(ret, name, params) ZV_NOT_BUILT_GIVING(ret, name, params, 0)

// Page, copies and media (1-16)

// Job (80-131)

// Model tables, read only (1011).

// Administration, login, accounting and locks (3100-3139)

// Page-description language (3300-3304)

// Output handling (3400-3404)

// Print-policy manager and auto-configuration (10002-10020)

