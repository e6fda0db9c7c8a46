// Arbitrary DEVMODE bytes with a given size and an arbitrary property
// collection handed to MxdcGetPDEVAdjustment on a printer of the demo model:
// nothing is read outside the DEVMODE's bytes, nothing is written past a
// property's buffer, a buffer smaller than the rectangle is never written,
// and properties of other names keep their values.
//
// Input: 4 bytes of given DEVMODE size (little-endian; cut to the bytes
// there are), 1 byte of property count (at most 8; a count of 255 comes
// without an array), then 4 bytes per property: name choice (0 the area,
// 1 the resolution, 2 another name, 3 empty, else none), type, buffer kind
// (0 none, else a buffer) and buffer size (0 to 63); the DEVMODE bytes follow.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pdev_adjustment.h"
#include "platform/fs.h"
#include "platform/printticket.h"
#include "platform/spooler.h"

namespace {

HANDLE Printer() {
  static HANDLE hPrinter = [] {
    constexpr char16_t kDriver[] = u"ZV Fuzz Driver";
    constexpr char16_t kPrinter[] = u"ZV Fuzz Adjustment Printer";
    if (!zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {})) std::abort();
    std::error_code ec;
    std::filesystem::copy_file(ZV_FUZZ_MODEL, zv::fs::ToHostPath(zv::spooler::DriverDirectory()) / "ZV-C4535.xml",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) std::abort();
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    if (!zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:")) std::abort();
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &defaults)) std::abort();
    return h;
  }();
  return hPrinter;
}

constexpr char16_t kOtherName[] = u"MxdcLandscapeRotation";
constexpr char16_t kEmptyName[] = u"";
constexpr size_t kMaxProperties = 8;
constexpr BYTE kFill = 0xC3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > (1u << 16)) return 0;
  HANDLE hPrinter = Printer();
  uint32_t given = 0;
  std::memcpy(&given, data, 4);
  const bool noArray = data[4] == 255;
  const size_t count = noArray ? 1 : data[4] % (kMaxProperties + 1);
  size_t at = 5;
  if (size < at + 4 * count) return 0;

  PrintNamedProperty properties[kMaxProperties] = {};
  std::unique_ptr<BYTE[]> buffers[kMaxProperties];
  DWORD sizes[kMaxProperties] = {};
  for (size_t i = 0; i < count; ++i, at += 4) {
    const BYTE choice = data[at], type = data[at + 1], kind = data[at + 2];
    sizes[i] = data[at + 3] % 64;
    const char16_t* names[] = {kMxdcImageableArea, kMxdcDotsPerInch, kOtherName, kEmptyName};
    properties[i].pszName = choice < 4 ? const_cast<WCHAR*>(names[choice]) : nullptr;
    properties[i].value.dwType = type;
    properties[i].value.value.buffer.cbBuffer = sizes[i];
    if (kind != 0) {
      // A buffer of exactly the size it claims, so that a write past it is
      // caught.
      buffers[i].reset(new BYTE[sizes[i]]);
      std::memset(buffers[i].get(), kFill, sizes[i]);
      properties[i].value.value.buffer.pBuffer = buffers[i].get();
    }
  }
  const PrintNamedProperty before[kMaxProperties] = {properties[0], properties[1], properties[2], properties[3],
                                                     properties[4], properties[5], properties[6], properties[7]};

  std::vector<BYTE> devmode(data + at, data + size);
  if (given > devmode.size()) given = static_cast<uint32_t>(devmode.size());
  PrintPropertiesCollection collection{static_cast<DWORD>(count), noArray ? nullptr : properties};
  pt::GetPdevAdjustment(hPrinter, given, devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()), 0,
                        nullptr, 1, &collection);

  for (size_t i = 0; i < count && !noArray; ++i) {
    const bool area = before[i].pszName == kMxdcImageableArea;
    const bool dpi = before[i].pszName == kMxdcDotsPerInch;
    if (!area && !dpi && std::memcmp(&properties[i], &before[i], sizeof before[i]) != 0) std::abort();
    if (area && properties[i].value.value.buffer.pBuffer != before[i].value.value.buffer.pBuffer) std::abort();
    // A buffer too small for the rectangle stays as it was.
    if (buffers[i] && (!area || sizes[i] < 16))
      for (DWORD b = 0; b < sizes[i]; ++b)
        if (buffers[i][b] != kFill) std::abort();
  }
  return 0;
}
