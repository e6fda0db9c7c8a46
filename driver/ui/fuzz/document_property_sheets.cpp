// DrvDocumentPropertySheets without callback information, as DocumentProperties
// calls it without a prompt, with DEVMODEs of any content and size: the size
// question, the merge of the input into the printer's DEVMODE and the copy to
// the output.
//
// Input: one byte of the mode (bit 0 DM_OUT_BUFFER, bit 1 DM_IN_BUFFER, bit 2
// DM_UPDATE, bit 3 an input DEVMODE is given, bit 4 an output DEVMODE is
// given), then the input DEVMODE's bytes. The input's buffer holds at least
// its own dmSize + dmDriverExtra, as the caller promises; the output holds
// the 10392 bytes the driver answers for it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../../uifeat/fuzz/fuzz_printer.h"
#include "framework/module_record.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "ui/entry_points.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade FZ-9 DN";
constexpr char16_t kPrinter[] = u"Fuzz Document Properties";
constexpr size_t kMaxInput = 70000;

HANDLE Printer() {
  static HANDLE h = [] {
    HANDLE made = zv::fuzz::InstallFuzzPrinter(kDriver, kPrinter);
    // The printer's module records are in place, as an installed printer's
    // are: one feature-set record, switched off, so that no library is
    // loaded. Without any, every call would run the standard modules'
    // install again, to no avail (the package lists no module files).
    ModuleRecord record{};
    record.dwSize = kModuleRecordSize;
    if (made && SetPrinterDataW(made, u"FeatureSet1", REG_BINARY, reinterpret_cast<const BYTE*>(&record),
                                sizeof record) != ERROR_SUCCESS)
      made = nullptr;
    return made;
  }();
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  HANDLE h = Printer();
  if (!h) return 0;
  const uint8_t mode = data[0];
  std::vector<BYTE> in(data + 1, data + size);
  if (in.size() < sizeof(DEVMODEW)) in.resize(sizeof(DEVMODEW), 0);
  const auto* pIn = reinterpret_cast<const DEVMODEW*>(in.data());
  const size_t cbOwn = static_cast<size_t>(pIn->dmSize) + pIn->dmDriverExtra;
  if (in.size() < cbOwn) in.resize(cbOwn, 0);
  std::vector<BYTE> out(kDevModeWSize, 0xEE);

  DOCUMENTPROPERTYHEADER hdr{};
  hdr.cbSize = sizeof hdr;
  hdr.hPrinter = h;
  hdr.pszPrinterName = const_cast<LPWSTR>(kPrinter);
  hdr.pdmIn = (mode & 8) ? reinterpret_cast<DEVMODEW*>(in.data()) : nullptr;
  hdr.pdmOut = (mode & 16) ? reinterpret_cast<DEVMODEW*>(out.data()) : nullptr;
  hdr.fMode = ((mode & 1) ? DM_OUT_BUFFER : 0u) | ((mode & 2) ? DM_IN_BUFFER : 0u) | ((mode & 4) ? DM_UPDATE : 0u);
  const LONG r = zv::ui::DocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&hdr));
  if (r == 1 && hdr.pdmOut && (hdr.fMode & DM_OUT_BUFFER)) {
    // A merge that answers success has written the output: a DEVMODE within
    // the size answered (a failed merge answers 0).
    const auto* pOut = reinterpret_cast<const DEVMODEW*>(out.data());
    if (pOut->dmSize == 0xEEEE || static_cast<size_t>(pOut->dmSize) + pOut->dmDriverExtra > out.size())
      __builtin_trap();
  }
  return 0;
}
