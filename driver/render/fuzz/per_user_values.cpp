// Arbitrary bytes as the per-user values the job and the user driver read:
// the paper-size usage lists (through CPrintJob::CountPaperSizeUse) and the
// cached print-management record (through CUserDriver::GetCachedInfo).
// Input: one byte choosing the value (bit 0: the cached record; else bit 1
// the kind of list, 1 or 2), two bytes of paper code, then the value's
// bytes, served from a buffer of exactly their size.
//
// Checked: a usage list keeps its length and changes in at most one count,
// by one; a list that is not whole 6-byte entries is never written; an
// applied cached record leaves a terminated user name and a credential that
// is empty or in stored form.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/clock.h"
#include "platform/devmode.h"
#include "platform/registry.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

// A printer-data object whose per-user values live in memory.
class CFuzzPrinterData : public CPrinterData {
 public:
  std::string name;
  std::vector<BYTE> value;
  bool bPresent = false;
  int nWrites = 0;

  bool GetUserReg(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override {
    if (!bPresent || !pszValueName || name != pszValueName || !pcbData) return false;
    const DWORD cb = static_cast<DWORD>(value.size());
    if (pData && *pcbData < cb) {
      *pcbData = cb;
      return false;
    }
    if (pData && cb) std::memcpy(pData, value.data(), cb);
    *pcbData = cb;
    return true;
  }
  bool SetUserReg(LPCSTR pszValueName, LPCVOID pData, DWORD, DWORD cbData) override {
    if (!pszValueName || name != pszValueName) std::abort();
    ++nWrites;
    const auto* p = static_cast<const BYTE*>(pData);
    value.assign(p, p + cbData);
    return true;
  }
  bool DeleteUserReg(LPCSTR) override { return false; }
};

struct Fixture {
  zv::clock::ScopedManualClock clock;  // the job's waits for feature sets cost no time
  CFuzzPrinterData data;
  std::unique_ptr<CPrintJob> job;
  CUserDriver driver;
  std::vector<BYTE> devmode;

  Fixture() {
    devmode.assign(kDevModeWSize, 0);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDevMode->dmSize = kDevModeWPublicSize;
    pDevMode->dmDriverExtra = kPrivateAreaSize;
    pDevMode->dmPaperSize = 9;
    const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
    std::memcpy(devmode.data() + kDevModeWPublicSize, &main, sizeof(main));
    job = std::make_unique<CPrintJob>(nullptr, 2, &data);
  }
  void ResetDevMode() { data.SetCurrentDevModeWForTest(devmode.data(), devmode.size()); }
};

Fixture& TheFixture() {
  static Fixture* f = new Fixture();  // kept for the whole run
  return *f;
}

void CheckUsageList(Fixture& f, WORD wCode, DWORD dwKind, const std::vector<BYTE>& before) {
  f.job->CountPaperSizeUse(wCode, dwKind);
  const std::vector<BYTE>& after = f.data.value;
  if (before.empty() || before.size() % 6 != 0) {
    if (f.data.nWrites != 0) std::abort();
    return;
  }
  if (after.size() != before.size()) std::abort();
  int nChanged = 0;
  for (size_t at = 0; at < before.size(); at += 6) {
    if (std::memcmp(before.data() + at, after.data() + at, 2) != 0) std::abort();
    DWORD dwBefore = 0, dwAfter = 0;
    std::memcpy(&dwBefore, before.data() + at + 2, 4);
    std::memcpy(&dwAfter, after.data() + at + 2, 4);
    if (dwBefore == dwAfter) continue;
    WORD wEntry = 0;
    std::memcpy(&wEntry, before.data() + at, 2);
    if (wEntry != wCode || dwAfter != dwBefore + 1 || ++nChanged > 1) std::abort();
  }
}

void CheckCachedRecord(Fixture& f) {
  f.ResetDevMode();
  if (!f.driver.GetCachedInfo(&f.data)) return;
  const auto* pMain = reinterpret_cast<const PDMAIN*>(f.data.GetMainPrivateData());
  if (!pMain) std::abort();
  const auto& v = pMain->Vqpm;
  bool bTerminated = false;
  for (WCHAR c : v.wszUsernameVqpm)
    if (c == 0) bTerminated = true;
  if (!bTerminated) std::abort();
  if (HasNonZeroByte(v.bPasswordVqpm, sizeof(v.bPasswordVqpm)) && !IsStoredForm(v.bPasswordVqpm, sizeof(v.bPasswordVqpm)))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size - 3 > 0x10000) return 0;
  Fixture& f = TheFixture();
  WORD wCode = 0;
  std::memcpy(&wCode, data + 1, sizeof(wCode));
  f.data.value.assign(data + 3, data + size);
  f.data.bPresent = true;
  f.data.nWrites = 0;
  if (data[0] & 1u) {
    f.data.name = "JobRelayCachedInfo";
    CheckCachedRecord(f);
  } else {
    const DWORD dwKind = (data[0] & 2u) ? 2 : 1;
    f.data.name = dwKind == 2 ? "PrintSizePreference" : "PageSizePreference";
    const std::vector<BYTE> before = f.data.value;
    CheckUsageList(f, wCode, dwKind, before);
  }
  return 0;
}
