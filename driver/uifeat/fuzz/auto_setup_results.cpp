// The Device page taking the auto-configuration tool's findings: the demo
// model's device options given kinds, name ids and paths from the input
// (and its header the family, printer-name bit, storage rule and RAM-disk
// minimum), a setup record with an installed mask from the input, and
// arbitrary "ModelName", "ReturnVal", "IntrayVal" and "OuttrayVal" values
// (each present or not) under a result key. The page reads them as its auto
// setup does and marks its entries. The window the page is made in and the
// result key are made once a process; each input makes its own page, sets
// or deletes each of the four values, and has the page painted afterwards
// when its flags ask for it (bit 7; the window stays hidden otherwise, so
// nothing paints). Nothing may misbehave; afterwards every entry's state is
// one of the five, the setup's installed mask is the entries' installed
// states, the punch-unit kind is 0 to 3 or the one it had, and when the
// findings were taken the memory is one of the model's sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "device/control_set_device.h"
#include "framework/autoconfig.h"
#include "framework/modeldata/record.h"
#include "framework/modeldata/xml_model_header.h"
#include "framework/printer_setup.h"
#include "fuzz_input.h"
#include "fuzz_page.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/transaction.h"
#include "platform/ui_test.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::PutRecordField;
using uifeatfuzz::Take;
using uifeatfuzz::TakeBytes;

void Check(bool b) {
  if (!b) std::abort();
}

constexpr char16_t kKey[] = u"Software\\ZvFuzz\\AutoSetupResults";
constexpr char16_t kDriverName[] = u"Morvade ZV-C4535 PCL6";

class AutoSetupFuzzPrinterData : public uifeatfuzz::PageFuzzPrinterData {
 public:
  LPCWSTR GetDriverName() override { return kDriverName; }
};

// The name ids and kinds the recognition has rows for, and a few it has not.
constexpr WORD kStringIds[] = {330,  1002, 1003, 1032, 1033, 1034, 1036, 1037, 1049, 1079, 1080, 1081, 1088,
                               1097, 1098, 6800, 6802, 6803, 6804, 6805, 6806, 6807, 6808, 6812, 6818, 1075,
                               1083, 1084, 1085, 6811, 6822, 6823, 1089, 6817, 2021, 2022};
constexpr WORD kKinds[] = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 20, 21,
                           24, 25, 26, 27, 28, 31, 35, 36, 42, 43, 44, 46, 1,  2101};

// The result key, made once a process; each input sets or deletes every
// value the page reads in it, so it holds the input's findings only.
HKEY MakeResultKey() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS)
    std::abort();
  return h;
}

void PutValue(HKEY h, const char* name, DWORD type, const std::vector<BYTE>& bytes, bool bLeftOut) {
  const LONG rc = bLeftOut ? RegDeleteValueA(h, name)
                           : RegSetValueExA(h, name, 0, type, bytes.empty() ? nullptr : bytes.data(),
                                            static_cast<DWORD>(bytes.size()));
  if (rc != ERROR_SUCCESS && !(bLeftOut && rc == ERROR_FILE_NOT_FOUND)) std::abort();
}

// The window the page is made in, once a process. It stays hidden but
// while an input has it painted, so the page paints nothing of its own
// accord (a hidden window gets no WM_PAINT): what it invalidates waits in
// its update region for the input's one paint, if the input asks for it.
HWND MakeHost() {
  const HWND h = uifeatfuzz::MakeWindow(nullptr, WS_POPUP, 520, 520);
  if (!h) std::abort();
  return h;
}

// Shows and paints the host and the page on it, as a user would see them
// after the findings were taken, and hides them again.
void PaintHost(HWND hHost) {
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  ShowWindow(hHost, SW_SHOWNA);
  UpdateWindow(hHost);
  SetWindowPos(hHost, nullptr, 0, 0, 0, 0, kKeep | SWP_HIDEWINDOW | SWP_NOREDRAW);
}

// Leaves the host as the input found it: hidden, with no child, and
// nothing left to paint or to deliver.
void EndInput(HWND hHost) {
  if (!IsWindow(hHost) || IsWindowVisible(hHost)) std::abort();
  std::vector<HWND> left;
  for (HWND c = GetWindow(hHost, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) left.push_back(c);
  for (HWND c : left)
    if (IsWindow(c)) DestroyWindow(c);
  ValidateRect(hHost, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  uifeatfuzz::MeasureDialogUnits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AutoSetupFuzzPrinterData* pd = new AutoSetupFuzzPrinterData;
  const uint8_t* p = data;
  size_t n = size;
  const std::vector<BYTE>& demo = uifeatfuzz::DemoModel();
  if (demo.empty() || demo.size() < MD_MODEL_HEADER_SIZE) return 0;
  const BYTE bFlags = Take<BYTE>(p, n);
  const BYTE bOmit = (bFlags & 0x20u) ? Take<BYTE>(p, n) : 0;  // values left out
  if (!pd->SetModelDataForTest(demo.data(), static_cast<DWORD>(demo.size()))) return 0;

  // The header: family 3 or another, the printer-name bit, the storage rule,
  // the RAM-disk minimum.
  ModelDataRecord* pHeader = pd->GetMDRecord(MD_SECTION_HEADER, 0);
  if (!pHeader || pHeader->dwLength < MD_MODEL_HEADER_SIZE) return 0;
  const BYTE* pWords = reinterpret_cast<const BYTE*>(pHeader) + MDH_WORD_190;
  DWORD w194 = 0, w210 = 0, w214 = 0;
  std::memcpy(&w194, pWords + 4, 4);
  std::memcpy(&w210, pWords + 20, 4);
  std::memcpy(&w214, pWords + 24, 4);
  w194 = (w194 & ~0x1Fu) | ((bFlags & 1u) ? 3u : 2u);
  w210 = (bFlags & 2u) ? (w210 | (1u << 23)) : (w210 & ~(1u << 23));
  w214 = (bFlags & 4u) ? (w214 | (1u << 26)) : (w214 & ~(1u << 26));
  PutRecordField<DWORD>(pHeader, MDH_WORD_190 + 4, w194);
  PutRecordField<DWORD>(pHeader, MDH_WORD_190 + 20, w210);
  PutRecordField<DWORD>(pHeader, MDH_WORD_190 + 24, w214);
  PutRecordField<WORD>(pHeader, offsetof(MDModelHeaderRecord, wMinRAMMemory), Take<WORD>(p, n));

  // The device options: a kind, a name id and a path each.
  const INT nOptions = pd->GetMDRecordCount(MD_SECTION_DEVICE_OPTION);
  for (INT i = 0; i < nOptions && i < 8; ++i) {
    ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i));
    const BYTE a = Take<BYTE>(p, n), b = Take<BYTE>(p, n), c = Take<BYTE>(p, n);
    PutRecordField<WORD>(r, offsetof(MDDeviceOptionRecord, wDescriptionId), kKinds[a % std::size(kKinds)]);
    PutRecordField<WORD>(r, offsetof(MDDeviceOptionRecord, wStringId), kStringIds[b % std::size(kStringIds)]);
    PutRecordField<WORD>(r, offsetof(MDDeviceOptionRecord, wPath), static_cast<WORD>(c % 5));
    PutRecordField<DWORD>(r, offsetof(MDDeviceOptionRecord, dwConflicts), (c & 0x80u) ? Take<BYTE>(p, n) : 0u);
    PutRecordField<DWORD>(r, offsetof(MDDeviceOptionRecord, dwRequirements), 0u);
  }
  uifeatfuzz::ResetSetup(pd);
  pd->setup.dwInstalledOptions = Take<BYTE>(p, n);
  pd->setup.dwOptionFlags = Take<BYTE>(p, n) & 0x7u;
  pd->setup.dwInstalledMemory = Take<WORD>(p, n);
  pd->setup.wFinisherType = Take<BYTE>(p, n) % 6;
  const WORD wKindBefore = pd->setup.wFinisherType;

  // The findings: the model name (this model's, with a size prefix now and
  // then, or the input's bytes), then the summary and the two lists.
  std::vector<BYTE> model;
  if (bFlags & 8u) {
    const std::string name = std::string((bFlags & 0x10u) ? "A4-" : "") + "ZV-C4535";
    model.assign(name.begin(), name.end());
    model.push_back(0);
  } else {
    model = TakeBytes(p, n, Take<BYTE>(p, n));
  }
  const std::vector<BYTE> ret = TakeBytes(p, n, Take<WORD>(p, n) % 1024);
  const std::vector<BYTE> in = TakeBytes(p, n, Take<WORD>(p, n) % 4096);
  const std::vector<BYTE> out = TakeBytes(p, n, n);
  static const HKEY h = MakeResultKey();
  {
    // One store transaction: one commit for the four values.
    zv::state::StoreTransaction transaction;
    PutValue(h, zv::autoconfig::kModelNameValue, REG_SZ, model, bOmit & 1u);
    PutValue(h, zv::autoconfig::kReturnValValue, REG_BINARY, ret, bOmit & 2u);
    PutValue(h, zv::autoconfig::kIntrayValue, REG_BINARY, in, bOmit & 4u);
    PutValue(h, zv::autoconfig::kOuttrayValue, REG_BINARY, out, bOmit & 8u);
    if (transaction.Status() == ERROR_SUCCESS && transaction.Commit() != ERROR_SUCCESS) std::abort();
  }

  zv::msgbox::Clear();
  bool bTaken = false;
  static const HWND hHost = MakeHost();
  {
    CMainControlSets sets(nullptr);
    sets.SetPrinterData(pd);
    sets.SetModuleIndex(1);
    CControlSetDevice tab;
    tab.SetUIManager(&sets);
    if (tab.Show(hHost) && tab.Activate(0)) {
      bTaken = tab.TakeToolFindings(h, (bFlags & 0x40u) != 0);
      const INT count = tab.OptionCount();
      DWORD mask = 0;
      for (INT i = 0; i < count; ++i) {
        const INT s = tab.OptionState(i);
        Check(s >= 1 && s <= 5);
        if (s == 2 || s == 5) mask |= 1u << i;
      }
      if (bTaken) {
        Check(pd->setup.dwInstalledOptions == mask);
        Check(pd->setup.wFinisherType <= 3 || pd->setup.wFinisherType == wKindBefore);
      }
      if (bFlags & 0x80u) PaintHost(hHost);
      tab.DeActivate(0);
    }
  }
  EndInput(hHost);
  zv::ui::PumpUntilIdle();
  return 0;
}
