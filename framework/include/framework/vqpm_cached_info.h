// The per-user print-management snapshot "JobRelayCachedInfo" (layout in
// printer_data_login_cache.cpp) as it goes into pdMain.
#pragma once

#include "platform/types.h"

struct PDMAIN;

inline constexpr DWORD kVqpmCachedInfoSize = 1744;

// Copies the snapshot's user name (at most 321 characters, terminated),
// credential, policy bits 0-8, forced print size, pages per sheet, e-mail
// page limit, limit bits 0-1, the two amounts and the six colour bytes into
// pdMain. The credential arrives in stored form: as the snapshot holds it
// when it is stored form (or empty), else the older clear UTF-16 value put
// into stored form as UTF-8. False, pdMain untouched, when that clear value
// does not fit the field. Temporary copies of the credential are wiped.
bool ApplyVqpmCachedInfo(PDMAIN* pMain, const BYTE* pRecord);
