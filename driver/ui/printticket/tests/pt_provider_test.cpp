/*
 * Exercises the print ticket provider from three sides: its class factory, its COM interface on a
 * bound printer, and the print system's PT functions. The ProviderTest fixture installs one driver
 * for the suite and gives a test a fresh printer whose default DEVMODE holds the main private
 * block, a factory and a provider that is not bound yet. Conversions refuse an unbound provider,
 * so the direct tests bind first, while the print system tests open a handle of their own.
 * Documents that come out go through ptjudge::Judge, and DEVMODE fields or the snapshot inside the
 * ticket are then compared. Several tests repeat a conversion, because a first pass may fill
 * fields that were zero and a later pass must change nothing.
 */
#include "pt_provider.h"
#include "pt2dm.h"
#include "pt_xml_handler.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/pjl_text.h"
#include "framework/printer_data.h"
#include "module_library_test_support.h"
#include "platform/printticket.h"
#include "platform/settings.h"
#include "framework/model_header.h"
#include "model_flag_words_support.h"
#include "pt_test_support.h"
#include "vtable_slots.h"

using namespace pttest;
using mdtest::FlagList;
namespace mh = model_header;

namespace {

// The provider's class as the print system knows it (test data).
constexpr CLSID kProviderClass = {0x46AC151B, 0x8490, 0x4531, {0x96, 0xCC, 0x55, 0xBF, 0x2B, 0xF1, 0x9E, 0x11}};
// A literal copy of the id, so that the check against IID_IPrintTicketProvider compares the header
// with an independent value. Callers find the interface by this id, so a changed header must fail
// here.
constexpr IID kProviderInterface = {0xBB5116DB, 0x0A23, 0x4C3A, {0xA6, 0xB6, 0x89, 0xE5, 0x55, 0x8D, 0xFB, 0x5D}};
// SetUpTestSuite registers the driver with this name and copies the fixture model to the same name
// written as a narrow literal. The two spellings must stay equal, or the driver names a model file
// that is not in its folder.
constexpr char16_t kModelFile[] = u"ZV-C4535.xml";

// dmCopies of the DEVMODE snapshot a ticket carries (-1: none).
int SnapshotCopies(IXMLDOMDocument2* doc) {
  // Called for its side effect, the count is dropped. Without the registered prefixes the psf:
  // steps of the XPath below cannot be resolved, and the function would answer -1 for a ticket
  // that does carry a snapshot.
  Count(doc, "/");  // the selection namespaces
  ComPtr<IXMLDOMNode> value;
  if (doc->selectSingleNode(Bstr(u"/psf:PrintTicket/psf:ParameterInit[@name='ns0000:PageDevmodeSnapshot']/psf:Value"),
                            &value) != S_OK ||
      !value)
    return -1;
  Bstr text;
  if (value->get_text(text.Out()) != S_OK) return -1;
  const std::string base64 = zv::Utf16ToUtf8(text.View());
  // Base64 turns 4 characters into at most 3 bytes, so a buffer as long as the text has room for
  // the result. cb goes in as that capacity and comes back as the number of bytes decoded, which
  // is what the size test below relies on.
  std::vector<BYTE> bytes(base64.size());
  DWORD cb = static_cast<DWORD>(bytes.size());
  if (CPTPCSupport::DecodeBase64(base64.c_str(), static_cast<DWORD>(base64.size()), bytes.data(), &cb) != 1 ||
      cb < sizeof(DEVMODEW))
    return -1;
  // Reached only with at least sizeof(DEVMODEW) bytes decoded, so dmCopies lies inside the buffer.
  // A shorter snapshot has already been answered with -1.
  return reinterpret_cast<const DEVMODEW*>(bytes.data())->dmCopies;
}

// COM callers reach a method by its position in the vtable, not by its name. The array index is
// the required position: QueryInterface is 0, BindPrinter 4, ValidatePrintTicket 9. A method
// inserted or moved in the interface shifts the later entries and fails here by name.
TEST(PrintTicketInterface, SlotsInTheProviderOrder) {
  const zv::test::Slot slots[] = {
      ZV_SLOT_OF(IPrintTicketProvider, QueryInterface),
      ZV_SLOT_OF(IPrintTicketProvider, AddRef),
      ZV_SLOT_OF(IPrintTicketProvider, Release),
      ZV_SLOT_OF(IPrintTicketProvider, GetSupportedVersions),
      ZV_SLOT_OF(IPrintTicketProvider, BindPrinter),
      ZV_SLOT_OF(IPrintTicketProvider, QueryDeviceNamespace),
      ZV_SLOT_OF(IPrintTicketProvider, ConvertPrintTicketToDevMode),
      ZV_SLOT_OF(IPrintTicketProvider, ConvertDevModeToPrintTicket),
      ZV_SLOT_OF(IPrintTicketProvider, GetPrintCapabilities),
      ZV_SLOT_OF(IPrintTicketProvider, ValidatePrintTicket),
  };
  for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(slots[i].entry, i) << slots[i].name;
  EXPECT_TRUE(IsEqualGUID(IID_IPrintTicketProvider, kProviderInterface));
  EXPECT_EQ(E_VERSION_NOT_SUPPORTED, static_cast<HRESULT>(0x80040001));
  // This code has the top bit clear, so SUCCEEDED holds for it, unlike the version error above. A
  // caller that compares a validation result with S_OK alone would take a resolved ticket for a
  // failure.
  EXPECT_EQ(S_PT_CONFLICT_RESOLVED, static_cast<HRESULT>(0x00040002));
}

TEST(PTClassFactory, ClassAndInterfaceIds) {
  struct Case {
    const char* name;
    CLSID clsid;
    IID iid;
    HRESULT expected;
  };
  const Case cases[] = {
      {"IUnknown", kProviderClass, IID_IUnknown, S_OK},
      {"IClassFactory", kProviderClass, IID_IClassFactory, S_OK},
      {"provider interface from the factory", kProviderClass, kProviderInterface, E_NOINTERFACE},
      {"interface id as class id", kProviderInterface, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
      {"other class", CLSID_DOMDocument60, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const Case& c : cases) {
    void* untouched = reinterpret_cast<void*>(0x1234);
    // The two refusals treat the caller's pointer differently. An unknown class must leave it
    // alone, so p starts as a marker that has to survive the call; it is compared but not
    // dereferenced. In the other cases p starts null, and null is what a refused interface must
    // leave behind.
    void* p = c.expected == CLASS_E_CLASSNOTAVAILABLE ? untouched : nullptr;
    EXPECT_EQ(pt::GetClassObject(c.clsid, c.iid, &p), c.expected) << c.name;
    if (c.expected == S_OK) {
      ASSERT_NE(p, nullptr) << c.name;
      EXPECT_EQ(pt::FactoryCount(), 1) << c.name;
      static_cast<IUnknown*>(p)->Release();
    } else if (c.expected == E_NOINTERFACE) {
      EXPECT_EQ(p, nullptr) << c.name;
    } else {
      EXPECT_EQ(p, untouched) << c.name;
    }
    // Holds after refusals too: a factory made while answering an unsupported interface must be
    // gone again. The loop depends on it, since the next successful case expects a count of
    // exactly 1.
    EXPECT_EQ(pt::FactoryCount(), 0) << c.name;
  }
}

// Walks through what keeps the library loaded: a held factory, a server lock, a living provider.
// One holder is handed over to the next before the previous is dropped, so CanUnloadNow may answer
// S_OK only at the very end.
TEST(PTClassFactory, CreateInstanceAndCounts) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IClassFactory* pFactory = nullptr;
  ASSERT_EQ(pt::GetClassObject(kProviderClass, IID_IClassFactory, reinterpret_cast<void**>(&pFactory)), S_OK);
  // A factory someone holds keeps the library loaded.
  EXPECT_EQ(pt::CanUnloadNow(), S_FALSE);
  // Any outer object is refused before it is used.
  ComPtr<IXMLDOMDocument2> outer = NewDocument();
  void* p = nullptr;
  EXPECT_EQ(pFactory->CreateInstance(outer.Get(), kProviderInterface, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(pt::ProviderCount(), 0);
  EXPECT_EQ(pFactory->CreateInstance(nullptr, IID_IClassFactory, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(pt::ProviderCount(), 0);
  // Both ids must yield a working object. AddRef answering 2 shows that creation hands out exactly
  // one reference, and the second Release answering 0 shows that this reference alone kept the
  // provider alive.
  for (const IID& iid : {IID_IUnknown, kProviderInterface}) {
    IUnknown* pProvider = nullptr;
    ASSERT_EQ(pFactory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&pProvider)), S_OK);
    EXPECT_EQ(pt::ProviderCount(), 1);
    EXPECT_EQ(pProvider->AddRef(), 2u);
    EXPECT_EQ(pProvider->Release(), 1u);
    EXPECT_EQ(pProvider->Release(), 0u);
    EXPECT_EQ(pt::ProviderCount(), 0);
  }
  EXPECT_EQ(pFactory->LockServer(TRUE), S_OK);
  // The lock belongs to the library and not to the factory it was taken through. It therefore
  // outlives this Release and can be undone below through a different factory object.
  pFactory->Release();
  EXPECT_EQ(pt::CanUnloadNow(), S_FALSE);  // locked
  ASSERT_EQ(pt::GetClassObject(kProviderClass, IID_IClassFactory, reinterpret_cast<void**>(&pFactory)), S_OK);
  EXPECT_EQ(pFactory->LockServer(FALSE), S_OK);
  IPrintTicketProvider* pProvider = nullptr;
  ASSERT_EQ(pFactory->CreateInstance(nullptr, kProviderInterface, reinterpret_cast<void**>(&pProvider)), S_OK);
  // With the lock undone and the factory gone, the provider is the last holder. This order is what
  // makes the next S_FALSE speak for the provider alone.
  pFactory->Release();
  EXPECT_EQ(pt::CanUnloadNow(), S_FALSE);  // a provider lives
  pProvider->Release();
  EXPECT_EQ(pt::CanUnloadNow(), S_OK);
  CoUninitialize();
}

// Shared ground of the provider tests. The driver and its files are set up once and outlive a
// single test, so a test that removes a driver file has to put it back. Printer, handle, factory
// and provider are made anew for each test, which means a binding or a changed DEVMODE does not
// carry over.
class ProviderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The driver of the demo model with the built library as its
    // configuration module and the base file beside the model.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", kModelFile, u"VQUU84RE.DLL", {}));
    std::filesystem::copy_file(mdtest::FixtureModel(), mdtest::HostOf(DriverFolder()) / "ZV-C4535.xml",
                               std::filesystem::copy_options::overwrite_existing);
    WriteDriverFile(u"VQBASE2.xml", ReadFile(DataFolder() / "VQBASE2.xml"));
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQUU84RE.DLL"));
  }
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // Clears a printer of the same name that an interrupted run may have left. Usually there is
    // none, so the result is ignored.
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    // Full access is needed because the handle also writes: SetPrinterW stores the default DEVMODE
    // below, and one test sets and deletes printer data through it.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &hPrinter, &defaults));
    // The printer's default DEVMODE carries the main private block. It is
    // given in the driver's own form (its driver version): the spooler
    // hands a DEVMODE of another form to the driver's conversion, which
    // builds the result from the driver default, and the module that owns
    // the main block is not installed here.
    std::vector<BYTE> dm = mdtest::MakeDevMode();
    std::vector<BYTE> driverDefault;
    if (zv::spooler::GetDriverDefaultDevMode(kPrinter, &driverDefault)) {
      // The copy below reads dmDriverVersion out of the driver default, so that block must reach
      // at least to the end of this field.
      ASSERT_GE(driverDefault.size(), sizeof(DEVMODEW::dmDriverVersion) + offsetof(DEVMODEW, dmDriverVersion));
      std::memcpy(dm.data() + offsetof(DEVMODEW, dmDriverVersion),
                  driverDefault.data() + offsetof(DEVMODEW, dmDriverVersion), sizeof(DEVMODEW::dmDriverVersion));
    }
    PRINTER_INFO_8W info8{reinterpret_cast<DEVMODEW*>(dm.data())};
    ASSERT_TRUE(SetPrinterW(hPrinter, 8, reinterpret_cast<LPBYTE>(&info8), 0));
    // Reads the DEVMODE back from the spooler instead of relying on the successful call above. If
    // the private block got lost on the way, the setup stops here, rather than letting later tests
    // fail on missing fields.
    ASSERT_TRUE(StoredDevModeHasMain());
    ASSERT_EQ(pt::GetClassObject(kProviderClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, kProviderInterface, reinterpret_cast<void**>(&provider)), S_OK);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when an ASSERT ended SetUp early, hence the null checks. The
    // COM objects go first: the provider may still be bound to hPrinter, and both must be released
    // before CoUninitialize.
    if (provider) provider->Release();
    if (factory) factory->Release();
    RemovePrinter(hPrinter);
    CoUninitialize();
  }
  HRESULT Bind(HANDLE h, DWORD* pMask, INT version = 1) {
    // The outputs start with values the provider must overwrite: a non-default option, a count of
    // 7 and a pointer that is not null. BindPrinter has to reset the count and the array even when
    // it refuses, for instance on version 2. The options are compared on S_OK only.
    SHIMOPTS options = PTSHIM_NOSNAPSHOT;
    INT cNs = 7;
    BSTR* pNs = reinterpret_cast<BSTR*>(0x10);
    const HRESULT hr = provider->BindPrinter(h, version, &options, pMask, &cNs, &pNs);
    EXPECT_EQ(cNs, 0);
    EXPECT_EQ(pNs, nullptr);
    if (hr == S_OK) {
      EXPECT_EQ(options, PTSHIM_DEFAULT);
    }
    return hr;
  }
  // The cast holds because the provider came from the factory under test, whose class derives from
  // the interface. The result is null while no binding has succeeded, so callers check it before
  // use.
  CPrinterData* Data() { return static_cast<IZvPTProvider*>(provider)->PrinterData(); }
  // Binds the provider to the printer; a copy of the printer data's current
  // DEVMODE (empty when there is none).
  std::vector<BYTE> BindAndCopyDevMode() {
    DWORD mask = 0;
    EXPECT_EQ(Bind(hPrinter, &mask), S_OK);
    DEVMODEW* p = Data() ? Data()->GetDevModeW() : nullptr;
    if (!p) return {};
    // A DEVMODE is dmSize public bytes followed by dmDriverExtra private ones. The copy covers
    // both, so its length equals what the DEVMODE claims, and tests can pass one byte less to
    // provoke a refusal. It also stays unchanged when the provider replaces its current DEVMODE.
    return std::vector<BYTE>(reinterpret_cast<BYTE*>(p), reinterpret_cast<BYTE*>(p) + p->dmSize + p->dmDriverExtra);
  }
  // Whether the printer's stored DEVMODE holds the main private block.
  bool StoredDevModeHasMain() {
    DWORD cb = 0;
    // Asks for the needed size only: the call is expected to fail and to fill cb. On any other
    // failure cb stays 0 and the test below ends the function.
    GetPrinterW(hPrinter, 8, nullptr, 0, &cb);
    if (cb < sizeof(PRINTER_INFO_8W)) return false;
    std::vector<BYTE> buf(cb);
    if (!GetPrinterW(hPrinter, 8, buf.data(), cb, &cb)) return false;
    // pDevMode points into buf, so the block has to be looked up before buf goes out of scope.
    DEVMODEW* pDevMode = reinterpret_cast<PRINTER_INFO_8W*>(buf.data())->pDevMode;
    return pDevMode && CPTPCSupport::FindPrivateData(pDevMode, kBlockIdMain, 0) != nullptr;
  }

  HANDLE hPrinter = nullptr;
  IClassFactory* factory = nullptr;
  IPrintTicketProvider* provider = nullptr;
};

TEST_F(ProviderTest, VersionsAndNamespace) {
  INT* pVersions = nullptr;
  INT count = 0;
  EXPECT_EQ(provider->GetSupportedVersions(nullptr, &pVersions, &count), E_INVALIDARG);
  EXPECT_EQ(provider->GetSupportedVersions(hPrinter, nullptr, &count), E_INVALIDARG);
  EXPECT_EQ(provider->GetSupportedVersions(hPrinter, &pVersions, nullptr), E_INVALIDARG);
  ASSERT_EQ(provider->GetSupportedVersions(hPrinter, &pVersions, &count), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(pVersions[0], 1);
  // The version array is task memory and the namespace below is a BSTR. Both belong to the caller
  // after success, and each needs its own way of freeing.
  CoTaskMemFree(pVersions);
  BSTR ns = nullptr;
  EXPECT_EQ(provider->QueryDeviceNamespace(nullptr), E_INVALIDARG);
  ASSERT_EQ(provider->QueryDeviceNamespace(&ns), S_OK);
  EXPECT_EQ(std::u16string(ns), kPriv);
  SysFreeString(ns);
}

TEST_F(ProviderTest, BindPrinterVersionsAndRebinding) {
  DWORD mask = 0;
  EXPECT_EQ(Bind(hPrinter, &mask, 2), E_VERSION_NOT_SUPPORTED);
  SHIMOPTS options;
  INT cNs;
  BSTR* pNs;
  // These two calls go to the provider directly, because Bind would also insist that the count and
  // the array were reset. For a missing handle or a missing mask pointer only the return value is
  // checked.
  EXPECT_EQ(provider->BindPrinter(nullptr, 1, &options, &mask, &cNs, &pNs), E_INVALIDARG);
  EXPECT_EQ(provider->BindPrinter(hPrinter, 1, &options, nullptr, &cNs, &pNs), E_INVALIDARG);
  ASSERT_EQ(Bind(hPrinter, &mask), S_OK);
  CPrinterData* first = Data();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(Bind(hPrinter, &mask), S_OK);
  // Binding the same handle again must keep the printer data object, so pointers a caller got from
  // it earlier stay valid. For a second handle to the same printer the test asks merely that there
  // is printer data.
  EXPECT_EQ(Data(), first);
  HANDLE other = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &other, &defaults));
  ASSERT_EQ(Bind(other, &mask), S_OK);
  EXPECT_NE(Data(), nullptr);
  // The provider goes back to the fixture's handle before the other one is closed. Otherwise it
  // would stay bound to a closed handle until TearDown.
  ASSERT_EQ(Bind(hPrinter, &mask), S_OK);
  ClosePrinter(other);
}

TEST_F(ProviderTest, BindPrinterWithoutPrinterDataFailsAndConversionsRefuseUnbound) {
  // Before any binding nothing is converted.
  ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "'/>");
  std::vector<BYTE> dm = mdtest::MakeDevMode();
  EXPECT_EQ(provider->ConvertDevModeToPrintTicket(kDevModeWSize, reinterpret_cast<DEVMODEW*>(dm.data()),
                                                  ticket.Get()),
            E_INVALIDARG);
  ComPtr<IXMLDOMDocument2> caps;
  EXPECT_EQ(provider->GetPrintCapabilities(nullptr, &caps), E_INVALIDARG);
  // A refused call leaves the out pointer null, so a caller has nothing to release.
  EXPECT_FALSE(caps);
  // A printer whose driver is not installed has no printer data.
  ASSERT_TRUE(zv::spooler::AddPrinter(u"ZV Orphan", u"ZV No Such Driver", u"LPT1:"));
  HANDLE orphan = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"ZV Orphan"), &orphan, &defaults));
  DWORD mask = 0;
  EXPECT_EQ(Bind(orphan, &mask), E_FAIL);
  // After the failed binding the provider holds no printer data and counts as unbound.
  EXPECT_EQ(Data(), nullptr);
  ClosePrinter(orphan);
  zv::spooler::DeletePrinter(std::u16string_view(u"ZV Orphan"));
}

TEST_F(ProviderTest, FieldMaskFollowsModelAndApplication) {
  struct Case {
    const char* name;
    FlagList flags;
    BYTE pdl;
    const char16_t* image;
    const char16_t* foreground;
    DWORD expected;
  };
  // The rows differ in three DM bits. Media type selection with numeric resolutions gives
  // 0x0384FF0F; without them DM_MEDIATYPE (0x02000000) and DM_YRESOLUTION (0x2000) are missing,
  // which leaves 0x0184DF0F. DM_SCALE (0x10) is added when the application is Excel and the PDL
  // class is 3, giving 0x0384FF1F. Upper and lower case file names both match. When the image is
  // the spooler or splwow64, the foreground image decides.
  const Case cases[] = {
      {"media types, numeric resolutions", {mh::kMediaTypeSelection}, 0, u"c:\\apps\\word.exe", nullptr, 0x0384FF0F},
      {"excel with PDL class 3", {mh::kMediaTypeSelection}, 3, u"C:\\Office\\EXCEL.EXE", nullptr, 0x0384FF1F},
      {"excel with PDL class 0", {mh::kMediaTypeSelection}, 0, u"c:\\office\\excel.exe", nullptr, 0x0384FF0F},
      {"no media types, named resolutions", {mh::kQualityCodes}, 0, u"c:\\a.exe", nullptr, 0x0184DF0F},
      {"spooler for excel", {mh::kMediaTypeSelection}, 3, u"c:\\windows\\system32\\spoolsv.exe",
       u"c:\\office\\excel.exe", 0x0384FF1F},
      {"bridge for excel", {mh::kMediaTypeSelection}, 3, u"c:\\windows\\splwow64.exe", u"c:\\office\\excel.exe",
       0x0384FF1F},
      {"dllhost for word", {mh::kMediaTypeSelection}, 3, u"c:\\windows\\dllhost.exe", u"c:\\office\\winword.exe",
       0x0384FF0F},
  };
  for (const Case& c : cases) {
    mdtest::CTestPrinterData pd;
    Model m;
    m.h190 = mdtest::WordOf(c.flags, 190);
    m.Build(pd);
    const DWORD h198 = mdtest::WordOf(c.flags, 198);
    // Copied as bytes, because offset 198 is not a multiple of 4 and a DWORD access there would be
    // misaligned.
    std::memcpy(reinterpret_cast<BYTE*>(pd.GetModelHeader()) + 198, &h198, 4);
    pd.setup.bPdlId = c.pdl;
    EXPECT_EQ(pt::DevModeFieldMask(&pd, c.image, c.foreground), c.expected) << c.name;
  }
  // Without printer data the mask is the one of a model with neither media types nor numeric
  // resolutions, so a caller still gets a usable value.
  EXPECT_EQ(pt::DevModeFieldMask(nullptr, u"x.exe", nullptr), 0x0184DF0Fu);
}

TEST_F(ProviderTest, BindPrinterReadsTheHostAndForegroundImages) {
  DWORD plain = 0, hosted = 0;
  {
    // The two settings stand in for the process images that BindPrinter looks up. The block ends
    // the setting before the next binding, so the first host name cannot reach the second
    // measurement.
    zv::settings::ScopedSetting host("HostImage", "C:\\Apps\\Notepad.exe");
    ASSERT_EQ(Bind(hPrinter, &plain), S_OK);
  }
  {
    zv::settings::ScopedSetting host("HostImage", "C:\\Windows\\System32\\spoolsv.exe");
    zv::settings::ScopedSetting fg("ForegroundImage", "C:\\Office\\EXCEL.EXE");
    ASSERT_EQ(Bind(hPrinter, &hosted), S_OK);
  }
  // The same model and setup either way, so only DM_SCALE may differ.
  EXPECT_EQ(plain & ~0x10u, hosted & ~0x10u);
  EXPECT_EQ(plain & 0xC, 0xCu);
  // The class comes from the printer's own setup here, so the expectation is computed: the
  // foreground Excel yields DM_SCALE exactly when the class is 3, the rule of the mask table in
  // the previous test.
  const bool ps = Data()->GetPrinterSetup() && Data()->GetPrinterSetup()->bPdlId == 3;
  EXPECT_EQ((hosted & 0x10) != 0, ps);
  EXPECT_EQ(plain & 0x10, 0u);
}

TEST_F(ProviderTest, CapabilitiesAndTicketOfTheBoundPrinter) {
  DWORD mask = 0;
  ASSERT_EQ(Bind(hPrinter, &mask), S_OK);
  ComPtr<IXMLDOMDocument2> caps;
  ASSERT_EQ(provider->GetPrintCapabilities(nullptr, &caps), S_OK);
  ASSERT_TRUE(caps);
  EXPECT_EQ(ptjudge::Judge(Xml(caps.Get())), "");
  // A ticket handed in is checked and applied (which marks nothing yet).
  ComPtr<IXMLDOMDocument2> given = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "'/>");
  ComPtr<IXMLDOMDocument2> caps2;
  ASSERT_EQ(provider->GetPrintCapabilities(given.Get(), &caps2), S_OK);
  // The ticket has no entries, so applying it must leave the capabilities identical to those made
  // without a ticket, down to the text.
  EXPECT_EQ(Xml(caps.Get()), Xml(caps2.Get()));

  DEVMODEW* pDefault = Data()->GetDevModeW();
  ASSERT_NE(pDefault, nullptr);
  const DWORD cb = pDefault->dmSize + pDefault->dmDriverExtra;
  std::vector<BYTE> dm(reinterpret_cast<BYTE*>(pDefault), reinterpret_cast<BYTE*>(pDefault) + cb);
  ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "'/>");
  ASSERT_EQ(provider->ConvertDevModeToPrintTicket(cb, reinterpret_cast<DEVMODEW*>(dm.data()), ticket.Get()), S_OK);
  EXPECT_EQ(ptjudge::Judge(Xml(ticket.Get())), "");
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:ParameterInit[@name='ns0000:PageDevmodeSnapshot']"), 1);
  // A DEVMODE that claims more bytes than given is refused.
  EXPECT_EQ(provider->ConvertDevModeToPrintTicket(cb - 1, reinterpret_cast<DEVMODEW*>(dm.data()), ticket.Get()),
            E_INVALIDARG);
  // 60 bytes end inside the device name. dmSize sits at offset 68 and dmDriverExtra at 70, so the
  // size fields themselves may not be read, and the check on the given length has to come before
  // the check on the claimed one.
  EXPECT_EQ(provider->ConvertDevModeToPrintTicket(60, reinterpret_cast<DEVMODEW*>(dm.data()), ticket.Get()),
            E_INVALIDARG);
}

TEST_F(ProviderTest, TicketToDevModeChecksTheInputDevMode) {
  std::vector<BYTE> dm = BindAndCopyDevMode();
  ASSERT_FALSE(dm.empty());
  const ULONG cb = static_cast<ULONG>(dm.size());
  auto* pIn = reinterpret_cast<DEVMODEW*>(dm.data());
  ComPtr<IXMLDOMDocument2> ticket =
      Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' xmlns:psk='" + zv::Utf16ToUtf8(kPsk) +
           "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema'>"
           "<psf:ParameterInit name='psk:JobCopiesAllDocuments'><psf:Value xsi:type='xsd:integer'>3</psf:Value>"
           "</psf:ParameterInit></psf:PrintTicket>");
  // An older, shorter form (dmSize 86, up to dmScale) in a buffer of its own
  // size: the conversion, which writes the whole public part, refuses it.
  std::vector<BYTE> older(dm.begin(), dm.begin() + 86);
  auto* pOlder = reinterpret_cast<DEVMODEW*>(older.data());
  // dmScale occupies bytes 84 and 85, so 86 is the first size that includes it, and dmCopies is
  // already outside. Claimed and given size agree in this row; the refusal must therefore come
  // from the demand for the whole public part and not from the length comparison.
  pOlder->dmSize = 86;
  pOlder->dmDriverExtra = 0;
  DEVMODEW* pOut = nullptr;
  ULONG cbOut = 0;
  struct Refused {
    const char* name;
    IXMLDOMDocument2* doc;
    ULONG cbIn;
    DEVMODEW* pIn;
    ULONG* pcbOut;
    DEVMODEW** ppOut;
  };
  // Each row spoils one aspect of a call that succeeds below with the same ticket and input. pOut
  // starts null and must still be null after each refusal, so a caller has no block to free.
  const Refused refused[] = {
      {"no ticket", nullptr, cb, pIn, &cbOut, &pOut},
      {"no input size", ticket.Get(), 0, pIn, &cbOut, &pOut},
      {"no input", ticket.Get(), cb, nullptr, &cbOut, &pOut},
      {"no out size", ticket.Get(), cb, pIn, nullptr, &pOut},
      {"no out pointer", ticket.Get(), cb, pIn, &cbOut, nullptr},
      // The input claims more bytes than it was given.
      {"claims one byte more", ticket.Get(), cb - 1, pIn, &cbOut, &pOut},
      {"shorter than its size fields", ticket.Get(), 60, pIn, &cbOut, &pOut},
      {"an older form without the whole public part", ticket.Get(), 86, pOlder, &cbOut, &pOut},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(provider->ConvertPrintTicketToDevMode(r.doc, r.cbIn, r.pIn, r.pcbOut, r.ppOut), E_INVALIDARG) << r.name;
    EXPECT_EQ(pOut, nullptr) << r.name;
  }
  // A fresh output block of the input's size.
  ASSERT_EQ(provider->ConvertPrintTicketToDevMode(ticket.Get(), cb, pIn, &cbOut, &pOut), S_OK);
  ASSERT_NE(pOut, nullptr);
  EXPECT_EQ(cbOut, cb);
  EXPECT_EQ(pOut->dmSize + pOut->dmDriverExtra, cb);
  EXPECT_NE(CPTPCSupport::FindPrivateData(pOut, kBlockIdMain, 0), nullptr);
  // The 3 comes from the ticket's ParameterInit, while size and private block come from the input
  // DEVMODE. The output is a new global memory block that the caller frees.
  EXPECT_EQ(pOut->dmCopies, 3);
  GlobalFree(pOut);
}

TEST_F(ProviderTest, ValidationAnswersWhatItDid) {
  ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' version='1'/>");
  EXPECT_EQ(provider->ValidatePrintTicket(nullptr), E_INVALIDARG);
  // Unbound: nothing is validated, and the answer says so.
  EXPECT_EQ(provider->ValidatePrintTicket(ticket.Get()), E_INVALIDARG);
  DWORD mask = 0;
  ASSERT_EQ(Bind(hPrinter, &mask), S_OK);
  // Without the base capabilities file there is nothing to validate against.
  const std::string base = ReadFile(DataFolder() / "VQBASE2.xml");
  RemoveDriverFile(u"VQBASE2.xml");
  // The result is kept and the file written back before anything is checked, because the other
  // tests of the suite share this driver folder.
  const HRESULT hrNoBase = provider->ValidatePrintTicket(ticket.Get());
  WriteDriverFile(u"VQBASE2.xml", base);
  EXPECT_TRUE(FAILED(hrNoBase)) << std::hex << hrNoBase;
  // The failed validation must not have written half a result: no snapshot or other ParameterInit
  // may have been added to the ticket.
  EXPECT_EQ(Xml(ticket.Get()).find("ParameterInit"), std::string::npos);
}

TEST_F(ProviderTest, ValidationPrunesAppliesAndMerges) {
  DWORD mask = 0;
  ASSERT_EQ(Bind(hPrinter, &mask), S_OK);
  const std::string ns = "xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' xmlns:psk='" + zv::Utf16ToUtf8(kPsk) +
                         "' xmlns:ns0000='" + zv::Utf16ToUtf8(kPriv) +
                         "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                         "xmlns:xsd='http://www.w3.org/2001/XMLSchema'";
  // The ticket mixes what validation treats differently: a copies parameter the capabilities know,
  // a Value and an element of a foreign namespace that may not stand under the root, and a Feature
  // that the capabilities lack but whose namespace is a known one. The first is applied, the next
  // two are removed, the last is kept.
  ComPtr<IXMLDOMDocument2> ticket = Load(
      "<psf:PrintTicket " + ns + " version='1'>"
      "<psf:ParameterInit name='psk:JobCopiesAllDocuments'><psf:Value xsi:type='xsd:integer'>4</psf:Value>"
      "</psf:ParameterInit>"
      "<psf:Value>stray</psf:Value><o:Thing xmlns:o='urn:other'/>"
      "<psf:Feature name='ns0000:NotInTheCapabilities'><psf:Option name='ns0000:Any'/></psf:Feature>"
      "</psf:PrintTicket>");
  EXPECT_EQ(provider->ValidatePrintTicket(ticket.Get()), S_PT_CONFLICT_RESOLVED);
  const std::string text = Xml(ticket.Get());
  EXPECT_EQ(ptjudge::Judge(text), "");
  EXPECT_EQ(text.find("stray"), std::string::npos);
  EXPECT_EQ(text.find("urn:other"), std::string::npos);
  // The foreign Feature of a declared namespace stays, first; the copies
  // come back once, from the DEVMODE the ticket made.
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/*[1][@name='ns0000:NotInTheCapabilities']"), 1);
  // The capabilities declare the copies: the ticket's ParameterInit gives
  // way to what the DEVMODE yields (the snapshot, and the copies parameter
  // where its writer writes one).
  const LONG copies = Count(ticket.Get(), "/psf:PrintTicket/psf:ParameterInit[@name='psk:JobCopiesAllDocuments']");
  EXPECT_LE(copies, 1);
  // Works for both permitted outcomes: if the parameter was written, its value must be 4 (1 equals
  // 1); if it was not, both counts are 0. The snapshot below has to carry the 4 in either case.
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:ParameterInit[@name='psk:JobCopiesAllDocuments']/psf:Value[.='4']"),
            copies);
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:ParameterInit[@name='ns0000:PageDevmodeSnapshot']"), 1);
  EXPECT_EQ(SnapshotCopies(ticket.Get()), 4);
  // The printer data's current DEVMODE is the validated one.
  EXPECT_EQ(Data()->GetDevModeW()->dmCopies, 4);
  // Validated again, the source and TrueType fields the test DEVMODE left
  // at 0 take the values of the Features the first pass wrote; from then on
  // validation changes nothing.
  EXPECT_EQ(provider->ValidatePrintTicket(ticket.Get()), S_PT_CONFLICT_RESOLVED);
  const std::string second = Xml(ticket.Get());
  EXPECT_EQ(ptjudge::Judge(second), "");
  // The answer is still S_PT_CONFLICT_RESOLVED although the text stays the same, so this code does
  // not tell a caller that the ticket changed. The comparison starts from the second text, since
  // the second pass may still add to the first.
  EXPECT_EQ(provider->ValidatePrintTicket(ticket.Get()), S_PT_CONFLICT_RESOLVED);
  EXPECT_EQ(Xml(ticket.Get()), second);
}

// ---- The print system's side --------------------------------------------------------

ComPtr<IStream> TextStream(const std::string& text) {
  // A non-fatal EXPECT is used because GoogleTest's ASSERT needs a function that returns void.
  // Callers pass TextStream(...).Get() straight into a call, which works because the temporary
  // holds its reference until the full expression ends.
  ComPtr<IStream> s;
  EXPECT_EQ(zv::com::CreateMemoryStream(text.data(), text.size(), &s), S_OK);
  return s;
}

TEST_F(ProviderTest, PrintSystemOpensTheProviderOfTheDriversModule) {
  HPTPROVIDER h = nullptr;
  EXPECT_EQ(PTOpenProvider(nullptr, 1, &h), E_INVALIDARG);
  EXPECT_EQ(PTOpenProvider(kPrinter, 2, &h), E_VERSION_NOT_SUPPORTED);
  EXPECT_FALSE(PTOpenProvider(u"ZV No Such Printer", 1, &h) == S_OK);
  ASSERT_EQ(PTOpenProvider(kPrinter, 1, &h), S_OK);
  ComPtr<IStream> caps;
  ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &caps), S_OK);
  ASSERT_EQ(PTGetPrintCapabilities(h, nullptr, caps.Get(), nullptr), S_OK);
  const std::string capsText = zv::com::StreamText(caps.Get());
  EXPECT_EQ(ptjudge::Judge(capsText), "") << capsText.substr(0, 500);

  // The handle h is opaque and does not give out a DEVMODE. A separate printer data object set up
  // from the same printer supplies one, which is then copied so that it can be passed on as
  // writable input.
  mdtest::CTestPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  DEVMODEW* pDefault = pd.GetDevModeW();
  ASSERT_NE(pDefault, nullptr);
  const ULONG cb = pDefault->dmSize + pDefault->dmDriverExtra;
  std::vector<BYTE> dm(reinterpret_cast<BYTE*>(pDefault), reinterpret_cast<BYTE*>(pDefault) + cb);
  ComPtr<IStream> ticket;
  ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &ticket), S_OK);
  ASSERT_EQ(PTConvertDevModeToPrintTicket(h, cb, reinterpret_cast<DEVMODEW*>(dm.data()), kPTJobScope, ticket.Get()),
            S_OK);
  const std::string ticketText = zv::com::StreamText(ticket.Get());
  EXPECT_EQ(ptjudge::Judge(ticketText), "") << ticketText.substr(0, 500);
  EXPECT_NE(ticketText.find("PageDevmodeSnapshot"), std::string::npos);

  // Tickets from applications, refused before anything is read.
  struct Refused {
    const char* name;
    std::string text;
  };
  const std::string psf = zv::Utf16ToUtf8(kPsf);
  std::string deep = "<psf:PrintTicket xmlns:psf='" + psf + "'>";
  // The root counts as a level: 1 + 32 nested elements make 33, one more than allowed. The ticket
  // further down nests 31 and so reaches exactly 32, which pins the limit from both sides.
  for (int i = 0; i < 32; ++i) deep += "<a>";
  for (int i = 0; i < 32; ++i) deep += "</a>";
  deep += "</psf:PrintTicket>";
  // The comment text alone fills the byte limit, so the surrounding markup pushes the ticket over
  // it. The document is well-formed, which leaves its size as the ground for the refusal.
  std::string big = "<psf:PrintTicket xmlns:psf='" + psf + "'><!--" + std::string(kPTMaxTicketBytes, 'x') +
                    "--></psf:PrintTicket>";
  const Refused refused[] = {
      {"not well-formed", "<psf:PrintTicket"},
      {"a DTD", "<!DOCTYPE t [<!ENTITY e 'x'>]><psf:PrintTicket xmlns:psf='" + psf + "'>&e;</psf:PrintTicket>"},
      {"nested 33 deep", deep},
      {"larger than 1 MiB", big},
  };
  for (const Refused& r : refused) {
    ComPtr<IStream> out;
    ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &out), S_OK);
    BSTR message = nullptr;
    EXPECT_EQ(PTGetPrintCapabilities(h, TextStream(r.text).Get(), out.Get(), &message), E_INVALIDARG) << r.name;
    // A refusal comes with an error message that the caller must free, and the output stream stays
    // empty, so no partial document can be taken for a result.
    EXPECT_NE(message, nullptr) << r.name;
    SysFreeString(message);
    EXPECT_EQ(zv::com::StreamText(out.Get()), "") << r.name;
  }
  // 32 levels are accepted.
  std::string deepest = "<psf:PrintTicket xmlns:psf='" + psf + "'>";
  for (int i = 0; i < 31; ++i) deepest += "<a>";
  for (int i = 0; i < 31; ++i) deepest += "</a>";
  deepest += "</psf:PrintTicket>";
  ComPtr<IStream> out;
  ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &out), S_OK);
  EXPECT_EQ(PTGetPrintCapabilities(h, TextStream(deepest).Get(), out.Get(), nullptr), S_OK);
  // A DEVMODE that claims more than given.
  EXPECT_EQ(PTConvertDevModeToPrintTicket(h, cb - 1, reinterpret_cast<DEVMODEW*>(dm.data()), kPTJobScope,
                                          ticket.Get()),
            E_INVALIDARG);
  EXPECT_EQ(PTCloseProvider(h), S_OK);
}

// The snapshot of a ticket this driver wrote for the printer passes the
// checks a DEVMODE gets on entry and restores byte for byte. The ticket is
// validated before it is handed out, so its snapshot is the DEVMODE that its
// Features make of the given one: converting that DEVMODE again gives the
// same snapshot.
TEST_F(ProviderTest, SnapshotOfTheDriversOwnTicketRestoresByteForByte) {
  DWORD mask = 0;
  ASSERT_EQ(Bind(hPrinter, &mask), S_OK);
  DEVMODEW* pDefault = Data()->GetDevModeW();
  ASSERT_NE(pDefault, nullptr);
  const DWORD cb = pDefault->dmSize + pDefault->dmDriverExtra;
  std::vector<BYTE> dm(reinterpret_cast<BYTE*>(pDefault), reinterpret_cast<BYTE*>(pDefault) + cb);
  // Changed in the copy and not in the provider's own DEVMODE, so a 4 found in the restored block
  // must have travelled through the ticket.
  reinterpret_cast<DEVMODEW*>(dm.data())->dmCopies = 4;
  auto restored = [&](std::vector<BYTE>& given) {
    ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "'/>");
    EXPECT_EQ(provider->ConvertDevModeToPrintTicket(cb, reinterpret_cast<DEVMODEW*>(given.data()), ticket.Get()),
              S_OK);
    ZvPTXMLHandler xml;
    EXPECT_EQ(xml.SetDocument(ticket.Get()), S_OK);
    ComPtr<IXMLDOMElement> snapshot;
    EXPECT_EQ(xml.FindParameterInit(nullptr, kPriv, u"PageDevmodeSnapshot", &snapshot), S_OK);
    std::vector<BYTE> out(cb, 0);
    // The first 72 bytes end just before dmFields and include dmSize and dmDriverExtra. They tell
    // the reader how large the target is; the rest starts at zero, so matching bytes after that
    // point must come from the snapshot.
    std::memcpy(out.data(), given.data(), 72);
    IZvPT2DM conv(Data());
    if (snapshot) {
      EXPECT_EQ(conv.ReadDevmodeSnapshot(&xml, snapshot.Get(), reinterpret_cast<DEVMODEW*>(out.data())), S_OK);
    }
    EXPECT_TRUE(conv.SnapshotRestored());
    xml.ReleaseRootElement();
    ticket->Release();
    return out;
  };
  std::vector<BYTE> first = restored(dm);
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(first.data())->dmCopies, 4);
  // The lambda takes its input by writable reference. Passing a copy keeps first untouched as the
  // value to compare with. The first result is not compared with dm, because the ticket's Features
  // may have filled in fields by then.
  std::vector<BYTE> again = first;
  EXPECT_TRUE(restored(again) == first);
}

const std::string kTicketNs = "xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' xmlns:psk='" + zv::Utf16ToUtf8(kPsk) +
                              "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                              "xmlns:xsd='http://www.w3.org/2001/XMLSchema'";
std::string CopiesTicket(int copies, const std::string& prefix = "psk") {
  // The other prefix is bound to the same keywords namespace as psk, so "kw" yields the same
  // parameter under a different spelling. For "psk" nothing is added, since kTicketNs declares it
  // already and a repeated attribute would make the ticket ill-formed.
  const std::string extra = prefix == "psk" ? "" : " xmlns:" + prefix + "='" + zv::Utf16ToUtf8(kPsk) + "'";
  return "<psf:PrintTicket " + kTicketNs + extra + " version='1'><psf:ParameterInit name='" + prefix +
         ":JobCopiesAllDocuments'><psf:Value xsi:type='xsd:integer'>" + std::to_string(copies) +
         "</psf:Value></psf:ParameterInit></psf:PrintTicket>";
}

TEST_F(ProviderTest, PrintSystemConvertsTicketsOntoTheDefaultDevMode) {
  HPTPROVIDER h = nullptr;
  ASSERT_EQ(PTOpenProvider(kPrinter, 1, &h), S_OK);
  ULONG cb = 0;
  DEVMODEW* pDevMode = nullptr;
  BSTR message = nullptr;
  EXPECT_EQ(PTConvertPrintTicketToDevMode(nullptr, TextStream(CopiesTicket(3)).Get(), kPrinterDefaultDevmode,
                                          kPTJobScope, &cb, &pDevMode, nullptr),
            E_HANDLE);
  EXPECT_EQ(PTConvertPrintTicketToDevMode(h, TextStream(CopiesTicket(3)).Get(), static_cast<EDefaultDevmodeType>(2),
                                          kPTJobScope, &cb, &pDevMode, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(PTConvertPrintTicketToDevMode(h, TextStream("<psf:PrintTicket").Get(), kPrinterDefaultDevmode,
                                          kPTJobScope, &cb, &pDevMode, &message),
            E_INVALIDARG);
  EXPECT_NE(message, nullptr);
  SysFreeString(message);
  EXPECT_EQ(pDevMode, nullptr);
  // Both kinds of default must serve as the base of the conversion. The result has to have the
  // main private block, which the ticket does not mention and which therefore comes from the
  // default.
  for (const EDefaultDevmodeType type : {kUserDefaultDevmode, kPrinterDefaultDevmode}) {
    ASSERT_EQ(PTConvertPrintTicketToDevMode(h, TextStream(CopiesTicket(3)).Get(), type, kPTJobScope, &cb, &pDevMode,
                                            nullptr),
              S_OK);
    ASSERT_NE(pDevMode, nullptr);
    EXPECT_EQ(cb, static_cast<ULONG>(pDevMode->dmSize) + pDevMode->dmDriverExtra);
    EXPECT_NE(CPTPCSupport::FindPrivateData(pDevMode, kBlockIdMain, 0), nullptr);
    EXPECT_EQ(pDevMode->dmCopies, 3);
    // A DEVMODE from the print system goes back through PTReleaseMemory, unlike the block the
    // provider returns itself, which is freed with GlobalFree. The pointer is cleared so that the
    // next round proves its own result.
    EXPECT_EQ(PTReleaseMemory(pDevMode), S_OK);
    pDevMode = nullptr;
  }
  EXPECT_EQ(PTCloseProvider(h), S_OK);
}

TEST_F(ProviderTest, PrintSystemMergesTheDeltaAndValidates) {
  HPTPROVIDER h = nullptr;
  ASSERT_EQ(PTOpenProvider(kPrinter, 1, &h), S_OK);
  ComPtr<IStream> out;
  ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &out), S_OK);
  BSTR message = nullptr;
  EXPECT_EQ(PTMergeAndValidatePrintTicket(h, TextStream(CopiesTicket(2)).Get(), TextStream("<x").Get(), kPTJobScope,
                                          out.Get(), &message),
            E_INVALIDARG);
  EXPECT_NE(message, nullptr);
  SysFreeString(message);
  // The malformed delta must leave the stream empty. The successful merge below writes to the same
  // stream, and leftover bytes would spoil its text.
  EXPECT_EQ(zv::com::StreamText(out.Get()), "");
  // The delta's copies (under another prefix) replace the base's.
  ASSERT_EQ(PTMergeAndValidatePrintTicket(h, TextStream(CopiesTicket(2)).Get(), TextStream(CopiesTicket(5, "kw")).Get(),
                                          kPTJobScope, out.Get(), nullptr),
            S_PT_CONFLICT_RESOLVED);
  const std::string text = zv::com::StreamText(out.Get());
  EXPECT_EQ(ptjudge::Judge(text), "") << text.substr(0, 400);
  ComPtr<IXMLDOMDocument2> merged = Load(text);
  const LONG copies = Count(merged.Get(), "/psf:PrintTicket/psf:ParameterInit[@name='psk:JobCopiesAllDocuments']");
  EXPECT_LE(copies, 1);
  EXPECT_EQ(
      Count(merged.Get(), "/psf:PrintTicket/psf:ParameterInit[@name='psk:JobCopiesAllDocuments']/psf:Value[.='5']"),
      copies);
  // The snapshot shows the merged value even when no copies parameter was written: 2 in the base,
  // 5 in the delta, 5 in the DEVMODE.
  EXPECT_EQ(SnapshotCopies(merged.Get()), 5);
  EXPECT_EQ(PTCloseProvider(h), S_OK);
}

// The build may name the data folder; otherwise it is looked for beside this source file. That
// second way needs the path the compiler recorded to be reachable from where the test runs.
std::string TicketFixture(const char* name) {
#ifdef ZV_PT_TEST_DATA
  return ReadFile(std::filesystem::path(ZV_PT_TEST_DATA) / name);
#else
  return ReadFile(std::filesystem::path(__FILE__).parent_path() / "data" / name);
#endif
}

// A ticket onto the printer's default DEVMODE through the print system.
std::vector<BYTE> TicketToDevMode(HPTPROVIDER h, const std::string& text) {
  ULONG cb = 0;
  DEVMODEW* p = nullptr;
  EXPECT_EQ(PTConvertPrintTicketToDevMode(h, TextStream(text).Get(), kPrinterDefaultDevmode, kPTJobScope, &cb, &p,
                                          nullptr),
            S_OK);
  if (!p) return {};
  // Copied so that the print system's block can be released here. An empty vector stands for a
  // failed conversion, and the callers that read fields test for it before they cast.
  std::vector<BYTE> bytes(reinterpret_cast<BYTE*>(p), reinterpret_cast<BYTE*>(p) + cb);
  PTReleaseMemory(p);
  return bytes;
}

TEST_F(ProviderTest, FixtureTicketsGiveTheirFieldsAndRoundTrip) {
  HPTPROVIDER h = nullptr;
  ASSERT_EQ(PTOpenProvider(kPrinter, 1, &h), S_OK);
  struct Case {
    const char* file;
    void (*check)(const DEVMODEW*, const PDMAIN*);
  };
  const Case cases[] = {
      {"ticket_job_storage.xml",
       [](const DEVMODEW* dm, const PDMAIN* m) {
         EXPECT_EQ(m->dwJobRetention & 0xFFFFF, 1u);
         // Either of two places may carry the mark, and the test accepts both. This matters
         // because the same check runs again on the DEVMODE that came back from the round trip.
         EXPECT_TRUE((m->dwJobRetention & (1u << 20)) || (m->JobStorage.dwAltMode & (1u << 30)));
         EXPECT_EQ(m->JobName.bCustomJobName & 1u, 1u);
         EXPECT_STREQ(m->JobName.szCustomJobName, "Quarterly report");
         EXPECT_EQ(m->bJobNameOverwrite, 1);
         EXPECT_EQ(dm->dmCopies, 2);
       }},
      {"ticket_colour_quality.xml",
       [](const DEVMODEW*, const PDMAIN* m) {
         EXPECT_EQ(m->Color.dwColorCorrection & 0xF, 1u);
         EXPECT_EQ(m->wColorTableId, 2);
         EXPECT_EQ(m->Graphics.wFlags & 1u, 1u);
         EXPECT_EQ((m->Graphics.wFlags >> 11) & 7u, 3u);
         EXPECT_EQ((m->dwFlags >> 4) & 1u, 0u);
         EXPECT_EQ((m->dwFlags >> 30) & 1u, 1u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = TicketFixture(c.file);
    ASSERT_FALSE(text.empty());
    std::vector<BYTE> first = TicketToDevMode(h, text);
    ASSERT_FALSE(first.empty());
    const auto* dm = reinterpret_cast<const DEVMODEW*>(first.data());
    const auto* m = reinterpret_cast<const PDMAIN*>(
        CPTPCSupport::FindPrivateData(reinterpret_cast<DEVMODEW*>(first.data()), kBlockIdMain, 0));
    // The check functions dereference the block without testing it, so its presence has to be
    // established first. m points into first, which must stay alive and keep its size until the
    // check is done.
    ASSERT_NE(m, nullptr);
    c.check(dm, m);
    // Back into a ticket and again into a DEVMODE: the fields the ticket
    // set stay, the ones it left at zero take the writers' defaults (the
    // source, the TrueType mode, ...), and from there the trip changes nothing.
    auto trip = [&](std::vector<BYTE>& in) {
      ComPtr<IStream> ticket;
      EXPECT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &ticket), S_OK);
      EXPECT_EQ(PTConvertDevModeToPrintTicket(h, static_cast<ULONG>(in.size()), reinterpret_cast<DEVMODEW*>(in.data()),
                                              kPTJobScope, ticket.Get()),
                S_OK);
      const std::string back = zv::com::StreamText(ticket.Get());
      EXPECT_EQ(ptjudge::Judge(back), "");
      return TicketToDevMode(h, back);
    };
    std::vector<BYTE> second = trip(first);
    ASSERT_FALSE(second.empty());
    const auto* m2 = reinterpret_cast<const PDMAIN*>(
        CPTPCSupport::FindPrivateData(reinterpret_cast<DEVMODEW*>(second.data()), kBlockIdMain, 0));
    ASSERT_NE(m2, nullptr);
    c.check(reinterpret_cast<const DEVMODEW*>(second.data()), m2);
    // Only the second result has to be a fixed point. first and second may differ in fields that
    // were zero, so they are compared through c.check and not byte for byte.
    EXPECT_EQ(trip(second), second);
  }
  EXPECT_EQ(PTCloseProvider(h), S_OK);
}

TEST(PrintSystemMerge, DeltaElementsReplaceTheirNamesakes) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    // The documents live in an inner block so that their references are gone before CoUninitialize
    // runs.
    const std::string psf = zv::Utf16ToUtf8(kPsf), psk = zv::Utf16ToUtf8(kPsk);
    ComPtr<IXMLDOMDocument2> base = Load(
        "<psf:PrintTicket xmlns:psf='" + psf + "' xmlns:psk='" + psk +
        "'><psf:Feature name='psk:A'><psf:Option name='psk:One'/></psf:Feature>"
        "<psf:Feature name='psk:B'><psf:Option name='psk:One'/></psf:Feature></psf:PrintTicket>");
    ComPtr<IXMLDOMDocument2> delta = Load(
        "<f:PrintTicket xmlns:f='" + psf + "' xmlns:k='" + psk +
        "'><f:Feature name='k:B'><f:Option name='k:Two'/></f:Feature>"
        "<f:Feature name='k:C'><f:Option name='k:Three'/></f:Feature></f:PrintTicket>");
    ASSERT_EQ(zv::printticket::MergeTickets(base.Get(), delta.Get()), S_OK);
    // A and B from the base plus C from the delta make 3. The XPath matches by namespace and not
    // by prefix, so the elements copied in as f:Feature are counted as well.
    EXPECT_EQ(Count(base.Get(), "/psf:PrintTicket/psf:Feature"), 3);
    EXPECT_EQ(Count(base.Get(), "/psf:PrintTicket/psf:Feature[1][@name='psk:A']"), 1);
    // B keeps its place with the delta's option; C is appended. The copies
    // keep the delta's prefixes in scope.
    const std::string text = Xml(base.Get());
    EXPECT_NE(text.find("k:Two"), std::string::npos) << text;
    EXPECT_EQ(text.find("psk:One\"/></psf:Feature><psf:Feature name=\"psk:B"), std::string::npos) << text;
    EXPECT_EQ(ptjudge::Judge(text), "") << text;
    // Selected by position, because the merged B keeps the name k:B and a test for the text psk:B
    // would miss it. A single Option shows that B was replaced as a whole: joining old and new
    // would give 2.
    ASSERT_EQ(Count(base.Get(), "/psf:PrintTicket/*[2]/psf:Option"), 1);
    EXPECT_EQ(Count(base.Get(), "/psf:PrintTicket/*[3]/psf:Option"), 1);
  }
  CoUninitialize();
}

}  // namespace

// A provider that has converted before reads the printer's state anew on
// each call: after each change its ticket is the one a provider opened
// afterwards writes. The changes reach the ticket through what the
// conversion reads from the capabilities (a stored custom paper is an
// option there only while it is stored) and through the DEVMODE.
TEST_F(ProviderTest, ALaterConversionSeesWhatChangedSinceTheFirst) {
  std::vector<BYTE> dm = BindAndCopyDevMode();
  ASSERT_FALSE(dm.empty());
  const DWORD cb = static_cast<DWORD>(dm.size());
  // The model's own sizes take the indexes below this count, so the count itself is the index of
  // the first stored custom paper. The third step writes it into the main block to select that
  // paper.
  const WORD nModelSizes = static_cast<WORD>(Data()->GetMDRecordCount(MD_SECTION_MEDIA_SIZE));
  auto ticketOf = [&](IPrintTicketProvider* p) {
    ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "'/>");
    // The conversion gets a writable pointer, so it works on a copy. dm is captured by reference:
    // what a step changes in it reaches both the old and the fresh provider, and nothing else
    // does.
    std::vector<BYTE> given = dm;
    EXPECT_EQ(p->ConvertDevModeToPrintTicket(cb, reinterpret_cast<DEVMODEW*>(given.data()), ticket.Get()), S_OK);
    return Xml(ticket.Get());
  };
  // The yardstick for each step: a provider without a history, bound to the same printer and given
  // the same DEVMODE. If the long-lived provider kept something stale, its text would differ from
  // this one.
  auto fresh = [&] {
    IPrintTicketProvider* p = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, kProviderInterface, reinterpret_cast<void**>(&p)), S_OK);
    if (!p) return std::string();
    SHIMOPTS options = PTSHIM_DEFAULT;
    DWORD m = 0;
    INT cNs = 0;
    BSTR* pNs = nullptr;
    EXPECT_EQ(p->BindPrinter(hPrinter, 1, &options, &m, &cNs, &pNs), S_OK);
    std::string text = ticketOf(p);
    p->Release();
    return text;
  };
  auto setDword = [&](const char16_t* name, DWORD v) {
    return SetPrinterDataW(hPrinter, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4) ==
           ERROR_SUCCESS;
  };
  auto mainWord = [&](size_t offset, WORD v) {
    auto* pMain = CPTPCSupport::FindPrivateData(reinterpret_cast<DEVMODEW*>(dm.data()), kBlockIdMain, 0);
    if (pMain) std::memcpy(reinterpret_cast<BYTE*>(pMain) + offset, &v, 2);
    return pMain != nullptr;
  };
  const std::string kStored = "ns0000:CustomPaper000";
  struct Step {
    const char* what;
    std::function<bool()> change;
    bool bStoredPaper;  // the ticket names the stored paper
    bool bNewTicket;    // the ticket differs from the one before
  };
  // The steps build on one another, so their order matters. Storing the paper changes nothing
  // while the DEVMODE does not select it; selecting it brings its name into the ticket; copies and
  // orientation change the ticket but keep the name. Removing the paper makes the name vanish
  // although the DEVMODE still points to it.
  const Step steps[] = {
      {"nothing", [] { return true; }, false, false},
      {"a stored custom paper",
       [&] {
         // The record is 48 bytes: the name from offset 0, padded with zeros, then width at 32,
         // length at 36 and unit at 40. The size given to SetPrinterDataW must match it.
         std::vector<BYTE> paper(48, 0);
         std::memcpy(paper.data(), "Mine", 4);
         const DWORD w = 2000, l = 3000, unit = 1;
         std::memcpy(&paper[32], &w, 4);
         std::memcpy(&paper[36], &l, 4);
         std::memcpy(&paper[40], &unit, 4);
         return setDword(u"JtCPSCount", 1) &&
                SetPrinterDataW(hPrinter, const_cast<LPWSTR>(u"JtCPSData"), REG_BINARY, paper.data(), 48) ==
                    ERROR_SUCCESS;
       },
       false, false},
      {"the DEVMODE's paper: the stored one",
       [&] {
         reinterpret_cast<DEVMODEW*>(dm.data())->dmPaperSize = 541;
         return mainWord(372, nModelSizes) && mainWord(376, nModelSizes);
       },
       true, true},
      {"the DEVMODE's copies and orientation",
       [&] {
         reinterpret_cast<DEVMODEW*>(dm.data())->dmCopies = 3;
         reinterpret_cast<DEVMODEW*>(dm.data())->dmOrientation = 2;
         return true;
       },
       true, true},
      {"the stored custom paper removed",
       [&] { return DeletePrinterDataW(hPrinter, const_cast<LPWSTR>(u"JtCPSCount")) == ERROR_SUCCESS; }, false,
       true},
  };
  // Gives the provider its first conversion, so that even the step that changes nothing already
  // tests a repeated one. It is also the text the first step is compared with.
  std::string before = ticketOf(provider);
  for (const Step& step : steps) {
    ASSERT_TRUE(step.change()) << step.what;
    const std::string later = ticketOf(provider);
    EXPECT_TRUE(later == fresh()) << step.what;  // (the texts are long)
    EXPECT_EQ(later.find(kStored) != std::string::npos, step.bStoredPaper) << step.what;
    EXPECT_EQ(later != before, step.bNewTicket) << step.what;
    before = later;
  }
  // The last step removed only the count, so the record itself is still stored with the printer
  // and is taken away here.
  DeletePrinterDataW(hPrinter, const_cast<LPWSTR>(u"JtCPSData"));
}
