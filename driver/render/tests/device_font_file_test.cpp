// The PDEV's device-font list filled from the model's device-font file: the
// demo model with the file the build installs beside the driver, and a file
// that breaks its layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/dev_fonts.h"
#include "pdev_test_support.h"
#include "platform/strings.h"

namespace {

using namespace rtest;

// Each test sets the printer up in a fixed order: the font file goes into the driver folder, the
// model that names it is chosen, and only then is the PDEV enabled and its font list examined.
class DeviceFontFileTest : public RenderPrinterTest {
 protected:
  static void CopyIntoDriverFolder(const std::filesystem::path& from) {
    const std::filesystem::path to = mdtest::HostOf(mdtest::DriverFolder()) / from.filename();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  }
  void UseModelFile(const std::u16string& windowsPath) {
    // The size counts bytes and includes the terminating null, as REG_SZ data requires: a path of
    // n characters is stored as (n + 1) x 2 bytes.
    ASSERT_EQ(SetPrinterDataW(hPrinter, u"UniversalMDXFile", REG_SZ, reinterpret_cast<const BYTE*>(windowsPath.c_str()),
                              static_cast<DWORD>((windowsPath.size() + 1) * sizeof(char16_t))),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
};

TEST_F(DeviceFontFileTest, TheDemoPrinterLoadsItsDeviceFonts) {
  CopyIntoDriverFolder(mdtest::FixtureModel());
  CopyIntoDriverFolder(std::filesystem::path(ZV_DEVFONT_DIR) / "VqAgfa1.fdf");
  UseModelFile(mdtest::DriverFolder() + u"ZV-C4535.xml");
  std::vector<BYTE> devmode = BuildDevMode(600, 600, DMORIENT_PORTRAIT, 0);
  CPrinter* pPdev = Enable(devmode);
  ASSERT_NE(pPdev, nullptr);
  EXPECT_EQ(std::u16string(pPdev->m_szDevFontFile), mdtest::DriverFolder() + u"VqAgfa1.fdf");
  ASSERT_NE(pPdev->m_pDevFonts, nullptr);
  EXPECT_EQ(pPdev->m_pDevFonts->GetFontCount(pPdev->GetPdlClass(), FALSE), 3u);
  const char16_t* faces[] = {u"Courier", u"Helvetica", u"Times-Roman"};
  for (ULONG i = 0; i < 3; ++i) {
    const IFIMETRICS* pIfi = pPdev->m_pDevFonts->GetIfiMetrics(i);
    ASSERT_NE(pIfi, nullptr);
    // dpwszFaceName is a byte offset from the start of the IFIMETRICS, so the pointer is cast to
    // BYTE* before the offset is added.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(pIfi) + pIfi->dpwszFaceName)),
              faces[i]);
    EXPECT_EQ(std::u16string(pPdev->m_pDevFonts->GetPostScriptName(i)), faces[i]);
  }
  // Font 1 is Helvetica, since the list counts from 0. Its width table is indexed by glyph handle,
  // and the result is in font units.
  EXPECT_EQ(pPdev->m_pDevFonts->GetWidthTable(1)['H'], 722);
}

TEST_F(DeviceFontFileTest, ABrokenFileOffersNoFonts) {
  std::vector<uint8_t> bytes = fdf::Build(fdf::DemoFile());
  bytes[12] = 6;  // six glyph sets
  ASSERT_TRUE(fdf::WriteFile(mdtest::HostOf(mdtest::DriverFolder()) / "VqFont.fdf", bytes));
  ModelOptions o;
  o.fontFiles = {u"VqFont.fdf"};
  WriteModel(BuildModel(o));
  std::vector<BYTE> devmode = BuildDevMode(600, 600, DMORIENT_PORTRAIT, 0);
  CPrinter* pPdev = Enable(devmode);
  ASSERT_NE(pPdev, nullptr);
  EXPECT_EQ(std::u16string(pPdev->m_szDevFontFile), mdtest::DriverFolder() + u"VqFont.fdf");
  // The path is still recorded and the list object still exists for a rejected file. It is the
  // list that is empty, so callers see a count of 0 and null metrics.
  EXPECT_EQ(pPdev->m_pDevFonts->GetFontCount(0, FALSE), 0u);
  EXPECT_EQ(pPdev->m_pDevFonts->GetIfiMetrics(0), nullptr);

  // The same file unbroken is taken.
  bytes[12] = 1;
  ASSERT_TRUE(fdf::WriteFile(mdtest::HostOf(mdtest::DriverFolder()) / "VqFont.fdf", bytes));
  // Enabling again has to read the file afresh; a font list kept from the first PDEV would still
  // answer 0 here.
  pPdev = Enable(devmode);
  ASSERT_NE(pPdev, nullptr);
  EXPECT_EQ(pPdev->m_pDevFonts->GetFontCount(0, FALSE), 3u);
}

}  // namespace
