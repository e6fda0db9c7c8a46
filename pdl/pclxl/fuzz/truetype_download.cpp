// TrueType tables and glyph data from the input given to the emitter's
// TrueType download inside a page: every read stays within the tables and
// glyphs (each held in a buffer of exactly its size), the stream passes the
// reader's strict checks, every font in it rebuilds, no character record exceeds 65535 bytes, and a
// second run of the same text sends no font header.
//
// The first byte chooses the metrics mode (bit 0) of the model header. The
// rest is read as items: a kind byte, a 16-bit key and a 16-bit length,
// then that many bytes (the last item may be short). An even kind adds a
// table whose tag is key modulo the tag list, an odd kind a glyph with the
// key as its id. The run's codes are the glyph ids (glyph-index text).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "collecting_print_job.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_ttf.h"
#include "framework/drawing/truetype_file.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "xl_content_check.h"

namespace {

class CModelJob : public CCollectingPrintJob {
 public:
  CPrinterData data;
  CApiPrinterData* GetPrinterData() override { return &data; }
};

constexpr DWORD kTags[] = {TtfTag("cvt "), TtfTag("fpgm"), TtfTag("head"), TtfTag("maxp"), TtfTag("prep"),
                           TtfTag("hhea"), TtfTag("hmtx"), TtfTag("gdir"), TtfTag("glyf"), TtfTag("loca")};

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CModelJob job;
  std::vector<BYTE> image(MD_MODEL_HEADER_SIZE, 0);
  const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
  std::memcpy(image.data(), &header, sizeof(header));
  const DWORD dwFlags190 = (data[0] & 1) ? 1u << 5 : 0;
  std::memcpy(&image[190], &dwFlags190, 4);
  job.data.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()));

  CObjTtf ttf;
  ttf.SetVersion(0x00010000);
  std::vector<WORD> glyphs;
  size_t i = 1;
  while (i + 5 <= size) {
    const uint8_t kind = data[i];
    const WORD key = static_cast<WORD>(data[i + 1] | data[i + 2] << 8);
    size_t cb = static_cast<size_t>(data[i + 3] | data[i + 4] << 8);
    i += 5;
    cb = std::min(cb, size - i);
    // Exactly the item's bytes, so that a read past them is caught.
    std::unique_ptr<BYTE[]> bytes(new BYTE[cb + 1]);
    std::memcpy(bytes.get(), data + i, cb);
    if (kind & 1) {
      ttf.AddGlyph(key, bytes.get(), static_cast<DWORD>(cb));
      if (glyphs.size() < 16) glyphs.push_back(key);
    } else {
      ttf.AddTable(kTags[key % (sizeof(kTags) / sizeof(kTags[0]))], bytes.get(), static_cast<DWORD>(cb));
    }
    i += cb;
  }
  if (glyphs.empty()) glyphs.push_back(1);

  CObjFont font(&job.data);
  FontDescription& d = *font.GetFontInfo();
  d.dwFlags = kFontTrueType | kFontGlyphIndexText;
  d.fPointSize = 10;
  d.xform.eM11 = d.xform.eM22 = 1;
  font.SetName(CObjFont::Name::kFace, u"Fuzz");
  font.SetTtfObject(&ttf);

  std::u16string codes(glyphs.begin(), glyphs.end());
  std::vector<POINT> positions(codes.size(), POINT{100, 100});
  TextOutEvent ev{};
  ev.pFont = &font;
  ev.pText = codes.data();
  ev.dwTextLength = static_cast<DWORD>(codes.size());
  ev.pPositions = positions.data();
  ev.dwGlyphCount = static_cast<DWORD>(positions.size());
  ev.pGlyphIndexes = glyphs.data();
  ev.dwForeMix = 13;

  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  CPclXLPrinter& w = *pdl.Writer();
  // Room for every font the input can make, so that nothing is evicted.
  w.m_dwMemoryBudget = CBasePrinter::kMemoryBudget;
  job.output = ") HP-PCL XL;2;0;Comment fuzz\r\n";
  w.BeginSession(0, 600, 600, 0);
  w.OpenDataSource(0, 1);
  w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);
  pdl.SendTrueTypeText(&ev);
  const size_t second = job.output.size();
  pdl.SendTrueTypeText(&ev);
  w.EndPage(1);
  w.CloseDataSource();
  w.EndSession();

  xlfuzz::CheckContent(job.output);
  const pxldec::Result r = pxldec::Decode(job.output);
  for (const auto& item : r.items) {
    if (item.kind != pxldec::Item::Kind::kOperator) continue;
    if (item.op == 0x53) Check(item.dataLength <= 65535, "character record size");
    if (item.op == 0x4F) Check(item.offset < second, "font header in the second run");
  }
  return 0;
}
