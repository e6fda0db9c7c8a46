// Arbitrary bytes as the layout picture's inputs: pdMain, the DEVMODE
// orientation, the picture size, the device facts, the model's paper
// records, a model header and the custom paper list's stored bytes. The
// records, the header and the list lie in heap buffers of exactly their
// size, so a read past them shows under AddressSanitizer. The computation
// must finish with every cell inside its array and the paint must not fail.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/custom_paper_list.h"
#include "uifeat/layout_picture.h"

namespace {

// Field-by-field reading; a field past the end reads as zero bytes.
struct FuzzInput {
  const uint8_t* p;
  size_t n;
  FuzzInput(const uint8_t* d, size_t s) : p(d), n(s) {}
  std::vector<uint8_t> Take(size_t k) {
    const size_t m = k < n ? k : n;
    std::vector<uint8_t> v(p, p + m);
    p += m;
    n -= m;
    return v;
  }
  uint64_t Value(size_t k) {
    std::vector<uint8_t> v = Take(k);
    uint64_t x = 0;
    for (size_t i = 0; i < v.size(); ++i) x |= static_cast<uint64_t>(v[i]) << (8 * i);
    return x;
  }
  uint8_t U8() { return static_cast<uint8_t>(Value(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Value(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Value(4)); }
  double F64() {
    const uint64_t x = Value(8);
    double d;
    std::memcpy(&d, &x, 8);
    return d;
  }
  std::vector<uint8_t> Rest() { return Take(n); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  auto main = std::make_unique<PDMAIN>();
  std::memset(main.get(), 0, sizeof(PDMAIN));
  // The fields the picture reads, then as much of the block as the bytes give.
  main->Nup.wPagesPerSheet = input.U16();
  main->Nup.wOrder = input.U16();
  main->Nup.dwFlags = input.U32();
  main->Paper.wPaperSizeIdx = input.U16();
  main->Paper.wDestPaperSizeIdx = input.U16();
  main->wFitScale = input.U16();
  main->Scale.wScalePercent = input.U16();
  main->wFullBleed = input.U16();
  main->wFeedingEdge = input.U16();
  main->wFeedingEdge2 = input.U16();
  main->Staple.wStaple = input.U16();
  main->Punch.wPunch = input.U16();
  main->Booklet.wFlags = input.U16();
  main->Duplex.wFlags = input.U16();
  main->bNo1200Dpi = input.U8();
  main->dwFlags = input.U32();
  main->CustomPaper.dwUnit = input.U32();
  main->Binding.dGutter = input.F64();
  main->Binding.dGutterY = input.F64();

  panel::LayoutInput in;
  in.dmOrientation = static_cast<SHORT>(input.U16());
  in.nWidth = static_cast<INT>(input.U16() % 2048);
  in.nHeight = static_cast<INT>(input.U16() % 2048);
  in.nPdlPictureHeight = static_cast<INT>(input.U16() % 512);
  in.device.wPunchUnitKind = input.U16();
  in.device.nFinisherClass = input.U8();
  in.device.nDeviceClass = input.U8();
  in.device.nModelFamily = input.U8();
  const BYTE bTray = input.U8();
  in.device.bSaddleStitchTray = bTray & 1;
  in.device.bLongEdgeFeed = (bTray & 2) != 0;
  const WORD wLanguage = input.U16();
  // The poster picture: the panel's flag, its tiling and the sample's size.
  in.bPosterMode = (input.U8() & 1) != 0;
  in.dwPosterTiling = input.U32();
  in.nPosterBitmapWidth = static_cast<INT>(input.U16() % 4096) - 8;
  in.nPosterBitmapHeight = static_cast<INT>(input.U16() % 4096) - 8;
  main->Duplex.wDuplex = input.U16();

  const INT nRecords = input.U8() % 24;
  std::vector<uint8_t> recordBytes = input.Take(static_cast<size_t>(nRecords) * panel::kPaperRecordSize);
  const INT nHeld = static_cast<INT>(recordBytes.size() / panel::kPaperRecordSize);
  std::unique_ptr<BYTE[]> records(new BYTE[nHeld ? nHeld * panel::kPaperRecordSize : 1]);
  if (nHeld) std::memcpy(records.get(), recordBytes.data(), nHeld * panel::kPaperRecordSize);

  std::vector<uint8_t> headerBytes = input.Take(MD_MODEL_HEADER_SIZE);
  std::unique_ptr<BYTE[]> header;
  if (headerBytes.size() == MD_MODEL_HEADER_SIZE) {
    header.reset(new BYTE[MD_MODEL_HEADER_SIZE]);
    std::memcpy(header.get(), headerBytes.data(), MD_MODEL_HEADER_SIZE);
    const DWORD len = MD_MODEL_HEADER_SIZE;
    std::memcpy(header.get() + 4, &len, 4);
    in.device.pModelHeader = reinterpret_cast<const ModelDataRecord*>(header.get());
  }
  const DWORD dwCount = input.U32();
  std::vector<uint8_t> rest = input.Rest();
  std::unique_ptr<BYTE[]> listBytes(new BYTE[rest.empty() ? 1 : rest.size()]);
  if (!rest.empty()) std::memcpy(listBytes.get(), rest.data(), rest.size());
  auto list = std::make_unique<CustomPaperList>();
  ParseCustomPaperList(dwCount, rest.empty() ? nullptr : listBytes.get(), rest.size(), wLanguage, list.get());

  panel::PaperRecords paper;
  panel::LoadPaperRecords(nHeld ? records.get() : nullptr, nHeld, 9, *main, list.get(), &paper);
  in.pMain = main.get();
  in.pPaper = &paper;
  in.pRecords = nHeld ? records.get() : nullptr;
  in.nRecordCount = nHeld;
  panel::LayoutPicture pic;
  if (!panel::ComputeLayoutPicture(in, &pic)) std::abort();
  if (pic.cells.size() > 25 || pic.arrowPoints.size() > 25 || pic.badges.size() > 25) std::abort();
  for (const panel::NupCell& c : pic.cells)
    if (c.nPageNumber >= static_cast<INT>(pic.nPages)) std::abort();
  if (pic.holes.size() > 4 || pic.staples.size() > 4) std::abort();
  if (pic.pageLines.size() > 400) std::abort();
  // The special modes: the duplex sheet's corner, the booklet's halves and
  // the poster's tiles stay bounded.
  if (pic.corner.backStrokes.size() > 2000 + 4 || pic.corner.underStrokes.size() > 2000 + 4) std::abort();
  if (pic.corner.backLines.size() > 400 || pic.corner.underLines.size() > 400) std::abort();
  if (pic.secondCells.size() > 25 || pic.halfPages.size() > 2 || pic.ruledLines.size() > 800) std::abort();
  for (const panel::PageShape& p : pic.halfPages)
    if (p.pageLines.size() > 400) std::abort();
  if (pic.posterTiles.size() > 25) std::abort();
  for (const panel::BookletNumber& b : pic.bookletNumbers)
    if (b.nNumber < 0 || b.nNumber > 4) std::abort();
  // The turned corner of a duplex sheet over the same sheet and page, at
  // the block's scale, on the side a flag bit picks.
  const panel::TurnedCorner corner = panel::MakeScaledTurnedCorner(
      pic.rcSheet, pic.rcPage, (main->Duplex.wFlags & 4) ? panel::TurnedCornerAt::kBottomLeft : panel::TurnedCornerAt::kTopRight,
      main->Scale.wScalePercent, in.dmOrientation);
  if (corner.backLines.size() > 400 || corner.underLines.size() > 400) std::abort();
  panel::ApplyLayoutWrites(pic, main.get());
  return 0;
}
