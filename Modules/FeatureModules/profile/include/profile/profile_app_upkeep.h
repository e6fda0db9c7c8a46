// Keeping the application bindings in line with the profile table: a
// binding whose profile is gone is dropped, the others take their profile's
// current name and description, in the bindings' order (application name,
// case ignored).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/profile_api.h"
#include "platform/types.h"

class CApiPrinterData;
class JTPROFZVP;
class ManageProfile;

// The bindings as the table of nRecords profiles says: one per stored
// binding whose number a named table record has (a binding to number 0 is
// dropped with bHideFactoryDefault), carrying that record's name and
// description, its own application, executable and flag.
std::vector<ProfileAppLink> MatchAppLinksToTable(const std::vector<ProfileAppLink>& links,
                                                 const ProfileTableRecord* pTable, size_t nRecords,
                                                 bool bHideFactoryDefault);

// The upkeep on the store the printer data uses (the per-user one for a
// client with personal profiles): reads the table through pStore and the
// bindings, and writes the matched bindings back. False when the table or
// the bindings could not be read (nothing is written then) or the write
// failed.
bool RefreshApplicationProfiles(CApiPrinterData* pPrinterData, JTPROFZVP* pStore);
// The same on the per-user store (bUserStore) or the printer's data.
bool RefreshApplicationProfilesIn(CApiPrinterData* pPrinterData, JTPROFZVP* pStore, bool bUserStore);

// After a profile's values were applied: a profile that keeps no colour data
// ("ZVColorData2") of its own leaves no colour adjustment selected (the
// first two words of the printer's colour data become 0; the per-user store
// on a client). The profile's value names come through the page's reader
// of stored profiles, which makeReader makes once the colour data was read.
void ResetColorDataSelection(CApiPrinterData* pPrinterData, const std::function<std::unique_ptr<ManageProfile>()>& makeReader,
                             LPCSTR pszProfile);
