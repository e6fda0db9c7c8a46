// A print job over a printer-data object whose model header, pdMain, setup
// record, per-user and printer-data values come from fuzz input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "value_table.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/registry.h"

namespace jobfuzz {

// Takes bytes from the front of the input.
class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  // Clamps the request to what is left, so a short input yields a shorter or empty string instead
  // of an error. With 3 bytes left, Take(4) returns those 3 and later calls return nothing.
  std::string Take(size_t want) {
    const size_t n = want < n_ ? want : n_;
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    n_ -= n;
    return s;
  }
  uint8_t Byte() {
    const std::string s = Take(1);
    return s.empty() ? 0 : static_cast<uint8_t>(s[0]);
  }
  // Bytes the input cannot supply stay zero, so an exhausted input reads as 0.
  DWORD Dword() {
    DWORD v = 0;
    const std::string s = Take(4);
    std::memcpy(&v, s.data(), s.size());
    return v;
  }
  std::string Rest() { return Take(n_); }

 private:
  const uint8_t* p_;
  size_t n_;
};

class FuzzPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  std::map<std::string, std::string> user, printer;
  INT nPlatform = 2;

  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  WORD GetLanguageId() override { return 0x0409; }
  // Per-user reads, writes and deletes all go through the map user, so a value set during the job
  // is seen by the next read. PutUserValue writes to the registry instead and leaves this map
  // alone.
  bool GetUserReg(LPCSTR name, LPVOID p, LPDWORD pcb) override { return valuetable::Answer(user, name, p, pcb); }
  bool SetUserReg(LPCSTR name, LPCVOID p, DWORD, DWORD cb) override {
    user[name] = std::string(static_cast<const char*>(p), cb);
    return true;
  }
  bool DeleteUserReg(LPCSTR name) override { return user.erase(name) != 0; }
  bool GetPrinterRegData(LPCSTR name, LPVOID p, LPDWORD pcb) override { return valuetable::Answer(printer, name, p, pcb); }
  INT GetPlatform() override { return nPlatform; }
  LPCWSTR GetFullPrinterName() override { return u"Fuzz Printer"; }
  LPCWSTR GetConnectionName() override { return u"Fuzz Printer"; }

  // A model image of one header record whose bytes after the record header
  // are `bytes` (zero-filled).
  void UseHeader(const std::string& bytes) {
    std::vector<BYTE> image(MD_MODEL_HEADER_SIZE, 0);
    // The record header is always well formed; only the bytes behind it vary, and those the caller
    // does not supply stay zero.
    const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    std::memcpy(image.data(), &header, sizeof header);
    // Surplus bytes are dropped, so callers may pass more than the record holds.
    std::memcpy(image.data() + sizeof header, bytes.data(), std::min(bytes.size(), image.size() - sizeof header));
    SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()));
  }
  // A current DEVMODE whose pdMain body (after its 16-byte header) is `bytes`.
  void UseMain(const std::string& bytes) {
    std::vector<BYTE> dm(kDevModeWSize, 0);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
    pDevMode->dmSize = kDevModeWPublicSize;
    pDevMode->dmDriverExtra = kPrivateAreaSize;
    pDevMode->dmPaperSize = 9;
    pDevMode->dmOrientation = 1;
    // The block header is fixed and sits directly behind the public DEVMODE part. Input bytes
    // start after it and stop at kMainBlockSize, so the rest of the private area stays zero.
    const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
    std::memcpy(dm.data() + kDevModeWPublicSize, &main, sizeof main);
    std::memcpy(dm.data() + kDevModeWPublicSize + sizeof main, bytes.data(),
                std::min<size_t>(bytes.size(), kMainBlockSize - sizeof main));
    SetCurrentDevModeWForTest(dm.data(), dm.size());
  }
};

// Stores (or, for null, removes) a per-user value of "Fuzz Printer".
inline void PutUserValue(const char16_t* name, const std::string* bytes) {
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel\\Fuzz Printer", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return;
  // An empty string still stores a zero-length value, which is a different case from null. Removal
  // matters because the registry is not part of FuzzJob: a value put there for one input could
  // otherwise still be present for the next.
  if (bytes)
    RegSetValueExW(hKey, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes->data()),
                   static_cast<DWORD>(bytes->size()));
  else
    RegDeleteValueW(hKey, name);
  RegCloseKey(hKey);
}

class FuzzJob : public CFakePrintJob {
 public:
  FuzzPrinterData pd;
  std::string output;
  std::u16string document;
  std::map<std::string, std::string> registry;

  BOOL WritePrinterData(const void* p, DWORD cb) override {
    // Output from successive writers accumulates in one string, so a harness can check the whole
    // stream after the last call. Writers never see a failed write.
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return &pd; }
  // An empty document gives a pointer to a terminator, not null.
  LPWSTR GetDocumentName() override { return document.data(); }
  bool GetRegistryData(HKEY, LPCSTR key, LPCSTR value, LPVOID p, LPDWORD pcb) override {
    // The root key is ignored and a null part counts as empty, so key "A" with value "B" is looked
    // up as "A|B". Entries in registry must be stored under that joined form.
    const std::string k = std::string(key ? key : "") + "|" + (value ? value : "");
    return valuetable::Answer(registry, k.c_str(), p, pcb);
  }
};

}  // namespace jobfuzz
