// MxdcGetPDEVAdjustment: the printable area (micrometres) and resolution of
// a DEVMODE as the XPS document converter receives them, first over a model
// built record by record, then through the library's export on a printer of
// the demo model.
#include "pdev_adjustment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "module_library_test_support.h"
#include "platform/loader.h"
#include "platform/printticket.h"
#include "pt_test_support.h"

using namespace pttest;

namespace {

constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);

// pdMain offsets as the stored layout has them.
constexpr DWORD kCustomWidth = 272, kCustomLength = 276, kCustomUnit = 284, kSizeIndex = 372, kResolution = 532;

// A printer-data object without a setup record.
class NoSetupPrinterData : public mdtest::CTestPrinterData {
 public:
  PRINTER_SETUP* GetPrinterSetup() override { return nullptr; }
};

// A model of two sizes (A4 with margins 5.0 and 4.0 mm, Letter with 4.2 mm)
// and printable areas of A4 for PDL classes 0, 3 and 11 in dots of the base
// resolution.
struct AreaModel {
  bool bHeader = true;
  WORD wDpiX = 600, wDpiY = 600;
  BYTE bPdl = 0;
  bool bSetup = true;

  void Build(mdtest::CTestPrinterData& pd, mdtest::ModelImage& image) {
    if (bHeader) {
      const size_t h = image.AddHeader();
      image.Put<WORD>(h + 48, wDpiX);
      image.Put<WORD>(h + 50, wDpiY);
    }
    const struct {
      WORD code, width, length, marginX, marginY;
    } sizes[] = {{9, 2100, 2970, 50, 40}, {1, 2159, 2794, 42, 42}};
    WORD i = 0;
    for (const auto& s : sizes) {
      const size_t r = image.Add(MD_SECTION_MEDIA_SIZE, i++, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(r + 16, s.code);
      image.Put<WORD>(r + 24, s.width);
      image.Put<WORD>(r + 26, s.length);
      image.Put<WORD>(r + 28, s.marginX);
      image.Put<WORD>(r + 30, s.marginY);
    }
    const struct {
      WORD pdl, code, left, top, width, length;
    } areas[] = {{0, 9, 42, 42, 4762, 6817}, {3, 9, 50, 60, 4725, 6780}, {11, 9, 30, 30, 4800, 6900}};
    i = 0;
    for (const auto& a : areas) {
      const size_t r = image.Add(MD_SECTION_MEDIA_SIZE_PDL, i++, MD_MEDIA_SIZE_PDL_SIZE);
      image.Put<WORD>(r + 12, a.pdl);
      image.Put<WORD>(r + 14, a.code);
      image.Put<WORD>(r + 16, a.left);
      image.Put<WORD>(r + 18, a.top);
      image.Put<WORD>(r + 20, a.width);
      image.Put<WORD>(r + 22, a.length);
    }
    pd.UseSetup();
    pd.setup.bPdlId = bPdl;
    pd.UseImage(image);
  }
};

template <typename T>
void PutMainField(std::vector<BYTE>& dm, DWORD offset, T value) {
  std::memcpy(dm.data() + kDevModeWPublicSize + offset, &value, sizeof(T));
}

// A DEVMODE with pdMain: the public paper fields and the pdMain fields the
// area is taken from.
struct Page {
  SHORT paper = 9;
  SHORT width = 0, length = 0;  // dmPaperWidth, dmPaperLength
  WORD index = 0;               // pdMain +372
  DWORD unit = 2, customWidth = 0, customLength = 0;

  std::vector<BYTE> DevMode() const {
    std::vector<BYTE> dm = mdtest::MakeDevMode(paper);
    auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
    p->dmPaperWidth = width;
    p->dmPaperLength = length;
    PutMainField<WORD>(dm, kSizeIndex, index);
    PutMainField<DWORD>(dm, kCustomUnit, unit);
    PutMainField<DWORD>(dm, kCustomWidth, customWidth);
    PutMainField<DWORD>(dm, kCustomLength, customLength);
    return dm;
  }
};

struct Area {
  LONG left, top, right, bottom;
};

PrintNamedProperty AreaProperty(RECT* pRect, DWORD cb = sizeof(RECT)) {
  PrintNamedProperty p{};
  p.pszName = const_cast<WCHAR*>(kMxdcImageableArea);
  p.value.dwType = 0;
  p.value.value.buffer.cbBuffer = cb;
  p.value.value.buffer.pBuffer = pRect;
  return p;
}

TEST(PdevAdjustment, ImageableAreaOfCustomAndModelSizes) {
  struct Case {
    const char* name;
    AreaModel model;
    Page page;
    Area expected;
  };
  const Case cases[] = {
      // A user size in tenths of a millimetre with a 4.2 mm margin.
      {"user size 210 x 297 mm", {}, {.paper = 256, .width = 2100, .length = 2970}, {4200, 4200, 205800, 292800}},
      // Without a width the custom size of pdMain counts.
      {"user size without width, metric custom size",
       {},
       {.paper = 256, .length = 2970, .unit = 2, .customWidth = 1480, .customLength = 2100},
       {4200, 4200, 143800, 205800}},
      // A print-size index past the model's sizes is a custom size too;
      // thousandths of an inch times 25.4, the fraction dropped.
      {"index past the sizes, inches",
       {},
       {.paper = 9, .index = 2, .unit = 0, .customWidth = 8267, .customLength = 11693},
       {4200, 4200, 205781, 292802}},
      // Only the low four bits name the unit.
      {"unit with the list-saved bit",
       {},
       {.paper = 9, .index = 7, .unit = 0x12, .customWidth = 2000, .customLength = 3000},
       {4200, 4200, 195800, 295800}},
      // A4 of the model with its PDL class 0 printable area: 4762 x 6817 dots
      // at 600 dpi are 201591.3 x 288586.3 micrometres.
      {"model size with printable area", {}, {.paper = 9, .index = 0}, {4200, 4200, 205791, 292786}},
      {"PDL class 13 looks up class 0", {.bPdl = 13}, {.paper = 9, .index = 0}, {4200, 4200, 205791, 292786}},
      {"PDL class 3 has its own area", {.bPdl = 3}, {.paper = 9, .index = 0}, {5000, 6000, 205025, 293020}},
      // 4725 dots at 400 dpi are 300037.5 micrometres: halves round up.
      {"halves round away from zero",
       {.wDpiX = 400, .wDpiY = 400, .bPdl = 3},
       {.paper = 9, .index = 0},
       {5000, 6000, 305038, 436530}},
      {"base resolution 0", {.wDpiX = 0, .wDpiY = 0}, {.paper = 9, .index = 0}, {4200, 4200, 4200, 4200}},
      // Without a model header the size record's width and length hold the
      // printable area's far edges.
      {"no model header", {.bHeader = false}, {.paper = 9, .index = 0}, {4200, 4200, 205800, 292800}},
      // No printable-area record of the class: the size record's margins.
      {"model size, no area of the PDL class", {.bPdl = 5}, {.paper = 9, .index = 0}, {5000, 4000, 205000, 293000}},
      {"model size without area record", {}, {.paper = 1, .index = 1}, {4200, 4200, 211700, 275200}},
      // Without a setup record class 11 is looked up.
      {"no setup record", {.bSetup = false}, {.paper = 9, .index = 0}, {3000, 3000, 206200, 295100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::CTestPrinterData withSetup;
    NoSetupPrinterData withoutSetup;
    mdtest::CTestPrinterData& pd = c.model.bSetup ? withSetup : withoutSetup;
    mdtest::ModelImage image;
    AreaModel model = c.model;
    ASSERT_NO_FATAL_FAILURE(model.Build(pd, image));
    std::vector<BYTE> dm = c.page.DevMode();
    RECT rect{-1, -1, -1, -1};
    PrintNamedProperty property = AreaProperty(&rect);
    PrintPropertiesCollection collection{1, &property};
    ASSERT_EQ(pt::FillPdevAdjustment(&pd, reinterpret_cast<DEVMODEW*>(dm.data()), &collection), S_OK);
    EXPECT_EQ(property.value.dwType, kPropertyTypeBuffer);
    EXPECT_EQ(property.value.value.buffer.cbBuffer, 16u);
    EXPECT_EQ(property.value.value.buffer.pBuffer, &rect);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
  }
}

TEST(PdevAdjustment, PropertiesOfTheCollection) {
  constexpr BYTE kUntouched = 0xAB;
  struct Case {
    const char* name;
    const char16_t* propertyName;  // null: a nameless entry
    DWORD cbBuffer;
    bool bBuffer;         // a caller buffer of 32 bytes
    bool bPrivateData;    // the DEVMODE holds pdMain
    bool bNullArray;      // count 1 without an array
    HRESULT expected;
    DWORD type;           // the entry's type afterwards (7: unchanged)
    DWORD sizeOrValue;    // its size (buffer) or value (integer) afterwards
    size_t written;       // bytes of the buffer changed
  };
  const Case cases[] = {
      {"resolution of pdMain", kMxdcDotsPerInch, 0, false, true, false, S_OK, kPropertyTypeInt32, 1200, 0},
      {"area into a 16-byte buffer", kMxdcImageableArea, 16, true, true, false, S_OK, kPropertyTypeBuffer, 16, 16},
      {"area into a larger buffer", kMxdcImageableArea, 32, true, true, false, S_OK, kPropertyTypeBuffer, 16, 16},
      // A buffer of 15 bytes is not written; the size says what is needed.
      {"area buffer of 15 bytes", kMxdcImageableArea, 15, true, true, false, kFail, kPropertyTypeBuffer, 16, 0},
      {"area without a buffer", kMxdcImageableArea, 0, false, true, false, S_OK, kPropertyTypeBuffer, 16, 0},
      {"other name", u"MxdcLandscapeRotation", 5, true, true, false, S_OK, 7, 5, 0},
      {"names compare exactly", u"mxdcdotsperinch", 5, true, true, false, S_OK, 7, 5, 0},
      {"name with a longer tail", u"MxdcDotsPerInchX", 5, true, true, false, S_OK, 7, 5, 0},
      {"empty name", u"", 5, true, true, false, S_OK, 7, 5, 0},
      {"no name", nullptr, 5, true, true, false, S_OK, 7, 5, 0},
      {"no private data", kMxdcDotsPerInch, 5, true, false, false, kFail, 7, 5, 0},
      {"count without array", kMxdcDotsPerInch, 5, true, true, true, kFail, 7, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::CTestPrinterData pd;
    mdtest::ModelImage image;
    AreaModel model;
    ASSERT_NO_FATAL_FAILURE(model.Build(pd, image));
    std::vector<BYTE> dm = Page{.paper = 256, .width = 2100, .length = 2970}.DevMode();
    PutMainField<DWORD>(dm, kResolution, 1200);
    if (!c.bPrivateData) {
      auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
      std::memset(dm.data() + p->dmSize, 0, p->dmDriverExtra);
    }
    std::vector<BYTE> buffer(32, kUntouched);
    PrintNamedProperty property{};
    property.pszName = const_cast<WCHAR*>(c.propertyName);
    property.value.dwType = 7;
    property.value.value.buffer.cbBuffer = c.cbBuffer;
    property.value.value.buffer.pBuffer = c.bBuffer ? buffer.data() : nullptr;
    PrintNamedProperty before = property;
    PrintPropertiesCollection collection{1, c.bNullArray ? nullptr : &property};
    EXPECT_EQ(pt::FillPdevAdjustment(&pd, reinterpret_cast<DEVMODEW*>(dm.data()), &collection), c.expected);
    EXPECT_EQ(property.pszName, before.pszName);
    EXPECT_EQ(property.value.dwType, c.type);
    if (c.type == kPropertyTypeInt32) {
      EXPECT_EQ(property.value.value.nInt32, static_cast<LONG>(c.sizeOrValue));
    } else {
      EXPECT_EQ(property.value.value.buffer.cbBuffer, c.sizeOrValue);
      EXPECT_EQ(property.value.value.buffer.pBuffer, before.value.value.buffer.pBuffer);
    }
    size_t changed = 0;
    for (BYTE b : buffer) changed += b != kUntouched;
    // The rectangle's 16 bytes hold no 0xAB byte, so each is counted.
    EXPECT_EQ(changed, c.written);
    if (c.written) {
      RECT rect;
      std::memcpy(&rect, buffer.data(), sizeof rect);
      EXPECT_EQ(rect.left, 4200);
      EXPECT_EQ(rect.bottom, 292800);
    }
  }
}

TEST(PdevAdjustment, EveryEntryIsVisitedAndFilledOnesStayAfterAFailure) {
  mdtest::CTestPrinterData pd;
  mdtest::ModelImage image;
  AreaModel model;
  ASSERT_NO_FATAL_FAILURE(model.Build(pd, image));
  std::vector<BYTE> dm = Page{.paper = 256, .width = 2100, .length = 2970}.DevMode();
  PutMainField<DWORD>(dm, kResolution, 600);
  RECT rect{};
  BYTE small[15];
  std::memset(small, 0x5A, sizeof small);
  PrintNamedProperty properties[3] = {AreaProperty(&rect), {}, AreaProperty(reinterpret_cast<RECT*>(small), 15)};
  properties[1].pszName = const_cast<WCHAR*>(kMxdcDotsPerInch);
  PrintPropertiesCollection collection{3, properties};
  EXPECT_EQ(pt::FillPdevAdjustment(&pd, reinterpret_cast<DEVMODEW*>(dm.data()), &collection), kFail);
  EXPECT_EQ(rect.right, 205800);
  EXPECT_EQ(properties[1].value.value.nInt32, 600);
  for (BYTE b : small) EXPECT_EQ(b, 0x5A);
  EXPECT_EQ(properties[2].value.value.buffer.cbBuffer, 16u);
  // No entries: nothing to do.
  PrintPropertiesCollection none{0, nullptr};
  EXPECT_EQ(pt::FillPdevAdjustment(&pd, reinterpret_cast<DEVMODEW*>(dm.data()), &none), S_OK);
}

// The export of the built library, on a printer of the demo model.
class PdevAdjustmentExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {}));
    std::filesystem::copy_file(mdtest::FixtureModel(), mdtest::HostOf(DriverFolder()) / "ZV-C4535.xml",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQUU84RE.DLL"));
  }
  void SetUp() override {
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &hPrinter, &defaults));
    module = LoadLibraryW(zvtest::DriverFolderFile(u"VQUU84RE.DLL").c_str());
    ASSERT_NE(module, nullptr) << zv::loader::LastLoadError();
    adjust = reinterpret_cast<PFN_MXDCGETPDEVADJUSTMENT>(GetProcAddress(module, "MxdcGetPDEVAdjustment"));
    ASSERT_NE(adjust, nullptr);
  }
  void TearDown() override {
    if (module) {
      EXPECT_TRUE(FreeLibrary(module));
    }
    RemovePrinter(hPrinter);
  }
  HANDLE hPrinter = nullptr;
  HMODULE module = nullptr;
  PFN_MXDCGETPDEVADJUSTMENT adjust = nullptr;
};

TEST_F(PdevAdjustmentExportTest, FillsTheUserSizeAndResolutionAndRefusesBadArguments) {
  std::vector<BYTE> dm = Page{.paper = 256, .width = 2100, .length = 2970}.DevMode();
  PutMainField<DWORD>(dm, kResolution, 1200);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
  const DWORD cb = static_cast<DWORD>(dm.size());

  RECT rect{};
  PrintNamedProperty properties[2] = {AreaProperty(&rect), {}};
  properties[1].pszName = const_cast<WCHAR*>(kMxdcDotsPerInch);
  PrintPropertiesCollection collection{2, properties};
  ASSERT_EQ(adjust(hPrinter, cb, pDevMode, 0, nullptr, 1, &collection), S_OK);
  EXPECT_EQ(rect.left, 4200);
  EXPECT_EQ(rect.top, 4200);
  EXPECT_EQ(rect.right, 205800);
  EXPECT_EQ(rect.bottom, 292800);
  EXPECT_EQ(properties[1].value.dwType, kPropertyTypeInt32);
  EXPECT_EQ(properties[1].value.value.nInt32, 1200);

  std::vector<BYTE> bare = dm;
  std::memset(bare.data() + kDevModeWPublicSize, 0, bare.size() - kDevModeWPublicSize);
  struct Refused {
    const char* name;
    HANDLE h;
    DWORD cb;
    DEVMODEW* pDevMode;
    DWORD nonZero;
    PrintPropertiesCollection* pCollection;
  };
  const Refused refused[] = {
      {"no printer", nullptr, cb, pDevMode, 1, &collection},
      {"no DEVMODE size", hPrinter, 0, pDevMode, 1, &collection},
      {"no DEVMODE", hPrinter, cb, nullptr, 1, &collection},
      {"sixth argument 0", hPrinter, cb, pDevMode, 0, &collection},
      {"no collection", hPrinter, cb, pDevMode, 1, nullptr},
      // The DEVMODE claims one byte more than it was given.
      {"DEVMODE past its size", hPrinter, cb - 1, pDevMode, 1, &collection},
      {"no private data", hPrinter, cb, reinterpret_cast<DEVMODEW*>(bare.data()), 1, &collection},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    rect = RECT{1, 2, 3, 4};
    EXPECT_EQ(adjust(r.h, r.cb, r.pDevMode, 0, nullptr, r.nonZero, r.pCollection), kFail);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 4);
  }
}

TEST_F(PdevAdjustmentExportTest, ModelSizesComeFromThePrintersModel) {
  // The printer's language is PCL XL (class 0).
  {
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(hPrinter, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    PRINTER_SETUP setup = *pSetup;
    setup.bPdlId = 0;
    ASSERT_EQ(SetPrinterDataW(hPrinter, const_cast<LPWSTR>(u"Setup"), REG_BINARY, reinterpret_cast<BYTE*>(&setup),
                              sizeof setup),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Letter, the model's first size: 4.2 mm offsets and 4902 x 6402 dots at
  // 600 dpi.
  std::vector<BYTE> dm = Page{.paper = 1, .index = 0}.DevMode();
  RECT rect{};
  PrintNamedProperty property = AreaProperty(&rect);
  PrintPropertiesCollection collection{1, &property};
  ASSERT_EQ(adjust(hPrinter, static_cast<DWORD>(dm.size()), reinterpret_cast<DEVMODEW*>(dm.data()), 0, nullptr, 1,
                   &collection),
            S_OK);
  EXPECT_EQ(rect.left, 4200);
  EXPECT_EQ(rect.top, 4200);
  EXPECT_EQ(rect.right, 4200 + 207518);
  EXPECT_EQ(rect.bottom, 4200 + 271018);
}


}  // namespace
