// A user's first open of a printer's settings: the user's profile values are
// made and the printer's default DEVMODE is saved with the user's copy of it
// (CApiPrinterData::ProfileSaveDefaultDevMode(1)). The printer data makes
// the default its current DEVMODE while saving it; the settings the sheet
// was opened with are put back, so a user's first open keeps them like every
// other open. The Quick Print page and the profile module's page both do it.
#pragma once

#include "platform/types.h"

class CApiPrinterData;

namespace profile_first_run {

// Makes the user's empty "ZvProfileCount" and "ZvProfileData", saves the
// default DEVMODE and puts the current DEVMODE back as it was. Afterwards
// every pointer into the printer data's DEVMODE is to be taken again (the
// buffer may have moved); the caller tells its sheet when it did. Answers
// false when the current settings could not be put back (pszWho names the
// caller in the debug lines).
bool SaveDefaultKeepingCurrent(CApiPrinterData* pd, LPCSTR pszWho);

}  // namespace profile_first_run
