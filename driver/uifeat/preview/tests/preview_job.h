// A print job, its printer data and a user driver for the print preview's
// tests and benchmark: the printer data answers the values the preview
// reads; the user driver replays pages of given sizes into the preview as
// the main feature set does at the end of each page.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "tests/main_fs_fixture.h"
#include "uifeat/print_window.h"

namespace preview_test {

// The values the preview reads of the printer data.
class PreviewPrinterData : public CPrinterData {
 public:
  std::u16string folder = u"C:\\PreviewDriver";
  alignas(8) PDMAIN main{};
  alignas(8) BYTE header[256] = {};
  alignas(8) MDResolutionRecord quality{};
  DWORD cx = 0, cy = 0;  // 0: no value

  LPCWSTR GetDriverDirectory() override { return folder.c_str(); }
  PrivateBlockHeader* GetMainPrivateData() override { return &main.header; }
  ModelDataRecord* GetModelHeader() override { return reinterpret_cast<ModelDataRecord*>(header); }
  ModelDataRecord* GetCurrentQualityRecord() override { return &quality.hdr; }
  INT GetString(UINT id, LPWSTR psz, UINT cch, INT*, BYTE) override {
    const std::u16string text = id == CPrintWindow::kPageLabelString ? u"Page" : u"";
    if (!psz || cch <= text.size()) return 0;
    std::memcpy(psz, text.c_str(), (text.size() + 1) * 2);
    return static_cast<INT>(text.size());
  }
  bool GetUserReg(LPCSTR name, LPVOID p, LPDWORD pcb) override {
    const DWORD v = std::string(name) == "SM_CXFULLSCREEN" ? cx : (std::string(name) == "SM_CYFULLSCREEN" ? cy : 0);
    if (!v || !p || !pcb || *pcb < 4) return false;
    std::memcpy(p, &v, 4);
    *pcb = 4;
    return true;
  }
  PreviewPrinterData() {
    const ModelDataRecord record{0, 0, sizeof header, MD_SIGNATURE};
    std::memcpy(header, &record, sizeof record);
  }
  void SetColour(bool bColourDevice, BYTE bQuality, WORD wMode) {
    const DWORD flags = bColourDevice ? 1u : 0u;
    std::memcpy(header + 190, &flags, 4);
    quality.bColorFormat = bQuality;
    SetColorMode(main, wMode);
  }
};

class PreviewJob : public CFakePrintJob {
 public:
  PreviewPrinterData pd;
  std::u16string name = u"Report";
  DWORD state = 0;
  HANDLE hPipe = nullptr;
  mfstest::CRecordingRender render{nullptr};
  std::vector<std::unique_ptr<CObjBitmap>> pages;

  PreviewJob() { pRender = &render; }
  CApiPrinterData* GetPrinterData() override { return &pd; }
  LPWSTR GetDocumentName() override { return name.empty() ? nullptr : name.data(); }
  DWORD* GetPageState() override { return &state; }
  HANDLE GetPreviewPipe() override { return hPipe; }
  CApiObjBitmap* CreateBitmapObject(DWORD) override {
    auto* p = new CObjBitmap();
    p->AttachJob(this, 0);
    return p;
  }
  // A page bitmap of one grey value (8 bits, grey table).
  CObjBitmap* Page(LONG w, LONG h, BYTE value, WORD bits = 8) {
    auto p = std::make_unique<CObjBitmap>();
    p->AttachJob(this, 0);
    p->ResetFormat(w, h, bits, 1);
    p->CreateDIB(nullptr);
    if (bits == 8)
      for (int i = 0; i < 256; ++i) p->GetColorTable()[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    // As much as the bitmap took (a page surface may have had to make do
    // with a band).
    const BITMAPINFOHEADER* pInfo = p->GetBitmapInfo();
    if (p->GetBits() && pInfo) std::memset(p->GetBits(), value, pInfo->biSizeImage);
    pages.push_back(std::move(p));
    return pages.back().get();
  }
};

// Replays pages of given sizes into the preview as the main feature set
// does at the end of each page (bits: 8, grey; 24 for a colour page).
class PagesUserDriver : public CApiUserDriver {
 public:
  struct PageSize {
    LONG w, h;
  };
  PreviewJob* job = nullptr;
  CPrintWindow* window = nullptr;
  std::vector<PageSize> sizes;
  std::vector<SheetRange> sheets;
  std::vector<int> replayed;  // page indexes, poster sheets as 100 + sheet
  WORD bits = 8;
  int released = 0;

  void ReplayPage(DWORD i, CApiPrintJob*) override {
    replayed.push_back(static_cast<int>(i));
    lastOfSheet.push_back(window->IsLastPageOfSheet());
    const PageSize s = i < sizes.size() ? sizes[i] : PageSize{10, 10};
    window->DrawPage(0, 0, 0, 0, job->Page(s.w, s.h, static_cast<BYTE>(40 * (i + 1)), bits));
  }
  void ReplayPosterSheet(DWORD s, CApiPrintJob*) override {
    replayed.push_back(100 + static_cast<int>(s));
    window->DrawPage(0, 0, 0, 0, job->Page(20, 30, 200));
  }
  INT BuildSheetList(CApiPrintJob*, SheetList* p, BYTE* pbLast) override {
    for (const SheetRange& r : sheets) *p->Add(1) = r;
    *pbLast = 1;
    return static_cast<INT>(sheets.size());
  }
  INT ReleaseSheetList(SheetList* p) override {
    ++released;
    p->RemoveAll();
    return 0;
  }
  DWORD GetPageCount(CApiPrintJob*) override { return 3; }
  BYTE IsBookletDropped(CApiPrintJob*) override { return 0; }
  std::vector<bool> lastOfSheet;
};

}  // namespace preview_test
