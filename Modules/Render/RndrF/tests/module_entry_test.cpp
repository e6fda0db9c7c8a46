// The exports of VQRF84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/pdl_module_api.h"
#include "module_library_test_support.h"

namespace {

// The module file, its folder and the device names that the base fixture gets; the tests below
// share this one setup.
constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade RF-1 DN", u"Render Laser", u"VQRF84RE.DLL", ZV_MODULE_DIR,
                                            "Render"};

class RenderModuleEntryTest : public zvtest::ModuleLibraryTest {
 protected:
  RenderModuleEntryTest() : ModuleLibraryTest(kSetup) {}
};

TEST_F(RenderModuleEntryTest, GetClassByNameAndInterfaceVersion) {
  // A row holds a class name, the interface version asked for, whether an object must come back,
  // and the expected message, if one is checked. Letter case is ignored, but the whole name must
  // match: the shorter "CRndr" and the longer "CRndrFControlSets" are both refused. Asking for 13
  // where the module has 14 fails and reports both numbers, as 0.13 and 0.14.
  ExpectGetClass<CApiRender>(
      {
          {"CRndrF", 14, true, nullptr},
          {"crndrf", 14, true, nullptr},
          {"CRndrFControlSets", 14, false, nullptr},
          {"CRndr", 14, false, nullptr},
          {nullptr, 14, false, nullptr},
          {"CRndrF", 13, false, u"Driver Version:\t0.13\nModule Version:\t0.14"},
      },
      [](CApiRender* pRender) {
        // A fresh renderer: its own operations answer through the interface.
        EXPECT_EQ(pRender->SetRenderIndex(3), pRender);
        EXPECT_EQ(pRender->GetRenderIndex(), 3);
        EXPECT_FALSE(pRender->TestAndClearDirty());
        // Testing also resets the flag, so one SetDirty gives exactly one true answer and the
        // second test reads false.
        EXPECT_EQ(pRender->SetDirty(), pRender);
        EXPECT_TRUE(pRender->TestAndClearDirty());
        EXPECT_FALSE(pRender->TestAndClearDirty());
        EXPECT_EQ(pRender->GetColorTable(), nullptr);
        EXPECT_EQ(pRender->MixToRop(13), 0);
        EXPECT_EQ(pRender->ClassifyClip(nullptr, nullptr), 0);
        EXPECT_FALSE(pRender->NeedsRenderFallback(nullptr, nullptr));
        EXPECT_EQ(pRender->Reserved17(nullptr, nullptr), 0);
        EXPECT_EQ(pRender->Reserved32(nullptr, nullptr, nullptr), 0);
        // Both calls return true for a null event, so true here does not mean that anything was
        // drawn.
        EXPECT_TRUE(pRender->RenderScanLines(nullptr));
        EXPECT_TRUE(pRender->RenderStrokeAndFillPath(nullptr));
        pRender->DevModeChanged();  // without a job: nothing
      });
}

// The image services answer through the interface of the loaded module:
// each slot reaches its own service.
TEST_F(RenderModuleEntryTest, ImageServicesAnswerThroughTheInterface) {
  // The test owns this object and deletes it at the end.
  auto* r = static_cast<CApiRender*>(getClass_("CRndrF", 14));
  ASSERT_NE(r, nullptr);
  const BYTE run[] = {0x41, 0x41, 0x41, 0x42};
  BYTE out[64] = {};
  // Each run becomes a count less one, then the byte: three 0x41 give 02 41, the single 0x42 gives
  // 00 42.
  ASSERT_EQ(r->CompressRunLength(run, 4, out), 4);
  EXPECT_EQ(std::vector<BYTE>(out, out + 4), (std::vector<BYTE>{0x02, 0x41, 0x00, 0x42}));
  // PackBits stores a run of n as the signed byte 1 - n, so three equal bytes start with -2, which
  // is 0xFE.
  ASSERT_EQ(r->CompressPackBits(run, 3, out), 2);
  EXPECT_EQ(out[0], 0xFE);
  const BYTE seed[4] = {};
  // A row equal to its seed row has no differences to store, hence length 0.
  EXPECT_EQ(r->CompressDeltaRow(seed, seed, 4, out), 0);
  const DWORD masks565[] = {0xF800, 0x07E0, 0x001F};
  EXPECT_EQ(r->GetRgb16Layout(BI_BITFIELDS, masks565), 2);
  EXPECT_EQ(r->GetRgb32Layout(BI_RGB, masks565), 3);
  // Width and height are passed by pointer and come back swapped. The source rows are padded to
  // four bytes, so 3 x 2 pixels take 8 bytes; the turned image has three such rows, 12 bytes.
  INT w = 3, h = 2;
  const BYTE image[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  BYTE turned[12] = {};
  EXPECT_TRUE(r->RotateImage90(image, &w, &h, 8, turned, 2));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(r->ShouldClipImage(0, 0, 10, 10, nullptr), nullptr);

  // A white band halftones to set bits, a black one to cleared bits.
  BYTE grey[2 * 12];
  std::memset(grey, 0xFF, 12);
  std::memset(grey + 12, 0, 12);
  BYTE bits[2 * 4];
  // 0x55 mixes set and clear bits, so neither expected value can be left over from the fill.
  std::memset(bits, 0x55, sizeof(bits));
  HalftoneRequest req{grey, bits, 8, 1, 10, 2, 0, 0};
  ASSERT_TRUE(r->HalftoneImage(&req));
  EXPECT_EQ(bits[0], 0xFF);
  // Ten pixels end two bits into the second byte, so only its top two bits are compared. The next
  // row starts at byte 4.
  EXPECT_EQ(bits[1] & 0xC0, 0xC0);
  EXPECT_EQ(bits[4], 0x00);
  EXPECT_FALSE(r->HalftoneImage(nullptr));

  // The DCT encoder: a 8 x 8 grey image gives a stream from SOI to EOI.
  const BYTE flat[64] = {};
  r->InitDctEncoder(8, 8, 1, nullptr, nullptr, nullptr, 1.0f, nullptr, nullptr, 0);
  std::vector<BYTE> stream(2 * 64 + 1280);
  const INT n = r->DctEncode(flat, 64, stream.data(), static_cast<INT>(stream.size()));
  // Guards the reads at n - 2 and n - 1 below.
  ASSERT_GT(n, 4);
  EXPECT_EQ(stream[0], 0xFF);
  EXPECT_EQ(stream[1], 0xD8);
  EXPECT_EQ(stream[n - 2], 0xFF);
  EXPECT_EQ(stream[n - 1], 0xD9);

  BYTE* pJpeg = nullptr;
  const BYTE rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  // The encoder allocates the buffer and the caller releases it with free, so module and caller
  // must use the same C heap.
  const DWORD cb = r->JpegEncodeRgb(2, 2, rgb, &pJpeg);
  EXPECT_GT(cb, 0u);
  ASSERT_NE(pJpeg, nullptr);
  EXPECT_EQ(pJpeg[0], 0xFF);
  std::free(pJpeg);
  delete r;
}

TEST_F(RenderModuleEntryTest, InstallQueryAndRemove) {
  const ULONGLONG version = mgr_->GetFileVersion(ModulePath().c_str());
  ModuleAttributes attr{};
  // Without a record the query still succeeds and fills in the path and file version; only the
  // state tells that nothing is installed.
  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(std::u16string(attr.szModulePath), ModulePath());
  EXPECT_EQ(attr.bStandard, 1);
  EXPECT_EQ(attr.ullFileVersion, version);
  EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);

  ASSERT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
  ModuleRecord record{};
  ASSERT_TRUE(Stored(1, &record));
  EXPECT_EQ(record.dwSize, kModuleRecordSize);
  EXPECT_STREQ(record.szModuleFile, "VQRF84RE.DLL");
  EXPECT_STREQ(record.szFilePattern, "VQRF84RE.DLL");
  EXPECT_STREQ(record.szFeatureSetClass, "CRndrF");
  EXPECT_STREQ(record.szControlSetClass, "CRndrFControlSets");
  EXPECT_EQ(record.dwKind, 1224u);
  EXPECT_EQ(record.dwFlags, 0x300u);
  EXPECT_EQ(record.dwReserved1, 0u);
  EXPECT_EQ(record.ullFileVersion, version);
  EXPECT_EQ(record.wPrivateDataId, 100);
  EXPECT_EQ(record.wPrivateDataSubId, 0);
  EXPECT_EQ(record.dwReserved2, 0u);

  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateActive);
  EXPECT_EQ(attr.ullRecordVersion, version);
  // The record stays in place, but with the standard flag alone instead of the installed 0x300 the
  // module counts as inactive.
  record.dwFlags = kModuleFlagStandard;
  Write(1, record);
  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateInactive);

  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusOk);
  EXPECT_FALSE(Record(1, &record));
  // A second removal finds nothing and says so instead of returning Ok.
  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);
}

TEST_F(RenderModuleEntryTest, InstallReusesTheRendererNumberOrTakesTheFirstFree) {
  // Each list gives the kinds of the records already stored, numbered from 1, then the number the
  // install must use. In {7, 1224, 9} the renderer's own kind sits at 2, so 2 is overwritten
  // rather than 4 added.
  ExpectInstallNumbers(
      {
          {"no records", {}, 1},
          {"after another render record", {7}, 2},
          {"over an older renderer record", {7, 1224, 9}, 2},
      },
      1224u);
}

TEST_F(RenderModuleEntryTest, CommandResultsOnTheirOwn) {
  // A fatal failure inside a helper only leaves that helper; this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(ExpectOlderManagerStoresThePattern("VQRF60_%s.dll"));
  ModuleRecord record{};
  ClearRecords();

  SetPlugInsOn(false);
  // With plug-ins off, the export and the install command both return 1 and store no record, so
  // the removal after them finds none.
  EXPECT_EQ(install_(&*mgr_, 0), 1u);
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), 1u);
  EXPECT_FALSE(Record(1, &record));
  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), 0xFFFFu);
  DWORD size = 0;
  EXPECT_EQ(command_(603, &*mgr_, 0, &size), kModuleStatusUnknownCommand);
  EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, &size), kModuleStatusUnknownCommand);
  EXPECT_EQ(command_(0, &*mgr_, 0, &size), kModuleStatusUnknownCommand);
}

}  // namespace
