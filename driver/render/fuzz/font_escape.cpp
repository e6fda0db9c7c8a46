// Feeds arbitrary font escapes to the font-management hook: the escape, the
// input and output sizes and bytes, and a font object whose kind, flags,
// weight, selection and names the input chooses (or none). Input and output
// are heap blocks of exactly the sizes claimed, as an application hands them
// over through ExtEscape, so that a read or write past either is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/winddi.h"
#include "platform/wingdi_print.h"
#include "render/printer.h"

namespace {

constexpr ULONG kModes[] = {QUERYESCSUPPORT, GETEXTENDEDTEXTMETRICS, GETFACENAME, DOWNLOADFACE};
constexpr FLONG kKinds[] = {FO_TYPE_DEVICE, FO_TYPE_TRUETYPE, FO_TYPE_TRUETYPE | FO_POSTSCRIPT,
                            FO_POSTSCRIPT | FO_TYPE_OPENTYPE};

BOOL Discard(void*, const BYTE*, DWORD cbBlock, DWORD* pcbWritten) {
  *pcbWritten = cbBlock;
  return TRUE;
}

// selector 1, cjIn 2, cjOut 2, font 1 (bit 7: none; bits 0-1 kind; bit 2
// bold; bit 3 italic), weight 2, face index 1, three name lengths 1 each.
constexpr size_t kHeader = 12;

std::u16string Take(const uint8_t*& p, const uint8_t* end, size_t n) {
  std::u16string s;
  while (n-- && p < end) s.push_back(static_cast<char16_t>(*p++));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const ULONG iMode = data[0] < std::size(kModes) ? kModes[data[0]] : 256u + data[0];
  uint16_t cjIn, cjOut, wWeight;
  std::memcpy(&cjIn, data + 1, 2);
  std::memcpy(&cjOut, data + 3, 2);
  std::memcpy(&wWeight, data + 6, 2);
  const uint8_t font = data[5];
  const uint8_t* p = data + kHeader;
  const uint8_t* end = data + size;

  zv::engine::FontSpec spec;
  spec.iFace = data[8];
  spec.flFontType = kKinds[font & 3] | ((font & 4) ? FO_SIM_BOLD : 0) | ((font & 8) ? FO_SIM_ITALIC : 0);
  spec.metrics.usWinWeight = wWeight;
  spec.metrics.fsSelection = static_cast<USHORT>(font >> 4);
  spec.familyName = Take(p, end, data[9]);
  spec.styleName = Take(p, end, data[10]);
  spec.faceName = Take(p, end, data[11]);
  std::shared_ptr<FONTOBJ> fo = (font & 0x80) ? nullptr : zv::engine::MakeFont(spec);

  CPrinter printer(nullptr, nullptr, u"Fuzz");
  printer.SetBlockSink(&Discard, nullptr);
  std::unique_ptr<uint8_t[]> in(cjIn ? new uint8_t[cjIn]() : nullptr);
  if (cjIn) std::memcpy(in.get(), p, std::min<size_t>(cjIn, static_cast<size_t>(end - p)));
  std::unique_ptr<uint8_t[]> out(cjOut ? new uint8_t[cjOut]() : nullptr);
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&printer);
  CNtKernel::DrvFontManagement(&surface, fo.get(), iMode, cjIn, in.get(), cjOut, out.get());
  return 0;
}
