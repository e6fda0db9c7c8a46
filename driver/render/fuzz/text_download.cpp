// Feeds arbitrary font files to the text hook as the file of a TrueType
// font: the TrueType download (tables, glyph indexes, metrics, glyphs and
// their components) must read only inside the file and end.
//
// Input: byte 0 picks the language (bits 0-1: PCL XL, TPDL, PDF, PCL5e),
// the vertical face (bit 2) and glyph-index text (bit 3); byte 1 the number
// of characters (low 4 bits), which follow as 16-bit values; the rest is
// the font file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/winddi.h"
#include "render/cache.h"
#include "render/printer.h"

namespace {

BOOL Discard(void*, const BYTE*, DWORD cbBlock, DWORD* pcbWritten) {
  *pcbWritten = cbBlock;
  return TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const BYTE kPdl[] = {0, 3, 7, 2};
  const BYTE mode = data[0];
  const size_t cChars = data[1] & 0x0F;
  if (size < 2 + 2 * cChars) return 0;
  std::u16string text;
  for (size_t i = 0; i < cChars; ++i)
    text.push_back(static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8)));

  zv::engine::FontSpec spec;
  spec.iUniq = 1;
  spec.flFontType = FO_TYPE_TRUETYPE | ((mode & 4) ? FO_VERT_FACE : 0);
  spec.faceName = u"Fuzz Face";
  spec.fontFile.assign(data + 2 + 2 * cChars, data + size);
  std::shared_ptr<FONTOBJ> font = zv::engine::MakeFont(spec);

  CPrinter printer(nullptr, nullptr, u"Fuzz");
  printer.SetBlockSink(&Discard, nullptr);
  printer.m_dwFlags |= kPrinterFlagDocumentMode;
  reinterpret_cast<BYTE*>(&printer.m_setup)[193] = kPdl[mode & 3];
  SURFOBJ device{};
  device.iType = STYPE_DEVICE;
  device.dhpdev = reinterpret_cast<DHPDEV>(&printer);

  std::vector<BYTE> bits(sizeof(GLYPHBITS) + 2, 0xFF);
  auto* pgb = reinterpret_cast<GLYPHBITS*>(bits.data());
  pgb->sizlBitmap = SIZEL{8, 2};
  GLYPHDEF def{};
  def.pgb = pgb;
  std::vector<GLYPHPOS> pos(cChars);
  for (size_t i = 0; i < cChars; ++i) pos[i] = GLYPHPOS{static_cast<HGLYPH>(i), &def, POINTL{static_cast<LONG>(10 * i), 20}};
  text.push_back(0);
  STROBJ str{};
  str.cGlyphs = static_cast<ULONG>(cChars);
  str.flAccel = (mode & 8) ? SO_GLYPHINDEX_TEXTOUT : 0;
  str.pgp = pos.data();
  str.pwszOrg = text.data();
  auto brush = zv::engine::MakeBrush({0});
  for (int page = 0; page < 2; ++page) {
    CNtKernel::DrvTextOut(&device, &str, font.get(), nullptr, nullptr, nullptr, brush.get(), nullptr, nullptr, 0x0D0D);
    printer.FlushBuffer();
    printer.m_pCache->Reset();
  }
  return 0;
}
