// The PCL5 emitters' document tests: an emitter on a test job whose printer
// has a model header, pdMain, a setup record and a DEVMODE at 600 dpi, with
// the job's page totals kept; helpers to set the settings by offset.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "doc_settings_fixture.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_pen.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/watermark_api.h"
#include "pcl5_writer_rig.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace pcl5doc {

// Page information: page number and page flags.
inline ULONGLONG Page(DWORD n, DWORD flags = 0) { return (static_cast<ULONGLONG>(flags) << 32) | n; }

// A feature set of a kind that records the watermark hooks it is given.
class CRecordingHookSet : public CApiWatermark {
 public:
  struct Call {
    INT nPdlId;
    CApiPDL* pPdl;
    INT nPhase;
    RECT rc;
    INT nPage;
  };
  explicit CRecordingHookSet(DWORD dwKind) : m_dwKind(dwKind) {}
  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT) override {}
  INT GetIndex() override { return 0; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == m_dwKind; }
  bool OnPdlEvent(INT nPdlId, CApiPDL* pPdl, CApiPrintJob*, INT nPhase, const RECT* prcPage, FLOAT, INT nPage,
                  LPVOID) override {
    calls.push_back({nPdlId, pPdl, nPhase, *prcPage, nPage});
    return false;
  }
  std::vector<Call> calls;

 private:
  DWORD m_dwKind;
};

// The watermark hook: only with more than one feature set, to the first
// watermark set, with the module's PDL id; true in every case.
template <typename Emitter>
void ExpectWatermarkHook(INT nPdlId) {
  CTestPrintJob job;
  CPointerArray<CApiCommonFeatureSet*> sets;
  CRecordingHookSet main(kFeatureSetKindMain), first(kFeatureSetKindWatermark), second(kFeatureSetKindWatermark);
  job.pFeatureSets = &sets;
  Emitter pdl;
  pdl.SetPrintJob(&job);
  const RECTL rc{1, 2, 300, 400};
  auto add = [&sets](CApiCommonFeatureSet* p) { *sets.Add(0) = p; };
  add(&first);
  EXPECT_TRUE(pdl.NotifyPlugInDraw(1, rc, 1.0f, 3, nullptr));
  EXPECT_TRUE(first.calls.empty()) << "a single feature set is not asked";
  add(&main);
  add(&second);
  EXPECT_TRUE(pdl.NotifyPlugInDraw(2, rc, 1.0f, 3, nullptr));
  ASSERT_EQ(first.calls.size(), 1u);
  EXPECT_TRUE(second.calls.empty());
  EXPECT_EQ(first.calls[0].nPdlId, nPdlId);
  EXPECT_EQ(first.calls[0].pPdl, static_cast<CApiPDL*>(&pdl));
  EXPECT_EQ(first.calls[0].nPhase, 2);
  EXPECT_EQ(first.calls[0].rc.right, 300);
  EXPECT_EQ(first.calls[0].nPage, 3);
  EXPECT_TRUE(pdl.NotifyPlugInDraw2(1, rc, 1.0f, 3, nullptr));
  EXPECT_TRUE(pdl.NotifyPlugInDraw3(1, rc, 1.0f, 3, nullptr));
  EXPECT_EQ(first.calls.size(), 1u) << "the other hooks hand nothing over";
}

// A bitmap object that counts its destruction.
class CCountedBitmap : public CObjBitmap {
 public:
  explicit CCountedBitmap(int* pnFreed) : m_pnFreed(pnFreed) {}
  ~CCountedBitmap() override { ++*m_pnFreed; }

 private:
  int* m_pnFreed;
};

class CDocJob : public CTestPrintJob {
 public:
  std::string stream;  // every byte written, kept when a test takes the output
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    stream.append(static_cast<const char*>(p), cb);
    return CTestPrintJob::WritePrinterData(p, cb);
  }
  DWORD dwMonoTotal = 0xFFFFFFFF, dwColorTotal = 0xFFFFFFFF;
  int nBitmapsMade = 0, nBitmapsFreed = 0;
  int nForcedPortrait = 0, nRestored = 0;
  SHORT ForcePortrait() override {
    ++nForcedPortrait;
    return 2;
  }
  DEVMODEW* RestoreOrientation(SHORT sOrientation) override {
    if (sOrientation == 2) ++nRestored;
    return nullptr;
  }
  std::vector<DWORD> pageList;  // pairs of (page, flags), the positions only
  // The list as a job hands it out: the positions, then the end entry.
  PageOrderEntry* GetPageList() override {
    if (pageList.empty()) return nullptr;
    m_list = pageList;
    m_list.push_back(kPageListEndPage);
    m_list.push_back(kPageListEndFlags);
    return reinterpret_cast<PageOrderEntry*>(m_list.data());
  }
  // The page surface, when a test gives one.
  CApiObjBitmap* pPageSurface = nullptr;
  CApiObjBitmap* GetPageSurface() override { return pPageSurface; }
  // Pens the caller owns, when a test asks for them.
  bool bGivesPens = false;
  CApiObjPen* CreatePenObject(DWORD) override { return bGivesPens ? new CObjPen() : nullptr; }
  CApiObjBitmap* CreateBitmapObject(DWORD) override {
    ++nBitmapsMade;
    auto* p = new CCountedBitmap(&nBitmapsFreed);
    p->AttachJob(this, 0);
    return p;
  }

 private:
  std::vector<DWORD> m_list;

 public:
  CApiPrintJob* SetMonoPageCount(DWORD n) override {
    dwMonoTotal = n;
    return this;
  }
  CApiPrintJob* SetColorPageCount(DWORD n) override {
    dwColorTotal = n;
    return this;
  }
};

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

template <typename Emitter>
class DocFixture : public pdltest::DocSettingsFixture<CDocJob> {
 public:
  Emitter pdl;
  // Whether the stream of the case is a job the strict reader must take; a
  // case that writes foreign bytes on purpose (pass-through) clears it.
  bool bStrictStream = true;

  // A PDL command record of the model: (code, number) entries, and one text
  // entry for textCode when given.
  void AddPdlCommands(WORD pdl, WORD type, const std::vector<std::pair<INT, DWORD>>& numbers, INT textCode = -1) {
    const DWORD entries = static_cast<DWORD>(numbers.size()) + (textCode >= 0 ? 1 : 0);
    const DWORD textAt = 18 + entries * 8;
    const size_t at = image.Add(MD_SECTION_PDL_COMMAND, 0, textAt + 8);
    image.Put<WORD>(at + 12, pdl);
    image.Put<WORD>(at + 14, type);
    image.Put<WORD>(at + 16, static_cast<WORD>(entries));
    DWORD i = 0;
    for (const auto& [code, number] : numbers) {
      image.Put<INT>(at + 18 + i * 8, code);
      image.Put<DWORD>(at + 22 + i * 8, number);
      ++i;
    }
    if (textCode >= 0) {
      image.Put<INT>(at + 18 + i * 8, textCode);
      image.Put<DWORD>(at + 22 + i * 8, 0x80000000u | textAt);
      image.PutBytes(at + textAt, "TRAY", 5);
    }
  }
  void AddMediaSize(WORD index, WORD code) {
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, index, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(at + 16, code);
  }
  // Every stream the emitter wrote, with what it still holds, passes the
  // strict reader's checks.
  void ExpectStrictStream() {
    if (!bStrictStream) return;
    pdl.Printer().FlushTerminator();
    pdl.Printer().FlushBuffer();
    const pcl5dec::Result r = pcl5dec::Decode(job.stream);
    EXPECT_TRUE(r.ok) << "ERROR at " << r.error.offset << ": " << r.error.rule << "\n"
                      << pcl5test::Show(job.stream.substr(r.error.offset < 40 ? 0 : r.error.offset - 40, 80));
  }
  void TearDown() override { ExpectStrictStream(); }
  // A fresh job, model and settings for the next case of a table.
  void CDocJobReset() {
    ExpectStrictStream();
    bStrictStream = true;
    pdl.~Emitter();
    new (&pdl) Emitter();
    job.~CDocJob();
    new (&job) CDocJob();
    NewModel();
    devmode = mdtest::MakeDevMode();
    documentName = u"Report";
    SetUp();
  }
  void Bind() {
    job.printerData.UseImage(image);
    job.printerData.UseDevMode(devmode);
    pdl.SetPrintJob(&job);
  }
  void PrintPage(ULONGLONG qwPage, bool bColor = false) {
    pdl.EmitStartPage(1, qwPage);
    pdl.m_bColorPage = bColor;
    pdl.EmitEndPage(1, 0);
  }
  void PrintDocument(int nPages) {
    pdl.EmitStartDoc(1);
    for (int i = 1; i <= nPages; ++i) PrintPage(Page(static_cast<DWORD>(i)));
    pdl.EmitEndDoc(1);
  }
  // The bytes from the printer reset on.
  std::string AfterReset() {
    const size_t at = job.output.find("\x1B" "E");
    return at == std::string::npos ? std::string() : job.output.substr(at);
  }
};

}  // namespace pcl5doc
