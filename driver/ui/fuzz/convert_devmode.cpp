// DrvConvertDevMode with arbitrary DEVMODEs, sizes and stored factory
// defaults, on a printer-data object that serves the factory default from
// the input and converts with a stand-in collection.
//
// Input: byte 0 the mode (low two bits: CDM_CONVERT, CDM_CONVERT351,
// CDM_DRIVER_DEFAULT, 8), byte 1 the output size (one of a few sizes, or
// the next two bytes), byte 2 the UI language's low byte, byte 3 the
// caller's DEVMODE length n; then n bytes of the caller's DEVMODE (a buffer
// of exactly its size) and the rest as the stored factory default.
// Every buffer is exactly as large as it claims, so that any access past its
// end is a fault; an output never claims more bytes than it has.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../../../framework/tests/devmode_merge_support.h"
#include "framework/devmode_check.h"
#include "framework/printer_data.h"
#include "platform/winddiui.h"
#include "ui/convert_devmode.h"
#include "ui/entry_points.h"
#include "ui/first_install.h"

namespace {

using namespace mergetest;

std::vector<BYTE> g_factory;
BYTE g_language = 9;
std::vector<std::string> g_log;

class FuzzPd final : public CPrinterData {
 public:
  FuzzPd() {
    DevModeBytes current = CurrentDefault();
    SetCurrentDevModeWForTest(current.data(), current.size());
    UseCollections(*this, {new FakeCollection("main", &g_log)});
  }
  // No spooler behind the object: the set-up finds no printer.
  bool GetPrinterInfo(DWORD, LPBYTE, DWORD, LPDWORD) override { return false; }
  bool GetPrinterRegData(LPCSTR name, LPVOID data, LPDWORD pcb) override {
    if (!pcb) return false;
    if (std::strcmp(name, zv::ui::kInstallMarkerValue) == 0) {
      const DWORD one = 1;
      const bool fits = data && *pcb >= sizeof one;
      if (fits) std::memcpy(data, &one, sizeof one);
      *pcb = sizeof one;
      return fits;
    }
    if (std::strcmp(name, zv::ui::kFactoryDefaultValue) != 0 || g_factory.empty()) {
      *pcb = 0;
      return false;
    }
    const DWORD cb = static_cast<DWORD>(g_factory.size());
    const bool fits = data && *pcb >= cb;
    if (fits) std::memcpy(data, g_factory.data(), cb);
    *pcb = cb;
    return fits;
  }
  bool SetPrinterRegData(LPCSTR, DWORD, LPCVOID, DWORD) override { return true; }
  WORD GetLanguageId() override { return g_language; }
};

CPrinterData* MakePd() { return new FuzzPd(); }

constexpr LONG kSizes[] = {0, 72, 220, 10391, 10392, 10393, 20000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static const DWORD kModes[] = {CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT, 8};
  const DWORD mode = kModes[data[0] & 3];
  LONG cbOut = kSizes[data[1] % (sizeof kSizes / sizeof kSizes[0])];
  g_language = data[2];
  size_t cbIn = data[3];
  size_t at = 4;
  if (data[1] >= 0xF0 && size >= 6) {  // a size of the input's own
    cbOut = data[4] | (data[5] << 8);
    at = 6;
  }
  // The caller's DEVMODE: its length byte counts in units of 64 bytes.
  cbIn = std::min(cbIn * 64, size - at);
  std::vector<BYTE> input(data + at, data + at + cbIn);
  g_factory.assign(data + at + cbIn, data + size);
  // The input's bytes as a DEVMODE only when they hold its size fields.
  DEVMODEW* pIn = nullptr;
  if (IsDevModeWithinBuffer(input.data(), input.size(), DevModeCharSet::kWide)) {
    pIn = reinterpret_cast<DEVMODEW*>(input.data());
  }
  std::vector<BYTE> out(static_cast<size_t>(cbOut));
  if (cbOut >= static_cast<LONG>(kDevModeWSize)) {
    DevModeBytes current = CurrentDefault();
    std::memcpy(out.data(), current.data(), kDevModeWSize);
  }
  zv::ui::SetPrinterDataFactoryForTest(MakePd);
  WCHAR name[] = u"Fuzz Printer";
  LONG cb = cbOut;
  const BOOL ok =
      zv::ui::ConvertDevMode(name, pIn, out.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(out.data()), &cb, mode);
  if (ok && mode != 8 && cbOut >= static_cast<LONG>(kDevModeWPublicSize)) {
    const auto* pOut = reinterpret_cast<const DEVMODEW*>(out.data());
    // What the conversion wrote claims no more than the buffer holds.
    if (pOut->dmSize != 0 && DWORD{pOut->dmSize} + pOut->dmDriverExtra > static_cast<DWORD>(cbOut)) std::abort();
  }
  zv::ui::IsFactoryDefaultUsable(g_factory.data(), static_cast<DWORD>(g_factory.size()));
  g_log.clear();
  return 0;
}
