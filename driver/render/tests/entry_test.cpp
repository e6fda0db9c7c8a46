// The rendering core's entry: its exports as the graphics engine loads
// them, the hook table, the PDEV and surface life cycle and the document
// and page hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "../../../framework/tests/debug_switch_support.h"
#include "pdev_test_support.h"
#include "platform/debug.h"
#include "test_state_dir.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/winddi.h"
#include "render/printer.h"

namespace {

using PFN_QUERY = BOOL (*)(DWORD, PVOID, DWORD, PDWORD);
using PFN_ENABLE = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
using PFN_DISABLE = void (*)();

// Reaches the module only through LoadLibraryW and GetProcAddress, so these tests also cover the
// export names. The other suites in this file call CNtKernel directly.
class RenderModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = zv::spooler::DriverDirectory() + u"\\VQUC84RE.DLL";
    std::error_code ec;
    // Overwrites any earlier copy, so the test loads the module as built now. The error_code
    // overload reports a failure through ec instead of throwing.
    std::filesystem::copy_file(std::filesystem::path(ZV_MODULE_DIR) / "VQUC84RE.DLL", zv::fs::ToHostPath(path_),
                               std::filesystem::copy_options::overwrite_existing, ec);
    // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which is why
    // TearDown checks module_ before freeing it.
    ASSERT_FALSE(ec) << ec.message();
    module_ = LoadLibraryW(path_.c_str());
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
    query_ = reinterpret_cast<PFN_QUERY>(GetProcAddress(module_, "DrvQueryDriverInfo"));
    enable_ = reinterpret_cast<PFN_ENABLE>(GetProcAddress(module_, "DrvEnableDriver"));
    disable_ = reinterpret_cast<PFN_DISABLE>(GetProcAddress(module_, "DrvDisableDriver"));
    ASSERT_TRUE(query_ && enable_ && disable_);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  std::u16string path_;
  HMODULE module_ = nullptr;
  PFN_QUERY query_ = nullptr;
  PFN_ENABLE enable_ = nullptr;
  PFN_DISABLE disable_ = nullptr;
};

TEST_F(RenderModuleTest, QueryDriverInfoAnswersUserMode) {
  // Fills the buffer with a marker, so a byte that still reads 0xEE afterwards was not written.
  BYTE buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  DWORD needed = 0;

  SetLastError(0);
  // Three bytes is one short of the DWORD answer. The call has to fail and still report the size
  // needed, 4.
  EXPECT_FALSE(query_(DRVQUERY_USERMODE, buffer, 3, &needed));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  for (BYTE b : buffer) EXPECT_EQ(b, 0xEE) << "a short buffer is left untouched";

  // A null buffer counts as too small even though the size passed with it, 8, would be enough.
  EXPECT_FALSE(query_(DRVQUERY_USERMODE, nullptr, 8, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // With room for 8 bytes only the first 4 may change: the answer is 1 and byte 4 keeps its
  // marker.
  ASSERT_TRUE(query_(DRVQUERY_USERMODE, buffer, 8, &needed));
  DWORD answer = 0;
  std::memcpy(&answer, buffer, 4);
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(buffer[4], 0xEE);

  EXPECT_FALSE(query_(2, buffer, 8, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The needed-size pointer is mandatory, even when the buffer is large enough.
  EXPECT_FALSE(query_(DRVQUERY_USERMODE, buffer, 8, nullptr));
}

TEST_F(RenderModuleTest, EnableDriverHandsOutThirtyHooksInTableOrder) {
  // The order is the table's own and is not sorted by index. Position 7 holds 35, which is
  // INDEX_DrvStartDoc, and position 29 holds 53. Adding or moving a hook means changing this list,
  // the count of 30 and the positions used in HookTableTest.
  const ULONG expected[] = {0, 1, 2, 3, 4, 7, 23, 35, 33, 32, 34, 24, 25, 18, 20,
                            69, 19, 17, 14, 15, 16, 31, 76, 27, 28, 12, 37, 47, 26, 53};
  // Both engine versions must get the same table and the same driver version, 0x30101.
  for (ULONG engineVersion : {ULONG{DDI_DRIVER_VERSION_NT5_01_SP1}, ULONG{DDI_DRIVER_VERSION_NT4}}) {
    DRVENABLEDATA ded{};
    ASSERT_TRUE(enable_(engineVersion, sizeof(ded), &ded));
    EXPECT_EQ(ded.iDriverVersion, 0x30101u);
    // The count is asserted, not just expected, because the loop below reads 30 entries through
    // the pointer.
    ASSERT_EQ(ded.c, 30u);
    ASSERT_NE(ded.pdrvfn, nullptr);
    for (ULONG i = 0; i < 30; ++i) {
      EXPECT_EQ(ded.pdrvfn[i].iFunc, expected[i]) << "entry " << i;
      EXPECT_NE(ded.pdrvfn[i].pfn, nullptr) << "entry " << i;
    }
  }
  DRVENABLEDATA shortData{};
  // Eight bytes cover the two ULONGs in front of the table pointer but not the pointer itself. The
  // call must refuse and leave the count at zero.
  EXPECT_FALSE(enable_(DDI_DRIVER_VERSION_NT5_01_SP1, 8, &shortData));
  EXPECT_EQ(shortData.c, 0u);
  disable_();
}

TEST(HookTableTest, EntriesAreTheHooksOfTheirIndex) {
  // The static table of the library: each index names the hook of that name.
  EXPECT_EQ(g_DrvFunctions[0].pfn, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&CNtKernel::DrvEnablePDEV)));
  // The module test checks the index numbers but only that the pointers are not null. Comparing
  // the first, eighth and last entries with the functions themselves shows up a row that was
  // swapped or shifted.
  EXPECT_EQ(g_DrvFunctions[7].iFunc, static_cast<ULONG>(INDEX_DrvStartDoc));
  EXPECT_EQ(g_DrvFunctions[7].pfn, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&CNtKernel::DrvStartDoc)));
  EXPECT_EQ(g_DrvFunctions[29].pfn,
            reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&CNtKernel::DrvQueryAdvanceWidths)));
}

// ---- Life cycle -------------------------------------------------------------

class EntryLifeCycleTest : public rtest::RenderPrinterTest {
 protected:
  // The baseline is taken after the base class has set up and compared after it has torn down. The
  // device a test opens must be gone by then, and anything the base itself creates in SetUp has to
  // balance out too.
  void SetUp() override {
    rtest::RenderPrinterTest::SetUp();
    surfaces_ = zv::engine::SurfaceCount();
    palettes_ = zv::engine::PaletteCount();
  }
  void TearDown() override {
    rtest::RenderPrinterTest::TearDown();
    EXPECT_EQ(zv::engine::SurfaceCount(), surfaces_);
    EXPECT_EQ(zv::engine::PaletteCount(), palettes_);
    // g_DocState is global, so an injection still queued here would go out with the next test's
    // document. RefusedDocumentFailsCancelledAndKeepsTheQueue leaves one behind on purpose.
    g_DocState.ClearInjections();
  }

  SURFOBJ* Open(std::vector<BYTE>& devmode, CPrinter** ppPrinter) { return OpenDevice(devmode, ppPrinter); }

  // Opens a real spooler job and returns its id, which the tests pass to DrvStartDoc. Zero means
  // failure. The caller closes the job with EndDocPrinter before starting another on the same
  // printer handle.
  DWORD StartSpoolerJob() {
    DOC_INFO_1W info{const_cast<LPWSTR>(u"Letter"), nullptr, nullptr};
    return StartDocPrinterW(hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
  }

  size_t surfaces_ = 0;
  size_t palettes_ = 0;
};

TEST_F(EntryLifeCycleTest, SurfaceIsTheDevicesAndFindsThePdev) {
  std::vector<BYTE> devmode = rtest::BuildDevMode(300, 300, 1, 1);
  CPrinter* pPrinter = nullptr;
  SURFOBJ* pso = Open(devmode, &pPrinter);
  ASSERT_NE(pso, nullptr);
  zv::engine::SurfaceInfo info;
  ASSERT_TRUE(zv::engine::GetSurfaceInfo(pPrinter->m_hSurface, &info));
  EXPECT_TRUE(info.bAssociated);
  EXPECT_EQ(info.flHooks, 0x25FBu);
  EXPECT_EQ(info.iFormat, static_cast<ULONG>(BMF_24BPP));
  EXPECT_EQ(info.size.cx, 2400);
  EXPECT_EQ(info.size.cy, 3400);
  // The surface carries the CPrinter pointer as its device handle, the same pointer that serves as
  // the DHPDEV. The drawing and document hooks get only a SURFOBJ and have to find their printer
  // from it.
  EXPECT_EQ(info.dhsurf, reinterpret_cast<DHSURF>(pPrinter));
  EXPECT_EQ(pso->iType, STYPE_DEVICE);
  EXPECT_EQ(CNtKernel::PrinterFromSurface(pso), pPrinter);

  // A second enable replaces the surface.
  HSURF first = pPrinter->m_hSurface;
  // The lock is released before the surface is replaced, and the fixture's list is emptied with it
  // so that it no longer names the old surface. From here on pso must not be used.
  EngUnlockSurface(pso);
  locked.clear();
  ASSERT_NE(CNtKernel::DrvEnableSurface(reinterpret_cast<DHPDEV>(pPrinter)), nullptr);
  // The old handle no longer resolves, so the second enable deleted the first surface instead of
  // leaking it.
  EXPECT_FALSE(zv::engine::GetSurfaceInfo(first, &info));
}

TEST_F(EntryLifeCycleTest, DocumentsAndPages) {
  std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
  CPrinter* pPrinter = nullptr;
  SURFOBJ* pso = Open(devmode, &pPrinter);
  ASSERT_NE(pso, nullptr);

  // The second round runs on the same surface and PDEV. It passes only if DrvEndDoc resets the
  // state far enough for a new document, with the page count starting again at 1.
  for (int document = 0; document < 2; ++document) {
    const DWORD jobId = StartSpoolerJob();
    ASSERT_NE(jobId, 0u);
    ASSERT_TRUE(CNtKernel::DrvStartDoc(pso, const_cast<LPWSTR>(u"Letter"), jobId));
    EXPECT_TRUE(g_DocState.bDocStarted);
    EXPECT_FALSE(g_DocState.bPageOpen);
    EXPECT_EQ(g_DocState.lRegionCounter, -1);
    // The job pointer and the document-mode flag go together: DrvStartDoc sets both and DrvEndDoc
    // clears both.
    EXPECT_NE(pPrinter->m_pJob, nullptr);
    EXPECT_NE(pPrinter->m_dwFlags & kPrinterFlagDocumentMode, 0u);
    for (ULONG page = 1; page <= 2; ++page) {
      ASSERT_TRUE(CNtKernel::DrvStartPage(pso));
      EXPECT_TRUE(g_DocState.bPageOpen);
      // Nothing is drawn, so the page remains blank, yet DrvSendPage still counts it.
      EXPECT_TRUE(g_DocState.bBlankPage);
      EXPECT_TRUE(CNtKernel::DrvSendPage(pso));
      EXPECT_EQ(g_DocState.ulPageCount, page) << "document " << document;
      EXPECT_FALSE(g_DocState.bPageOpen);
    }
    // The driver's document ends before the spooler job does, the reverse of the order in which
    // they were opened.
    EXPECT_TRUE(CNtKernel::DrvEndDoc(pso, 0));
    EXPECT_FALSE(g_DocState.bDocStarted);
    EXPECT_EQ(pPrinter->m_pJob, nullptr);
    EXPECT_EQ(pPrinter->m_dwFlags & kPrinterFlagDocumentMode, 0u);
    ASSERT_TRUE(EndDocPrinter(hPrinter));
  }
}

TEST_F(EntryLifeCycleTest, ResetCarriesTheJobToTheNewPdev) {
  std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
  CPrinter* pOld = nullptr;
  SURFOBJ* psoOld = Open(devmode, &pOld);
  ASSERT_NE(psoOld, nullptr);
  // A single spooler job spans both PDEVs; its id is used again for the second DrvStartDoc below.
  const DWORD jobId = StartSpoolerJob();
  ASSERT_TRUE(CNtKernel::DrvStartDoc(psoOld, const_cast<LPWSTR>(u"Letter"), jobId));
  ASSERT_TRUE(CNtKernel::DrvStartPage(psoOld));
  ASSERT_TRUE(CNtKernel::DrvSendPage(psoOld));

  std::vector<BYTE> landscape = rtest::BuildDevMode(600, 600, 2, 0);
  CPrinter* pNew = nullptr;
  SURFOBJ* psoNew = Open(landscape, &pNew);
  ASSERT_NE(psoNew, nullptr);
  // A null handle on either side is refused. These calls come before the real reset, so they also
  // show that a refusal does not spoil the one that follows.
  EXPECT_FALSE(CNtKernel::DrvResetPDEV(nullptr, reinterpret_cast<DHPDEV>(pNew)));
  EXPECT_FALSE(CNtKernel::DrvResetPDEV(reinterpret_cast<DHPDEV>(pOld), nullptr));
  ASSERT_TRUE(CNtKernel::DrvResetPDEV(reinterpret_cast<DHPDEV>(pOld), reinterpret_cast<DHPDEV>(pNew)));
  EXPECT_EQ(pNew->m_pJob, pOld->m_pJob);
  ASSERT_NE(pNew->m_pUserDriver, nullptr);

  // The engine disables the old PDEV; the document goes on on the new one.
  CNtKernel::DrvDisableSurface(reinterpret_cast<DHPDEV>(pOld));
  // After the reset both PDEVs hold the same job pointer. Clearing the old one leaves the new PDEV
  // as the only holder before the old PDEV is disabled.
  pOld->m_pJob = nullptr;
  CNtKernel::DrvDisablePDEV(reinterpret_cast<DHPDEV>(pOld));
  // The old PDEV was opened first, so it is the first entry. It has just been disabled by hand and
  // must not stay on the fixture's list.
  pdevs.erase(pdevs.begin());
  // The new PDEV gets its own DrvStartDoc with the same job id, although the old one never had a
  // DrvEndDoc.
  ASSERT_TRUE(CNtKernel::DrvStartDoc(psoNew, const_cast<LPWSTR>(u"Letter"), jobId));
  ASSERT_TRUE(CNtKernel::DrvStartPage(psoNew));
  ASSERT_TRUE(CNtKernel::DrvSendPage(psoNew));
  EXPECT_TRUE(CNtKernel::DrvEndDoc(psoNew, 0));
  EXPECT_TRUE(EndDocPrinter(hPrinter));
}

TEST_F(EntryLifeCycleTest, QueuedInjectionsAreSentAtTheStartOfTheDocument) {
  std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
  CPrinter* pPrinter = nullptr;
  SURFOBJ* pso = Open(devmode, &pPrinter);
  ASSERT_NE(pso, nullptr);
  const BYTE data[] = {1, 2, 3};
  // The injections are queued before any document exists, one with three bytes and one with no
  // data at all. Both must be accepted.
  ASSERT_TRUE(g_DocState.QueueInjection(7, data, sizeof(data)));
  ASSERT_TRUE(g_DocState.QueueInjection(8, nullptr, 0));
  const DWORD jobId = StartSpoolerJob();
  ASSERT_TRUE(CNtKernel::DrvStartDoc(pso, const_cast<LPWSTR>(u"Letter"), jobId));
  // Head and tail must both be cleared; a tail left behind would point at an entry that is no
  // longer in the list.
  EXPECT_EQ(g_DocState.pInjectHead, nullptr);
  EXPECT_EQ(g_DocState.pInjectTail, nullptr);
  EXPECT_TRUE(CNtKernel::DrvEndDoc(pso, 0));
  EndDocPrinter(hPrinter);
}

// The colour-adjustment flag is decided once the start-of-document record
// has given the job the document's name and DEVMODE: the printer's stored
// settings (colour, no name) would say yes each time.
TEST_F(EntryLifeCycleTest, ColourAdjustmentFollowsTheDocumentsRecord) {
  rtest::ModelOptions colour;
  colour.dwFlags190 = 1;
  WriteModel(rtest::BuildModel(colour));
  std::vector<BYTE> list(1728, 0);
  // Only the first int of the 1728-byte list is set; the rest stays zero.
  const int kSet = 1;
  std::memcpy(list.data(), &kSet, 4);
  ASSERT_EQ(SetPrinterDataW(hPrinter, u"ZVColorData2", REG_BINARY, list.data(), static_cast<DWORD>(list.size())),
            static_cast<DWORD>(ERROR_SUCCESS));
  struct Case {
    const char16_t* name;
    WORD wColorMode;
    BOOL bExpected;
  };
  // The first case is the plain yes. The second changes only the colour mode and the third only
  // the document name, and either change alone turns the answer to no.
  for (const Case& c : {Case{u"Report", 0, TRUE}, Case{u"Report", 2, FALSE}, Case{u"XNR_CO_COLOR_TABLE", 0, FALSE}}) {
    std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 1);
    rtest::PutMain<WORD>(devmode, 408, c.wColorMode);
    CPrinter* pPrinter = nullptr;
    SURFOBJ* pso = Open(devmode, &pPrinter);
    ASSERT_NE(pso, nullptr);
    const DWORD jobId = StartSpoolerJob();
    // Starts from the opposite of the expected value, so the check passes only if DrvStartDoc
    // really writes the flag. For the first case that is FALSE before and TRUE after.
    g_DocState.bColorAdjust = !c.bExpected;
    ASSERT_TRUE(CNtKernel::DrvStartDoc(pso, const_cast<LPWSTR>(c.name), jobId));
    EXPECT_EQ(g_DocState.bColorAdjust, c.bExpected) << "colour mode " << c.wColorMode;
    EXPECT_TRUE(CNtKernel::DrvEndDoc(pso, 0));
    EndDocPrinter(hPrinter);
  }
}

TEST_F(EntryLifeCycleTest, RefusedDocumentFailsCancelledAndKeepsTheQueue) {
  std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
  CPrinter* pPrinter = nullptr;
  SURFOBJ* pso = Open(devmode, &pPrinter);
  ASSERT_NE(pso, nullptr);
  // This entry is the witness for the last check: a refused start must not use up the queue.
  ASSERT_TRUE(g_DocState.QueueInjection(7, "x", 1));
  SURFOBJ orphan{};  // a surface without a PDEV
  SetLastError(0);
  EXPECT_FALSE(CNtKernel::DrvStartDoc(&orphan, nullptr, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
  EXPECT_NE(g_DocState.pInjectHead, nullptr);
}

TEST_F(EntryLifeCycleTest, DrawingHooksRecordIntoTheSurfacesPdev) {
  std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
  CPrinter* pPrinter = nullptr;
  SURFOBJ* pso = Open(devmode, &pPrinter);
  ASSERT_NE(pso, nullptr);
  RECTL rc{0, 0, 10, 10};
  EXPECT_TRUE(CNtKernel::DrvBitBlt(pso, nullptr, nullptr, nullptr, nullptr, &rc, nullptr, nullptr, nullptr, nullptr,
                                   0xF0F0));
  EXPECT_TRUE(CNtKernel::DrvLineTo(pso, nullptr, nullptr, 0, 0, 5, 5, &rc, 0x0D0D));
  EXPECT_EQ(pPrinter->m_cbRecordFill, 96u + 60u);
  EXPECT_FALSE(CNtKernel::DrvPaint(pso, nullptr, nullptr, nullptr, 0x0D0D)) << "a paint needs its clip";
  EXPECT_EQ(pPrinter->m_cbRecordFill, 96u + 60u);
}

}  // namespace

namespace {

// The hooks' trace lines carry the entry layer's prefix. A source file reads
// the debug switch once, so the check runs in a child started with it on.
TEST(EntryTrace, HookScopesCarryTheEntryPrefix) {
  // The switch must be on before the child starts and goes off again before the check, so later
  // tests run without it. The filter has to match the suite name of the child test below.
  zvtest::SetDebugSwitch(true);
  const int status = zvtest::RunSelfInChild("EntryTraceChild.*");
  zvtest::SetDebugSwitch(false);
  EXPECT_EQ(status, 0);
}

TEST(EntryTraceChild, Lines) {
  // In an ordinary run the switch may be off and there would be no lines to check, so the test
  // skips itself instead of failing.
  if (!std::getenv("ZV_TEST_STATE_INHERIT")) GTEST_SKIP() << "run by EntryTrace.HookScopesCarryTheEntryPrefix";
  zv::debug::ScopedCapture capture;
  // A null surface is enough: the call is refused, but its scope still traces entry and exit.
  EXPECT_FALSE(CNtKernel::DrvStartDoc(nullptr, nullptr, 0));
  const std::vector<std::string> lines = capture.Take();
  // At least two lines are required so that front and back are different lines. More may come
  // between them.
  ASSERT_GE(lines.size(), 2u);
  // Searching backwards from position 0 can only match at the start of the line, so this is a
  // prefix test.
  EXPECT_EQ(lines.front().rfind("Jt UMCore: Enter", 0), 0u) << lines.front();
  EXPECT_NE(lines.front().find("CNtKernel::DrvStartDoc()"), std::string::npos);
  EXPECT_EQ(lines.back().rfind("Jt UMCore: Leave", 0), 0u) << lines.back();
}

}  // namespace
