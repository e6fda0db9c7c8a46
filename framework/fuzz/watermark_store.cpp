// Arbitrary shared and per-user watermark values through the list's load and
// save. Input: one byte of switches (bit 0 a colour model, bit 1 the no-save
// flag, bit 2 no DEVMODE, bit 3 landscape), then a series of values: one
// byte naming the value (low 3 bits: shared "JtWMarkCount", shared
// "JtWMarkData", per-user "JtWMarkCount", per-user "JtWMarkData", shared
// "JtPredefWMarkReverse"; the rest no value), a 2-byte length and the bytes.
// Each value lies in a buffer of exactly its size.
//
// The list may hold no more records than the stored bytes reach (the four
// predefined ones when no shared records are stored), every text ends inside
// its field, a saved data value holds whole 948-byte records of its count,
// and the marker is written only together with the predefined records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/watermark_store.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

using Store = std::map<std::string, std::vector<uint8_t>>;

// Values served from memory, as the spooler and the registry read them: a
// buffer too small for the value reads nothing and reports the value's size.
class FuzzPrinterData : public CPrinterData {
 public:
  Store printer, user, written;  // written: "printer/<name>" and "user/<name>" of the last save
  std::vector<uint8_t> header, paper, devmode;
  bool bNoDevMode = false;
  int nWrites = 0;

  FuzzPrinterData() {
    header.assign(MD_MODEL_HEADER_SIZE, 0);
    const ModelDataRecord h{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    std::memcpy(header.data(), &h, sizeof(h));
    paper.assign(58, 0);
    const ModelDataRecord p{MD_SECTION_MEDIA_SIZE, 0, 58, MD_SIGNATURE};
    std::memcpy(paper.data(), &p, sizeof(p));
    const WORD a = 2100, b = 2970;
    std::memcpy(&paper[24], &a, 2);
    std::memcpy(&paper[26], &b, 2);
    devmode.assign(sizeof(DEVMODEW), 0);
  }

  static bool Get(const Store& store, LPCSTR pszName, LPVOID pData, LPDWORD pcb, bool bSizeQueryFails) {
    auto it = store.find(pszName ? pszName : "");
    if (it == store.end() || !pcb) {
      if (pcb) *pcb = 0;
      return false;
    }
    const DWORD cbValue = static_cast<DWORD>(it->second.size());
    const DWORD cbRoom = *pcb;
    *pcb = cbValue;
    if (!pData) return !bSizeQueryFails;
    if (cbRoom < cbValue) return false;
    if (cbValue) std::memcpy(pData, it->second.data(), cbValue);
    return true;
  }
  static void Put(Store& store, LPCSTR pszName, LPCVOID pData, DWORD cb) {
    const auto* p = static_cast<const uint8_t*>(pData);
    store[pszName].assign(p, p + cb);
  }
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    return Get(printer, pszName, pData, pcb, true);
  }
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override { return Get(user, pszName, pData, pcb, false); }
  bool SetUserReg(LPCSTR pszName, LPCVOID pData, DWORD, DWORD cb) override {
    Put(user, pszName, pData, cb);
    Put(written, ("user/" + std::string(pszName)).c_str(), pData, cb);
    ++nWrites;
    return true;
  }
  bool SetPrinterReg(LPCSTR pszName, DWORD, LPCVOID pData, DWORD cb, HANDLE hPrinter) override {
    Check(hPrinter != nullptr);
    Put(printer, pszName, pData, cb);
    Put(written, ("printer/" + std::string(pszName)).c_str(), pData, cb);
    ++nWrites;
    return true;
  }
  HANDLE GetOwnHandle() override { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1)); }
  bool IsThisClient() override { return false; }
  INT GetString(UINT id, LPWSTR psz, UINT cch, INT*, BYTE) override {
    if (!psz || cch == 0) return 0;
    psz[0] = 0;
    if (id % 3 == 0) return -1;  // some strings are missing
    const std::u16string text = u"Text " + std::u16string(1, static_cast<char16_t>(u'A' + id % 26));
    const size_t n = text.size() < cch - 1 ? text.size() : cch - 1;
    std::memcpy(psz, text.data(), n * 2);
    psz[n] = 0;
    return static_cast<INT>(n);
  }
  WORD GetLanguageId() override { return 0x0409; }
  PRINTER_SETUP* GetPrinterSetup() override { return nullptr; }
  ModelDataRecord* GetModelHeader() override { return reinterpret_cast<ModelDataRecord*>(header.data()); }
  DEVMODEW* GetDevModeW() override { return bNoDevMode ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()); }
  ModelDataRecord* GetSourceMediaSize() override {
    return bNoDevMode ? nullptr : reinterpret_cast<ModelDataRecord*>(paper.data());
  }
};

bool Terminated(const WatermarkRecord& r) {
  return r.szName[kWMarkNameChars - 1] == 0 && r.szText[kWMarkNameChars - 1] == 0 &&
         r.szFontName[kWMarkFontBytes - 1] == 0 && r.szColorName[kWMarkColorNameChars - 1] == 0 &&
         r.szImagePath[kWMarkImagePathChars - 1] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzPrinterData pd;
  const uint8_t flags = data[0];
  if (flags & 1) {
    const DWORD one = 1;
    std::memcpy(&pd.header[190], &one, 4);
  }
  pd.bNoDevMode = (flags & 4) != 0;
  reinterpret_cast<DEVMODEW*>(pd.devmode.data())->dmOrientation = (flags & 8) ? 2 : 1;
  const BYTE bNoSave = (flags & 2) ? 1 : 0;

  size_t at = 1;
  while (at + 3 <= size) {
    const unsigned kind = data[at] & 7u;
    const size_t cb = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t take = cb < size - at ? cb : size - at;
    const std::vector<uint8_t> bytes(data + at, data + at + take);
    at += take;
    switch (kind) {
      case 0: pd.printer[kWMarkCountValue] = bytes; break;
      case 1: pd.printer[kWMarkDataValue] = bytes; break;
      case 2: pd.user[kWMarkCountValue] = bytes; break;
      case 3: pd.user[kWMarkDataValue] = bytes; break;
      case 4: pd.printer[kWMarkPredefValue] = bytes; break;
      default: break;
    }
  }
  const bool bSharedStored = pd.printer.count(kWMarkDataValue) != 0;
  const size_t cbShared = bSharedStored ? pd.printer[kWMarkDataValue].size() : 0;
  const size_t cbUser = pd.user.count(kWMarkDataValue) ? pd.user[kWMarkDataValue].size() : 0;
  const Store printerBefore = pd.printer;

  CWMarkLinkFromToReg list(&pd, nullptr, bNoSave);
  const bool bLoaded = list.LoadList();
  (void)bLoaded;
  // Each stored record takes at least one byte; without stored shared
  // records the four predefined ones come first.
  const size_t cMax = (cbShared ? cbShared : kWMarkPredefinedCount) + cbUser + kWMarkPredefinedCount;
  Check(list.GetCount() <= cMax);
  DWORD n = 0;
  for (const WatermarkNode* p = list.GetAt(0); p; p = p->pNext, ++n) Check(Terminated(p->record));
  Check(n == list.GetCount());
  if (bNoSave) Check(pd.nWrites == 0);

  // The marker only ever comes with the predefined records.
  auto marker = pd.printer.find(kWMarkPredefValue);
  auto before = printerBefore.find(kWMarkPredefValue);
  if (marker != pd.printer.end() && (before == printerBefore.end() || before->second != marker->second)) {
    Check(pd.printer[kWMarkDataValue].size() == kWMarkPredefinedCount * sizeof(WatermarkRecord));
  }

  // A save writes whole records of its count.
  if (!bNoSave) {
    pd.written.clear();
    if (list.SaveList()) {
      for (const char* pszStore : {"printer", "user"}) {
        auto c = pd.written.find(std::string(pszStore) + "/" + kWMarkCountValue);
        if (c == pd.written.end()) continue;
        Check(c->second.size() == 4);
        DWORD dwCount = 0;
        std::memcpy(&dwCount, c->second.data(), 4);
        auto d = pd.written.find(std::string(pszStore) + "/" + kWMarkDataValue);
        if (dwCount == 0 && d == pd.written.end()) continue;
        Check(d != pd.written.end() && d->second.size() == static_cast<size_t>(dwCount) * sizeof(WatermarkRecord));
      }
    }
  }
  list.FreeList();
  Check(list.GetCount() == 0 && list.GetAt(0) == nullptr);
  return 0;
}
