// The print-option dialog's management-code list read from arbitrary
// printer-data values (LoadManageList of both twins, with the model's
// maximum and the dialog's code page from the input), then searched.
//
// Input: byte 0 bit 0 the twin (PrintOptionDlg2 when set), bits 1-7 the
// language's primary id; bytes 1-2 the model's maximum number of codes
// (little endian, at most 400 used); then values, each one byte naming it
// (an index into the table below), two bytes of length n and n bytes. A
// value named twice keeps the last. Every value the loader reads is served
// with the printer-data reader's size rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "ui/print_option_dlg.h"

namespace {

constexpr const char* kNames[] = {"JtManageListCount", "ManageListCount", "JtManageListW",  "JtManageList2W",
                                  "JtManageList",      "JtManageList2",   "ManageList",     "JtManageListA",
                                  "JtManageListB",     "JtManageListC",   "JtManageList2A", "JtManageList2B",
                                  "JtManageList2C",    "JtManageListD",   "JtManageList2D"};

class FuzzPd final : public CPrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> values;
  std::vector<BYTE> header;
  WORD language = 9;

  bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override {
    auto it = values.find(pszValueName ? pszValueName : "");
    if (it == values.end()) {
      if (pcbData) *pcbData = 0;
      return false;
    }
    const DWORD cb = static_cast<DWORD>(it->second.size());
    const DWORD room = pcbData ? *pcbData : 0;
    if (pcbData) *pcbData = cb;
    if (!pData || room < cb) return false;
    if (cb) std::memcpy(pData, it->second.data(), cb);
    return true;
  }
  ModelDataRecord* GetModelHeader() override { return reinterpret_cast<ModelDataRecord*>(header.data()); }
  WORD GetLanguageId() override { return language; }
  PRINTER_SETUP* GetPrinterSetup() override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  FuzzPd pd;
  pd.language = static_cast<WORD>(data[0] >> 1);
  const WORD wMax = static_cast<WORD>(std::min<unsigned>(data[1] | (data[2] << 8), 400u));
  pd.header.assign(MD_MODEL_HEADER_SIZE, 0);
  const ModelDataRecord head{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
  std::memcpy(pd.header.data(), &head, sizeof(head));
  std::memcpy(pd.header.data() + 248, &wMax, sizeof(wMax));
  size_t at = 3;
  while (at + 3 <= size) {
    const size_t name = data[at] % std::size(kNames);
    const size_t n = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
    pd.values[kNames[name]].assign(data + at + 3, data + at + 3 + n);
    at += 3 + n;
  }
  PrintOptionDlg2 dlg2;
  PrintOptionDlg dlg1;
  PrintOptionDlgBase& dlg = (data[0] & 1) ? static_cast<PrintOptionDlgBase&>(dlg2) : dlg1;
  dlg.Attach(nullptr, nullptr, &pd);
  dlg.ChooseTemplateId();
  if (dlg.LoadManageList(&pd)) {
    for (INT i = 0; i < dlg.GetManageEntryCount(); ++i) {
      const ManageCodeRecordW* e = dlg.GetManageEntry(i);
      if (!e || e->szCode[8] != 0 || e->szDescription[32] != 0) __builtin_trap();
      for (int s = 0; s < kManageCodeUserSlots; ++s)
        if (e->szUserNames[s][127] != 0) __builtin_trap();
    }
    if (dlg.GetManageEntryCount() > dlg.GetManageEntryMax()) __builtin_trap();
    dlg.FindManageEntryByUser(u"user");
  }
  return 0;
}
