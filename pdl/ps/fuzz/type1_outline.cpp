// Outline records and font values from arbitrary data through the Type 1
// charstring builder: records that claim more points than they hold, any
// flags, coordinates at the limits, any font transform.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ps_fuzz_support.h"
#include "ps_test_doubles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  psfuzz::Input in(data, size);
  FLOAT m[6];
  for (FLOAT& v : m) {
    const uint32_t u = static_cast<uint32_t>(in.Byte()) | static_cast<uint32_t>(in.Byte()) << 8 |
                       static_cast<uint32_t>(in.Byte()) << 16 | static_cast<uint32_t>(in.Byte()) << 24;
    std::memcpy(&v, &u, 4);
  }
  CPSFont::Type1Metrics metrics;
  metrics.lLeftOffset = static_cast<INT>(psfuzz::Word(in)) << (in.Byte() & 15);
  metrics.sAdvanceX = psfuzz::Short(in);
  metrics.sAdvanceY = psfuzz::Short(in);
  const BYTE mode = in.Byte();
  const std::string outline = in.Take(size);

  psfuzz::CFuzzJob job;
  CPdlTpdl pdl(nullptr);
  pdl.SetPrintJob(&job);
  FLOAT w[6];
  pdl.InvertMatrix(w, m);
  const FLOAT charMatrix[6] = {0.01f, 0, 0, 0.01f, 0, 0};
  CTpdlPrinter& writer = *pdl.GetPrinter();
  pstesting::CTestFont font(u"Fuzz Serif", u"Regular");
  font.desc.dwFontId = 2;
  writer.SetDownloadKind(&font, CTpdlPrinter::kKindType1);
  writer.BeginFontDownload(&font, false);
  const INT cb = (mode & 1) ? -1 : static_cast<INT>(outline.size());
  pdl.DownloadType1Char(&writer, metrics, reinterpret_cast<const BYTE*>(outline.data()), charMatrix, w, cb, 'A');
  writer.EndFontDownload();
  return 0;
}
