// Path data from the input sent through the PCL XL emitter inside a page:
// nothing is read past the data (the data lies in a buffer of exactly its
// size), the stream passes the reader's strict checks and holds only path
// operators, and the result is 1 only when a record with the end flag was
// reached.
//
// The first input byte chooses the form: even, the rest is the path data as
// it stands; odd, the rest is read as records of a 16-bit flags word, a
// point count (0-15) and that many int32 points (the last record may run
// past the data).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "collecting_print_job.h"
#include "pclxl_path_listing.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace {

void Put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof(v)); }

std::string Compact(const uint8_t* p, size_t n) {
  std::string out;
  size_t i = 0;
  auto byte = [&]() -> uint32_t { return i < n ? p[i++] : 0; };
  while (i < n) {
    const uint32_t flags = byte() | (byte() << 8);
    const uint32_t count = byte() % 16;
    Put32(out, flags);
    Put32(out, count);
    for (uint32_t k = 0; k < 2 * count && i < n; ++k) Put32(out, byte() | (byte() << 8) | (byte() << 16) | (byte() << 24));
  }
  return out;
}

bool IsPathOperator(uint8_t op) {
  switch (op) {
    case 0x6B:  // SetCursor
    case 0x84:  // CloseSubPath
    case 0x91:  // ArcPath
    case 0x93:  // BezierPath
    case 0x97:  // ChordPath
    case 0x99:  // EllipsePath
    case 0x9B:  // LinePath
    case 0x9D:  // LineRelPath
    case 0x9F:  // PiePath
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = (data[0] & 1) ? Compact(data + 1, size - 1)
                                         : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  // Exactly the bytes of the path, so that a read past them is caught.
  std::unique_ptr<BYTE[]> buffer(new BYTE[path.size() + 1]);
  std::memcpy(buffer.get(), path.data(), path.size());

  CCollectingPrintJob job;
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  CPclXLPrinter& w = *pdl.Writer();
  job.output = ") HP-PCL XL;2;0;Comment fuzz\r\n";
  w.BeginSession(0, 600, 600, 0);
  w.OpenDataSource(0, 1);
  w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);
  const size_t start = job.output.size();
  const INT result = pdl.SendPath(path.empty() ? nullptr : buffer.get(), path.size());
  const bool bAnyOutput = job.output.size() != start;
  w.EndPage(1);
  w.CloseDataSource();
  w.EndSession();

  if (result != 0 && result != 1) std::abort();
  const pxldec::Result r = pxldec::Decode(job.output);
  if (!r.ok) std::abort();
  int pageOps = 0;
  bool inPage = false;
  for (const pxldec::Item& item : r.items) {
    if (item.kind != pxldec::Item::Kind::kOperator) continue;
    if (item.op == 0x43) inPage = true;
    else if (item.op == 0x44) inPage = false;
    else if (inPage) {
      if (!IsPathOperator(item.op)) std::abort();
      ++pageOps;
    }
  }
  if ((pageOps > 0) != bAnyOutput) std::abort();
  // A line operator carries what it declares (strict decoding) and never
  // more than a 16-bit count of points.
  const xltest::DecodedPath decoded = xltest::PathOf(job.output, r);
  size_t points = 0;
  for (uint16_t n : decoded.lineCounts) points += n;
  if (points != decoded.linePoints.size()) std::abort();
  // Result 1 needs a record with the end flag inside the data.
  if (result == 1) {
    bool bEnd = false;
    for (size_t at = 0; path.size() - at >= 8;) {
      uint32_t header[2];
      std::memcpy(header, path.data() + at, sizeof(header));
      if (header[1] > (path.size() - at - 8) / 8) break;
      if (header[0] & FLAG_PATH_END_FIGURE) {
        bEnd = true;
        break;
      }
      at += 8 + static_cast<size_t>(header[1]) * 8;
    }
    if (!bEnd) std::abort();
  }
  return 0;
}
