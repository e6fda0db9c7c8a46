// Text runs of any codes, positions, counts, font flags and glyph objects
// through the monochrome module's text entry under every TrueType option:
// device fonts (also rotated, as labels), glyph images as bitmap soft
// fonts or rasters, opaque rectangles. The stream decodes strictly and
// holds no colour command.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_font.h"
#include "framework/printer_data.h"
#include "pcl5c_fuzz_support.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5e/pdl_pcl5e.h"
#include "platform/devmode.h"

namespace {

using pcl5fuzz::Input;

class CTextJob : public CFakePrintJob {
 public:
  CPrinterData data;
  std::string output;
  // The map borrows its pointers. The glyph objects belong to the `objects` vector of the test
  // function, which must keep them for as long as text is emitted.
  std::map<DWORD, CApiObjGlyph*> glyphs;
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return &data; }
  // The first argument is ignored, so one set of glyph objects serves whatever font is asked for.
  // A code without an entry gives null, which is an ordinary answer here.
  CApiObjGlyph* FindGlyphObject(DWORD, DWORD code) override {
    const auto it = glyphs.find(code);
    return it == glyphs.end() ? nullptr : it->second;
  }
};

class CFuzzFont : public CApiObjFont {
 public:
  FontDescription desc{};
  std::u16string face = u"Arial";
  HFONT GetHandle() override { return nullptr; }
  FontDescription* GetFontInfo() override { return &desc; }
  DWORD GetIndex() override { return 0; }
  void SetIndex(DWORD) override {}
  void CalculateXForm(LONG, FLOAT, bool, INT) override {}
  CApiFontManager* GetFontManager() override { return nullptr; }
  CApiObjTtf* GetTtfObject() override { return nullptr; }
};

// Stops at the first colour command. HP-GL/2 items are judged by mnemonic, escapes by group and
// terminator together: "*r" with 'U' counts, "*r" with another terminator does not. Items of other
// kinds are passed over.
bool HoldsColorCommand(const pcl5dec::Result& r) {
  for (const pcl5dec::Item& it : r.items) {
    if (it.kind == pcl5dec::Item::Kind::kHpgl && (it.mnemonic == "PC" || it.mnemonic == "NP" || it.mnemonic == "CR"))
      return true;
    if (it.kind != pcl5dec::Item::Kind::kEscape) continue;
    const char t = it.terminator;
    if ((it.group == "*v" && (t == 'W' || t == 'A' || t == 'B' || t == 'C' || t == 'I' || t == 'S')) ||
        (it.group == "&p" && (t == 'S' || t == 'I')) || (it.group == "*r" && t == 'U'))
      return true;
  }
  return false;
}

}  // namespace

// Builds a job, glyph objects, a text, a font and an event from the input, emits the text once,
// then decodes what the job collected. The order of the reads decides which input byte controls
// what, so a read added in the middle changes the meaning of stored inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  CTextJob job;
  std::vector<BYTE> devmode(sizeof(DEVMODEW) + 64, 0);
  auto* pDm = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDm->dmSize = sizeof(DEVMODEW);
  pDm->dmPrintQuality = 600;
  pDm->dmYResolution = 600;
  // Gives 0 to 5: the four DMTT_ values 1 to 4 and one value outside them on either side.
  pDm->dmTTOption = static_cast<SHORT>(in.Byte() % 6);
  job.data.SetCurrentDevModeWForTest(devmode.data(), devmode.size());

  std::vector<std::unique_ptr<CObjGlyph>> objects;
  const int nGlyphs = in.Byte() % 4;
  for (int i = 0; i < nGlyphs; ++i) {
    const DWORD w = in.Word() % 400, h = in.Word() % 400;
    // One bit a pixel with rows padded to whole bytes: a 10 x 3 glyph needs (10 + 7) / 8 = 2 bytes
    // a row, 6 in all.
    const size_t need = (static_cast<size_t>(w) + 7) / 8 * h;
    // When the low three bits of the byte are zero, only half the bytes are supplied (3 of those
    // 6), so the emitter also meets a glyph whose bits end before its stated height.
    const size_t have = (in.Byte() & 7) == 0 ? need / 2 : need;
    std::vector<BYTE> bits(have);
    const uint8_t seed = in.Byte();
    for (size_t k = 0; k < have; ++k) bits[k] = static_cast<BYTE>(seed * (k + 1));
    auto g = std::make_unique<CObjGlyph>();
    GlyphHeader* hd = g->GetGlyphHeader(0);
    // The cast to SHORT makes negative origins possible: 0xFFFF becomes -1.
    hd->lOriginX = static_cast<SHORT>(in.Word());
    hd->lOriginY = static_cast<SHORT>(in.Word());
    hd->dwWidth = w;
    hd->dwHeight = h;
    hd->dwBitsSize = static_cast<DWORD>(have);
    g->SetGlyphBits(bits.data(), static_cast<DWORD>(bits.size()));
    // At most three objects, under codes 0x41 to 0x43. The text below also draws 0x44 and 0x45, so
    // some of its codes find no object.
    job.glyphs[0x41 + i] = g.get();
    objects.push_back(std::move(g));
  }
  std::u16string codes;
  const int nCodes = in.Byte() % 8;
  for (int i = 0; i < nCodes; ++i) {
    const uint8_t b = in.Byte();
    // Bytes below 200 give codes 0x41 to 0x45, 200 to 229 a form feed, which the writer treats
    // specially (SpacesFormFeeds), and the rest an arbitrary 16-bit code, zero and surrogates
    // included.
    codes.push_back(b < 200 ? static_cast<char16_t>(0x41 + b % 5) : b < 230 ? u'\f' : static_cast<char16_t>(in.Word()));
  }
  // One position more than there are codes, so the array is never empty, even for an empty text.
  std::vector<POINT> positions(codes.size() + 1);
  // Braces evaluate their initialisers from left to right, so x is read before y. Parentheses
  // would leave that order open.
  for (POINT& p : positions) p = POINT{static_cast<SHORT>(in.Word()), static_cast<SHORT>(in.Word())};

  CFuzzFont font;
  font.desc.dwFontId = 1;
  // The mask passes bits 0 to 6, 9 and 10; bits 7 and 8 stay clear.
  font.desc.dwFlags = static_cast<DWORD>(in.Word()) & 0x67Fu;
  font.desc.dwDeviceFace = in.Byte() % 3;
  // In tenths of a degree: 0, 45, 90, 135 or 180 degrees.
  font.desc.lEscapement = static_cast<LONG>(in.Byte() % 5) * 450;
  font.desc.bCharSet = (in.Byte() & 1) ? 128 : 0;
  font.desc.bPitchAndFamily = (in.Byte() & 1) ? 0x31 : 0;
  // Point size, width and height may each be 0. With height 0, GetFontPixelHeight falls back on
  // the point size, which may be 0 as well.
  font.desc.fPointSize = static_cast<FLOAT>(in.Byte());
  font.desc.lWidth = in.Byte();
  font.desc.lHeight = in.Byte();
  font.desc.lWeight = (in.Byte() & 1) ? 700 : 400;
  font.desc.lUnitsPerEm = 2048;
  font.desc.xform.eM11 = font.desc.xform.eM22 = 1.0f;
  font.desc.pszFaceName = font.face.data();
  CObjBitmap target;
  TextOutEvent e{};
  e.pTarget = &target;
  e.pFont = &font;
  e.pText = codes.data();
  e.dwTextLength = static_cast<DWORD>(codes.size());
  // Equals the code count or one less: 5 codes have 6 positions and give 5 or 4 glyphs. The test
  // for an empty text keeps the unsigned difference from wrapping, and the byte is read either
  // way, so later reads do not shift.
  e.dwGlyphCount = static_cast<DWORD>(positions.size() - 1 - (in.Byte() % 2 && !codes.empty() ? 1 : 0));
  e.pPositions = positions.data();
  std::vector<WORD> ids(codes.size() + 1, 3);
  if (in.Byte() & 1) e.pGlyphIndexes = ids.data();
  e.rcBounds = RECT{0, 0, 1000, 1000};
  e.dwForeMix = (in.Byte() & 1) ? 0x00A803A9 : 13;
  // The four edges are independent, so the rectangle may be empty or have left beyond right.
  RECT opaque{static_cast<SHORT>(in.Word()), static_cast<SHORT>(in.Word()), static_cast<SHORT>(in.Word()),
              static_cast<SHORT>(in.Word())};
  if (in.Byte() & 1) e.prcOpaque = &opaque;

  {
    // The emitter lives in its own scope so that it is gone before the output is decoded, and
    // `job`, declared earlier, outlives it.
    CPdlPcl5e pdl;
    pdl.SetPrintJob(&job);
    if (std::getenv("ZV_FUZZ_LISTING"))
      std::fprintf(stderr, "option %d flags %#x device %u esc %d set %u codes %zu ids %d\n", pDm->dmTTOption,
                   font.desc.dwFlags, font.desc.dwDeviceFace, static_cast<int>(font.desc.lEscapement),
                   font.desc.bCharSet, codes.size(), e.pGlyphIndexes != nullptr);
    pdl.EmitTextOut(1, &e);
    CPcl5ePrinter& w = pdl.Printer();
    // HP-GL/2 is left first because that can add output, then the pending terminator is written,
    // and the buffer goes out last. In another order the end of the stream could be absent from
    // `job.output`.
    if (w.InHpglMode()) w.EndHpglCommand();
    w.FlushTerminator();
    w.FlushBuffer();
  }
  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  // Either a decoding error or a colour command fails the run. The abort makes libFuzzer report
  // the input as a crash, so the message is printed before it.
  if (!r.ok || HoldsColorCommand(r)) {
    std::fprintf(stderr, "%s at %zu\n", r.ok ? "colour command" : r.error.rule.c_str(), r.error.offset);
    if (std::getenv("ZV_FUZZ_LISTING")) std::fprintf(stderr, "%s\n", pcl5dec::Listing(r).c_str());
    std::abort();
  }
  return 0;
}
