// The application bindings of a printer's profiles: "ZvProfileAppCount"
// (REG_DWORD) and "ZvProfileAppData" (REG_BINARY, the ProfileAppLink records
// of profile_api.h one behind the other), in the printer's data or, for a
// client of a shared printer with personal profiles, in the per-user store.
// Every reader and writer of the bindings goes through these operations.
//
// The stored values are outside input (several programs write them): a
// reader takes whole 616-byte records only and never more than the count,
// and terminates every text. A writer stores the records first and the count
// last in one store transaction, so a failure leaves the bindings as they
// were.
#pragma once

#include <vector>

#include "framework/profile_api.h"
#include "platform/types.h"

class CApiPrinterData;

namespace profile_app_links {

// At most this many bindings are kept.
inline constexpr size_t kMaxLinks = 25;

// The records a stored value of cbData bytes holds for the stored count:
// whole records only, at most dwCount, each text terminated.
std::vector<ProfileAppLink> Parse(const BYTE* pData, size_t cbData, DWORD dwCount);

// The stored value of the bindings (at most kMaxLinks records).
std::vector<BYTE> Serialize(const std::vector<ProfileAppLink>& links);

// Reads the bindings from the per-user store (bUserStore) or the printer's
// data; none when the count is missing or 0.
std::vector<ProfileAppLink> Read(CApiPrinterData* pPrinterData, bool bUserStore);

// Writes the bindings (at most kMaxLinks; an empty list writes the count 0
// and no records), records first and count last, in one transaction. False
// when nothing could be written; the stored bindings then stay as they were.
bool Write(CApiPrinterData* pPrinterData, bool bUserStore, const std::vector<ProfileAppLink>& links);

// Whether the bindings live in the per-user store: a client of a shared
// printer whose personal-profiles switch (pdMain +4635) is on.
bool UsesUserStore(CApiPrinterData* pPrinterData);

// Puts a binding into the list in front of the first one whose application
// name compares greater, case ignored (equal names keep their order). False
// (the list unchanged) when it holds kMaxLinks bindings.
bool Insert(std::vector<ProfileAppLink>* pLinks, const ProfileAppLink& link);

}  // namespace profile_app_links
