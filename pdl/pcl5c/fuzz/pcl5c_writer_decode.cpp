// The PCL5c command writer driven by operations and values the input
// chooses, each in a form a job uses (raster rows between the start and end
// of raster graphics, polygons between PM0 and PM2): the stream passes the
// strict PCL 5 reader and reads back as the calls made. Every reset, IN,
// page end and rectangle fill comes back in order, every raster's rows are
// the bytes sent, and every polyline point comes back at the position asked
// for (held to the PE range) wherever the pen position is known.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pcl5c_fuzz_support.h"
#include "pdl/pcl5c/pcl5c_printer.h"

namespace {

using pcl5fuzz::CCollectingJob;
using pcl5fuzz::Input;

struct Expected {
  int resets = 0;
  int inits = 0;
  int pageEnds = 0;
  std::vector<int> fills;                // ESC*c#P values
  std::vector<std::string> rasterRows;   // each raster's rows, joined
  std::vector<pcl5::Point> points;       // every polyline point, held to the PE range
};

pcl5::Point Held(pcl5::Point p) {
  p.x = std::clamp(p.x, -CPcl5Writer::kMaxPeCoordinate, CPcl5Writer::kMaxPeCoordinate);
  p.y = std::clamp(p.y, -CPcl5Writer::kMaxPeCoordinate, CPcl5Writer::kMaxPeCoordinate);
  return p;
}

// A stream that does not read back: what was read, then the crash.
void Fail(const pcl5dec::Result& r, const char* why) {
  std::fprintf(stderr, "does not read back: %s\n%s", why, pcl5dec::Listing(r).c_str());
  std::abort();
}

// Reads the stream back and compares it with the calls.
void CheckDecodesBack(const std::string& out, const Expected& e) {
  const pcl5dec::Result r = pcl5dec::Decode(out);
  if (!r.ok) Fail(r, "the strict checks");
  int resets = 0, inits = 0, pageEnds = 0;
  std::vector<int> fills;
  size_t nPoint = 0;
  // The pen position as the stream sets it; unknown after anything that
  // moves it in a way not followed here.
  bool known = false;
  double x = 0, y = 0;
  for (const pcl5dec::Item& it : r.items) {
    switch (it.kind) {
      case pcl5dec::Item::Kind::kTwoChar:
        if (it.text == "E") ++resets;
        known = false;
        break;
      case pcl5dec::Item::Kind::kFormFeed:
        ++pageEnds;
        known = false;
        break;
      case pcl5dec::Item::Kind::kEscape:
        if (it.group == "*c" && it.terminator == 'P') {
          fills.push_back(static_cast<int>(it.value));
        } else if (it.group == "*p" && (it.terminator == 'X' || it.terminator == 'Y') && it.hasValue &&
                   !it.valueText.empty() && it.valueText[0] != '-' && it.valueText[0] != '+') {
          (it.terminator == 'X' ? x : y) = it.value;
        } else if (it.group == "%" || (it.group == "*c" && it.terminator == 'G') || it.group == "*v" ||
                   it.group == "&l" || it.group == "(") {
          // context switches and settings that leave the position
        } else {
          known = false;
        }
        break;
      case pcl5dec::Item::Kind::kHpgl:
        if (it.mnemonic == "IN") {
          ++inits;
          known = false;
        } else if (it.mnemonic == "PA" && it.params.size() == 2) {
          x = it.params[0];
          y = it.params[1];
          known = true;
        } else if (it.mnemonic == "PE") {
          for (const pcl5dec::PePoint& p : it.pe) {
            if (p.absolute) {
              x = p.x;
              y = p.y;
              known = true;
            } else {
              x += p.x;
              y += p.y;
            }
            if (nPoint >= e.points.size()) Fail(r, "more points than sent");
            const pcl5::Point want = e.points[nPoint++];
            if (known && (x != want.x || y != want.y)) Fail(r, "a point moved");
          }
        } else if (it.mnemonic != "SP" && it.mnemonic != "PW" && it.mnemonic != "RA" && it.mnemonic != "CI" &&
                   it.mnemonic != "FP" && it.mnemonic != "EP") {
          known = false;
        }
        break;
      default:
        break;
    }
  }
  // The PCL cursor in x and y is set together by the calls; a point before
  // any position was set is compared only when the stream made it absolute.
  if (resets != e.resets || inits != e.inits || pageEnds != e.pageEnds || fills != e.fills) Fail(r, "the counts");
  if (nPoint != e.points.size()) Fail(r, "fewer points than sent");
  if (r.rasters.size() != e.rasterRows.size()) Fail(r, "the rasters");
  for (size_t i = 0; i < r.rasters.size(); ++i) {
    const std::vector<uint8_t>& rows = r.rasters[i].rows;
    if (std::string(rows.begin(), rows.end()) != e.rasterRows[i]) Fail(r, "a raster's rows");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  CCollectingJob job;
  CPcl5cPrinter w(&job);
  Expected e;
  w.ResetPrinter();
  ++e.resets;
  pcl5::Point pts[8];
  int ops = 0;
  while (!in.Empty() && ops++ < 256) {
    switch (in.Byte() % 12) {
      case 0: w.SetCursorPosition(in.Int(), in.Int()); break;
      case 1: w.SetCopies(in.Word()); break;
      case 2: {
        // A raster of 1 to 4 rows of 1 to 9 bytes, uncompressed, its width set.
        const WORD cbRow = static_cast<WORD>(in.Byte() % 9 + 1);
        const int rows = in.Byte() % 4 + 1;
        std::string all;
        w.SetRasterWidth(cbRow * 8);
        w.StartRasterGraphics(1);
        w.SetCompressionMethod(0);
        for (int i = 0; i < rows; ++i) {
          BYTE row[9];
          for (WORD b = 0; b < cbRow; ++b) row[b] = in.Byte();
          w.TransferRasterData(cbRow, row);
          all.append(reinterpret_cast<const char*>(row), cbRow);
        }
        w.EndRasterGraphics();
        e.rasterRows.push_back(all);
        break;
      }
      case 3: {
        w.SetPatternNumber(in.Byte() % 101);
        const BYTE bType = in.Byte() % 4;
        w.FillRectangle(bType);
        e.fills.push_back(bType);
        break;
      }
      case 4:
        w.InitializeHpgl();
        ++e.inits;
        break;
      case 5:
        w.ResetPrinter();
        ++e.resets;
        break;
      case 6: {
        const WORD n = in.Byte() % 5 + 1;
        for (WORD i = 0; i < n; ++i) pts[i] = {in.Int(), in.Int()};
        switch (in.Byte() % 3) {
          case 0: w.PenUpTo(n, pts); break;
          case 1: w.PenDownTo(n, pts); break;
          default: w.PolylineTo(n, pts); break;
        }
        for (WORD i = 0; i < n; ++i) e.points.push_back(Held(pts[i]));
        break;
      }
      case 7: w.SetPenWidth(in.Real(), in.Byte() % 3); break;
      case 8: w.FillRectAbsolute(in.Int(), in.Int()); break;
      case 9: w.Circle(in.Word()); break;
      case 10:
        w.EndPage(in.Byte() & 1, in.Byte(), in.Byte(), "Letter");
        ++e.pageEnds;
        break;
      default: {
        // A polygon: PM0, its points, PM2, then filled or edged.
        w.SetPolygonMode(0);
        const WORD n = in.Byte() % 4 + 2;
        for (WORD i = 0; i < n; ++i) pts[i] = {in.Int(), in.Int()};
        w.PenDownTo(n, pts);
        for (WORD i = 0; i < n; ++i) e.points.push_back(Held(pts[i]));
        w.SetPolygonMode(2);
        if (in.Byte() & 1) w.FillPolygon(0);
        else w.EdgePolygon();
        break;
      }
    }
    if (w.Buffered() > CPcl5Writer::kBufferSize) std::abort();
  }
  w.LeaveHpglMode();
  w.FlushTerminator();
  w.FlushBuffer();
  CheckDecodesBack(job.output, e);
  return 0;
}
