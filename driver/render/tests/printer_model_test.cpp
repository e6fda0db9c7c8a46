// The PDEV's model data: which model file it reads (the driver's data file,
// or the universal model file named in the printer data, read only from the
// universal work folder or the driver folder), the two file headers, and the
// device-font file the model and the language choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/universal_driver.h"
#include "pdev_test_support.h"
#include "platform/strings.h"

namespace {

using namespace rtest;

constexpr char16_t kUniversalValue[] = u"UniversalMDXFile";
constexpr char16_t kUniversalModel[] = u"ZVUNI.MDX";

class PrinterModelTest : public RenderPrinterTest {
 protected:
  void StoreUniversalValue(const std::u16string& text) {
    ASSERT_EQ(SetPrinterDataW(hPrinter, kUniversalValue, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  static std::u16string WorkFolder() {
    std::u16string folder;
    EXPECT_TRUE(GetUniversalWorkFolder(&folder));
    return folder;
  }
  // The device-font file of a freshly enabled PDEV, empty when it has none.
  std::u16string DevFontFile() {
    std::vector<BYTE> devmode = BuildDevMode(600, 600, DMORIENT_PORTRAIT, 0);
    CPrinter* pPdev = Enable(devmode);
    if (!pPdev) return u"<no PDEV>";
    EXPECT_NE(pPdev->m_pModelHeader, nullptr);
    return std::u16string(pPdev->m_szDevFontFile);
  }
};

TEST_F(PrinterModelTest, DriverDataFileWithEitherHeaderLine) {
  for (bool bLangLine : {false, true}) {
    SCOPED_TRACE(bLangLine ? "with a language line" : "plain header");
    ModelOptions o;
    o.fontFiles = {u"VqFont.fdf"};
    WriteModel(BuildModel(o), bLangLine);
    EXPECT_EQ(DevFontFile(), mdtest::DriverFolder() + u"VqFont.fdf");
  }
}

// The universal model file is looked for by its name only: a folder in the
// stored value is dropped unless it is the driver folder itself.
TEST_F(PrinterModelTest, UniversalModelFileIsReadFromTheWorkFolderOnly) {
  ModelOptions universal;
  universal.fontFiles = {u"VqUni.fdf"};
  const std::u16string work = WorkFolder();
  ASSERT_FALSE(work.empty());
  mdtest::WriteFile(work + kUniversalModel, mdtest::CompiledModelFile(BuildModel(universal).Bytes()));

  // A planted file elsewhere is never read, even when the value names it.
  ModelOptions planted;
  planted.fontFiles = {u"VqPlanted.fdf"};
  const std::u16string elsewhere = zv::Utf8ToUtf16("C:\\Users\\Public\\");
  mdtest::WriteFile(elsewhere + kUniversalModel, mdtest::CompiledModelFile(BuildModel(planted).Bytes()));

  StoreUniversalValue(elsewhere + kUniversalModel);
  EXPECT_EQ(DevFontFile(), work + u"VqUni.fdf");
  StoreUniversalValue(kUniversalModel);
  EXPECT_EQ(DevFontFile(), work + u"VqUni.fdf");

  // The driver folder may be named: the file is read there.
  ModelOptions inDriver;
  inDriver.fontFiles = {u"VqDrv.fdf"};
  mdtest::WriteFile(mdtest::DriverFolder() + kUniversalModel, mdtest::CompiledModelFile(BuildModel(inDriver).Bytes()));
  StoreUniversalValue(mdtest::DriverFolder() + kUniversalModel);
  EXPECT_EQ(DevFontFile(), mdtest::DriverFolder() + u"VqDrv.fdf");

  // A value that is no file name leaves the driver's data file in use.
  ModelOptions own;
  own.fontFiles = {u"VqOwn.fdf"};
  WriteModel(BuildModel(own));
  StoreUniversalValue(work + u"..\\");
  EXPECT_EQ(DevFontFile(), mdtest::DriverFolder() + u"VqOwn.fdf");
}

TEST_F(PrinterModelTest, DeviceFontFileFollowsTheModelAndTheLanguage) {
  constexpr DWORD kTwoFontFiles = 1u << 20;  // model header +194
  struct Case {
    const char* name;
    std::vector<std::u16string> files;
    BYTE bPdl;
    const char16_t* expected;
  };
  const Case cases[] = {
      {"one file", {u"VqBitPCL.fdf"}, 0, u"VqBitPCL.fdf"},
      {"bitmap fonts of the PostScript-compatible language", {u"VqBitPCL.fdf"}, 3, u"VqBitPS.fdf"},
      {"both Asian files share one", {u"VqAgfa1.fdf", u"VqJpns.fdf"}, 0, u"VQAGJP.fdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelOptions o;
    o.fontFiles = c.files;
    if (c.files.size() == 2) o.dwFlags194 = kTwoFontFiles;
    WriteModel(BuildModel(o));
    setup.bPdlId = c.bPdl;
    StoreSetup();
    EXPECT_EQ(DevFontFile(), mdtest::DriverFolder() + c.expected);
  }
}

}  // namespace
