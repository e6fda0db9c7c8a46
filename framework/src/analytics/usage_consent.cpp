/*
 * Keeps one yes/no answer in two places, a DWORD in the printer's registry data and a pair of
 * bytes in the caller's buffer, each with its own reader.
 */
#include "framework/usage_consent.h"

#include "platform/registry.h"

namespace zv::fw {

bool StoreUsageConsent(CApiPrinterData* pPd, BYTE* pMain, DWORD cbMain, bool bAgreed) {
  const DWORD dwValue = bAgreed ? 1u : 0u;
  const bool bWritten = pPd && pPd->SetPrinterRegData(kUsageConsentValue, REG_DWORD, &dwValue, sizeof dwValue);
  if (pMain && cbMain >= kUsageConsentOffset + 2) {
    pMain[kUsageConsentOffset] = static_cast<BYTE>(dwValue);
    pMain[kUsageConsentOffset + 1] = static_cast<BYTE>(dwValue);
  }
  return bWritten;
}

bool ReadUsageConsent(CApiPrinterData* pPd) {
  if (!pPd) return false;
  DWORD dwValue = 0, cb = sizeof dwValue;
  // Only a full DWORD of exactly 1 means yes; a stored 2 or a shorter value reads as no.
  return pPd->GetPrinterRegData(kUsageConsentValue, &dwValue, &cb) && cb == sizeof dwValue && dwValue == 1;
}

bool HasUsageConsentBytes(const BYTE* pMain, DWORD cbMain) {
  return pMain && cbMain >= kUsageConsentOffset + 2 && pMain[kUsageConsentOffset] && pMain[kUsageConsentOffset + 1];
}

}  // namespace zv::fw
