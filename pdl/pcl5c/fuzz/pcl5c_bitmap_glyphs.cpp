// Glyph objects of any size, origin and bits (also fewer bits than the size
// needs) through the PCL5c glyph-bitmap text path: bitmap soft fonts, large
// glyphs as raster images, page-transform scales. The stream decodes
// strictly, and every character sent rebuilds to the bits of its glyph
// (unscaled runs).
#include <cstdint>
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
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

using pcl5fuzz::Input;

// The printer data is made once a process: the glyph path only reads it.
CPrinterData& SharedPrinterData() {
  static CPrinterData* pData = new CPrinterData;
  return *pData;
}

class CGlyphJob : public CFakePrintJob {
 public:
  std::string output;
  std::map<DWORD, CApiObjGlyph*> glyphs;
  PageTransform transform{};
  bool bTransform = false;
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return &SharedPrinterData(); }
  PageTransform* GetPageTransform() override { return bTransform ? &transform : nullptr; }
  CApiObjGlyph* FindGlyphObject(DWORD, DWORD code) override {
    const auto it = glyphs.find(code);
    return it == glyphs.end() ? nullptr : it->second;
  }
};

class CFuzzFont : public CApiObjFont {
 public:
  FontDescription desc{};
  HFONT GetHandle() override { return nullptr; }
  FontDescription* GetFontInfo() override { return &desc; }
  DWORD GetIndex() override { return 0; }
  void SetIndex(DWORD) override {}
  void CalculateXForm(LONG, FLOAT, bool, INT) override {}
  CApiFontManager* GetFontManager() override { return nullptr; }
  CApiObjTtf* GetTtfObject() override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  CGlyphJob job;
  const uint8_t scaleByte = in.Byte();
  if (scaleByte & 1) {
    job.bTransform = true;
    job.transform.dwFlags = scaleByte & 5u;
    // 0.25 to 1.125: enlarging and shrinking take every path a larger
    // scale would, at a fraction of the pixels.
    job.transform.fScale = 0.25f + ((scaleByte >> 3) & 7) / 8.0f;
  }
  const bool bScaled = job.bTransform && (job.transform.dwFlags & 1) && job.transform.fScale != 1.0f;
  const bool bTurned = job.bTransform && (job.transform.dwFlags & 4);

  std::vector<std::unique_ptr<CObjGlyph>> objects;
  std::map<DWORD, std::string> want;  // code -> rows as sent when whole
  const int nGlyphs = 1 + in.Byte() % 4;
  std::u16string codes;
  for (int i = 0; i < nGlyphs; ++i) {
    const WCHAR code = static_cast<WCHAR>(0x41 + i);
    // Mostly glyphs of text sizes; one in four up to 700 dots a side, which
    // scaled past 65000 bytes goes out as a raster image.
    const DWORD limit = (in.Byte() & 3) == 0 ? 700 : 96;
    const DWORD w = in.Word() % limit, h = in.Word() % limit;
    const size_t need = (static_cast<size_t>(w) + 7) / 8 * h;
    // Sometimes fewer bits than the size needs.
    const size_t have = (in.Byte() & 7) == 0 ? need / 2 : need;
    std::vector<BYTE> bits(have);
    const uint8_t seed = in.Byte();
    for (size_t k = 0; k < have; ++k) bits[k] = static_cast<BYTE>(seed * (k + 1) + (k >> 3));
    auto g = std::make_unique<CObjGlyph>();
    GlyphHeader* hd = g->GetGlyphHeader(0);
    hd->lOriginX = static_cast<SHORT>(in.Word());
    hd->lOriginY = static_cast<SHORT>(in.Word());
    hd->dwWidth = w;
    hd->dwHeight = h;
    hd->dwBitsSize = static_cast<DWORD>(have);
    g->SetGlyphBits(bits.data(), static_cast<DWORD>(bits.size()));
    if (have == need) {
      std::string rows(bits.begin(), bits.end());
      // The unused low bits of each row's last byte are not the glyph's.
      const size_t row = (w + 7) / 8;
      if (w % 8)
        for (size_t r = 0; r < h; ++r) rows[r * row + row - 1] &= static_cast<char>(0xFF << (8 - w % 8));
      want[code] = rows;
    }
    job.glyphs[code] = g.get();
    objects.push_back(std::move(g));
    const int repeats = 1 + in.Byte() % 2;
    for (int k = 0; k < repeats; ++k) codes.push_back(code);
  }
  std::vector<POINT> positions(codes.size());
  for (POINT& p : positions) p = POINT{static_cast<SHORT>(in.Word()), static_cast<SHORT>(in.Word())};

  CFuzzFont font;
  font.desc.dwFontId = 1;
  font.desc.dwFlags = 1u << 3;
  font.desc.fPointSize = 10;
  font.desc.lWidth = in.Byte();
  font.desc.lHeight = in.Byte();
  CObjBitmap target;
  TextOutEvent e{};
  e.pTarget = &target;
  e.pFont = &font;
  e.pText = codes.data();
  e.dwTextLength = static_cast<DWORD>(codes.size());
  e.dwGlyphCount = static_cast<DWORD>(codes.size() - in.Byte() % 2);
  e.pPositions = positions.data();
  e.rcBounds = RECT{0, 0, 1000, 1000};
  e.dwForeMix = (in.Byte() & 1) ? 0x00A803A9 : 13;

  {
    CPdlPcl5C pdl;
    pdl.SetPrintJob(&job);
    pdl.TextOutAsGraphics(&e);
    CPcl5cPrinter& w = pdl.Printer();
    w.FlushTerminator();
    w.FlushBuffer();
  }
  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  if (!r.ok) std::abort();
  if (!bScaled && !bTurned)
    for (const pcl5dec::SoftFont& f : r.fonts)
      for (const pcl5dec::SoftChar& c : f.chars) {
        // The bits past a row's width are not the character's.
        std::string bits = c.bits;
        const size_t row = (static_cast<size_t>(c.width) + 7) / 8;
        if (c.width % 8)
          for (size_t r0 = 0; r0 < static_cast<size_t>(c.height) && r0 * row + row <= bits.size(); ++r0)
            bits[r0 * row + row - 1] &= static_cast<char>(0xFF << (8 - c.width % 8));
        bool found = false;
        for (const auto& [code, rows] : want) found = found || bits == rows;
        if (!found) std::abort();
      }
  return 0;
}
