// The page hooks the PCL XL emitter calls in the job's other feature sets:
// the watermark (kind 2), index-tab sets (kind 11) and the security package
// (kind 9), and the start-of-document check that switches the security
// blocks off where the resolution cannot carry them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/feature_set_api.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "framework/watermark_api.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "test_print_job.h"

namespace {

// What a hook call carried.
struct HookCall {
  INT pdlId;
  CApiPDL* pdl;
  CApiPrintJob* job;
  INT phase;
  RECT page;
  FLOAT scale;
  INT pageNumber;
  LPVOID pageInfo;
};

// A watermark or index-tab feature set: one kind, every hook call recorded.
class CRecordingHookSet : public CApiWatermark {
 public:
  explicit CRecordingHookSet(DWORD dwKind) : m_dwKind(dwKind) {}
  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT) override {}
  INT GetIndex() override { return 0; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == m_dwKind; }
  bool OnPdlEvent(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase, const RECT* prcPage, FLOAT fScale,
                  INT nPage, LPVOID pPageInfo) override {
    calls.push_back({nPdlId, pPdl, pJob, nPhase, *prcPage, fScale, nPage, pPageInfo});
    return false;  // the emitter ignores the answer
  }
  std::vector<HookCall> calls;

 private:
  DWORD m_dwKind;
};

// A security package that answers PrepareForPdl as scripted and records its
// calls, one line each.
class CRecordingPackage : public CApiSecurityPkg {
 public:
  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT) override {}
  INT GetIndex() override { return 0; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindSecurity; }
  bool OnPdlEvent(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase, const RECT* prcPage, FLOAT fScale,
                  INT nPage, LPVOID pPageInfo) override {
    hooks.push_back({nPdlId, pPdl, pJob, nPhase, *prcPage, fScale, nPage, pPageInfo});
    log.push_back("OnPdlEvent(" + std::to_string(nPhase) + ")");
    return true;
  }
  void ResetForJob() override { log.push_back("ResetForJob"); }
  void SetDocumentText(LPCSTR pszText) override { log.push_back(std::string("SetDocumentText(") + pszText + ")"); }
  bool PrepareForPdl(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase) override {
    log.push_back("PrepareForPdl(" + std::to_string(nPdlId) + "," + std::to_string(nPhase) + ")");
    lastPdl = pPdl;
    lastJob = pJob;
    return bDraws;
  }
  bool PrepareForRaster(CApiPrintJob*, INT, LPVOID) override { return false; }
  bool BuildAndScale(bool, bool, RECT*) override { return false; }
  bool ScaleRect(RECT*) override { return true; }
  bool IsActive() override { return false; }

  bool bDraws = false;
  std::vector<std::string> log;
  std::vector<HookCall> hooks;
  CApiPDL* lastPdl = nullptr;
  CApiPrintJob* lastJob = nullptr;
};

constexpr RECTL kPage{100, 80, 4860, 6934};
BYTE g_pageInfo[8] = {4, 0, 0, 0, 0x80, 0, 0, 0};                  // page 4, no index tab
BYTE g_indexTabInfo[8] = {5, 0, 0, 0, 0x80, 0x20, 0, 0};           // page 5, flag bit 13

// A DEVMODE at dpi x dpi with pdMain and the security blocks asked for: each
// block with its enable word (+20) as given; -1 leaves the block out.
std::vector<BYTE> SecurityDevMode(SHORT dpi, int olderOn, int packageOn) {
  std::vector<BYTE> devmode = mdtest::MakeDevMode();
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmPrintQuality = dpi;
  pDevMode->dmYResolution = dpi;
  size_t at = kDevModeWPublicSize + kMainBlockSize;
  auto add = [&](WORD wId, DWORD cb, int on) {
    if (on < 0) return;
    const PrivateBlockHeader h{kPrivateBlockSignature, wId, 0, kPrivateBlockVersion, 0, cb};
    std::memcpy(devmode.data() + at, &h, sizeof(h));
    const DWORD dwOn = static_cast<DWORD>(on);
    std::memcpy(devmode.data() + at + 20, &dwOn, sizeof(dwOn));
    at += cb;
  };
  add(kBlockIdSecurityWatermark, 64, olderOn);
  add(kBlockIdSecurityPackage, 204, packageOn);
  return devmode;
}

// An emitter on a test job whose feature-set list the test fills; the
// first entry stands for the main feature set.
struct HookRig {
  mdtest::ModelImage image;
  CTestPrintJob job;
  CPointerArray<CApiCommonFeatureSet*> sets;
  CRecordingHookSet main{kFeatureSetKindMain};
  CPdlPclXL pdl;

  explicit HookRig(const std::vector<BYTE>& devmode = SecurityDevMode(600, -1, -1)) {
    image.AddHeader();
    job.printerData.UseImage(image);
    job.printerData.UseDevMode(devmode);
    job.printerData.UseSetup();
    job.pFeatureSets = &sets;
    Add(&main);
    pdl.SetPrintJob(&job);
  }
  void Add(CApiCommonFeatureSet* pSet) {
    CApiCommonFeatureSet** ppCell = sets.Add(0);
    ASSERT_NE(ppCell, nullptr);
    *ppCell = pSet;
  }
  DWORD EnableWord(WORD wBlock) {
    const PrivateBlockHeader* p = job.printerData.FindPrivateBlock(wBlock, 0);
    DWORD v = 0xFFFFFFFFu;
    if (p) std::memcpy(&v, reinterpret_cast<const BYTE*>(p) + 20, sizeof(v));
    return v;
  }
};

void ExpectCall(const HookCall& call, const HookRig& rig, INT phase, LPVOID pageInfo) {
  EXPECT_EQ(call.pdlId, 0);
  EXPECT_EQ(call.pdl, static_cast<const CApiPDL*>(&rig.pdl));
  EXPECT_EQ(call.job, &rig.job);
  EXPECT_EQ(call.phase, phase);
  EXPECT_EQ(std::memcmp(&call.page, &kPage, sizeof(RECT)), 0);
  EXPECT_EQ(call.scale, 0.5f);
  EXPECT_EQ(call.pageNumber, 7);
  EXPECT_EQ(call.pageInfo, pageInfo);
}

// Which feature set the watermark hook and the index-tab hook reach.
TEST(PclXlHooks, WatermarkAndIndexTabHooks) {
  struct Case {
    const char* name;
    std::vector<DWORD> kinds;  // after the main feature set; 99 an empty entry
    bool indexTabHook;         // NotifyPlugInDraw2 instead of NotifyPlugInDraw
    INT phase;
    BYTE blank;                // the page is a blank candidate
    LPVOID pageInfo;
    std::vector<int> called;   // indexes into kinds whose hook is called
  };
  const Case cases[] = {
      {"the main feature set alone", {}, false, 1, 0, g_pageInfo, {}},
      {"watermark, page start", {2}, false, 1, 0, g_pageInfo, {0}},
      {"watermark, page end", {2}, false, 2, 0, nullptr, {0}},
      {"the first of two watermarks", {6, 99, 2, 2}, false, 1, 0, g_pageInfo, {2}},
      {"blank candidate, phases 0 and 1", {2}, false, 0, 1, g_pageInfo, {0}},
      {"blank candidate, phase 1", {2}, false, 1, 1, g_pageInfo, {0}},
      {"blank candidate, phase 2: none", {2}, false, 2, 1, nullptr, {}},
      {"no watermark: a security package is not one", {9}, false, 1, 0, g_pageInfo, {}},
      {"index tab: every kind-11 set", {11, 2, 11}, true, 1, 0, g_indexTabInfo, {0, 2}},
      {"index tab at a blank page end", {11}, true, 2, 1, g_indexTabInfo, {0}},
      {"not an index-tab page", {11}, true, 1, 0, g_pageInfo, {}},
      {"no page information", {11}, true, 2, 0, nullptr, {}},
      {"index-tab hook takes no watermark", {2}, true, 1, 0, g_indexTabInfo, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookRig rig;
    std::vector<std::unique_ptr<CRecordingHookSet>> sets;
    for (DWORD kind : c.kinds) {
      sets.push_back(kind == 99 ? std::unique_ptr<CRecordingHookSet>() : std::make_unique<CRecordingHookSet>(kind));
      rig.Add(sets.back().get());
    }
    rig.pdl.m_bBlankPageCandidate = c.blank;
    const bool result = c.indexTabHook ? rig.pdl.NotifyPlugInDraw2(c.phase, kPage, 0.5f, 7, c.pageInfo)
                                       : rig.pdl.NotifyPlugInDraw(c.phase, kPage, 0.5f, 7, c.pageInfo);
    EXPECT_TRUE(result);
    EXPECT_TRUE(rig.main.calls.empty());
    for (size_t i = 0; i < sets.size(); ++i) {
      if (!sets[i]) continue;
      SCOPED_TRACE(i);
      const bool bCalled = std::find(c.called.begin(), c.called.end(), static_cast<int>(i)) != c.called.end();
      ASSERT_EQ(sets[i]->calls.size(), bCalled ? 1u : 0u);
      if (bCalled) ExpectCall(sets[i]->calls[0], rig, c.phase, c.pageInfo);
    }
    EXPECT_EQ(rig.job.output, "") << "the hooks write nothing themselves";
  }
}

// The security hook: the DEVMODE's security blocks decide whether it runs,
// the package whether it draws at the page end.
TEST(PclXlHooks, SecurityPackageHook) {
  struct Case {
    const char* name;
    int olderOn, packageOn;  // enable words of blocks 60000 and 60003, -1 absent
    bool package;            // a kind-9 set after the main one
    bool draws;              // its PrepareForPdl answer
    INT phase;
    bool result;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"no security block", -1, -1, true, true, 0, false, {}},
      {"the older block switched off", 0, 1, true, true, 0, false, {}},
      {"package block, drawn at the start", -1, 1, true, true, 0, true, {"PrepareForPdl(0,0)", "OnPdlEvent(0)"}},
      {"package block, drawn at the end", -1, 1, true, true, 1, true, {"PrepareForPdl(0,1)", "OnPdlEvent(1)"}},
      {"not drawn: the start still gets the hook", -1, 1, true, false, 0, true,
       {"PrepareForPdl(0,0)", "OnPdlEvent(0)"}},
      {"not drawn: nothing at the end", -1, 1, true, false, 1, true, {"PrepareForPdl(0,1)"}},
      {"a package block switched off is still a block", -1, 0, true, true, 1, true,
       {"PrepareForPdl(0,1)", "OnPdlEvent(1)"}},
      {"the older block on", 1, -1, true, true, 1, true, {"PrepareForPdl(0,1)", "OnPdlEvent(1)"}},
      {"no package in the job", -1, 1, false, true, 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookRig rig(SecurityDevMode(600, c.olderOn, c.packageOn));
    CRecordingPackage package;
    package.bDraws = c.draws;
    if (c.package) rig.Add(&package);
    LPVOID pInfo = c.phase == 0 ? g_pageInfo : nullptr;
    EXPECT_EQ(rig.pdl.NotifyPlugInDraw3(c.phase, kPage, 0.5f, 7, pInfo), c.result);
    EXPECT_EQ(package.log, c.log);
    if (!package.hooks.empty()) {
      ExpectCall(package.hooks[0], rig, c.phase, pInfo);
      EXPECT_EQ(package.lastPdl, static_cast<CApiPDL*>(&rig.pdl));
      EXPECT_EQ(package.lastJob, &rig.job);
    }
    EXPECT_TRUE(rig.main.calls.empty());
  }
  // Without a job there is no DEVMODE to hold a block.
  CPdlPclXL alone;
  EXPECT_FALSE(alone.NotifyPlugInDraw3(0, kPage, 1.0f, 1, g_pageInfo));
}

// The start of the document: security blocks the resolution cannot carry
// are switched off, and the package is made ready with the job's name.
TEST(PclXlHooks, PrepareStartDocChecksTheResolutionAndResetsThePackage) {
  struct Case {
    const char* name;
    SHORT dpi;
    BYTE byQuality;  // the model trait
    LONG quality;    // pdMain's quality mode
    int olderOn, packageOn;
    DWORD olderAfter, packageAfter;  // 0xFFFFFFFF: no block
    bool hookAfter;                  // NotifyPlugInDraw3's answer afterwards
  };
  const DWORD kNone = 0xFFFFFFFFu;
  const Case cases[] = {
      {"600 dpi keeps both blocks", 600, 0, 0, 1, 1, 1, 1, true},
      {"300 dpi switches both off", 300, 0, 0, 1, 1, 0, 0, false},
      {"1200 dpi switches the package off", 1200, 0, 0, -1, 2, kNone, 0, true},
      {"a block already off stays off", 300, 0, 0, 0, -1, 0, kNone, false},
      {"by quality: the model's quality keeps them", 300, 1, 2, 1, 1, 1, 1, true},
      {"by quality: another quality switches them off", 600, 1, 1, 1, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookRig rig(SecurityDevMode(c.dpi, c.olderOn, c.packageOn));
    rig.pdl.m_bSecurityByQuality = c.byQuality;
    rig.pdl.m_lSecurityQuality = 2;
    mdtest::PutMain<LONG>(rig.job.printerData, offsetof(PDMAIN, dwQualityMode), c.quality);
    std::u16string doc = u"Quarterly report";
    rig.job.pszDocumentName = doc.data();
    CRecordingPackage package;
    rig.Add(&package);
    rig.pdl.PrepareStartDoc();
    EXPECT_EQ(rig.EnableWord(kBlockIdSecurityWatermark), c.olderAfter);
    EXPECT_EQ(rig.EnableWord(kBlockIdSecurityPackage), c.packageAfter);
    ASSERT_EQ(package.log.size(), 2u);
    EXPECT_EQ(package.log[0], "ResetForJob");
    EXPECT_EQ(package.log[1].rfind("SetDocumentText(", 0), 0u);
    EXPECT_NE(package.log[1].find("Quarterly report"), std::string::npos) << package.log[1];
    EXPECT_EQ(rig.pdl.NotifyPlugInDraw3(0, kPage, 1.0f, 1, g_pageInfo), c.hookAfter);
  }
}

TEST(PclXlHooks, PrepareStartDocCallsOnlyTheFirstPackage) {
  HookRig rig(SecurityDevMode(600, -1, 1));
  CRecordingHookSet watermark(kFeatureSetKindWatermark);
  CRecordingPackage first, second;
  rig.Add(&watermark);
  rig.Add(&first);
  rig.Add(&second);
  rig.pdl.PrepareStartDoc();
  EXPECT_EQ(first.log.size(), 2u);
  EXPECT_TRUE(second.log.empty());
  EXPECT_TRUE(watermark.calls.empty());

  // The main feature set alone: nothing is called, the check still runs.
  HookRig lone(SecurityDevMode(300, -1, 1));
  lone.pdl.PrepareStartDoc();
  EXPECT_EQ(lone.EnableWord(kBlockIdSecurityPackage), 0u);
  EXPECT_TRUE(lone.main.calls.empty());
  EXPECT_EQ(lone.job.output, "");
}

}  // namespace
