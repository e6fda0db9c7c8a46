// The tab base's model tests: generic model, newer fold family, job storage,
// stored passwords, the per-PDL paper records and the installed options.
#include <string>

#include "framework/password_cipher.h"
#include "framework/printer_common_data.h"
#include "rules_internal.h"

namespace tabrules {

using detail::Bit;

namespace detail {

const ModelDataRecord* PdlQuality(const TabRuleData& data, WORD wPdl) {
  if (data.pCommonData) return data.pCommonData->FindPdlQuality(wPdl);
  if (!data.pPrinterData) return nullptr;
  CPrinterCommonData common(data.pPrinterData);
  return common.FindPdlQuality(wPdl);
}

// The setup flag word's bit: face-up reverse order is turned off.
constexpr unsigned kSetupFaceUpReverseOrderOff = 9;

bool ReverseOrderConflict(const Model& m, const PDMAIN& p) {
  if (Bit(p.dwFlags, 19)) return false;
  const bool bReverse = Bit(p.dwFlags, 3);
  if (!Bit(p.dwFlags, 12)) return bReverse;
  if (m.words.ReversesNupDuplex()) return bReverse;
  return m.SetupBit(kSetupFaceUpReverseOrderOff) ? !bReverse : bReverse;
}

}  // namespace detail

bool IsGenericModel(CApiPrinterData* pPrinterData) { return pPrinterData && pPrinterData->IsGenericDriver(); }

bool IsNewerModelFamily(CApiPrinterData* pPrinterData) {
  const ModelHeaderWords words(pPrinterData ? pPrinterData->GetModelHeader() : nullptr);
  if (!words.bHeader) return false;
  const DWORD dwFamily = words.Family();
  return words.DeviceClass() >= 3 && dwFamily >= 62 && dwFamily != 70;
}

bool HasJobStorage(const ModelDataRecord* pHeader, const PRINTER_SETUP* pSetup) {
  if (!pHeader || !pSetup) return false;
  const ModelHeaderWords h(pHeader);
  const DWORD s = pSetup->dwOptionFlags;
  const bool bMemoryOption = h.Has(model_header::kMemoryStorage) && Bit(s, 2);
  if (!h.Has(model_header::kDiskStorage)) return bMemoryOption;
  const WORD wClass = ModelHeader(pHeader).ModelClass();
  return wClass == 3 || wClass == 5 || h.Has(model_header::kDeviceStorage) || Bit(s, 1) || bMemoryOption || Bit(s, 21);
}

bool HasStoredPassword(CApiPrinterData* pPrinterData, LPCSTR pszValueName) {
  std::string text = ReadStoredPasswordValue(pPrinterData, pszValueName);
  const bool bStored = !text.empty();
  WipeSecret(text.data(), text.size());
  return bStored;
}

std::string ReadStoredPasswordValue(CApiPrinterData* pPrinterData, LPCSTR pszValueName, int nMaxWidth) {
  if (!pPrinterData || !pszValueName) return {};
  DWORD cb = 0;
  pPrinterData->GetPrinterRegData(pszValueName, nullptr, &cb);
  // A stored-form field is a few hundred bytes at most; a larger value is
  // not one.
  constexpr DWORD kMaxField = 4096;
  if (cb == 0 || cb > kMaxField) return {};
  std::string value(cb, '\0');
  DWORD cbRead = cb;
  std::string text;
  if (pPrinterData->GetPrinterRegData(pszValueName, value.data(), &cbRead) && cbRead > 0 && cbRead <= cb) {
    int width = static_cast<int>(cbRead);
    if (nMaxWidth > 0 && width > nMaxWidth) width = nMaxWidth;
    text = ReadStoredPassword(value.data(), width);
  }
  WipeSecret(value.data(), value.size());
  return text;
}

bool GetOptionRecords(CPrinterCommonData* pCommonData, ModelDataRecord*** pppRecords, INT* pnCount) {
  if (pppRecords) *pppRecords = nullptr;
  if (pnCount) *pnCount = 0;
  if (!pCommonData) return false;
  ModelDataRecord** ppRecords = nullptr;
  INT nCount = 0;
  if (!pCommonData->GetPdlMediaSizeTable(&ppRecords, &nCount) || nCount < 1) return false;
  if (pppRecords) *pppRecords = ppRecords;
  if (pnCount) *pnCount = nCount;
  return true;
}

void ScanInstalledOptions(CPrinterCommonData* pCommonData, InstalledOptions* pOptions) {
  if (!pCommonData || !pOptions) return;
  CommonOptionEntry* pEntries = nullptr;
  INT nCount = 0;
  if (!pCommonData->GetDeviceOptionTable(&pEntries, &nCount) || !pEntries) return;
  for (INT i = 0; i < nCount; ++i) {
    const CommonOptionEntry& e = pEntries[i];
    if (!e.pRecord || !e.bInstalled) continue;
    const WORD wCode = ReadMDField<WORD>(e.pRecord, 14);
    if (wCode == 6822 || wCode == 6823) {
      pOptions->dwFinisherOption = wCode;
      pOptions->bFinisherInstalled = true;
      return;
    }
    if (wCode == 1060) {
      pOptions->dwFinisherOption = wCode;
      pOptions->bOption1060 = true;
    } else if (wCode == 1136) {
      pOptions->dwFinisherOption = wCode;
      pOptions->bOption1136 = true;
    } else if (wCode == 6817) {
      pOptions->bOption6817 = true;
    } else if (wCode == 1089) {
      pOptions->bOption1089 = true;
    }
    if (pOptions->bOption6817 && pOptions->bOption1089) return;
  }
}

}  // namespace tabrules
