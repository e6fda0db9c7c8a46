// The emitter's document tests: a PCL XL emitter on a test job whose printer
// has a model header, pdMain, a setup record and a DEVMODE at 600 dpi, with
// a page list and the job's page totals kept; helpers to set the settings
// by offset and to read the stream back through the decoder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "doc_settings_fixture.h"
#include "framework/feature_set_api.h"
#include "quiet_security_pkg.h"
#include "pclxl_test_support.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace xldoc {

// Page information: page number and page flags.
inline ULONGLONG Page(DWORD n, DWORD flags = 0) { return (static_cast<ULONGLONG>(flags) << 32) | n; }

// A security package (kind 9) whose cancel latch the test sets; it draws
// nothing and asks for no end-of-page hook.
class CLatchSecurityPkg : public CQuietSecurityPkg {
 public:
  bool bCancelled = false;
  bool IsActive() override { return bCancelled; }
};

class CDocJob : public CTestPrintJob {
 public:
  std::vector<DWORD> pageList;  // pairs of (page, flags), the positions only
  DWORD dwMonoTotal = 0xFFFFFFFF, dwColorTotal = 0xFFFFFFFF;
  CApiSecurityPkg* pSecurity = nullptr;  // the job's kind-9 set, or none
  CApiObjBitmap* pPageSurface = nullptr;  // the page surface, or none
  std::function<CApiObjBitmap*()> makeBitmap;  // the job's bitmap objects, or none
  CApiObjBitmap* GetPageSurface() override { return pPageSurface; }
  CApiObjBitmap* CreateBitmapObject(DWORD) override { return makeBitmap ? makeBitmap() : nullptr; }
  // The list as a job hands it out: the positions, then the end entry, in a
  // block of exactly that size.
  PageOrderEntry* GetPageList() override {
    if (pageList.empty()) return nullptr;
    if (m_list.size() != pageList.size() + 2 || !std::equal(pageList.begin(), pageList.end(), m_list.begin())) {
      m_list = std::vector<DWORD>(pageList.size() + 2);
      std::copy(pageList.begin(), pageList.end(), m_list.begin());
      m_list[pageList.size()] = kPageListEndPage;
      m_list[pageList.size() + 1] = kPageListEndFlags;
    }
    return reinterpret_cast<PageOrderEntry*>(m_list.data());
  }
  CApiCommonFeatureSet* GetSecurityFeatureSet() override { return pSecurity; }
  CApiPrintJob* SetMonoPageCount(DWORD n) override {
    dwMonoTotal = n;
    return this;
  }
  CApiPrintJob* SetColorPageCount(DWORD n) override {
    dwColorTotal = n;
    return this;
  }

 private:
  std::vector<DWORD> m_list;
};

class XlDoc : public pdltest::DocSettingsFixture<CDocJob> {
 public:
  CPdlPclXL xl;

  // Media-size record (section 3) with a paper code and size.
  void AddMediaSize(WORD index, WORD code, SHORT width, SHORT length) {
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, index, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(at + 16, code);
    image.Put<SHORT>(at + 24, width);
    image.Put<SHORT>(at + 26, length);
  }
  // Hands the settings to the printer data and attaches the emitter.
  void Bind() {
    job.printerData.UseImage(image);
    job.printerData.UseDevMode(devmode);
    xl.SetPrintJob(&job);
  }
  // One page, nothing drawn.
  void PrintPage(ULONGLONG qwPage) {
    xl.EmitStartPage(1, qwPage);
    xl.EmitEndPage(1, 0);
  }
  void PrintDocument(int nPages) {
    xl.EmitStartDoc(1);
    for (int i = 1; i <= nPages; ++i) PrintPage(Page(static_cast<DWORD>(i)));
    xl.EmitEndDoc(1);
  }
  // The stream decoded strictly (a failure shows the listing).
  pxldec::Result Decoded() {
    pxldec::Result r;
    EXPECT_TRUE(xltest::DecodesStrictly(job.output, &r));
    return r;
  }
  // The operators of the stream with their attributes, one per line.
  std::string Ops() { return xltest::OperatorLines(Decoded()); }
  // Operator items named op, in order.
  std::vector<pxldec::Item> Find(const pxldec::Result& r, uint8_t op) {
    std::vector<pxldec::Item> out;
    for (const pxldec::Item& it : r.items)
      if (it.kind == pxldec::Item::Kind::kOperator && it.op == op) out.push_back(it);
    return out;
  }
  // The texts of the Comment operators.
  std::vector<std::string> Comments(const pxldec::Result& r) {
    std::vector<std::string> out;
    for (const pxldec::Item& it : Find(r, pclxl::kComment))
      if (const pxldec::Attribute* a = it.Find(pclxl::kAttrCommentData)) out.push_back(a->bytes);
    return out;
  }
};

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace xldoc
