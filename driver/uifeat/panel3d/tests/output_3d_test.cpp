// The output-device picture's decisions: cameras by model, the highlight
// masks of output bins, mailbox trays and the default tray; and the
// picture object over the 3-D drawer stand-in: the masks and camera calls
// it sends, its cache names, values and file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/modeldata/record.h"
#include "platform/fs.h"
#include "platform/strings.h"
#include "uifeat/output_3d.h"
#include "uifeat/panel_3d.h"
#include "view3d_fixture.h"

using zv::uifeat::BinHighlight;
using zv::uifeat::OutputT;

namespace {
constexpr DWORD T = zv::uifeat::kOutputHighlightT;
constexpr DWORD Bit(unsigned k) { return 1u << k; }
}  // namespace

TEST(Output3D, BinMasksByIdAndModel) {
  struct Case {
    WORD id;
    DWORD cls, family;
    WORD staple;
    DWORD mask;
  };
  const Case cases[] = {
      {34, 1, 3, 0, OutputT(2)},  {34, 3, 58, 0, OutputT(2)}, {74, 2, 10, 0, OutputT(2)},
      {1, 3, 58, 0, OutputT(12)}, {1, 3, 57, 0, Bit(18)},     {1, 2, 92, 0, OutputT(12)},
      {1, 2, 91, 0, Bit(18)},     {4, 2, 17, 0, OutputT(1)},  {4, 2, 18, 0, Bit(20)},
      {16, 3, 56, 0, Bit(24)},    {24, 3, 55, 0, OutputT(0)}, {25, 1, 1, 0x0301, OutputT(1)},
      {63, 1, 1, 0x0201, OutputT(0)}, {25, 1, 1, 0x0302, OutputT(0)}, {73, 1, 1, 0, Bit(16)},
      {75, 1, 1, 0, OutputT(13)}, {39, 1, 1, 0, OutputT(7)},  {20, 1, 1, 0, Bit(18)},
      {21, 1, 1, 0, Bit(22)},     {11, 1, 1, 0, Bit(21)},     {45, 1, 1, 0, Bit(19)},
      // Bins without a row send 0.
      {0, 1, 1, 0, 0},            {7, 1, 1, 0, 0},            {76, 1, 1, 0, 0},
      {0xFFFF, 2, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bin " << c.id << " on " << c.cls << "/" << c.family);
    DWORD m = 0xDEAD;
    EXPECT_EQ(zv::uifeat::OutputBinMaskFor(c.id, c.cls, c.family, c.staple, &m), BinHighlight::kMask);
    EXPECT_EQ(m, c.mask);
  }
  for (WORD id : {18, 26, 27, 61, 62}) {
    EXPECT_EQ(zv::uifeat::OutputBinMaskFor(id, 1, 1, 0, nullptr), BinHighlight::kMailbox) << id;
    EXPECT_TRUE(zv::uifeat::IsMailboxBin(id));
  }
  for (WORD id : {19, 23, 47}) EXPECT_EQ(zv::uifeat::OutputBinMaskFor(id, 1, 1, 0, nullptr), BinHighlight::kDefaultTray);
}

TEST(Output3D, MailboxFlagsAndMasks) {
  struct Case {
    const char* what;
    DWORD cls, family;
    std::vector<WORD> kinds;
    WORD n;
    bool mailboxBit;
    bool call;
    DWORD mask;
  };
  const Case cases[] = {
      {"flag B, number 3", 2, 10, {}, 3, true, true, OutputT(5)},
      {"mailbox bit clear", 2, 10, {}, 0, false, true, T},
      {"flag D after kind 44, number 2", 1, 46, {44, 8}, 2, true, true, OutputT(13)},
      {"flag D cleared by a later 44", 1, 46, {8, 44}, 2, true, true, OutputT(6)},
      {"flag A by kind 11", 1, 3, {11}, 1, true, true, OutputT(2)},
      {"flag A cleared by kind 12", 1, 3, {11, 12}, 1, true, true, OutputT(1)},
      {"family 4 always A", 1, 4, {}, 7, true, true, OutputT(8)},
      {"family 5, kind 12 sets A", 1, 5, {12}, 9, true, true, OutputT(10)},
      {"flag E, number 4", 1, 12, {}, 4, true, true, OutputT(0)},
      {"flag E, number 2 has no E value", 1, 12, {}, 2, true, true, OutputT(2)},
      {"flag C without D, number 0", 3, 58, {}, 0, true, true, OutputT(4)},
      {"no flag, number 0 with the bit", 1, 1, {}, 0, true, true, OutputT(0)},
      {"number 12", 1, 1, {}, 12, true, true, OutputT(13)},
      {"number 15", 2, 10, {}, 15, true, true, OutputT(15)},
      {"number 16: no call", 1, 1, {}, 16, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zv::uifeat::MailboxFlags f = zv::uifeat::MailboxFlagsFor(c.cls, c.family, c.kinds);
    DWORD m = 0xDEAD;
    EXPECT_EQ(zv::uifeat::MailboxMaskFor(c.n, c.mailboxBit, f, &m), c.call);
    if (c.call) {
      EXPECT_EQ(m, c.mask);
    }
  }
  // The flags are exclusive in their order: A and E before B, B before C.
  const zv::uifeat::MailboxFlags b = zv::uifeat::MailboxFlagsFor(1, 20, {});
  EXPECT_TRUE(b.B);
  EXPECT_FALSE(b.C);
  const zv::uifeat::MailboxFlags a = zv::uifeat::MailboxFlagsFor(1, 4, {});
  EXPECT_TRUE(a.A);
  EXPECT_FALSE(a.B || a.C);
}

TEST(Output3D, DefaultTrayMasks) {
  EXPECT_EQ(zv::uifeat::DefaultTrayMasks(1, 3, {}), std::vector<DWORD>{OutputT(0)});
  EXPECT_EQ(zv::uifeat::DefaultTrayMasks(2, 10, {10}), std::vector<DWORD>{OutputT(0)});
  // Families 5 and 13: one call an installed option of kind 10, 11 or 12.
  EXPECT_EQ(zv::uifeat::DefaultTrayMasks(1, 5, {3, 10, 12}), (std::vector<DWORD>{OutputT(2), OutputT(0)}));
  EXPECT_TRUE(zv::uifeat::DefaultTrayMasks(1, 13, {3, 4}).empty());
}

TEST(Output3D, CamerasByModel) {
  struct Case {
    DWORD cls, family;
    bool entry, left, distance;
    float f;
    bool camera;
    float f1, f2, f3;
  };
  const Case cases[] = {
      {2, 2, true, true, false, 0.0f, false, 0, 0, 0},      {2, 13, true, false, false, 0.0f, true, 3.15f, 30, 53},
      {2, 32, true, false, false, 0.0f, true, 3.7f, 25, 53}, {2, 39, true, true, true, 2.8f, false, 0, 0, 0},
      {2, 1, false, false, false, 0, false, 0, 0, 0},         {2, 12, false, false, false, 0, false, 0, 0, 0},
      {1, 8, false, false, false, 0, false, 0, 0, 0},         {1, 101, false, false, false, 0, false, 0, 0, 0},
      {1, 46, true, true, true, 2.6f, false, 0, 0, 0},        {1, 100, true, false, true, 2.0f, false, 0, 0, 0},
      {1, 16, true, true, true, 1.5f, false, 0, 0, 0},        {3, 58, true, true, true, 2.8f, false, 0, 0, 0},
      {3, 60, false, false, false, 0, false, 0, 0, 0},        {3, 83, true, false, true, 1.5f, false, 0, 0, 0},
      {4, 1, false, false, false, 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << "/" << c.family);
    zv::uifeat::OutputCamera cam;
    ASSERT_EQ(zv::uifeat::OutputCameraFor(c.cls, c.family, &cam), c.entry);
    if (!c.entry) continue;
    EXPECT_EQ(cam.bLeft, c.left);
    EXPECT_EQ(cam.bDistance, c.distance);
    EXPECT_FLOAT_EQ(cam.fDistance, c.f);
    EXPECT_EQ(cam.bCamera, c.camera);
    EXPECT_FLOAT_EQ(cam.f1, c.f1);
    EXPECT_FLOAT_EQ(cam.f2, c.f2);
    EXPECT_FLOAT_EQ(cam.f3, c.f3);
  }
}

// ---- The object over the 3-D drawer stand-in ----------------------------------------


namespace {

using zv::uifeat::COutput3D;

// The collection the picture takes its printer data from.
class PrinterCollection : public CApiCtrlSetCollection {
 public:
  CApiPrinterData* pData = nullptr;
  void SetModuleIndex(INT) override {}
  INT GetModuleIndex() override { return 0; }
  INT GetCount(DWORD) override { return 0; }
  void SetUIManager(CApiUIManager*) override {}
  CApiControlSet* GetControlSet(INT, DWORD) override { return nullptr; }
  CApiUIManager* GetUIManager() override { return nullptr; }
  bool SetPrinterData(CApiPrinterData* p) override {
    pData = p;
    return true;
  }
  CApiPrinterData* GetPrinterData() override { return pData; }
  bool CheckPrivateData(CApiPrinterData*) override { return true; }
  void VerifyPrivateData(DWORD) override {}
  bool OnUIManagerReady(CApiPrinterData*) override { return true; }
  void DevModeChanged(CApiPrinterData*) override {}
  void PrivateDataChanged(DWORD) override {}
  void InvalidateDevMode() override {}
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  bool ConvertPrivateData(CApiPrinterData*, DEVMODEW*, DEVMODEW*) override { return false; }
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }
};

// A model of the device class and family with output bins of the given ids,
// one finisher, one paper source and device options of the given kinds
// (the installed ones in the setup's option word).
class Output3DObjectTest : public Panel3DTest {
 protected:
  struct Option {
    WORD kind;
    bool installed;
  };
  void UseOutputModel(DWORD dwClass, DWORD dwFamily, const std::vector<WORD>& binIds,
                      const std::vector<Option>& options = {}) {
    image = mdtest::ModelImage();
    const size_t h = image.AddHeader();
    if (dwFamily < 16) {
      image.Put<DWORD>(h + 194, (dwClass << 5) | (dwFamily << 9));
    } else {
      image.Put<DWORD>(h + 194, dwClass << 5);
      image.Put<DWORD>(h + 198, 1u << 30);
      image.Put<WORD>(h + 250, static_cast<WORD>(dwFamily));
    }
    DWORD installed = 0;
    for (size_t i = 0; i < options.size(); ++i) {
      const size_t at = image.Add(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i), MD_DEVICE_OPTION_SIZE);
      image.Put<WORD>(at + 12, options[i].kind);
      if (options[i].installed) installed |= 1u << i;
    }
    image.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
    for (size_t i = 0; i < binIds.size(); ++i) {
      const size_t at = image.Add(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i), MD_OUTPUT_BIN_SIZE);
      image.Put<WORD>(at + 14, binIds[i]);
    }
    image.Add(MD_SECTION_FINISHER, 0, MD_FINISHER_SIZE);
    pd->UseImage(image);
    pd->setup.dwInstalledOptions = installed;
    UseSource(14);
  }
  void UseTray(WORD tray, WORD mailbox = 0, WORD staple = 0) {
    mdtest::PutMain<WORD>(*pd, 404, tray);
    mdtest::PutMain<WORD>(*pd, 402, mailbox);
    mdtest::PutMain<WORD>(*pd, 430, staple);
  }
  std::unique_ptr<COutput3D> Make(RECT rc = RECT{0, 0, 190, 180}) {
    collection.SetPrinterData(pd.get());
    return std::make_unique<COutput3D>(Page(), nullptr, &collection, rc);
  }
  std::vector<std::string> Highlights() { return Only(Calls(), {"RX3Da_SetHighlight"}); }
  void ForgetCache() {
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    pd->DeletePrinterRegData("Output3DHighLight");
  }
  PrinterCollection collection;
};

std::string HighlightCall(DWORD previous, DWORD mask) {
  return "RX3Da_SetHighlight(window," + std::to_string(previous) + "," + std::to_string(mask) + ")";
}

// The masks a build sends for the job's output tray, through the drawer.
TEST_F(Output3DObjectTest, TheTraysBinLightsItsMask) {
  struct Case {
    const char* what;
    DWORD c, f;
    WORD bin, mailbox;
    std::vector<Option> options;
    std::vector<DWORD> masks;  // the highlight calls, in order
  };
  const Case cases[] = {
      {"bin 34, any model", 1, 3, 34, 0, {}, {OutputT(2)}},
      {"bin 34, another model", 2, 40, 34, 0, {}, {OutputT(2)}},
      {"bin 1, class 3 family 58", 3, 58, 1, 0, {}, {OutputT(12)}},
      {"bin 1, class 3 family 57", 3, 57, 1, 0, {}, {Bit(18)}},
      {"bin 26, mailbox 3, class 2 family 10 (B)", 2, 10, 26, COutput3D::kMailboxChosen | 3, {}, {OutputT(5)}},
      {"bin 26, no mailbox chosen", 2, 10, 26, 3, {}, {T}},
      {"bin 18, mailbox 2, class 1 family 46 (D)", 1, 46, 18, COutput3D::kMailboxChosen | 2,
       {{44, true}, {8, true}}, {OutputT(13)}},
      {"bin 18, mailbox 2, class 1 family 46, kind 44 last", 1, 46, 18, COutput3D::kMailboxChosen | 2,
       {{8, true}, {44, true}}, {OutputT(6)}},
      {"mailbox 16: no call", 2, 10, 26, COutput3D::kMailboxChosen | 16, {}, {}},
      {"bin 19: the default tray, class 1 family 5", 1, 5, 19, 0, {{10, true}, {11, false}, {12, true}},
       {OutputT(2), OutputT(0)}},
      {"bin 7: mask 0", 1, 3, 7, 0, {}, {0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    UsePrinter(u"VQ3M84RE.DLL");
    ForgetCache();
    UseOutputModel(k.c, k.f, {2, k.bin, 3}, k.options);
    UseTray(1, k.mailbox);
    ClearLog();
    auto out = Make();
    ASSERT_EQ(out->Build(), 1);
    ASSERT_NE(out->Mode(), 0u);
    ASSERT_TRUE(out->HasOutputBinTable());
    EXPECT_EQ(out->CurrentBinId(), k.bin);
    std::vector<std::string> want;
    DWORD previous = 0;
    for (DWORD m : k.masks) {
      want.push_back(HighlightCall(previous, m));
      previous = m;
    }
    EXPECT_EQ(Highlights(), want);
    ASSERT_NE(out->GetBitmap(), nullptr);
    EXPECT_TRUE(zv::uifeat::CheckBitmapStream(out->GetBitmap(), out->GetBitmapSize(), 190, 180, nullptr));
    // A mailbox of 16 or more sends nothing: the previous mask stays.
    if (k.masks.empty()) {
      EXPECT_EQ(out->MaskSent(), 0u);
    }
  }
}

// The picture's set-up: white and the second colour, the camera of the
// model (turned left only; the camera's three values alone), option 16.
TEST_F(Output3DObjectTest, TheCameraOfTheModel) {
  struct Case {
    DWORD c, f;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {2, 2, {"RX3Da_ShowLeftSide(window)"}},
      {2, 13, {"RX3Da_SetCamera(window,3.15,30.00,53.00)"}},
      {2, 20, {"RX3Da_SetCamera(window,3.70,25.00,53.00)"}},
      {1, 5, {"RX3Da_ShowLeftSide(window)", "RX3Da_SetDistance(window,2.60)"}},
      {1, 1, {"RX3Da_SetDistance(window,1.60)"}},
      {1, 8, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.c) + "/" + std::to_string(k.f));
    UsePrinter(u"VQ3M84RE.DLL");
    ForgetCache();
    UseOutputModel(k.c, k.f, {1});
    UseTray(0);
    ClearLog();
    auto out = Make();
    ASSERT_EQ(out->Build(), 1);
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(Only(calls, {"RX3Da_ShowLeftSide", "RX3Da_SetDistance", "RX3Da_SetCamera"}), k.calls);
    const std::vector<std::string> colours = Only(calls, {"RX3Da_SetColor", "RX3Da_SetOption"});
    EXPECT_EQ(colours, (std::vector<std::string>{"RX3Da_SetColor(window,1,0xFFFFFF)", "RX3Da_SetColor(window,2,0xB4E119)",
                                                 "RX3Da_SetOption(window,16)"}));
  }
}

// Two printers of one model word: the first build of each makes the next
// free cache name (Output1, Output2); the values and the file hold the
// picture; a build whose options and highlighted bin match the cache uses
// its file and renders nothing; another tray renders again.
TEST_F(Output3DObjectTest, TheCacheNamesValuesAndFile) {
  const std::u16string first = zvtest::DriverFolderFile(u"Panel3DOutput1.bmp");
  const std::u16string second = zvtest::DriverFolderFile(u"Panel3DOutput2.bmp");
  std::error_code ec;
  for (const auto& f : {first, second}) std::filesystem::remove_all(zv::fs::ToHostPath(f), ec);
  UsePrinter(u"VQ3M84RE.DLL");
  ForgetCache();
  UseOutputModel(1, 3, {2, 34, 3});
  UseTray(1);
  std::vector<BYTE> picture;
  {
    auto out = Make();
    ASSERT_EQ(out->Build(), 1);
    ASSERT_NE(out->GetBitmap(), nullptr);
    picture.assign(out->GetBitmap(), out->GetBitmap() + out->GetBitmapSize());
    EXPECT_EQ(zv::Utf8ToUtf16(out->CacheFileName()), first);
    EXPECT_EQ(UserDword("Output3DBmpSize"), static_cast<long long>(picture.size()));
    DWORD highlight = 0, cb = 4;
    ASSERT_TRUE(pd->GetPrinterRegData("Output3DHighLight", &highlight, &cb));
    EXPECT_EQ(highlight, 34u);
    std::ifstream in(zv::fs::ToHostPath(first), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.end()), picture);
  }
  // The same settings again: the file's picture, no render. (The picture's
  // option bits are 0 here, which the save never writes, as its stored copy
  // starts at 0: a cache without them is not used. They are stored as an
  // earlier picture with other bits would have left them.)
  {
    EXPECT_EQ(UserDword("Output3DOptions"), -1);
    const DWORD zero = 0;
    ASSERT_TRUE(pd->SetUserReg("Output3DOptions", &zero, REG_DWORD, 4));
    ClearLog();
    auto out = Make();
    ASSERT_EQ(out->Build(), 1);
    EXPECT_FALSE(out->CacheStale());
    EXPECT_TRUE(Only(Calls(), {"RX3Da_GetBitmapStream", "RX3Da_SetHighlight", "RX3Da_SetPicture"}).empty());
    ASSERT_NE(out->GetBitmap(), nullptr);
    EXPECT_EQ(std::vector<BYTE>(out->GetBitmap(), out->GetBitmap() + out->GetBitmapSize()), picture);
  }
  // Another tray: rendered again, its bin stored.
  {
    UseTray(2);
    ClearLog();
    auto out = Make();
    ASSERT_EQ(out->Build(), 1);
    EXPECT_EQ(Highlights(), std::vector<std::string>{HighlightCall(0, Bit(19))});
    DWORD highlight = 0, cb = 4;
    ASSERT_TRUE(pd->GetPrinterRegData("Output3DHighLight", &highlight, &cb));
    EXPECT_EQ(highlight, 3u);
  }
  // A second printer of the same driver (its own per-user values): the
  // next number.
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  {
    auto out = Make();
    ASSERT_EQ(out->Build(), 1);
    EXPECT_EQ(zv::Utf8ToUtf16(out->CacheFileName()), second);
    EXPECT_TRUE(std::filesystem::exists(zv::fs::ToHostPath(second)));
  }
  for (const auto& f : {first, second}) std::filesystem::remove_all(zv::fs::ToHostPath(f), ec);
}

// A stored name outside the driver folder is neither read nor written: a
// name of our own is made and the picture rendered.
TEST_F(Output3DObjectTest, AStoredNameOutsideTheDriverFolderIsNotUsed) {
  UsePrinter(u"VQ3M84RE.DLL");
  ForgetCache();
  UseOutputModel(1, 3, {34});
  UseTray(0);
  const std::filesystem::path outside = std::filesystem::temp_directory_path() / "output3d_outside.bmp";
  { std::ofstream(outside, std::ios::binary) << "BMnot a picture"; }
  const std::u16string name = u"C:\\Windows\\Temp\\..\\output3d_outside.bmp";
  ASSERT_TRUE(pd->SetUserReg("Output3DBmpName", name.c_str(), REG_SZ, static_cast<DWORD>((name.size() + 1) * 2)));
  const DWORD options = 0, size = 15, highlight = 34;
  ASSERT_TRUE(pd->SetUserReg("Output3DOptions", &options, REG_DWORD, 4));
  ASSERT_TRUE(pd->SetUserReg("Output3DBmpSize", &size, REG_DWORD, 4));
  ASSERT_TRUE(pd->SetPrinterRegData("Output3DHighLight", REG_DWORD, &highlight, 4));
  ClearLog();
  auto out = Make();
  ASSERT_EQ(out->Build(), 1);
  EXPECT_FALSE(Only(Calls(), {"RX3Da_GetBitmapStream"}).empty()) << "rendered";
  EXPECT_TRUE(zv::uifeat::IsCacheFileInFolder(out->CacheFileName(), out->Binding()->DriverFolder()));
  std::ifstream in(outside, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "BMnot a picture");
  std::error_code ec;
  std::filesystem::remove(outside, ec);
  std::filesystem::remove(zv::fs::ToHostPath(zv::Utf8ToUtf16(out->CacheFileName())), ec);
}

// Without printer data, DEVMODE or setup: 0 and nothing loaded; without
// output bins or without 3-D: no picture.
TEST_F(Output3DObjectTest, WithoutItsInputsThereIsNoPicture) {
  {
    PrinterCollection none;
    COutput3D out(Page(), nullptr, &none, RECT{0, 0, 100, 100});
    EXPECT_EQ(out.Build(), 0);
    EXPECT_EQ(out.Binding(), nullptr);
  }
  UsePrinter(u"VQ3M84RE.DLL");
  ForgetCache();
  UseOutputModel(1, 3, {});
  UseTray(0);
  auto noBins = Make();
  ASSERT_EQ(noBins->Build(), 1);
  EXPECT_FALSE(noBins->HasOutputBinTable());
  EXPECT_EQ(noBins->GetBitmap(), nullptr);
  SetShared(u"Show3D", 0);
  UseOutputModel(1, 3, {34});
  auto noDrawer = Make();
  ASSERT_EQ(noDrawer->Build(), 1);
  EXPECT_EQ(noDrawer->Mode(), 0u);
  EXPECT_EQ(noDrawer->GetBitmap(), nullptr);
  EXPECT_FALSE(noDrawer->HighlightOutputBin(34));
  EXPECT_FALSE(noDrawer->HighlightDefaultTray());
}

// The device page shows the output picture the panel hands it: the tray
// lit in the second colour in the middle of the picture; without a picture
// the page shows none.
TEST_F(Output3DObjectTest, TheDevicePageShowsTheOutputPicture) {
  UsePrinter(u"VQ3M84RE.DLL");
  ForgetCache();
  UseOutputModel(1, 3, {2, 34, 3});
  UseTray(1);
  CPanel3D panel(pd.get(), RGB(200, 10, 10));
  const RECT area{0, 0, 190, 400};
  ASSERT_EQ(panel.InitPicturePage(Page(), area), 1);
  auto out = Make(zv::uifeat::FitOutputPicture(area));
  ASSERT_EQ(out->Build(), 1);
  ASSERT_NE(out->GetBitmap(), nullptr);
  panel.ShowPicture(out->GetBitmap(), out->GetBitmapSize());
  EXPECT_EQ(panel.ShownPicture(), out->GetBitmap());
  // The picture is 190 x 380: its middle third is lit.
  EXPECT_EQ(PaintAndRead(panel, 95, 190, "device-output-bin34"), COutput3D::kSecondColour);
  EXPECT_EQ(PaintAndRead(panel, 95, 390), RGB(200, 10, 10)) << "below the picture";
  panel.ShowPicture(nullptr, 0);
  EXPECT_EQ(PaintAndRead(panel, 95, 190), RGB(200, 10, 10));
}

}  // namespace
