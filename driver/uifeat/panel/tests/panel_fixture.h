// A small world for the layout picture: a model header, section-3 paper
// records in tenths of a millimetre, pdMain and the device facts, and a
// 32-bpp surface the picture is painted on and written out as PNG.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui_snapshot.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "uifeat/layout_picture.h"

namespace paneltest {

// One row of source data for a paper record. PanelWorld's constructor copies each field to a fixed
// byte offset, so the order and padding of this struct do not affect the record.
struct PaperDef {
  WORD wSizeId;
  SHORT sCode;  // Windows paper code
  WORD wWidth, wHeight;
};

// A4, A3, A5, Letter and a size the masks may call rotatable (id 380).
inline const PaperDef kPapers[] = {
    {1, 9, 2100, 2970}, {2, 8, 2970, 4200}, {3, 11, 1480, 2100}, {4, 1, 2159, 2794}, {380, 9, 2100, 2970},
};
// Zero-based positions in kPapers, and so record positions too, because the constructor appends
// the rows in order. They are not wSizeId values: kA4 is 0 while its size id is 1. Reordering
// kPapers means renumbering these.
constexpr WORD kA4 = 0, kA3 = 1, kA5 = 2, kLetter = 3, kRotatable = 4;

class PanelWorld {
 public:
  std::vector<BYTE> records;
  std::vector<BYTE> header;
  std::unique_ptr<PDMAIN> main = std::make_unique<PDMAIN>();
  panel::PaperRecords paper;
  panel::LayoutInput in;
  CustomPaperList custom;
  // Code 9 is carried by two rows, kA4 and kRotatable. Set this before Compute(), which passes it
  // on when loading the paper.
  SHORT dmPaperSize = 9;

  PanelWorld() {
    std::memset(main.get(), 0, sizeof(PDMAIN));
    for (const PaperDef& p : kPapers) {
      // Zeroed first, so every byte outside the four copied fields reads as 0. The offsets 12, 16,
      // 24 and 26 must match the layout that the code reading the records expects.
      BYTE r[panel::kPaperRecordSize] = {};
      std::memcpy(r + 12, &p.wSizeId, 2);
      std::memcpy(r + 16, &p.sCode, 2);
      std::memcpy(r + 24, &p.wWidth, 2);
      std::memcpy(r + 26, &p.wHeight, 2);
      records.insert(records.end(), r, r + sizeof(r));
    }
    header.assign(MD_MODEL_HEADER_SIZE, 0);
    const DWORD len = MD_MODEL_HEADER_SIZE;
    std::memcpy(header.data() + 4, &len, 4);
    // Neutral starting state: one page per sheet and 100 percent for both scales. The memset left
    // these at 0, so a test changes only what it is about.
    main->Nup.wPagesPerSheet = 1;
    main->Scale.wScalePercent = 100;
    main->wFitScale = 100;
    in.dmOrientation = 1;
    in.nWidth = 300;
    in.nHeight = 360;
    in.nPdlPictureHeight = 0;
  }
  INT RecordCount() const { return static_cast<INT>(records.size() / panel::kPaperRecordSize); }
  void SetHeaderDword(DWORD offset, DWORD v) { std::memcpy(header.data() + offset, &v, 4); }
  void SetHeaderWord(DWORD offset, WORD v) { std::memcpy(header.data() + offset, &v, 2); }
  // Reads the dword at offset 210, changes bit 17 alone and writes it back, so other bits a test
  // has set there survive. memcpy is used because 210 is not a multiple of 4.
  void EdgeOption(bool on) {
    DWORD v = 0;
    std::memcpy(&v, header.data() + 210, 4);
    v = on ? (v | (1u << 17)) : (v & ~(1u << 17));
    SetHeaderDword(210, v);
  }

  // Sets the pointers again on each call, because a test may have grown or replaced the public
  // vectors since the last one. A failed computation is recorded with EXPECT_TRUE, so the test
  // carries on with whatever the picture then holds.
  panel::LayoutPicture Compute() {
    panel::LoadPaperRecords(records.data(), RecordCount(), dmPaperSize, *main, &custom, &paper);
    in.pMain = main.get();
    in.pPaper = &paper;
    in.pRecords = records.data();
    in.nRecordCount = RecordCount();
    in.device.pModelHeader = reinterpret_cast<const ModelDataRecord*>(header.data());
    panel::LayoutPicture pic;
    EXPECT_TRUE(panel::ComputeLayoutPicture(in, &pic));
    return pic;
  }
};

// Paints the picture on a 32-bpp DIB of the picture area.
class Surface {
 public:
  Surface(int w, int h) : w_(w), h_(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row 0 is the top one. Pixel() and View() rely
    // on that.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    hdc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateDIBSection(hdc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (hdc_ && bmp_) old_ = SelectObject(hdc_, bmp_);
  }
  // The old bitmap goes back into the DC first, since GDI does not delete a bitmap that is still
  // selected.
  ~Surface() {
    if (hdc_) {
      if (old_) SelectObject(hdc_, old_);
      DeleteDC(hdc_);
    }
    if (bmp_) DeleteObject(bmp_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  HDC dc() const { return hdc_; }
  bool ok() const { return hdc_ && bmp_ && bits_; }
  // Bytes lie in blue, green, red order. With a width of 300, pixel (10, 2) starts at byte (2 *
  // 300 + 10) * 4 = 2440. Coordinates are not range-checked, and ok() must hold.
  COLORREF Pixel(int x, int y) const {
    const BYTE* p = static_cast<const BYTE*>(bits_) + (static_cast<size_t>(y) * w_ + x) * 4;
    return RGB(p[2], p[1], p[0]);
  }
  // Borrows the bitmap's memory, so the view must not outlive this Surface. Rows have no padding
  // at 32 bpp, hence a stride of w_ * 4.
  zv::ui::SurfaceView View() const {
    return {w_, h_, static_cast<ptrdiff_t>(w_) * 4, static_cast<const uint8_t*>(bits_)};
  }
  // Writes <build>/snapshots/panel/<name>.png.
  void Write(const std::string& name) const {
    const auto path = zv::ui::WriteSnapshotForReview("panel", name, View());
    EXPECT_FALSE(path.empty()) << name;
  }

 private:
  int w_, h_;
  HDC hdc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace paneltest
