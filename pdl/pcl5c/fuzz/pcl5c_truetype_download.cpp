// TrueType tables and glyph data of any content through the PCL5c TrueType
// soft-font download: the GT directory always has 8 entries, every glyph
// sent equals the object's bytes, composite walks (components naming each
// other, records cut short) stay bounded and within the glyph, and the
// stream decodes strictly.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_ttf.h"
#include "framework/drawing/truetype_file.h"
#include "framework/printer_data.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

// Hands out the fuzz bytes from front to back and never reads past their end. Once they run out,
// Byte answers 0, so every later choice falls to its zero case and the run still finishes.
class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint8_t Byte() {
    if (!n_) return 0;
    --n_;
    return *p_++;
  }
  WORD Word() { return static_cast<WORD>(Byte() << 8 | Byte()); }
  // Stops early when the input ends, so the result can be shorter than n; callers must go by its
  // size.
  std::vector<BYTE> Bytes(size_t n) {
    std::vector<BYTE> v;
    for (size_t i = 0; i < n && n_; ++i) v.push_back(Byte());
    return v;
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

class CTtfJob : public CFakePrintJob {
 public:
  CPrinterData data;
  std::string output;
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return &data; }
};

constexpr const char* kTags[] = {"cvt ", "fpgm", "head", "hhea", "maxp", "prep", "hmtx", "gdir", "OS/2", "glyf"};

// Puts the first letter in the lowest byte: "head" gives 0x64616568. The unsigned char casts keep
// a letter above 0x7F from sign-extending over the others.
DWORD Tag(const char* t) {
  return static_cast<DWORD>(static_cast<unsigned char>(t[0])) | static_cast<DWORD>(static_cast<unsigned char>(t[1])) << 8 |
         static_cast<DWORD>(static_cast<unsigned char>(t[2])) << 16 |
         static_cast<DWORD>(static_cast<unsigned char>(t[3])) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  CTtfJob job;
  CObjTtf ttf;
  ttf.SetVersion(0x00010000);
  // 0 to 11 tables with tags drawn at random, so some are missing and some are added twice.
  const int nTables = in.Byte() % 12;
  for (int i = 0; i < nTables; ++i) {
    const char* tag = kTags[in.Byte() % 10];
    const std::vector<BYTE> t = in.Bytes(in.Byte());
    ttf.AddTable(Tag(tag), t.data(), static_cast<DWORD>(t.size()));
  }
  // Glyphs 0-7: composites whose records name glyphs 0-9, or any bytes.
  std::vector<std::vector<BYTE>> glyphs(8);
  for (WORD g = 0; g < 8; ++g) {
    // Bit 0 picks a composite, bits 1 and 2 its number of parts, and bit 7 leaves the glyph out of
    // the font. 0x05 gives a composite of 1 + 2 = 3 parts. For a plain glyph the same byte is the
    // length, so those added have at most 126 bytes.
    const uint8_t kind = in.Byte();
    std::vector<BYTE>& data = glyphs[g];
    if (kind & 1) {
      // A contour count of -1, which marks a composite, then the box (0, 0) to (1, 1).
      data = {0xFF, 0xFF, 0, 0, 0, 0, 0, 1, 0, 1};
      const int parts = 1 + (kind >> 1) % 4;
      for (int k = 0; k < parts; ++k) {
        // 0xC9 keeps only the flags that decide how long a record is: word arguments and the three
        // scale forms. 0x20 says that another record follows, so the last one goes without it.
        const WORD flags = static_cast<WORD>((in.Byte() & 0xC9) | (k + 1 < parts ? 0x20 : 0));
        // Glyphs 8 and 9 never exist, and a glyph may name itself.
        const WORD id = in.Byte() % 10;
        data.insert(data.end(), {static_cast<BYTE>(flags >> 8), static_cast<BYTE>(flags), 0, static_cast<BYTE>(id)});
        // 0 to 9 bytes whatever the flags say, though they call for 2 to 12. A walk can therefore
        // land inside the next record or run off the end.
        const std::vector<BYTE> args = in.Bytes(in.Byte() % 10);
        data.insert(data.end(), args.begin(), args.end());
      }
    } else {
      data = in.Bytes(kind);
    }
    if (!(kind & 0x80)) ttf.AddGlyph(g, data.data(), static_cast<DWORD>(data.size()));
  }

  CObjFont font(&job.data);
  FontDescription& d = *font.GetFontInfo();
  d.dwFontId = 1;
  d.dwFlags = 1u << 3;
  d.fPointSize = 10;
  // Can be 0.
  d.lUnitsPerEm = in.Word();
  font.SetName(CObjFont::Name::kFace, u"Fuzz Sans");
  font.SetTtfObject(&ttf);

  std::u16string codes;
  std::vector<WORD> ids;
  const int n = 1 + in.Byte() % 6;
  for (int i = 0; i < n; ++i) {
    // Characters and glyph ids are drawn separately, so one character can come with different
    // glyphs in the same text.
    codes.push_back(static_cast<char16_t>(0x41 + in.Byte() % 8));
    ids.push_back(in.Byte() % 9);
  }
  std::vector<POINT> positions(codes.size(), POINT{100, 100});
  CObjBitmap target;
  TextOutEvent e{};
  e.pTarget = &target;
  e.pFont = &font;
  e.pText = codes.data();
  e.dwTextLength = static_cast<DWORD>(codes.size());
  e.dwGlyphCount = static_cast<DWORD>(codes.size());
  e.pPositions = positions.data();
  e.rcBounds = RECT{0, 0, 1000, 1000};
  e.dwForeMix = 13;
  e.pGlyphIndexes = ids.data();

  {
    CPdlPcl5C pdl;
    pdl.SetPrintJob(&job);
    // The second pass sends the same text through an emitter that has already handled its font and
    // glyphs.
    for (int run = 0; run < 2; ++run) pdl.TextOutTrueTypeFont(&e);
    CPcl5cPrinter& w = pdl.Printer();
    w.FlushTerminator();
    w.FlushBuffer();
  }
  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  if (!r.ok) std::abort();
  for (const pcl5dec::SoftFont& f : r.fonts) {
    // Holds however many tables were added above, even none.
    if (f.technology == 1 && f.tables.size() != 8) std::abort();
    for (const pcl5dec::SoftChar& c : f.chars) {
      if (c.glyphId < 0 || c.glyphId > 9) std::abort();
      DWORD cb = 0;
      // A glyph the font lacks counts as empty, so a character sent for it must carry no bytes.
      const BYTE* p = ttf.FindGlyph(static_cast<DWORD>(c.glyphId), &cb);
      const std::string held = p ? std::string(reinterpret_cast<const char*>(p), cb) : std::string();
      if (c.glyph != held) std::abort();
    }
  }
  return 0;
}
