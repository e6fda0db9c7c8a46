// The PCL5c command writer driven by operations and values the input
// chooses: whatever the values, nothing passes the command buffer, no real
// is written as "inf" or "nan", every polyline-encoded number stays below
// 2^30 and every PE command is ended.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pcl5c_fuzz_support.h"
#include "pdl/pcl5c/pcl5c_printer.h"

namespace {

using pcl5fuzz::CCollectingJob;
using pcl5fuzz::Input;

// Pattern and raster bytes that hold no letters, so that "PE" in the stream
// is a command.
const BYTE kBytes[16] = {0xFF, 0, 0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81, 0, 0xFF, 1, 2, 3, 4};

// Checks every PE run and blanks it, so that the rest can be searched for
// text (PE digits are letters too).
void CheckPeRuns(std::string& out) {
  // Stands just past the text already searched; after a run it rests on that run's semicolon.
  size_t at = 0;
  while ((at = out.find("PE", at)) != std::string::npos) {
    at += 2;
    const size_t begin = at;
    // The number being read, built from six-bit digits with the lowest first; shift is where the
    // next digit goes.
    unsigned long long value = 0;
    int shift = 0;
    for (; at < out.size() && out[at] != ';'; ++at) {
      const unsigned char c = static_cast<unsigned char>(out[at]);
      // Pen-up and absolute marks carry no digits.
      if (c == '<' || c == '=') continue;
      // A digit with more to follow. The number 100 is sent as 200, its sign in the lowest bit:
      // byte 71 gives 8, then the closing byte 194 gives 3 << 6 = 192, and together they make 200.
      if (c >= 63 && c <= 126) {
        value |= static_cast<unsigned long long>(c - 63) << shift;
        shift += 6;
      } else if (c >= 191 && c <= 254) {
        value |= static_cast<unsigned long long>(c - 191) << shift;
        // Dropping the sign bit leaves the magnitude, here 200 >> 1 = 100. A magnitude of exactly
        // 2^30 already fails.
        if ((value >> 1) >= (1ull << 30)) std::abort();
        value = 0;
        shift = 0;
      } else {
        std::abort();
      }
      // Allows six digits before the closing one. A longer number stops here, before the shift
      // could reach the width of value, where shifting is undefined.
      if (shift > 36) std::abort();
    }
    // Fails when the stream ends without the semicolon, or when the semicolon comes in the middle
    // of a number.
    if (at >= out.size() || shift != 0) std::abort();
    // The blanks take up exactly the run's length, so at still points to its semicolon and the
    // search goes on from there.
    out.replace(begin, at - begin, at - begin, ' ');
  }
}

}  // namespace

// Operations come in any order and need not form a sensible job, so the output is checked only as
// text and not decoded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  CCollectingJob job;
  CPcl5cPrinter w(&job);
  w.ResetPrinter();
  pcl5::Point pts[8];
  while (!in.Empty()) {
    const uint8_t op = in.Byte();
    // Values 0 to 30 have their own case and 31 falls to the default.
    switch (op % 32) {
      case 0: w.SetCursorPosition(in.Int(), in.Int()); break;
      case 1: w.SetCopies(in.Word()); break;
      case 2: w.SetHeight(in.Real()); break;
      case 3: w.SetPitch(in.Real()); break;
      case 4: w.SetRasterWidth(in.Int()); break;
      case 5: w.SetDestRasterHeightReal(in.Real()); break;
      case 6: w.SetColorEntry(in.Int(), in.Real(), in.Real(), in.Real()); break;
      case 7: {
        // 0 to 7 points: the empty polyline is tried too, and pts, with room for eight, is never
        // overrun.
        const WORD n = in.Byte() % 8;
        for (WORD i = 0; i < n; ++i) pts[i] = {in.Int(), in.Int()};
        switch (in.Byte() % 6) {
          case 0: w.PolylineTo(n, pts); break;
          case 1: w.PolylineRelative(n, pts); break;
          case 2: w.PenDownTo(n, pts); break;
          case 3: w.PenUpTo(n, pts); break;
          case 4: w.BezierAbsolute(n, pts); break;
          default: w.BezierRelative(n, pts); break;
        }
        break;
      }
      case 8: w.SetScale(in.Real(), in.Real(), in.Real(), in.Real(), in.Byte()); break;
      case 9: {
        // Six values, the number SetColorRange takes.
        FLOAT f[6];
        for (FLOAT& v : f) v = in.Real();
        w.SetColorRange(f);
        break;
      }
      case 10: w.SetPenColor(in.Int(), in.Real(), in.Real(), in.Real()); break;
      case 11: w.SetLineType(in.Byte(), in.Real(), in.Byte()); break;
      case 12: w.SetPenWidth(in.Real(), in.Byte()); break;
      case 13: w.FillWedge(in.Word(), in.Real(), in.Real()); break;
      case 14: w.ArcAbsolute(in.Int(), in.Int(), in.Real()); break;
      case 15: w.SetPolygonMode(in.Byte() % 4); break;
      case 16: w.SetInputWindow(in.Int(), in.Int(), in.Int(), in.Int()); break;
      case 17: w.ResetInputWindow(); break;
      case 18: {
        FLOAT gaps[4];
        for (FLOAT& v : gaps) v = in.Real();
        // The count stays within 0 to 4 because gaps holds four values.
        w.SetUserLineType(in.Byte(), in.Byte() % 5, gaps);
        break;
      }
      case 19: w.SetPatternNumber(in.Word()); break;
      case 20: w.SelectFillPattern(in.Byte()); break;
      case 21: w.FillRectangle(in.Byte()); break;
      case 22: {
        // Sizes below 64, so that the header bytes hold no letters either.
        const BYTE bFormat = in.Byte();
        const BYTE bEncoding = in.Byte();
        const WORD wWidth = in.Byte() % 64;
        const WORD wHeight = in.Byte() % 64;
        const WORD wXRes = in.Byte() % 64;
        const WORD wYRes = in.Byte() % 64;
        // The byte count is held to the 16 of kBytes and does not follow from the size: a 63 x 63
        // pattern may come with 2 bytes, or with none.
        w.DownloadUserPattern(bFormat, bEncoding, wWidth, wHeight, wXRes, wYRes, in.Byte() % 17, kBytes);
        break;
      }
      // Sent with or without a raster having been started.
      case 23: w.TransferRasterData(in.Byte() % 17, kBytes); break;
      case 24: w.EndPage(in.Byte() & 1, in.Int(), in.Int(), "Letter"); break;
      // Covers the page end without a paper name.
      case 25: w.EndPageWithRasterMark(in.Byte() & 1, in.Int(), in.Int(), nullptr); break;
      case 26: w.SendLineAttributes(in.Byte(), in.Byte(), in.Word()); break;
      case 27: w.SetFillType(in.Byte(), in.Word(), in.Word()); break;
      case 28: w.InitializeHpgl(); break;
      case 29: w.ResetPrinter(); break;
      case 30: w.SelectSymbolSet(in.Word()); break;
      default: w.SetInputP1P2(in.Int(), in.Int(), in.Int(), in.Int()); break;
    }
    // Checked after every operation, so a failure points to the one that caused it.
    if (w.Buffered() > CPcl5Writer::kBufferSize) std::abort();
  }
  // The checks below need the whole stream in job.output. A semicolon still held back in the
  // writer would make the last PE command look unended.
  w.LeaveHpglMode();
  w.FlushTerminator();
  w.FlushBuffer();
  // Must come before the text search: i, n and f are all valid PE digits, so coordinates could
  // spell "inf" by chance.
  CheckPeRuns(job.output);
  // These are the texts printf-style formatting gives for an infinite real and for one that is not
  // a number.
  if (job.output.find("inf") != std::string::npos || job.output.find("nan") != std::string::npos) std::abort();
  return 0;
}
