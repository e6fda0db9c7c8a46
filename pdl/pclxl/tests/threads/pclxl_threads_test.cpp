// The PCL XL image blocks built on the emitter's threads: the stream is the
// one the emitter writes on one thread, for run-length, raw and grey images
// and for a page surface whose untouched blocks come from their first row;
// the JPEG strips of a colour page encoded ahead, side by side; and the
// run-length blocks of a grey page's 1-bit strips built ahead.
// Small and quick, so that the ThreadSanitizer run takes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "framework/strips_ahead.h"
#include "framework/worker_pool.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/testpoint.h"
#include "xl_image_fixture.h"

namespace {

using xltest::CMemBitmap;
using xltest::ImageRig;

TEST(PclXlImageThreads, BlocksBuiltSideBySideGiveTheOneThreadStream) {
  constexpr LONG kW = 517, kH = 1430;  // seven full blocks and a short one
  auto send = [&](const char* threads, bool bRender) {
    zv::settings::ScopedSetting setting("RasterThreads", threads);
    ImageRig rig(bRender, 1);
    CMemBitmap one(kW, kH, 1);
    one.Fill(3);
    one.header.biClrUsed = 2;
    one.colors[0] = RGBQUAD{0, 0, 0, 0};
    one.colors[1] = RGBQUAD{255, 255, 255, 0};
    CMemBitmap grey(kW, kH, 24);
    grey.Fill(5);
    rig.pdl.SendImage(&one, 0, 0, kW, kH, 0, 0, kW, kH);
    rig.pdl.SendImage(&grey, 3, 7, kW - 3, kH - 7, 0, 0, kW - 3, kH - 7);
    // A page surface with one drawn band: its other blocks come from their
    // first row.
    CObjBitmap page;
    page.AttachJob(&rig.job, 0);
    page.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    page.ResetFormat(kW, kH, 1, 1);
    page.GetBitmapInfo()->biClrUsed = 2;
    page.GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
    page.GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
    if (bRender) {
      EXPECT_NE(page.CreateDIB(nullptr), nullptr);
      auto* pBits = static_cast<BYTE*>(page.GetUnmarkedBits());
      page.MarkRows(600, 640);
      for (size_t i = 0; i < 40 * page.GetStride(); ++i)
        pBits[(kH - 640) * page.GetStride() + i] = static_cast<BYTE>(i * 7);
      rig.pdl.SendImage(&page, 0, 0, kW, kH, 0, 0, kW, kH);
    }
    rig.Close();
    return rig.job.output;
  };
  for (bool bRender : {true, false}) {
    SCOPED_TRACE(bRender ? "run length" : "raw blocks");
    const std::string one = send("1", bRender);
    EXPECT_TRUE(send("3", bRender) == one);
    EXPECT_TRUE(send("0", bRender) == one);
  }
}

// A 1-bit image of many blocks, built side by side.
constexpr LONG kFaultW = 517, kFaultH = 4000;  // twenty blocks

struct BlocksImage : CMemBitmap {
  BlocksImage() : CMemBitmap(kFaultW, kFaultH, 1) {
    Fill(3);
    header.biClrUsed = 2;
    colors[0] = RGBQUAD{0, 0, 0, 0};
    colors[1] = RGBQUAD{255, 255, 255, 0};
  }
};

// A block that fails on a worker (no memory for it) fails the page with
// that cause: the job hears of it, and the image still closes, its rows
// blank from the failed block on, so the stream stays whole. Without the
// fault the page is not failed.
TEST(PclXlImageThreads, ABlockThatFailsOnAWorkerFailsThePageWithItsCause) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  zv::settings::ScopedSetting setting("RasterThreads", "4");
  for (bool bFault : {false, true}) {
    SCOPED_TRACE(bFault ? "a part fails" : "no fault");
    ImageRig rig(true, 1);
    BlocksImage one;
    {
      std::optional<zv::testpoint::ScopedFailure> fail;
      if (bFault) fail.emplace(zv::testpoint::kRasterPart);
      rig.pdl.SendImage(&one, 0, 0, kFaultW, kFaultH, 0, 0, kFaultW, kFaultH);
    }
    EXPECT_EQ(rig.job.dwPageFault, bFault ? static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY) : 0u);
    const pxldec::Result r = rig.Close();
    const std::vector<xltest::XlImage> images = xltest::Images(rig.job.output, r);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].srcH, kFaultH);
  }
}

// A job the spooler drops while its blocks are built stops the workers:
// the blocks not yet begun are not built, and the page fails as cancelled.
TEST(PclXlImageThreads, ACancelledJobStopsTheWorkersBeforeThePagesEnd) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  // Four threads: at most three blocks begin beside the one that cancels.
  zv::settings::ScopedSetting setting("RasterThreads", "4");
  ImageRig rig(true, 1);
  BlocksImage one;
  std::atomic<int> built{0};
  // Each block the pool begins passes the test point: the third one
  // cancels the job.
  zv::testpoint::SetForTests(zv::testpoint::kRasterPart, [&] {
    if (++built == 3) rig.job.dwDropped = ERROR_PRINT_CANCELLED;
  });
  rig.pdl.SendImage(&one, 0, 0, kFaultW, kFaultH, 0, 0, kFaultW, kFaultH);
  zv::testpoint::SetForTests(zv::testpoint::kRasterPart, {});
  EXPECT_EQ(rig.job.dwPageFault, static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_LT(built.load(), (kFaultH + 199) / 200);
  rig.Close();
}

// A 24-bit page surface of a colour raster page: a line of text-like
// strokes near the top, a photo-like picture (smooth shades under fine
// grain) across the middle, white rows nothing drew into between and below.
constexpr LONG kPageW = 613, kPageH = 1300;  // five strips of 256 rows and one of 20
constexpr LONG kStripRows = 256;

struct ColourPage {
  CObjBitmap page;
  explicit ColourPage(CApiPrintJob* pJob) {
    page.AttachJob(pJob, 0);
    page.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    page.ResetFormat(kPageW, kPageH, 24, 1);
    EXPECT_NE(page.CreateDIB(nullptr), nullptr);
    auto* pBits = static_cast<BYTE*>(page.GetUnmarkedBits());
    const size_t stride = page.GetStride();
    std::fill(pBits, pBits + stride * kPageH, BYTE{0xFF});
    // Row y of drawing is stored row kPageH - 1 - y (bottom-up).
    auto pixel = [&](LONG x, LONG y) { return pBits + (kPageH - 1 - y) * stride + 3 * static_cast<size_t>(x); };
    page.MarkRows(40, 70);
    for (LONG y = 40; y < 70; ++y)
      for (LONG x = 30; x < kPageW - 30; ++x)
        if ((x / 3 + y) % 7 < 2) {
          BYTE* p = pixel(x, y);
          p[0] = 0x20, p[1] = 0x10, p[2] = 0x00;
        }
    page.MarkRows(300, 1100);
    unsigned grain = 12345;
    for (LONG y = 300; y < 1100; ++y)
      for (LONG x = 0; x < kPageW; ++x) {
        grain = grain * 1103515245u + 12345u;
        const int g = static_cast<int>((grain >> 16) & 15) - 8;
        BYTE* p = pixel(x, y);
        p[0] = static_cast<BYTE>(std::clamp(x * 255 / kPageW + g, 0, 255));
        p[1] = static_cast<BYTE>(std::clamp((y - 300) * 255 / 800 + g, 0, 255));
        p[2] = static_cast<BYTE>(std::clamp(128 + (x - y) / 8 + g, 0, 255));
      }
  }
  // The transfer record of the strip of n rows at row y, as the page loop
  // sends it.
  BitBltEvent Strip(LONG y, LONG n) {
    BitBltEvent e{};
    e.pTarget = &page;
    e.pSource = &page;
    e.lDstTop = y;
    e.lDstWidth = kPageW;
    e.lDstHeight = n;
    e.ptSource.y = y;
    e.dwForeRop = SRCCOPY;
    e.dwBackRop = SRCCOPY;
    return e;
  }
  std::vector<BitBltEvent> StripsFrom(LONG y) {
    std::vector<BitBltEvent> v;
    for (; y < kPageH; y += kStripRows) v.push_back(Strip(y, std::min(kStripRows, kPageH - y)));
    return v;
  }
};

// The page loop's part: strips handed ahead whenever none made ahead is
// left, then each sent through EmitBitBlt. The strips the module took.
size_t SendColourPage(ImageRig& rig, ColourPage& page) {
  size_t nTaken = 0, nAhead = 0;
  for (LONG y = 0; y < kPageH && !rig.job.JobFault(); y += kStripRows) {
    if (nAhead == 0) {
      const std::vector<BitBltEvent> next = page.StripsFrom(y);
      nAhead = rig.pdl.MakeStripsAhead(next.data(), next.size());
      nTaken += nAhead;
      if (rig.job.JobFault()) break;
    }
    BitBltEvent e = page.Strip(y, std::min(kStripRows, kPageH - y));
    rig.pdl.EmitBitBlt(1, &e);
    if (nAhead) --nAhead;
  }
  rig.pdl.DropStripsAhead();
  return nTaken;
}

// The render module, counting the JPEG encodings it is asked for (from any
// thread, of packed pixels or of rows read one at a time).
struct CountingRender : CRndrF {
  std::atomic<int> nEncodings{0};
  DWORD JpegEncodeRgb(INT nWidth, INT nHeight, const BYTE* pPixels, BYTE** ppOut) override {
    ++nEncodings;
    return CRndrF::JpegEncodeRgb(nWidth, nHeight, pPixels, ppOut);
  }
  DWORD JpegEncodeRgbRows(INT nWidth, INT nHeight, JpegRowReader pfnRow, void* pContext, BYTE** ppOut) override {
    ++nEncodings;
    return CRndrF::JpegEncodeRgbRows(nWidth, nHeight, pfnRow, pContext, ppOut);
  }
};

// A colour job whose PDL module may send JPEG and count colour pages, over
// a render module that counts its encodings.
struct CountedColourRig {
  ImageRig rig{true, 2};
  CountingRender render;
  CountedColourRig() {
    render.SetPrintJob(&rig.job);
    rig.job.pRender = &render;
    rig.pdl.DevModeChanged();
    rig.AllowJpeg();
    rig.pdl.m_bCountColorPages = 1;
  }
};

TEST(PclXlImageThreads, ColourStripsEncodedAheadGiveTheOneThreadStream) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  const std::string cores = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  int nEncodings = 0;
  auto send = [&](const std::string& threads, size_t* pTaken) {
    zv::settings::ScopedSetting setting("RasterThreads", threads.c_str());
    CountedColourRig counted;
    ImageRig& rig = counted.rig;
    CountingRender& render = counted.render;
    ColourPage page(&rig.job);
    *pTaken = SendColourPage(rig, page);
    EXPECT_EQ(rig.job.dwPageFault, 0u);
    EXPECT_EQ(rig.pdl.IsColorPage(), true);
    const pxldec::Result r = rig.Close();
    // Every strip is one image; the drawn ones are JPEG.
    const std::vector<xltest::XlImage> images = xltest::Images(rig.job.output, r);
    EXPECT_EQ(images.size(), static_cast<size_t>((kPageH + kStripRows - 1) / kStripRows));
    nEncodings = render.nEncodings.load();
    return rig.job.output;
  };
  size_t nTaken = 0;
  const std::string one = send("1", &nTaken);
  EXPECT_EQ(nTaken, 0u) << "one thread encodes each strip as it is sent";
  EXPECT_NE(one.find("\xFF\xD8\xFF"), std::string::npos) << "no JPEG strip";
  const int nOneThread = nEncodings;
  for (const std::string& threads : {std::string("3"), cores, std::string("0")}) {
    SCOPED_TRACE("threads " + threads);
    const std::string many = send(threads, &nTaken);
    EXPECT_GT(nTaken, 0u) << "the strips were not encoded ahead";
    EXPECT_TRUE(many == one) << "the stream differs from the one-thread stream";
    // Each strip is encoded once: the strips made ahead are the ones sent.
    EXPECT_EQ(nEncodings, nOneThread);
  }
}

// A strip that cannot be made on a worker (no memory for it, or a job the
// spooler dropped, which stops the workers) fails the page with that cause,
// and the page loop sends nothing more; without a fault every strip goes.
TEST(PclXlImageThreads, AColourStripThatFailsOnAWorkerFailsThePageWithItsCause) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  zv::settings::ScopedSetting setting("RasterThreads", "4");
  struct Case {
    const char* name;
    bool bPartFails;
    DWORD dwDropped;
    DWORD dwExpected;
  };
  for (const Case& c : {Case{"no fault", false, 0, 0}, Case{"a part fails", true, 0, ERROR_NOT_ENOUGH_MEMORY},
                        Case{"the job was cancelled", false, ERROR_PRINT_CANCELLED, ERROR_PRINT_CANCELLED}}) {
    SCOPED_TRACE(c.name);
    ImageRig rig(true, 2);
    rig.AllowJpeg();
    ColourPage page(&rig.job);
    const std::vector<BitBltEvent> strips = page.StripsFrom(0);
    size_t nTaken = 0;
    {
      std::optional<zv::testpoint::ScopedFailure> fail;
      if (c.bPartFails) fail.emplace(zv::testpoint::kRasterPart);
      rig.job.dwDropped = c.dwDropped;
      nTaken = rig.pdl.MakeStripsAhead(strips.data(), strips.size());
    }
    EXPECT_EQ(rig.job.dwPageFault, c.dwExpected);
    EXPECT_EQ(nTaken == 0, c.dwExpected != 0);
    rig.job.dwDropped = 0;
    rig.pdl.DropStripsAhead();
    rig.Close();
  }
}

// The colour strips queued one at a time as the page loop hands them over
// (each encoded on the strip threads while the next are queued), then each
// sent: the stream is the one-thread stream, each strip encoded once. A
// strip that fails on a strip thread (no memory for it, a job the spooler
// dropped) fails the page with that cause when it is sent; strips dropped
// while in making are waited for, and the module can queue again after.
TEST(PclXlImageThreads, QueuedColourStripsGiveTheOneThreadStreamAndFailThePageWithTheirCause) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  struct Case {
    const char* name;
    bool bPartFails;
    DWORD dwDropped;
    bool bDropEarly;
    DWORD dwExpected;
  };
  auto send = [](const std::string& threads, const Case& c, size_t* pQueued, int* pEncodings) {
    zv::settings::ScopedSetting setting("RasterThreads", threads.c_str());
    CountedColourRig counted;
    ImageRig& rig = counted.rig;
    CountingRender& render = counted.render;
    ColourPage page(&rig.job);
    *pQueued = 0;
    {
      std::optional<zv::testpoint::ScopedFailure> fail;
      if (c.bPartFails) fail.emplace(zv::testpoint::kRasterPart);
      rig.job.dwDropped = c.dwDropped;
      if (c.bDropEarly) {
        // Handed over and forgotten before any is sent.
        for (const BitBltEvent& e : page.StripsFrom(0)) rig.pdl.QueueStripAhead(e);
        rig.pdl.DropStripsAhead();
      }
      for (LONG y = 0; y < kPageH; y += kStripRows) {
        const BitBltEvent e = page.Strip(y, std::min(kStripRows, kPageH - y));
        if (rig.pdl.QueueStripAhead(e)) ++*pQueued;
      }
      for (LONG y = 0; y < kPageH && !rig.job.JobFault(); y += kStripRows) {
        BitBltEvent e = page.Strip(y, std::min(kStripRows, kPageH - y));
        rig.pdl.EmitBitBlt(1, &e);
      }
      rig.pdl.DropStripsAhead();
    }
    EXPECT_EQ(rig.job.dwPageFault, c.dwExpected);
    rig.job.dwDropped = 0;
    if (c.dwExpected == 0 && c.dwDropped == 0) {
      EXPECT_EQ(rig.pdl.IsColorPage(), true);
    }
    rig.Close();
    *pEncodings = render.nEncodings.load();
    return rig.job.output;
  };
  const Case plain{"no fault", false, 0, false, 0};
  size_t nQueued = 0;
  int nOneThread = 0, nEncodings = 0;
  const std::string one = send("1", plain, &nQueued, &nOneThread);
  EXPECT_EQ(nQueued, 0u) << "one thread queues nothing";
  EXPECT_NE(one.find("\xFF\xD8\xFF"), std::string::npos) << "no JPEG strip";
  for (const Case& c : {plain, Case{"dropped while in making, then queued again", false, 0, true, 0},
                        Case{"a strip fails", true, 0, false, ERROR_NOT_ENOUGH_MEMORY},
                        Case{"the job was cancelled: no strip made, none sent", false, ERROR_PRINT_CANCELLED,
                             false, 0}}) {
    SCOPED_TRACE(c.name);
    const std::string many = send("4", c, &nQueued, &nEncodings);
    // The strips holding drawing are queued (the untouched ones go as they
    // come).
    EXPECT_GT(nQueued, 0u);
    if (c.dwDropped) {
      EXPECT_EQ(nEncodings, 0);
    } else if (c.dwExpected == 0) {
      EXPECT_TRUE(many == one) << "the stream differs from the one-thread stream";
      if (!c.bDropEarly) {
        EXPECT_EQ(nEncodings, nOneThread);
      }
    }
  }
}

// The 1-bit strips of a grey page as the page loop makes them (page
// surfaces of their own, rows marked where the halftone wrote), handed
// ahead together and then each sent: the run-length blocks built on the
// workers give the one-thread stream, and a job cancelled before the
// hand-over fails the page with that cause and takes none.
constexpr LONG kGreyW = 517, kGreyStripRows = 256, kGreyStrips = 5;

struct GreyStrips {
  std::vector<std::unique_ptr<CObjBitmap>> strips;
  std::vector<BitBltEvent> records;
  explicit GreyStrips(CApiPrintJob* pJob) {
    for (LONG k = 0; k < kGreyStrips; ++k) {
      const LONG lRows = k + 1 < kGreyStrips ? kGreyStripRows : 100;
      auto p = std::make_unique<CObjBitmap>();
      p->AttachJob(pJob, 0);
      p->InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
      p->ResetFormat(kGreyW, lRows, 1, 1);
      p->GetBitmapInfo()->biClrUsed = 2;
      p->GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
      p->GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
      EXPECT_NE(p->CreateDIB(nullptr), nullptr);
      auto* pBits = static_cast<BYTE*>(p->GetUnmarkedBits());
      const size_t stride = p->GetStride();
      // Strip 2 holds no drawing; the others a band of dots, strip 0 down
      // to its last row.
      if (pBits && k != 2) {
        const LONG lFirst = k == 0 ? 0 : 40 * k, lEnd = k == 0 ? lRows : std::min(lRows, lFirst + 150);
        p->MarkRows(lFirst, lEnd);
        for (LONG y = lFirst; y < lEnd; ++y)
          for (size_t i = 0; i < stride; ++i)
            pBits[static_cast<size_t>(lRows - 1 - y) * stride + i] = static_cast<BYTE>(((i + 3 * y) * 37) ^ (k * 11));
      }
      BitBltEvent e{};
      e.pSource = p.get();
      e.lDstTop = k * kGreyStripRows;
      e.lDstWidth = kGreyW;
      e.lDstHeight = lRows;
      e.dwForeRop = SRCCOPY;
      e.dwBackRop = SRCCOPY;
      records.push_back(e);
      strips.push_back(std::move(p));
    }
  }
};

TEST(PclXlImageThreads, OneBitStripsBuiltAheadGiveTheOneThreadStream) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  auto send = [&](const char* threads, size_t* pTaken) {
    zv::settings::ScopedSetting setting("RasterThreads", threads);
    ImageRig rig(true, 1);
    GreyStrips page(&rig.job);
    *pTaken = rig.pdl.MakeStripsAhead(page.records.data(), page.records.size());
    for (BitBltEvent& e : page.records) rig.pdl.EmitBitBlt(1, &e);
    rig.pdl.DropStripsAhead();
    EXPECT_EQ(rig.job.dwPageFault, 0u);
    rig.Close();
    return rig.job.output;
  };
  size_t nTaken = 0;
  const std::string one = send("1", &nTaken);
  EXPECT_EQ(nTaken, 0u) << "one thread builds each strip as it is sent";
  for (const char* threads : {"3", "0"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    EXPECT_TRUE(send(threads, &nTaken) == one) << "the stream differs from the one-thread stream";
    EXPECT_EQ(nTaken, static_cast<size_t>(kGreyStrips));
  }
  {
    SCOPED_TRACE("the job was cancelled");
    zv::settings::ScopedSetting setting("RasterThreads", "4");
    ImageRig rig(true, 1);
    GreyStrips page(&rig.job);
    rig.job.dwDropped = ERROR_PRINT_CANCELLED;
    EXPECT_EQ(rig.pdl.MakeStripsAhead(page.records.data(), page.records.size()), 0u);
    EXPECT_EQ(rig.job.dwPageFault, static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    rig.job.dwDropped = 0;
    rig.pdl.DropStripsAhead();
    rig.Close();
  }
}

}  // namespace


namespace {

// The 1-bit strips listed ahead before their bits are written, each then
// written and built on a thread of its own (as the workers that halftone
// them do), give the one-thread stream; so do strips listed and left
// unbuilt, which their EmitBitBlt builds. A cancelled job builds none, and
// says why.
TEST(PclXlImageThreads, OneBitStripsListedAheadAndBuiltOnTheirOwnThreadsGiveTheOneThreadStream) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers";
  std::string one;
  {
    zv::settings::ScopedSetting setting("RasterThreads", "1");
    ImageRig rig(true, 1);
    GreyStrips page(&rig.job);
    EXPECT_EQ(rig.pdl.PlanStripsAhead(page.records.data(), page.records.size()), 0u)
        << "one thread lists nothing ahead";
    for (BitBltEvent& e : page.records) rig.pdl.EmitBitBlt(1, &e);
    rig.Close();
    one = rig.job.output;
  }
  // Which strips are built on their own threads.
  const std::vector<std::vector<bool>> builtSets = {std::vector<bool>(kGreyStrips, true),
                                                     {true, false, true, false, true}, std::vector<bool>(kGreyStrips, false)};
  for (const std::vector<bool>& built : builtSets) {
    SCOPED_TRACE(std::to_string(std::count(built.begin(), built.end(), true)) + " built on their own threads");
    zv::settings::ScopedSetting setting("RasterThreads", "0");
    ImageRig rig(true, 1);
    GreyStrips page(&rig.job);
    // The bits are not yet what is sent when the strips are listed.
    std::vector<std::vector<BYTE>> kept;
    for (auto& p : page.strips) {
      auto* pBits = static_cast<BYTE*>(p->GetUnmarkedBits());
      const size_t cb = p->GetStride() * static_cast<size_t>(std::abs(p->GetBitmapInfo()->biHeight));
      kept.emplace_back(pBits, pBits + cb);
      std::fill(pBits, pBits + cb, BYTE{0x5A});
    }
    ASSERT_EQ(rig.pdl.PlanStripsAhead(page.records.data(), page.records.size()), static_cast<size_t>(kGreyStrips));
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (size_t k = 0; k < page.strips.size(); ++k) {
      threads.emplace_back([&, k] {
        std::copy(kept[k].begin(), kept[k].end(), static_cast<BYTE*>(page.strips[k]->GetUnmarkedBits()));
        if (built[k] && !rig.pdl.MakeStripAhead(k)) ++failed;
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    for (BitBltEvent& e : page.records) rig.pdl.EmitBitBlt(1, &e);
    rig.pdl.DropStripsAhead();
    EXPECT_EQ(rig.job.dwPageFault, 0u);
    rig.Close();
    EXPECT_TRUE(rig.job.output == one) << "the stream differs from the one-thread stream";
  }
  {
    SCOPED_TRACE("the job was cancelled");
    zv::settings::ScopedSetting setting("RasterThreads", "4");
    ImageRig rig(true, 1);
    GreyStrips page(&rig.job);
    ASSERT_EQ(rig.pdl.PlanStripsAhead(page.records.data(), page.records.size()), static_cast<size_t>(kGreyStrips));
    rig.job.dwDropped = ERROR_PRINT_CANCELLED;
    SetLastError(ERROR_SUCCESS);
    std::thread t([&] {
      EXPECT_FALSE(rig.pdl.MakeStripAhead(0));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    });
    t.join();
    rig.job.dwDropped = 0;
    rig.pdl.DropStripsAhead();
    rig.Close();
  }
}

}  // namespace
