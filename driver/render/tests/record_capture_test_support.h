// Capturing what the PDEV writes: a block collector, the records walked
// back out of the blocks the way the reader does, and a PDEV in document
// mode with a small main private block and bitmap surfaces over test bits.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/private_block.h"
#include "platform/winddi.h"
#include "render/jthd_record.h"
#include "render/printer.h"

namespace rcap {

using Bytes = std::vector<BYTE>;

struct Collector {
  std::vector<Bytes> blocks;
  static BOOL Sink(void* pContext, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten) {
    static_cast<Collector*>(pContext)->blocks.emplace_back(pBlock, pBlock + cbBlock);
    *pcbWritten = cbBlock;
    return TRUE;
  }
};

// A record joined from its parts, with where its header stood.
struct Rec {
  size_t block;
  size_t offset;
  Bytes bytes;
  BYTE type() const { return bytes[8]; }
  template <class T>
  T At(size_t off) const {
    T v{};
    EXPECT_LE(off + sizeof(T), bytes.size());
    if (off + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + off, sizeof(T));
    return v;
  }
};

// Walks blocks the way the reader does: headers at multiples of 4 inside a
// block, the rest of a record continuing at the start of the next block.
inline std::vector<Rec> Walk(const std::vector<Bytes>& blocks) {
  std::vector<Rec> out;
  size_t need = 0;  // bytes still missing from the last record
  for (size_t b = 0; b < blocks.size(); ++b) {
    const Bytes& blk = blocks[b];
    size_t pos = 0;
    if (need) {
      const size_t take = std::min(need, blk.size());
      out.back().bytes.insert(out.back().bytes.end(), blk.begin(), blk.begin() + take);
      need -= take;
      pos = take;
      if (need) continue;
    }
    for (pos = JtHdAlignUp(pos); pos + sizeof(JtHdRecord) <= blk.size(); pos = JtHdAlignUp(pos)) {
      JtHdRecord h;
      std::memcpy(&h, blk.data() + pos, sizeof(h));
      EXPECT_EQ(h.dwTag, kJtHdTag) << "block " << b << " offset " << pos;
      if (h.dwTag != kJtHdTag || h.dwLength < sizeof(h)) return out;
      const size_t take = std::min<size_t>(h.dwLength, blk.size() - pos);
      out.push_back({b, pos, Bytes(blk.begin() + pos, blk.begin() + pos + take)});
      need = h.dwLength - take;
      pos += take;
    }
  }
  EXPECT_EQ(need, 0u) << "last record incomplete";
  return out;
}

inline RECTL R(LONG l, LONG t, LONG r, LONG b) { return RECTL{l, t, r, b}; }

inline zv::engine::XlateSpec Xlate(ULONG iUniq, FLONG fl, std::vector<ULONG> vector = {}, std::vector<ULONG> src = {},
                            std::vector<ULONG> dst = {}, std::vector<ULONG> srcBitfields = {}) {
  zv::engine::XlateSpec x;
  x.iUniq = iUniq;
  x.flXlate = fl;
  x.vector = std::move(vector);
  x.srcPalette = std::move(src);
  x.dstPalette = std::move(dst);
  x.srcBitfields = std::move(srcBitfields);
  return x;
}

// Gives the PDEV a main private block (pdMain) of cb zero bytes, kept in
// main.
inline void GiveMainBlock(CPrinter& printer, Bytes& main, size_t cb) {
  main.assign(cb, 0);
  PrivateBlockHeader head{};
  head.dwSignature = kPrivateBlockSignature;
  head.dwSize = static_cast<DWORD>(main.size());
  std::memcpy(main.data(), &head, sizeof(head));
  printer.m_pMain = reinterpret_cast<PrivateBlockHeader*>(main.data());
}

// The PDEV's device surface as the engine hands it to the hooks: an A4 page
// at 600 dpi.
inline SURFOBJ DeviceSurface(CPrinter& printer) {
  SURFOBJ device{};
  device.iType = STYPE_DEVICE;
  device.iBitmapFormat = BMF_24BPP;
  device.sizlBitmap = SIZEL{4800, 6800};
  device.dhpdev = reinterpret_cast<DHPDEV>(&printer);
  device.hsurf = reinterpret_cast<HSURF>(uintptr_t{0x9000});
  return device;
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    printer_.SetBlockSink(&Collector::Sink, &sink_);
    printer_.m_dwFlags |= kPrinterFlagDocumentMode;
    g_DocState.lRegionCounter = -1;
    g_DocState.bColorAdjust = FALSE;
    GiveMainBlock(printer_, main_, 64);  // the size the writer reads
  }
  void TearDown() override { printer_.m_pMain = nullptr; }

  std::vector<Rec> Records() {
    printer_.FlushBuffer();
    return Walk(sink_.blocks);
  }
  std::vector<Rec> TakeRecords() {
    std::vector<Rec> r = Records();
    sink_.blocks.clear();
    return r;
  }
  static std::vector<BYTE> Types(const std::vector<Rec>& recs) {
    std::vector<BYTE> t;
    for (const Rec& r : recs) t.push_back(r.type());
    return t;
  }

  // A bitmap surface over bits_ (set by the caller).
  SURFOBJ Bitmap(ULONG iFormat, LONG cx, LONG cy, LONG lDelta, bool bTopDown, ULONG iUniq) {
    SURFOBJ so{};
    so.hsurf = reinterpret_cast<HSURF>(static_cast<uintptr_t>(0x5000 + iUniq));
    so.sizlBitmap = SIZEL{cx, cy};
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = bTopDown ? BMF_TOPDOWN : 0;
    so.lDelta = lDelta;
    so.iUniq = iUniq;
    so.cjBits = static_cast<ULONG>(bits_.size());
    so.pvBits = bits_.empty() ? nullptr : bits_.data();
    so.pvScan0 = so.pvBits;
    return so;
  }

  CPrinter printer_{nullptr, nullptr, u"Test"};
  Collector sink_;
  Bytes main_;
  Bytes bits_;
};

}  // namespace rcap
