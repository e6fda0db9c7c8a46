// The PCL XL writer driven by operations the input chooses, inside a
// session and page frame: the stream must pass the reader's strict checks
// and hold exactly the operators of the calls that wrote something, in
// order.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "collecting_print_job.h"
#include "pdl/pclxl/pclxl_printer.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace {

// Cursor over the fuzz bytes, which it does not own: the buffer must outlive it. The pointer
// advances only as the count shrinks, so nothing past the end is read.
class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Empty() const { return n_ == 0; }
  // An exhausted input yields 0 rather than an error, so an operation begun on the last bytes
  // still completes, with zero operands.
  uint8_t Byte() {
    if (!n_) return 0;
    --n_;
    return *p_++;
  }
  WORD Word() { return static_cast<WORD>(Byte() | (Byte() << 8)); }
  // Copies the raw 32 bits into the float, so infinities, NaNs and denormals reach the character
  // calls as well as ordinary numbers.
  FLOAT Real() {
    DWORD bits = static_cast<DWORD>(Word()) | (static_cast<DWORD>(Word()) << 16);
    FLOAT f = 0;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
  }
  // Returns fewer than n bytes when the input runs out. Unlike Byte it does not pad with zeros, so
  // a caller that needs an exact length must resize the result.
  std::string Bytes(size_t n) {
    std::string s;
    while (n-- && n_) s.push_back(static_cast<char>(Byte()));
    return s;
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

}  // namespace

// Keeps a list of operator codes in step with the writer calls, then decodes the finished stream
// and compares the two. A new case must record its operators in the order in which they are
// written.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  CCollectingPrintJob job;
  CPclXLPrinter w(&job);
  job.output = ") HP-PCL XL;2;0;Comment fuzz\r\n";
  w.BeginSession(0, 600, 600, 0);
  w.OpenDataSource(0, 1);
  w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);
  // The operators of the three frame calls above, in call order.
  std::vector<uint8_t> expected = {0x41, 0x48, 0x43};
  // Runs one writer call and records its operator only if the output grew. The operands are read
  // inside the call, so input is consumed even when nothing is written. A wrong or additional
  // operator is not noticed here but in the comparison at the end.
  auto one = [&](uint8_t op, auto call) {
    const size_t before = job.output.size();
    call();
    if (job.output.size() != before) expected.push_back(op);
  };
  int steps = 0;
  // Each pass takes at least the choice byte, so the loop ends with the input; the counter stops
  // longer inputs after 199 operations.
  while (!in.Empty() && ++steps < 200) {
    const uint8_t choice = in.Byte() % 43;
    switch (choice) {
      case 0: one(0x6A, [&] { w.SetColorSpace(in.Byte() % 3); }); break;
      case 1: {
        static const WORD kLengths[] = {2, 16, 256, 6, 48, 768, 10};
        // Colour space and palette length are drawn independently, so lengths that do not belong
        // to the space are tried too.
        const BYTE space = in.Byte() % 3;
        const WORD cb = kLengths[in.Byte() % 7];
        std::string palette = in.Bytes(cb);
        // Pads a short palette with zeros, because the writer is told that cb bytes are present
        // and would otherwise read past the string.
        palette.resize(cb);
        one(0x6A, [&] { w.SetColorSpacePalette(space, cb, reinterpret_cast<const BYTE*>(palette.data())); });
        break;
      }
      case 2: one(0x63, [&] { w.SetGrayBrush(in.Byte()); }); break;
      case 3: one(0x79, [&] { w.SetGrayPen(in.Byte()); }); break;
      case 4: one(0x63, [&] { w.SetRGBBrush(in.Byte(), in.Byte(), in.Byte()); }); break;
      case 5: one(0x79, [&] { w.SetRGBPen(in.Byte(), in.Byte(), in.Byte()); }); break;
      case 6: one(0x63, [&] { w.SetNullBrush(); }); break;
      case 7: one(0x79, [&] { w.SetNullPen(); }); break;
      case 8: one(0x63, [&] { w.SetPatternBrush(in.Word(), in.Word(), in.Word(), in.Word(), in.Word()); }); break;
      case 9: one(0x79, [&] { w.SetPatternPen(in.Word(), in.Word(), in.Word(), in.Word(), in.Word()); }); break;
      case 10: one(0x7B, [&] { w.SetROP(in.Byte()); }); break;
      case 11: one(0x6E, [&] { w.SetFillMode(in.Byte() % 3); }); break;
      case 12: one(0x7F, [&] { w.SetClipMode(in.Byte() % 3); }); break;
      case 13: one(0x71, [&] { w.SetLineCap(in.Byte() % 5); }); break;
      case 14: one(0x72, [&] { w.SetLineJoin(in.Byte() % 5); }); break;
      case 15: one(0x78, [&] { w.SetPaintTxMode(in.Byte() % 3); }); break;
      case 16: one(0x7C, [&] { w.SetSourceTxMode(in.Byte() % 3); }); break;
      case 17: one(0x73, [&] { w.SetMiterLimit(in.Word()); }); break;
      case 18: one(0x7A, [&] { w.SetPenWidth(in.Word()); }); break;
      case 19: {
        const WORD count = in.Byte() % 40;
        std::vector<WORD> dash(count);
        for (WORD& v : dash) v = in.Word();
        one(0x70, [&] { w.SetLineDash(count, dash.data(), in.Word()); });
        break;
      }
      case 20: one(0x64, [&] { w.SetCharAngle(in.Real()); }); break;
      case 21: one(0x65, [&] { w.SetCharScale(in.Real(), in.Real()); }); break;
      case 22: one(0x66, [&] { w.SetCharShear(in.Real(), in.Real()); }); break;
      case 23: one(0x7D, [&] { w.SetCharBoldValue(in.Real()); }); break;
      case 24: one(0x74, [&] { w.SetPageDefaultCTM(); }); break;
      case 25: one(0x75, [&] { w.SetPageOrigin(static_cast<SHORT>(in.Word()), static_cast<SHORT>(in.Word())); }); break;
      case 26: {
        // The length comes from one byte, so it is at most 255 and the cast to WORD loses nothing.
        const std::string text = in.Bytes(in.Byte());
        one(0x47, [&] { w.Comment(static_cast<WORD>(text.size()), reinterpret_cast<const BYTE*>(text.data())); });
        break;
      }
      case 27: {
        const std::string blob = in.Bytes(in.Word() % 600);
        one(0xBF, [&] { w.PassThrough(static_cast<DWORD>(blob.size()), blob.data()); });
        break;
      }
      case 28: {
        // At least one row, so the loop below sends at least one block.
        const WORD height = static_cast<WORD>(1 + in.Byte() % 20);
        w.BeginImage(in.Byte() % 3, 0, static_cast<WORD>(1 + in.Byte()), height, in.Word(), in.Word());
        // Image operators are recorded without looking at the output size: all three kinds of call
        // are expected to write every time.
        expected.push_back(0xB0);
        for (WORD line = 0; line < height;) {
          const WORD block = static_cast<WORD>(1 + in.Byte() % (height - line));
          // The byte count (0 to 299) is not derived from the width or the block height, so blocks
          // may hold too little or too much data.
          const std::string rows = in.Bytes(in.Word() % 300);
          w.ReadImage(in.Byte() % 4, line, block, static_cast<DWORD>(rows.size()), rows.data());
          expected.push_back(0xB1);
          line = static_cast<WORD>(line + block);
        }
        w.EndImage();
        expected.push_back(0xB2);
        break;
      }
      case 29: {
        // The page is reopened at once, so later operations and the closing EndPage still find an
        // open page.
        w.EndPage(static_cast<int8_t>(in.Byte()));
        // Maps the byte to -1, 0 or 1; a byte of 5 gives 2, then 1.
        const SHORT duplex = static_cast<SHORT>(static_cast<int>(in.Byte() % 3) - 1);
        w.BeginPageCustomNoType(in.Byte() % 4, in.Byte(), in.Word(), in.Word(), in.Byte() % 3, duplex, in.Byte() & 1);
        expected.push_back(0x44);
        expected.push_back(0x43);
        break;
      }
      case 30: {
        PclXlPatternHeader h{};
        h.wPatternNumber = in.Word();
        h.wSourceWidth = static_cast<WORD>(1 + in.Byte());
        h.wSourceHeight = static_cast<WORD>(1 + in.Byte() % 8);
        h.bPersistence = 2;
        w.BeginPattern(reinterpret_cast<const BYTE*>(&h));
        const std::string rows = in.Bytes(in.Byte());
        PclXlPatternBlockHeader b{};
        // One block covers the whole pattern height, though its data may be of any length up to
        // 255 bytes.
        b.wBlockHeight = h.wSourceHeight;
        b.dwDataLength = static_cast<DWORD>(rows.size());
        w.AddPatternData(reinterpret_cast<const BYTE*>(&b), reinterpret_cast<const BYTE*>(rows.data()));
        // The result of EndPattern decides for the whole sequence: on 1 all three operators must
        // be in the stream, on anything else none of them.
        if (w.EndPattern() == 1) expected.insert(expected.end(), {0xB3, 0xB4, 0xB5});
        break;
      }
      case 32: one(0x6B, [&] { w.SetCursor(static_cast<SHORT>(in.Word()), static_cast<SHORT>(in.Word())); }); break;
      case 33: one(0x85, [&] { w.NewPath(); }); break;
      case 34: one(0x86, [&] { w.PaintPath(); }); break;
      case 35: one(0x84, [&] { w.CloseSubPath(); }); break;
      case 36: {
        SHORT v[4];
        for (SHORT& x : v) x = static_cast<SHORT>(in.Word());
        const uint8_t kind = in.Byte() % 3;
        const uint8_t op = kind == 0 ? 0xA1 : kind == 1 ? 0x99 : 0xA0;
        one(op, [&] {
          if (kind == 0) w.RectanglePath(v[0], v[1], v[2], v[3]);
          else if (kind == 1) w.EllipsePath(v[0], v[1], v[2], v[3]);
          else w.Rectangle(v[0], v[1], v[2], v[3]);
        });
        break;
      }
      case 37: {
        SHORT v[8];
        for (SHORT& x : v) x = static_cast<SHORT>(in.Word());
        one(0x91, [&] { w.ArcPath(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); });
        break;
      }
      case 38: {
        SHORT v[6];
        for (SHORT& x : v) x = static_cast<SHORT>(in.Word());
        one(0x93, [&] { w.BezierPath(v[0], v[1], v[2], v[3], v[4], v[5]); });
        break;
      }
      case 39: {
        const WORD count = static_cast<WORD>(in.Byte() % 120);
        std::vector<SHORT> points(2u * count);
        // Near points lie within -128 to 127 on both axes, so neighbours differ by at most 255;
        // otherwise the full 16-bit range is used.
        const bool bNear = in.Byte() & 1;
        for (SHORT& v : points) v = bNear ? static_cast<SHORT>(static_cast<int8_t>(in.Byte())) : static_cast<SHORT>(in.Word());
        const size_t before = job.output.size();
        // The writer chooses between two operators, so the code is taken from the stream instead
        // of being predicted. Some output is required even for a count of 0.
        w.LinePath(count, points.data());
        // NumberOfPoints and PointType (9 bytes), then LinePath or LineRelPath.
        if (job.output.size() > before + 9) expected.push_back(static_cast<uint8_t>(job.output[before + 9]));
        else std::abort();
        break;
      }
      case 40: {
        SHORT v[4];
        for (SHORT& x : v) x = static_cast<SHORT>(in.Word());
        one(0x68, [&] { w.SetClipRectangle(in.Byte() & 1, v[0], v[1], v[2], v[3]); });
        break;
      }
      case 41: {
        const uint8_t kind = in.Byte() % 3;
        const uint8_t op = kind == 0 ? 0x62 : kind == 1 ? 0x67 : 0x69;
        one(op, [&] {
          if (kind == 0) w.SetClipReplace(static_cast<int8_t>(in.Byte()), in.Byte() & 1);
          else if (kind == 1) w.SetClipIntersect(static_cast<int8_t>(in.Byte()), in.Byte() & 1);
          else w.SetClipToPage();
        });
        break;
      }
      case 42: {
        // A tile through the pattern cache: sent only when new.
        const WORD height = static_cast<WORD>(1 + in.Byte() % 8);
        // Measured before the first of the calls, since the pattern is judged as a whole: either
        // every part is written or none.
        const size_t before = job.output.size();
        w.BeginRastPattern(in.Byte() % 3, in.Byte() % 2, static_cast<WORD>(1 + in.Byte()), height, in.Word(),
                           in.Word(), in.Word(), in.Byte(), 0);
        size_t blocks = 0;
        for (WORD line = 0; line < height; ++blocks) {
          const WORD block = static_cast<WORD>(1 + in.Byte() % (height - line));
          const std::string rows = in.Bytes(in.Byte());
          w.ReadRastPattern(in.Byte() % 4, line, block, static_cast<DWORD>(rows.size()), rows.data());
          line = static_cast<WORD>(line + block);
        }
        w.EndRastPattern();
        // Heights of 3, 4 and 1 for an 8-row tile make three blocks, so one 0xB3, three 0xB4 and
        // one 0xB5 are expected. For a tile already cached, the reading calls must stay silent
        // too.
        if (job.output.size() != before) {
          expected.push_back(0xB3);
          expected.insert(expected.end(), blocks, 0xB4);
          expected.push_back(0xB5);
        }
        break;
      }
      // Reached only by choice 31, the one value below 43 without a case.
      default: {
        CDownloadFont entry;
        entry.dwId = in.Word() | (static_cast<DWORD>(in.Word()) << 16);
        one(0x55, [&] { w.SendRemoveFont(&entry); });
        break;
      }
    }
  }
  // Closes the frame in the reverse order of opening, whatever the input did, so the stream is
  // complete before it is decoded.
  w.EndPage(1);
  w.CloseDataSource();
  w.EndSession();
  expected.insert(expected.end(), {0x44, 0x49, 0x42});

  const pxldec::Result r = pxldec::Decode(job.output);
  if (!r.ok) std::abort();
  std::vector<uint8_t> decoded;
  // Items that are not operators are skipped; the rest keep stream order, so a missing, surplus or
  // swapped operator makes the lists differ.
  for (const auto& item : r.items)
    if (item.kind == pxldec::Item::Kind::kOperator) decoded.push_back(item.op);
  if (decoded != expected) std::abort();
  return 0;
}
