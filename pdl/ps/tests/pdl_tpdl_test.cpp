// The emitter object: its bases, the job's setup calls, the fixed answers
// and the page hooks it calls in the job's other feature sets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/modeldata/pointer_array.h"
#include "framework/watermark_api.h"
#include "pdl/ps/pdl_tpdl.h"
#include "test_print_job.h"

namespace {

// A feature set that answers one kind and records every page-hook call.
class CHookFeatureSet : public CApiWatermark {
 public:
  struct Call {
    INT pdlId;
    CApiPDL* pdl;
    CApiPrintJob* job;
    INT phase;
    RECT page;
    FLOAT scale;
    INT pageNumber;
    LPVOID pageInfo;
  };
  explicit CHookFeatureSet(DWORD dwKind) : m_dwKind(dwKind) {}
  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT) override {}
  INT GetIndex() override { return 0; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == m_dwKind; }
  bool OnPdlEvent(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase, const RECT* prcPage, FLOAT fScale,
                  INT nPage, LPVOID pPageInfo) override {
    calls.push_back({nPdlId, pPdl, pJob, nPhase, *prcPage, fScale, nPage, pPageInfo});
    return false;  // the caller ignores the result
  }
  std::vector<Call> calls;

 private:
  DWORD m_dwKind;
};

// The test print job with a list of feature sets, as the job keeps it.
class CHookJob : public CTestPrintJob {
 public:
  void Add(CApiCommonFeatureSet* pSet) {
    CApiCommonFeatureSet** ppCell = sets.Add(0);
    ASSERT_NE(ppCell, nullptr);
    *ppCell = pSet;
  }
  CPointerArray<CApiCommonFeatureSet*>* GetFeatureSets() override { return bNoList ? nullptr : &sets; }
  CPointerArray<CApiCommonFeatureSet*> sets;
  bool bNoList = false;
};

constexpr RECTL kPage{120, 96, 4840, 6918};
BYTE g_pageInfo[8] = {3, 0, 0, 0, 0x80, 0, 0, 0};

TEST(PdlTpdl, BasesAndTheJobSetup) {
  CHookJob job;
  CFakePrintJob other;
  auto pdl = std::make_unique<CPdlTpdl>(reinterpret_cast<HMODULE>(0x1234));
  EXPECT_EQ(pdl->m_dwPdlId, CPDLInit::kPdlIdPostScript);
  EXPECT_EQ(pdl->GetModuleHandle(), reinterpret_cast<HMODULE>(0x1234));
  EXPECT_EQ(CPSFont::kLineBufferSize, 520u);

  CApiPDL* api = pdl.get();
  api->SetPdlIndex(2);
  EXPECT_EQ(api->GetPdlIndex(), 2);
  api->SetPrintJob(&job);
  EXPECT_EQ(pdl->GetJob(), &job);
  EXPECT_EQ(pdl->m_pPrintJob, &job) << "the framework base gets the job";
  EXPECT_EQ(pdl->GetFontJob(), &job) << "the font downloader gets the job";
  EXPECT_EQ(pdl->GetRender(), nullptr);

  // A render object that appears later is taken at the next DEVMODE change.
  CApiRender* const pRender = reinterpret_cast<CApiRender*>(0x5678);
  job.pRender = pRender;
  api->DevModeChanged();
  EXPECT_EQ(pdl->GetRender(), pRender);
  EXPECT_EQ(pdl->m_pRenderObject, pRender);
  api->SetPrintJob(&other);
  EXPECT_EQ(pdl->GetFontJob(), &other);
  EXPECT_EQ(pdl->GetRender(), nullptr);
  api->SetPrintJob(&job);

  // The fixed answers.
  EXPECT_TRUE(api->CapabilityA());
  EXPECT_FALSE(api->CapabilityB());
  EXPECT_TRUE(api->EnterDeviceSpaceD());
  api->LeaveDeviceSpaceD();
  EXPECT_TRUE(api->NotifyPlugInDraw3(0, kPage, 1.0f, 1, g_pageInfo));
  EXPECT_FALSE(api->IsColorPage());
  pdl->m_bPageHasColor = 1;
  EXPECT_TRUE(api->IsColorPage());

  // Document and page operations answer 0 (their output is tested with the
  // document flow); drawing operations write nothing yet.
  api->PrepareStartDoc();
  EXPECT_EQ(api->EmitStartDoc(1), 0);
  EXPECT_EQ(api->EmitStartPage(1, 0x0000000100000001ull), 0);
  job.output.clear();
  EXPECT_EQ(api->EmitTextOut(1, nullptr), 0);
  EXPECT_EQ(api->EmitBitBlt(1, nullptr), 0);
  EXPECT_EQ(api->EmitStretchBlt(1, nullptr, 1), 0);
  EXPECT_EQ(api->EmitPassThrough(1, nullptr), 0);
  EXPECT_EQ(api->EmitScanLines(1, nullptr), 0);
  api->SetBrightnessContrast(0, 0);
  EXPECT_EQ(job.output, "");
  EXPECT_EQ(api->EmitEndPage(1, 1), 0);
  EXPECT_EQ(api->EmitEndDoc(1), 0);

  // The object is destroyed through each of its bases' destructors alike.
  delete static_cast<CApiPDL*>(pdl.release());
  CPDLInit* asBase = new CPdlTpdl(nullptr);
  delete asBase;
  CPSFont* asFont = new CPdlTpdl(nullptr);
  delete asFont;
}

// Which feature set each hook calls: the first of its kind, only when the
// job has more feature sets than the main one.
TEST(PdlTpdl, PageHooksReachTheFeatureSetOfTheirKind) {
  struct Case {
    const char* name;
    std::vector<DWORD> kinds;  // the job's list; 99 stands for an empty entry
    bool secondHook;           // NotifyPlugInDraw2 instead of NotifyPlugInDraw
    INT phase;
    BYTE pageBlank;
    INT calledIndex;           // the entry whose hook is called, -1 none
  } cases[] = {
      {"the main feature set alone", {0}, false, 1, 0, -1},
      {"a watermark alone in the list", {2}, false, 1, 0, -1},
      {"main and watermark, page start", {0, 2}, false, 1, 0, 1},
      {"main and watermark, page end", {0, 2}, false, 2, 0, 1},
      {"main and a poster only", {0, 6}, false, 1, 0, -1},
      {"main, poster, empty entry, watermark", {0, 6, 99, 2}, false, 2, 0, 3},
      {"two watermarks: the first", {0, 2, 2}, false, 1, 0, 1},
      {"blank page end: no watermark", {0, 2}, false, 2, 1, -1},
      {"blank page start: the watermark", {0, 2}, false, 1, 1, 1},
      {"kind 11 for the second hook", {0, 2, 11}, true, 1, 0, 2},
      {"kind 11 at a blank page end", {0, 11}, true, 2, 1, 1},
      {"the second hook takes no watermark", {0, 2}, true, 1, 0, -1},
      {"the first hook takes no kind 11", {0, 11}, false, 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHookJob job;
    std::vector<std::unique_ptr<CHookFeatureSet>> sets;
    for (DWORD kind : c.kinds) {
      if (kind == 99) {
        job.Add(nullptr);
        sets.push_back(nullptr);
      } else {
        sets.push_back(std::make_unique<CHookFeatureSet>(kind));
        job.Add(sets.back().get());
      }
    }
    CPdlTpdl pdl(nullptr);
    pdl.SetPrintJob(&job);
    pdl.m_bPageBlank = c.pageBlank;
    LPVOID pInfo = c.phase == 1 ? g_pageInfo : nullptr;
    const bool result = c.secondHook ? pdl.NotifyPlugInDraw2(c.phase, kPage, 0.5f, 7, pInfo)
                                     : pdl.NotifyPlugInDraw(c.phase, kPage, 0.5f, 7, pInfo);
    EXPECT_TRUE(result);
    for (size_t i = 0; i < sets.size(); ++i) {
      if (!sets[i]) continue;
      SCOPED_TRACE(i);
      if (static_cast<INT>(i) != c.calledIndex) {
        EXPECT_TRUE(sets[i]->calls.empty());
        continue;
      }
      ASSERT_EQ(sets[i]->calls.size(), 1u);
      const CHookFeatureSet::Call& call = sets[i]->calls[0];
      EXPECT_EQ(call.pdlId, 3);
      EXPECT_EQ(call.pdl, static_cast<CApiPDL*>(&pdl));
      EXPECT_EQ(call.job, &job);
      EXPECT_EQ(call.phase, c.phase);
      EXPECT_EQ(std::memcmp(&call.page, &kPage, sizeof(RECT)), 0);
      EXPECT_EQ(call.scale, 0.5f);
      EXPECT_EQ(call.pageNumber, 7);
      EXPECT_EQ(call.pageInfo, pInfo);
    }
    EXPECT_EQ(job.output, "");
  }
}

TEST(PdlTpdl, PageHooksWithoutAJobOrAList) {
  CPdlTpdl pdl(nullptr);
  EXPECT_TRUE(pdl.NotifyPlugInDraw(1, kPage, 1.0f, 1, g_pageInfo));
  EXPECT_TRUE(pdl.NotifyPlugInDraw2(2, kPage, 1.0f, 1, nullptr));
  CHookJob job;
  job.bNoList = true;
  pdl.SetPrintJob(&job);
  EXPECT_TRUE(pdl.NotifyPlugInDraw(1, kPage, 1.0f, 1, g_pageInfo));
}

// The operator writer on a job that refuses its second write: that write
// fails, and neither the writer's lines nor the bytes written past them
// reach the job after it; the next job attached takes writes again.
TEST(PdlTpdl, AfterARefusedWriteNothingMoreGoesOut) {
  CPdlTpdl pdl(nullptr);
  CRefusingPrintJob job;
  job.nTaken = 1;
  pdl.SetPrintJob(&job);
  CTpdlPrinter* pWriter = pdl.GetPrinter();
  ASSERT_NE(pWriter, nullptr);
  pWriter->PutName("abc");
  pWriter->Flush();
  ASSERT_EQ(job.nOffered, 1);
  const std::string taken = job.output;
  EXPECT_FALSE(pWriter->OutputFailed());
  EXPECT_FALSE(pWriter->WriteDirect("def", 3));
  EXPECT_TRUE(pWriter->OutputFailed());
  pWriter->PutName("ghi");
  EXPECT_FALSE(pWriter->WriteDirect("jkl", 3));
  pWriter->Flush();
  EXPECT_EQ(job.nOffered, 2);
  EXPECT_EQ(job.output, taken);

  CTestPrintJob next;
  pdl.SetPrintJob(&next);
  EXPECT_FALSE(pWriter->OutputFailed());
  EXPECT_TRUE(pWriter->WriteDirect("mno", 3));
  EXPECT_EQ(next.output, "mno");
}

}  // namespace
