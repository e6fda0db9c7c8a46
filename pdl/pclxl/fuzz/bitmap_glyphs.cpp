// Glyph objects of any size, origin and bit count given to the bitmap-font
// path of a text run, with a page scale and a turned page: the stream must
// stay well formed (the reader's strict checks), every font and glyph
// image in it must rebuild, and no glyph bits are read past what the glyph
// holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collecting_print_job.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_font.h"
#include "framework/print_job_api.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "xl_content_check.h"
#include "xl_fuzz_input.h"

namespace {

using xlfuzz::Input;

class CGlyphJob : public CCollectingPrintJob {
 public:
  std::map<DWORD, std::unique_ptr<CObjGlyph>> glyphs;
  PageTransform transform{};
  PageTransform* GetPageTransform() override { return &transform; }
  CApiObjGlyph* FindGlyphObject(DWORD, DWORD hGlyph) override {
    const auto it = glyphs.find(hGlyph);
    return it == glyphs.end() ? nullptr : it->second.get();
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  CGlyphJob job;
  const BYTE mode = in.Byte();
  if (mode & 1) {
    job.transform.dwFlags |= kPageTransformScale;
    job.transform.fScale = static_cast<FLOAT>(in.Byte()) / 64.0f;
  }
  if (mode & 2) job.transform.dwFlags |= kPageTransformCapture;

  // Up to four glyphs: size, origin, and bits as many as the input gives
  // (perhaps fewer than the size needs).
  const size_t nGlyphs = 1 + (in.Byte() & 3);
  std::u16string codes;
  for (size_t i = 0; i < nGlyphs; ++i) {
    const WCHAR code = static_cast<WCHAR>(u'A' + i);
    codes.push_back(code);
    if (in.Byte() & 0x80) continue;  // no glyph object
    auto g = std::make_unique<CObjGlyph>();
    const DWORD width = in.Word() & 0x7FF;
    const DWORD height = in.Word() & 0x7FF;
    const LONG ox = static_cast<SHORT>(in.Word());
    const LONG oy = static_cast<SHORT>(in.Word());
    const DWORD need = (width + 7) / 8 * height;
    const DWORD given = in.Byte() & 1 ? need : in.Word();
    std::vector<BYTE> bits = in.Bytes(64);
    bits.resize(given, 0x5A);
    g->SetGlyphBits(bits.data(), static_cast<DWORD>(bits.size()));
    GlyphHeader* h = g->GetGlyphHeader(0);
    h->dwWidth = width;
    h->dwHeight = height;
    h->lOriginX = ox;
    h->lOriginY = oy;
    job.glyphs[code] = std::move(g);
  }
  // A second use of a code repeats it in the run.
  if (mode & 4) codes += codes;

  std::vector<POINT> positions;
  for (size_t i = 0; i < codes.size(); ++i)
    positions.push_back(POINT{static_cast<LONG>(static_cast<SHORT>(in.Word())), static_cast<LONG>(in.Word())});
  CFuzzFont font;
  font.desc.dwFontId = 1;
  font.desc.fPointSize = 10;
  TextOutEvent e{};
  e.pFont = &font;
  e.pText = codes.data();
  e.dwTextLength = static_cast<DWORD>(codes.size());
  e.dwGlyphCount = (mode & 8) ? 1 : e.dwTextLength;
  e.pPositions = positions.data();
  e.dwTextAlign = 24;

  CPdlPclXL xl;
  xl.SetPrintJob(&job);
  CPclXLPrinter& w = *xl.Writer();
  job.output = ") HP-PCL XL;2;0;Comment fuzz\r\n";
  w.BeginSession(0, 600, 600, 0);
  w.OpenDataSource(0, 1);
  w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);
  xl.SendBitmapFontText(&e);
  w.EndPage(1);
  w.CloseDataSource();
  w.EndSession();
  xlfuzz::CheckContent(job.output);
  return 0;
}
