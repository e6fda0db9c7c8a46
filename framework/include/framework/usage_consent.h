// The user's answer to the usage-statistics question, kept in two places
// that are always written together: the printer-data value "ZvTelemetry"
// (REG_DWORD, 1 agreed, 0 declined) and the two consent bytes of pdMain
// (+4616 and +4617, both 1 or both 0), which travel in each job's DEVMODE.
// The end of document sends statistics only when both bytes are set.
#pragma once

#include "framework/printer_data_api.h"
#include "platform/types.h"

namespace zv::fw {

inline constexpr char kUsageConsentValue[] = "ZvTelemetry";
inline constexpr DWORD kUsageConsentOffset = 4616;  // and the byte after it

// Stores the answer: "ZvTelemetry" through the printer-data object (when
// there is one), then both bytes of pMain (when the block holds them). The
// bytes are set even when the printer data cannot be written. Returns
// whether the printer-data value was written.
bool StoreUsageConsent(CApiPrinterData* pPd, BYTE* pMain, DWORD cbMain, bool bAgreed);

// The answer shown as the current choice: "ZvTelemetry" reads 1. A missing
// or unreadable value, or any other number, is a decline.
bool ReadUsageConsent(CApiPrinterData* pPd);

// Both consent bytes of pMain are non-zero.
bool HasUsageConsentBytes(const BYTE* pMain, DWORD cbMain);

}  // namespace zv::fw
