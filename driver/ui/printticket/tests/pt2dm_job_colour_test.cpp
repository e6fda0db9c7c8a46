// The PrintTicket readers of job storage, boxes, job names, save to file,
// colour and quality, each run on one element of a small ticket over a
// DEVMODE of a small model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "platform/settings.h"
#include "pt2dm.h"
#include "pt2dm_option.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;

namespace {

using Reader = IZvPT2DM::Reader;

// A printer-data object that remembers what it was asked to keep for the
// user.
class BoxPrinterData : public mdtest::CTestPrinterData {
 public:
  // Entries are appended in call order, so a test can check the number of calls as well as which
  // came first.
  std::vector<std::pair<std::string, std::string>> kept;  // value name, number or password
  // The value name alone decides which argument is recorded. "CustomBoxNumber" keeps the number in
  // decimal, and any other name keeps the password, which must then be non-null because a
  // std::string is built from it.
  bool SetCustomBoxInfo(LPCSTR pszValueName, WORD wBoxNumber, LPCSTR pszBoxPassword) override {
    kept.emplace_back(pszValueName, std::string(pszValueName) == "CustomBoxNumber" ? std::to_string(wBoxNumber)
                                                                                   : std::string(pszBoxPassword));
    return true;
  }
};

// The root element is left open here; Run adds the body and the closing tag. Prefix "o" is bound
// to an unrelated namespace, so an option such as "o:Temporary" has a known local name in a
// foreign namespace and shows that the readers look at both.
const std::string kTicketOpen = "<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' xmlns:psk='" +
                                zv::Utf16ToUtf8(kPsk) + "' xmlns:ns0000='" + zv::Utf16ToUtf8(kPriv) +
                                "' xmlns:o='urn:other' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                "xmlns:xsd='http://www.w3.org/2001/XMLSchema' version='1'>";

// An empty option leaves the Option element out, and inner follows it as further children, which
// is how nested features and option lists are built. Nothing is escaped, so the arguments must
// already be valid XML text.
std::string Feature(const std::string& name, const std::string& option, const std::string& inner = "") {
  return "<psf:Feature name='" + name + "'>" + (option.empty() ? "" : "<psf:Option name='" + option + "'/>") + inner +
         "</psf:Feature>";
}
// The value goes in as raw XML text too. The type is only a declaration on the Value element; a
// number can be passed under the default xsd:string, as most tests do.
std::string Param(const std::string& name, const std::string& value, const std::string& type = "xsd:string") {
  return "<psf:ParameterInit name='" + name + "'><psf:Value xsi:type='" + type + "'>" + value +
         "</psf:Value></psf:ParameterInit>";
}

// Each test changes the model or the DEVMODE, calls Run with one reader and a small ticket body,
// then looks at the private block through M() or at pd. The DEVMODE lives across Run calls, so
// results add up until Rebuild puts a fresh one in place.
class ReaderTest : public ::testing::Test {
 protected:
  // COM has to be up before Run loads a document, and TearDown gives the matching CoUninitialize.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    Rebuild();
  }
  void TearDown() override { CoUninitialize(); }
  // Fields of model, such as h190, take effect here, so tests set them before the call. Patches
  // made with Header or HeaderWord go into the header that was built, so they come after it.
  // Pointers got earlier from Dm() or M() must be fetched again, since the buffer is assigned
  // anew.
  void Rebuild() {
    model.Build(pd);
    devmode = model.devmode;
  }
  // All four bytes are replaced, so Header(206, 1u << 30) also clears the other 31 bits there. The
  // copy is bytewise because offsets such as 194, 202 and 206 are not multiples of four.
  void Header(DWORD offset, DWORD value) {
    std::memcpy(reinterpret_cast<BYTE*>(pd.GetModelHeader()) + offset, &value, sizeof value);
  }
  // Two bytes only, so a word setting such as +292 or +296 can be changed without touching the one
  // behind it.
  void HeaderWord(DWORD offset, WORD value) {
    std::memcpy(reinterpret_cast<BYTE*>(pd.GetModelHeader()) + offset, &value, sizeof value);
  }
  DEVMODEW* Dm() { return reinterpret_cast<DEVMODEW*>(devmode.data()); }
  // The block is looked up at each call and points into devmode, so a write through it is what the
  // next reader sees.
  PDMAIN* M() { return reinterpret_cast<PDMAIN*>(CPTPCSupport::FindPrivateData(Dm(), 1, 0)); }

  // Runs the reader on the first top-level element of the ticket body (the
  // others stay for the readers that look elsewhere).
  HRESULT Run(Reader reader, const std::string& body) {
    ComPtr<IXMLDOMDocument2> doc = Load(kTicketOpen + body + "</psf:PrintTicket>");
    ZvPTXMLHandler xml;
    EXPECT_EQ(xml.SetDocument(doc.Get()), S_OK);
    // The body must begin with an element, with no blank text before it, or the query for
    // IXMLDOMElement below fails. Later siblings are reachable through the root held by xml.
    ComPtr<IXMLDOMNode> first;
    EXPECT_EQ(xml.RootElement()->get_firstChild(&first), S_OK);
    ComPtr<IXMLDOMElement> element;
    EXPECT_EQ(first->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)), S_OK);
    IZvPT2DM converter(&pd);
    // The reader is called by itself, without the whole conversion around it, so this step is made
    // here, on the same DEVMODE that the reader then gets.
    converter.CacheMain(Dm());
    // The result is handed back unchecked, because a reader may answer S_OK or 1; tests that care
    // compare it themselves.
    const HRESULT hr = (converter.*reader)(&xml, element.Get(), Dm());
    xml.ReleaseRootElement();
    doc->Release();  // the attach reference
    return hr;
  }

  Model model;
  BoxPrinterData pd;
  // The working copy that readers write to; model.devmode stays as built.
  std::vector<BYTE> devmode;
};

// ---- Job storage ----------------------------------------------------------------

TEST_F(ReaderTest, JobStorageOptionsSetModeAndOnBitByTheModelsBit) {
  // Three options, Temporary, Permanent and VirtualMailBox, write their mode to both words; the
  // other known ones leave the second word's mode at 0x123. Names that are not accepted keep both
  // modes but still end with job storage off.
  struct Case {
    const char* option;
    DWORD mode;      // bits 0-19 of +240 afterwards
    DWORD altMode;   // bits 0-29 of +252 afterwards
    bool on;
  };
  // Before: mode 4, access code on, second word mode 0x123.
  const Case cases[] = {
      {"ns0000:QuickCopy", 0, 0x123, true},      {"ns0000:ProofHold", 1, 0x123, true},
      {"ns0000:JobStorage", 2, 0x123, true},     {"ns0000:PrivatePrint", 3, 0x123, true},
      {"ns0000:Temporary", 5, 5, true},          {"ns0000:Permanent", 6, 6, true},
      {"ns0000:VirtualMailBox", 7, 7, true},     {"ns0000:VelmoraPrintBox", 8, 0x123, true},
      {"ns0000:FormGallery", 9, 0x123, true},    {"ns0000:SharedDataBox", 1, 0x123, true},
      {"ns0000:UserBox", 10, 0x123, true},       {"ns0000:HarborPrintBox", 8, 0x123, true},
      {"ns0000:Unknown", 4, 0x123, false},
      {"psk:None", 4, 0x123, false},             {"o:Temporary", 4, 0x123, false},
  };
  // Bit 9 of h190 decides which word carries the on bit: bit 20 of dwJobRetention when it is set,
  // bit 30 of dwAltMode when it is not.
  for (const bool modelBit : {true, false}) {
    for (const Case& c : cases) {
      model.h190 = modelBit ? (1u << 9) : 0;
      Rebuild();
      // Both on bits start set, so the reader has to clear the one the model does not use. For
      // Temporary without bit 9, the first word goes from 0x300004 to 0x200005 and the second from
      // 0x40000123 to 0x40000005.
      M()->dwJobRetention = 4 | (1u << 21) | (1u << 20);
      M()->JobStorage.dwAltMode = 0x123 | (1u << 30);
      Run(&IZvPT2DM::ReadJobStorage, Feature("ns0000:JobStorage", c.option));
      const DWORD r = M()->dwJobRetention, a = M()->JobStorage.dwAltMode;
      const std::string what = std::string(c.option) + (modelBit ? " (bit 9)" : " (no bit 9)");
      EXPECT_EQ(r & 0xFFFFF, c.mode) << what;
      EXPECT_EQ(a & 0x3FFFFFFF, c.altMode) << what;
      EXPECT_EQ((r >> 20) & 1, modelBit && c.on ? 1u : 0u) << what;
      EXPECT_EQ((a >> 30) & 1, !modelBit && c.on ? 1u : 0u) << what;
      // Only "JobStorage" clears the access-code bit.
      EXPECT_EQ((r >> 21) & 1, c.mode == 2 && c.on ? 0u : 1u) << what;
    }
  }
}

TEST_F(ReaderTest, VirtualMailboxListSetsItsBitsAndKeepsThoseSet) {
  model.h190 = 1u << 9;
  Rebuild();
  // A box that is already chosen, to show that the list adds to the bits and does not replace
  // them.
  M()->Vmb.dwBoxBits[0] = 1u << 1;
  // Mailbox 17 (0x11); 256 and a name without digits are skipped.
  const std::string lists = "<psf:Feature name='ns0000:JobStorageVMBList'><psf:Option name='ns0000:VMB0003'/>"
                            "<psf:Option name='ns0000:VMB0100'/><psf:Option name='ns0000:VMBxyz'/>"
                            "<psf:Option name='ns0000:VMB0011'/><psf:Option name='o:VMB0005'/></psf:Feature>";
  EXPECT_EQ(Run(&IZvPT2DM::ReadJobStorage, Feature("ns0000:JobStorage", "ns0000:VirtualMailBox", lists)), S_OK);
  // Box n is bit n % 32 of word n / 32, and the digits are hexadecimal, so VMB0011 is bit 17 of
  // word 0. Bit 5 stays clear because its option is in a foreign namespace.
  EXPECT_EQ(M()->Vmb.dwBoxBits[0], (1u << 1) | (1u << 3) | (1u << 17));
  // Words 1 to 7 hold boxes 32 to 255. Box 256 would need an eighth index, past the last word
  // checked here, which is why it must be refused.
  for (int w = 1; w < 8; ++w) EXPECT_EQ(M()->Vmb.dwBoxBits[w], 0u) << w;
  EXPECT_EQ(M()->Vmb.bListGiven, 1);
  unsigned n = 0;
  EXPECT_TRUE(ptjobs::MailboxNumber(u"VMB00FF", &n));
  EXPECT_EQ(n, 255u);
  // The number is too long for an unsigned. Keeping just its low bits would give box 1, so
  // overflow has to be reported as a failure.
  EXPECT_FALSE(ptjobs::MailboxNumber(u"VMB10000000000000000001", &n));
}

TEST_F(ReaderTest, BarcodeOfAPermanentJob) {
  model.h190 = (1u << 9) | (1u << 4);
  Rebuild();
  const std::string barcode =
      Feature("ns0000:JobBarcode", "ns0000:AllPages",
              Feature("ns0000:BarcodePosition", "ns0000:LowerLeft") +
                  Feature("ns0000:BarcodeOrientation", "ns0000:Vertical"));
  Run(&IZvPT2DM::ReadJobStorage, Feature("ns0000:JobStorage", "ns0000:Permanent", barcode));
  // The word packs several fields: bits 0-1 are set for a barcode on all pages, bit 9 is the
  // vertical orientation, bits 7-8 the position and bits 3-6 the placement code. Lower left is
  // position 2, and position 2 with vertical gives code 6 in the table at the end of this test.
  const DWORD f = M()->Barcode.dwFlags;
  EXPECT_EQ(f & 3u, 3u);
  EXPECT_EQ((f >> 9) & 1u, 1u);
  EXPECT_EQ((f >> 7) & 3u, 2u);
  EXPECT_EQ((f >> 3) & 0xFu, 6u);
  // A model without barcodes (+194 bit 21) keeps the word.
  Rebuild();
  Header(194, 1u << 21);
  // Starting from zero makes any write by the reader visible, although the ticket still carries
  // the whole barcode feature.
  M()->Barcode.dwFlags = 0;
  Run(&IZvPT2DM::ReadJobStorage, Feature("ns0000:JobStorage", "ns0000:Permanent", barcode));
  EXPECT_EQ(M()->Barcode.dwFlags, 0u);
  // The placement codes (position, horizontal, vertical).
  const DWORD codes[4][2] = {{4, 5}, {3, 2}, {7, 6}, {0, 1}};
  // Rows are indexed by position; the first column is horizontal, the second vertical.
  for (DWORD pos = 0; pos < 4; ++pos) {
    EXPECT_EQ(ptjobs::GetBarcodeCode(false, pos), codes[pos][0]) << pos;
    EXPECT_EQ(ptjobs::GetBarcodeCode(true, pos), codes[pos][1]) << pos;
  }
}

TEST_F(ReaderTest, UserBoxModeNumberAndPassword) {
  model.h190 = 1u << 9;
  Rebuild();
  Header(206, 1u << 30);
  // Seeded in stored form so that the empty password further down has something to preserve.
  WriteStoredPassword(M()->UserBox.szBoxPassword, 17, "keep");
  Run(&IZvPT2DM::ReadJobStorage,
      Feature("ns0000:JobStorage", "ns0000:UserBox", Feature("ns0000:JobUserBox", "ns0000:UseSpecificBox")));
  // Mode 1 is what the number and password readers depend on, so the test stops here if it was not
  // set.
  ASSERT_EQ(M()->UserBox.wUserBoxMode, 1);
  EXPECT_EQ(Run(&IZvPT2DM::ReadUserBoxNumber, Param("ns0000:JobUserBoxNumber", "12")), S_OK);
  EXPECT_EQ(M()->UserBox.wBoxNumber, 12);
  // Outside the field: nothing.
  for (const char* v : {"70000", "-1", "99999999999999999999999"}) {
    Run(&IZvPT2DM::ReadUserBoxNumber, Param("ns0000:JobUserBoxNumber", v));
    EXPECT_EQ(M()->UserBox.wBoxNumber, 12) << v;
  }
  // An empty password keeps the DEVMODE's; a long one is cut to 16 and kept
  // in the stored form.
  Run(&IZvPT2DM::ReadUserBoxPassword, Param("ns0000:JobUserBoxPassword", ""));
  EXPECT_EQ(ReadStoredPassword(M()->UserBox.szBoxPassword, 17), "keep");
  Run(&IZvPT2DM::ReadUserBoxPassword, Param("ns0000:JobUserBoxPassword", "abcdefghijklmnopqrst"));
  // The size 17 is 16 characters and the ending null, so the 20 letters given are cut after "p".
  // The field is read back through ReadStoredPassword, as its bytes are not plain text.
  EXPECT_TRUE(IsStoredForm(M()->UserBox.szBoxPassword, 17));
  EXPECT_EQ(ReadStoredPassword(M()->UserBox.szBoxPassword, 17), "abcdefghijklmnop");
  // Up to here the host is not the shell, so nothing may have gone to the printer data.
  EXPECT_TRUE(pd.kept.empty());
  // The shell keeps both for the user and leaves the DEVMODE.
  {
    // The setting lasts until the end of this block, so the last reader call of the test runs
    // under the ordinary host again. The host is given as a full path in mixed case.
    zv::settings::ScopedSetting host("HostImage", "C:\\Windows\\Explorer.EXE");
    Run(&IZvPT2DM::ReadUserBoxNumber, Param("ns0000:JobUserBoxNumber", "34"));
    Run(&IZvPT2DM::ReadUserBoxPassword, Param("ns0000:JobUserBoxPassword", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"));
  }
  EXPECT_EQ(M()->UserBox.wBoxNumber, 12);
  EXPECT_EQ(ReadStoredPassword(M()->UserBox.szBoxPassword, 17), "abcdefghijklmnop");
  // One entry for each reader, number first. The password kept for the user is cut to 16
  // characters as well, from 31 to "A" through "P".
  ASSERT_EQ(pd.kept.size(), 2u);
  EXPECT_EQ(pd.kept[0], (std::pair<std::string, std::string>("CustomBoxNumber", "34")));
  EXPECT_EQ(pd.kept[1], (std::pair<std::string, std::string>("CustomBoxPassword", "ABCDEFGHIJKLMNOP")));
  // Another box mode takes neither.
  M()->UserBox.wUserBoxMode = 2;
  Run(&IZvPT2DM::ReadUserBoxNumber, Param("ns0000:JobUserBoxNumber", "56"));
  EXPECT_EQ(M()->UserBox.wBoxNumber, 12);
}

TEST_F(ReaderTest, BoxSelectionAndAccessCodeFollowTheMode) {
  model.h190 = 1u << 9;
  Rebuild();
  // Mode 8 with the on bit in bit 20, which is where this model keeps it since bit 9 of h190 is
  // set.
  M()->dwJobRetention = 8 | (1u << 20);
  struct Case {
    const char* value;
    const char* stored;
  };
  // The rows run in order on one DEVMODE, so a refused value shows the last accepted one. Accepted
  // are three digits from "001" to "009" as listed; a higher number, another length, a sign, a
  // blank or a letter is refused. "010" therefore leaves "005".
  const Case cases[] = {{"005", "005"}, {"123", "005"}, {"05", "005"}, {"010", "005"}, {"009", "009"},
                        {"0000", "009"}, {"abc", "009"}, {" 05", "009"}, {"+05", "009"}, {"0a1", "009"},
                        {"001", "001"}};
  for (const Case& c : cases) {
    Run(&IZvPT2DM::ReadBoxSelection, Param("ns0000:JobStorageHPBSelection", c.value));
    EXPECT_STREQ(M()->JobStorage.szBoxSelection, c.stored) << c.value;
  }
  // Job storage off by the model's bit: nothing.
  M()->dwJobRetention = 8 | (1u << 30);
  Run(&IZvPT2DM::ReadBoxSelection, Param("ns0000:JobStorageAccessCode", "002"));
  EXPECT_STREQ(M()->JobStorage.szBoxSelection, "001");
  // The use-access-code parameter is tried in mode 2, job storage, with storage on; it drives bit
  // 21 of the same word.
  M()->dwJobRetention = 2 | (1u << 20);
  Run(&IZvPT2DM::ReadUseAccessCode, Param("ns0000:JobStorageUseAccessCode", "On"));
  EXPECT_TRUE(M()->dwJobRetention & (1u << 21));
  Run(&IZvPT2DM::ReadUseAccessCode, Param("ns0000:JobStorageUseAccessCode", "Off"));
  EXPECT_FALSE(M()->dwJobRetention & (1u << 21));
}

TEST_F(ReaderTest, JobNames) {
  // The custom name must be switched on first: ReadCustomJobName stores nothing while this bit is
  // clear, as the "late" name below shows.
  Run(&IZvPT2DM::ReadJobName, Feature("ns0000:JobJobName", "ns0000:CustomJobName"));
  EXPECT_EQ(M()->JobName.bCustomJobName & 1u, 1u);
  // The short field has 80 bytes, so 79 characters and the null just fill it. One character more
  // goes to the extended field, and the short one is emptied so that the two never hold different
  // names.
  const std::string n79(79, 'a'), n80(80, 'b');
  Run(&IZvPT2DM::ReadCustomJobName, Param("ns0000:JobNameCustomName", n79));
  EXPECT_EQ(std::string(M()->JobName.szCustomJobName), n79);
  Run(&IZvPT2DM::ReadCustomJobName, Param("ns0000:JobNameCustomName", n80));
  EXPECT_EQ(std::string(M()->JobNameEx.szCustomJobNameEx), n80);
  EXPECT_EQ(M()->JobName.szCustomJobName[0], 0);
  // 79 characters of two bytes each do not fit the 80 bytes: unchanged.
  std::string wide;
  // That makes 158 bytes from 79 characters. The name is neither cut nor moved to the extended
  // field, either of which would disturb the "kept" text.
  for (int i = 0; i < 79; ++i) wide += "\xC3\xA9";
  std::strcpy(M()->JobName.szCustomJobName, "kept");
  Run(&IZvPT2DM::ReadCustomJobName, Param("ns0000:JobNameCustomName", wide));
  EXPECT_STREQ(M()->JobName.szCustomJobName, "kept");
  // While the custom name is on, the application-name parameter is ignored.
  M()->bNoApplicationName = 0;
  Run(&IZvPT2DM::ReadNoApplicationName, Param("ns0000:JobNameNoApplicationName", "On"));
  EXPECT_EQ(M()->bNoApplicationName, 0);
  // From here the two parameters change places: the custom name is ignored and the
  // application-name switch is honoured.
  Run(&IZvPT2DM::ReadJobName, Feature("ns0000:JobJobName", "ns0000:ApplicationDefined"));
  EXPECT_EQ(M()->JobName.bCustomJobName & 1u, 0u);
  Run(&IZvPT2DM::ReadCustomJobName, Param("ns0000:JobNameCustomName", "late"));
  EXPECT_STREQ(M()->JobName.szCustomJobName, "kept");
  Run(&IZvPT2DM::ReadNoApplicationName, Param("ns0000:JobNameNoApplicationName", "On"));
  EXPECT_EQ(M()->bNoApplicationName, 1);
  Run(&IZvPT2DM::ReadNoApplicationName, Param("ns0000:JobNameNoApplicationName", "Off"));
  EXPECT_EQ(M()->bNoApplicationName, 0);
  Run(&IZvPT2DM::ReadOverwriteMode, Param("ns0000:JobNameOverwriteMode", "AllowOverwrite"));
  EXPECT_EQ(M()->bJobNameOverwrite, 1);
  Run(&IZvPT2DM::ReadOverwriteMode, Param("ns0000:JobNameOverwriteMode", "Deny"));
  EXPECT_EQ(M()->bJobNameOverwrite, 0);
}

TEST_F(ReaderTest, SaveToFileChangesTheSetupRecord) {
  // These readers write to the printer's setup record, not to the DEVMODE. It belongs to pd, so it
  // survives from one Run to the next although each makes a new converter.
  PRINTER_SETUP& s = pd.setup;
  Run(&IZvPT2DM::ReadSaveAndPrint, Feature("ns0000:JobSaveAndPrint", "ns0000:SaveAndPrint"));
  EXPECT_EQ(s.wXpsSaveFlags & 1, 1);
  EXPECT_EQ(s.dwXpsSaveOptions & 0xFF, 1u);
  // The path needs the folder bit at that moment.
  Run(&IZvPT2DM::ReadSavePath, Param("ns0000:JobSavePath", "C:\\early"));
  EXPECT_EQ(s.wszXpsFolder[0], 0);
  // Order matters in a ticket: the path type has to be read before the path, or the path is lost.
  Run(&IZvPT2DM::ReadSavePathType, Param("ns0000:JobSavePathType", "Folder"));
  Run(&IZvPT2DM::ReadSavePath, Param("ns0000:JobSavePath", "C:\\out"));
  EXPECT_EQ(std::u16string(s.wszXpsFolder), u"C:\\out");
  // A path of 300 characters is cut to 259.
  Run(&IZvPT2DM::ReadSavePath, Param("ns0000:JobSavePath", std::string(300, 'p')));
  // With the ending null this makes 260 characters, the Windows MAX_PATH.
  EXPECT_EQ(std::u16string(s.wszXpsFolder), std::u16string(259, u'p'));
  Run(&IZvPT2DM::ReadSaveNamingMode, Param("ns0000:JobSaveNamingMode", "AppendDateTime"));
  // The naming mode is the second byte of the options; the low byte, checked above, holds the save
  // mode.
  EXPECT_EQ((s.dwXpsSaveOptions >> 8) & 0xFF, 1u);
  Run(&IZvPT2DM::ReadSaveNamingMode, Param("ns0000:JobSaveNamingMode", "None"));
  EXPECT_EQ((s.dwXpsSaveOptions >> 8) & 0xFF, 0u);
  Run(&IZvPT2DM::ReadSavePathType, Param("ns0000:JobSavePathType", "File"));
  EXPECT_EQ(s.wXpsSaveFlags & 2, 0);
  Run(&IZvPT2DM::ReadSaveAndPrint, Feature("ns0000:JobSaveAndPrint", "ns0000:Print"));
  EXPECT_EQ(s.wXpsSaveFlags & 1, 0);
}

// ---- Colour and quality ---------------------------------------------------------

TEST_F(ReaderTest, ColourCorrectionOptions) {
  struct Case {
    const char* option;
    DWORD correction;  // bits 0-3 of +412
    DWORD monitor;     // bit 0 of +420
    WORD ink, profile, table;
    DWORD icm;
  };
  // Before: correction 0, table 7, ink 0, profile 0, ICM method 0, PDL 0.
  const Case cases[] = {
      {"ns0000:PrinterSettings", 1, 0, 0, 0, 0, 1},   {"ns0000:TextGraphics", 1, 0, 0, 0, 1, 1},
      {"ns0000:TextPhotos", 1, 0, 0, 0, 2, 1},        {"ns0000:VividColors", 1, 0, 0, 0, 3, 1},
      {"ns0000:Publications", 1, 0, 0, 0, 10, 1},     {"ns0000:LineArt", 1, 0, 0, 0, 11, 1},
      {"ns0000:Graph", 1, 0, 0, 0, 12, 1},            {"ns0000:RedStamp", 1, 0, 0, 0, 7, 1},
      {"ns0000:ICM", 8, 0, 0, 0, 7, 2},               {"ns0000:MonitorSimulationRGBHDTV", 0, 1, 0, 1, 7, 1},
      {"ns0000:MonitorSimulationSMPTE240M", 0, 1, 0, 2, 7, 1},
      {"ns0000:MonitorSimulationSonyTrinitron", 0, 1, 0, 3, 7, 1},
      {"ns0000:MonitorSimulationAppleRGB", 0, 1, 0, 4, 7, 1},
      {"ns0000:MonitorSimulationNTSC", 0, 1, 0, 5, 7, 1},
      {"ns0000:MonitorSimulationCustom", 0, 1, 0, 6, 7, 1},
      {"ns0000:InkSimulationEuroscalePress", 4, 0, 1, 0, 7, 1},
      {"ns0000:InkSimulationSWOPPress", 4, 0, 2, 0, 7, 1},
      {"ns0000:InkSimulationTOYO", 4, 0, 3, 0, 7, 1}, {"ns0000:InkSimulationDIC", 4, 0, 4, 0, 7, 1},
      {"ns0000:CustomTable", 1, 0, 0, 0, 0, 1},        {"ns0000:Pantone", 1, 0, 0, 0, 0, 1},
      {"ns0000:Other", 1, 0, 1, 1, 7, 0},              {"psk:None", 2, 0, 0, 0, 7, 1},
      {"psk:Other", 0, 0, 0, 0, 7, 0},                 {"o:Other", 1, 0, 1, 1, 7, 0},
  };
  for (const Case& c : cases) {
    Rebuild();
    // The ICM, monitor and ink rows expect this 7 to stay, while the table options replace it.
    // CustomTable and Pantone give 0 here because this model offers neither; the next test
    // switches them on.
    M()->wColorTableId = 7;
    Run(&IZvPT2DM::ReadColorCorrection, Feature("ns0000:JobColorCorrection", c.option));
    // Correction is a set of single bits: 1 printer tables, 2 none, 4 ink simulation, 8 ICM.
    // Monitor simulation leaves them all clear and uses its own bit with a profile from 1 to 6.
    EXPECT_EQ(M()->Color.dwColorCorrection & 0xF, c.correction) << c.option;
    EXPECT_EQ(M()->Color.dwMonitorSimulation & 1, c.monitor) << c.option;
    EXPECT_EQ(M()->Color.wInkSimulation & 7, c.ink) << c.option;
    EXPECT_EQ(M()->Color.wMonitorProfile & 0xF, c.profile) << c.option;
    EXPECT_EQ(M()->wColorTableId, c.table) << c.option;
    // In the Windows DEVMODE, 1 is DMICMMETHOD_NONE and 2 is DMICMMETHOD_SYSTEM, so ICM is the one
    // option here that hands colour to the system.
    EXPECT_EQ(Dm()->dmICMMethod, c.icm) << c.option;
  }
}

TEST_F(ReaderTest, ColourCorrectionModelRules) {
  // Monochrome: nothing changes.
  M()->Color.wColorMode = 2;
  M()->wColorTableId = 7;
  Run(&IZvPT2DM::ReadColorCorrection, Feature("ns0000:JobColorCorrection", "ns0000:TextPhotos"));
  EXPECT_EQ(M()->wColorTableId, 7);
  EXPECT_EQ(M()->Color.dwColorCorrection, 0u);
  // Pantone on the PostScript-compatible language; custom table when the
  // model has one.
  Rebuild();
  pd.setup.bPdlId = 3;
  Run(&IZvPT2DM::ReadColorCorrection, Feature("ns0000:JobColorCorrection", "ns0000:Pantone"));
  EXPECT_EQ(M()->wColorTableId, 14);
  // A non-zero word at +292 is what makes the custom table available; without it the same option
  // gave table 0.
  HeaderWord(292, 1);
  Run(&IZvPT2DM::ReadColorCorrection, Feature("ns0000:JobColorCorrection", "ns0000:CustomTable"));
  EXPECT_EQ(M()->wColorTableId, 13);
  // ICM and none mark the table on colour classes 4 to 6 only.
  struct Case {
    DWORD colourClass;
    const char* option;
    WORD before, after;
  };
  // On these classes ICM turns table 100 into 21 and leaves others, such as 3, alone, while none
  // writes 100 whatever was there. Class 2 keeps its table in both cases.
  const Case cases[] = {{5, "ns0000:ICM", 100, 21}, {5, "ns0000:ICM", 3, 3},   {2, "ns0000:ICM", 100, 100},
                        {4, "psk:None", 21, 100},   {6, "psk:None", 0, 100}, {2, "psk:None", 0, 0}};
  for (const Case& c : cases) {
    Rebuild();
    // The class sits from bit 26 upwards, so class 5 is written as 0x14000000.
    Header(194, c.colourClass << 26);
    M()->wColorTableId = c.before;
    Run(&IZvPT2DM::ReadColorCorrection, Feature("ns0000:JobColorCorrection", c.option));
    EXPECT_EQ(M()->wColorTableId, c.after) << c.option << " class " << c.colourClass << " from " << c.before;
  }
  // Another namespace keeps the ICM bit and resets both profiles to 1.
  Rebuild();
  // Bit 3 is the ICM bit; the reader adds bit 0 to it, hence 9.
  M()->Color.dwColorCorrection = 8;
  Run(&IZvPT2DM::ReadColorCorrection, Feature("ns0000:JobColorCorrection", "o:Any"));
  EXPECT_EQ(M()->Color.dwColorCorrection, 9u);
  EXPECT_EQ(M()->Color.wInkSimulation, 1);
  EXPECT_EQ(M()->Color.wMonitorProfile, 1);
}

TEST_F(ReaderTest, ColourAdjustmentAndOutputOptimisation) {
  struct Case {
    const char* option;
    LONG idBefore, id;
    DWORD mode;
  };
  // RGB with no custom id gets id 1, and HSL keeps the id 2 it finds. None and a foreign namespace
  // reset the id to 0, while unknown names in the known namespaces keep it and clear just the
  // mode.
  const Case cases[] = {{"psk:None", 2, 0, 0},   {"psk:Other", 2, 2, 0},     {"ns0000:RGB", 0, 1, 1},
                        {"ns0000:HSL", 2, 2, 3}, {"ns0000:Monochrome", 2, 2, 0}, {"o:RGB", 2, 0, 0}};
  for (const Case& c : cases) {
    Rebuild();
    M()->ColorAdj.nCustomId = c.idBefore;
    Run(&IZvPT2DM::ReadColorAdjustment, Feature("ns0000:JobColorAdjustment", c.option));
    EXPECT_EQ(M()->ColorAdj.nCustomId, c.id) << c.option;
    EXPECT_EQ(M()->ColorAdj.dwMode & 3, c.mode) << c.option;
  }
  // All four bits of the field start set, so a result of 1 or 0 proves that the whole field is
  // replaced. The private-namespace name in the second call then leaves the 1 alone.
  M()->Graphics.wFlags = 0xF << 6;
  Run(&IZvPT2DM::ReadOutputOptimization, Feature("psk:JobOutputOptimization", "psk:OptimizeForPortability"));
  EXPECT_EQ((M()->Graphics.wFlags >> 6) & 0xF, 1);
  Run(&IZvPT2DM::ReadOutputOptimization, Feature("psk:JobOutputOptimization", "ns0000:OptimizeForSpeed"));
  EXPECT_EQ((M()->Graphics.wFlags >> 6) & 0xF, 1);
  Run(&IZvPT2DM::ReadOutputOptimization, Feature("psk:JobOutputOptimization", "psk:OptimizeForSpeed"));
  EXPECT_EQ((M()->Graphics.wFlags >> 6) & 0xF, 0);
}

TEST_F(ReaderTest, ColourTrappingAndItsLevel) {
  model.h210 = 1u << 22;
  Rebuild();
  struct Case {
    const char* value;
    WORD level;
  };
  // From level 3: truncated reals from 0 to 4 are stored, others ignored.
  const Case cases[] = {{"2.9", 2}, {"5", 3}, {"-1", 3}, {"1e20", 3}, {"-1e20", 3}, {"nan", 3}, {"abc", 0}, {"4", 4}};
  for (const Case& c : cases) {
    M()->Trapping.wLevel = 3;
    Run(&IZvPT2DM::ReadColorTrappingLevel, Param("ns0000:PageColorTrappingLevel", c.value));
    EXPECT_EQ(M()->Trapping.wLevel, c.level) << c.value;
  }
  M()->Trapping.wLevel = 3;
  // Switching on does not choose a level, it keeps the present one. Off, and equally an On from
  // the private namespace, sets it to 0.
  Run(&IZvPT2DM::ReadColorTrapping, Feature("ns0000:PageColorTrapping", "psk:On"));
  EXPECT_EQ(M()->Trapping.wLevel, 3);
  Run(&IZvPT2DM::ReadColorTrapping, Feature("ns0000:PageColorTrapping", "psk:Off"));
  EXPECT_EQ(M()->Trapping.wLevel, 0);
  M()->Trapping.wLevel = 3;
  Run(&IZvPT2DM::ReadColorTrapping, Feature("ns0000:PageColorTrapping", "ns0000:On"));
  EXPECT_EQ(M()->Trapping.wLevel, 0);
  // A model without trapping keeps the level.
  model.h210 = 0;
  Rebuild();
  M()->Trapping.wLevel = 3;
  Run(&IZvPT2DM::ReadColorTrappingLevel, Param("ns0000:PageColorTrappingLevel", "1"));
  EXPECT_EQ(M()->Trapping.wLevel, 3);
}

TEST_F(ReaderTest, OnOffSettings) {
  struct Row {
    Reader reader;
    const char* feature;
    int which;  // 0 dwFlags, 1 Color.wFlags, 2 Graphics.wFlags, 3 wOverPrint
    int bit;
    unsigned onFailure;
  };
  const Row rows[] = {
      {&IZvPT2DM::ReadPrintGraysWithBlackToner, "ns0000:JobPrintGraysWithBlackToner", 0, 30, 0},
      {&IZvPT2DM::ReadGlossMode, "ns0000:JobGlossMode", 1, 5, 0},
      {&IZvPT2DM::ReadBlackText, "ns0000:JobBlackText", 2, 0, 0},
      {&IZvPT2DM::ReadBlackGraphics, "ns0000:JobBlackGraphics", 2, 10, 0},
      {&IZvPT2DM::ReadEdgeSmoothing, "ns0000:JobEdgeSmoothing", 0, 4, 1},
      {&IZvPT2DM::ReadOverPrintMode, "ns0000:JobOverPrintMode", 3, 0, 0},
  };
  // M() is called afresh inside, because Rebuild runs between rows. wOverPrint is compared as a
  // whole word, not as one bit.
  auto value = [&](const Row& r) -> unsigned {
    PDMAIN* m = M();
    switch (r.which) {
      case 0: return (m->dwFlags >> r.bit) & 1u;
      case 1: return (m->Color.wFlags >> r.bit) & 1u;
      case 2: return (m->Graphics.wFlags >> r.bit) & 1u;
      default: return m->wOverPrint;
    }
  };
  for (const Row& r : rows) {
    Rebuild();
    Run(r.reader, Feature(r.feature, "psk:On"));
    EXPECT_EQ(value(r), 1u) << r.feature << " On";
    Run(r.reader, Feature(r.feature, "ns0000:On"));
    EXPECT_EQ(value(r), 0u) << r.feature << " private On";
    // Set again first, because the private On has just cleared the value and Off would otherwise
    // have nothing to clear.
    Run(r.reader, Feature(r.feature, "psk:On"));
    Run(r.reader, Feature(r.feature, "psk:Off"));
    EXPECT_EQ(value(r), 0u) << r.feature << " Off";
    // An option without a name: the reader's own value.
    Run(r.reader, "<psf:Feature name='" + std::string(r.feature) + "'><psf:Option/></psf:Feature>");
    // Edge smoothing is the one row that ends on here, so for it the missing name must turn the
    // bit from 0 to 1.
    EXPECT_EQ(value(r), r.onFailure) << r.feature << " nameless";
  }
}

TEST_F(ReaderTest, PatternScalingAndScreenMode) {
  struct Case {
    const char* option;
    unsigned value;
  };
  for (const Case& c : {Case{"ns0000:Coarse", 1}, Case{"ns0000:Medium", 2}, Case{"ns0000:Fine", 3},
                        Case{"ns0000:Auto", 0}, Case{"psk:Fine", 0}}) {
    // Bits 11 to 13 start full, so Auto and the foreign "psk:Fine" are seen to write 0 instead of
    // leaving the field.
    M()->Graphics.wFlags = 7u << 11;
    Run(&IZvPT2DM::ReadPatternScaling, Feature("ns0000:JobPatternScaling", c.option));
    EXPECT_EQ((M()->Graphics.wFlags >> 11) & 7u, c.value) << c.option;
  }
  // Screen modes need a colour device that offers them.
  M()->wScreenMode = 0xF;
  EXPECT_EQ(Run(&IZvPT2DM::ReadScreenMode, Feature("ns0000:JobScreenMode", "ns0000:Gradation")), 1);
  EXPECT_EQ(M()->wScreenMode, 0xF);
  model.h190 = 1;
  Rebuild();
  // Written after Rebuild, as it patches the built header. Together with h190 bit 0 it meets both
  // conditions, colour and screen modes.
  Header(214, 1u << 20);
  for (const Case& c : {Case{"ns0000:Gradation", 1}, Case{"ns0000:Resolution", 2}, Case{"ns0000:HighDefinition", 3},
                        Case{"ns0000:Normal", 0}, Case{"psk:Gradation", 0}}) {
    M()->wScreenMode = 0xF;
    Run(&IZvPT2DM::ReadScreenMode, Feature("ns0000:JobScreenMode", c.option));
    EXPECT_EQ(M()->wScreenMode, c.value) << c.option;
  }
}

TEST_F(ReaderTest, LeanPrintLevels) {
  struct Case {
    bool multi;
    const char* option;
    DWORD level;
    BYTE bLevel;  // from 9
  };
  const Case cases[] = {{true, "psk:On", 2, 2},          {false, "ns0000:LeanPrint50", 1, 1},
                        {true, "ns0000:LeanPrint75", 2, 9}, {true, "ns0000:LeanPrint50", 3, 9},
                        {false, "psk:Off", 0, 9},        {false, "ns0000:Other", 0, 9}};
  for (const Case& c : cases) {
    Rebuild();
    Header(202, c.multi ? 1u << 22 : 0);
    // The 9 marks the byte as untouched. In this table psk:On is the case that writes it, to 2,
    // along with the flag bits.
    M()->LeanPrint.bLevel = 9;
    Run(&IZvPT2DM::ReadLeanPrint, Feature("ns0000:JobLeanPrint", c.option));
    // The same option can mean different levels: LeanPrint50 is 1 on a model without bit 22 at
    // +202 and 3 on one with it.
    EXPECT_EQ((M()->dwFlags >> 20) & 0xF, c.level) << c.option;
    EXPECT_EQ(M()->LeanPrint.bLevel, c.bLevel) << c.option;
  }
  // The level parameter, when the model honours it: its low four bits.
  Rebuild();
  Header(202, 1u << 22);
  HeaderWord(296, 1);
  // The parameter is a sibling after the feature, so the reader finds it from the ticket and not
  // among the feature's children. 18 is 0x12, whose low four bits give 2.
  EXPECT_EQ(Run(&IZvPT2DM::ReadLeanPrint,
                Feature("ns0000:JobLeanPrint", "psk:On") + Param("ns0000:JobLeanPrintLevel", "18", "xsd:integer")),
            S_OK);
  EXPECT_EQ((M()->dwFlags >> 20) & 0xF, 2u);
  EXPECT_EQ(M()->LeanPrint.bLevel, 2);
  Rebuild();
  Header(202, 1u << 22);
  HeaderWord(296, 1);
  // The model honours the parameter but the ticket has none: the reader answers 1, and the level
  // of the option, 3, still stands.
  EXPECT_EQ(Run(&IZvPT2DM::ReadLeanPrint, Feature("ns0000:JobLeanPrint", "ns0000:LeanPrint50")), 1);
  EXPECT_EQ((M()->dwFlags >> 20) & 0xF, 3u);
}

TEST_F(ReaderTest, MonochromeBrightnessAndContrast) {
  M()->Color.wColorMode = 2;
  struct Case {
    const char* value;
    SHORT stored;
  };
  // Values beyond the range are clamped to 100 or -100, but a number too large to parse is
  // ignored. The last row therefore shows the 7 of the row before it, so the order of the rows
  // matters.
  for (const Case& c : {Case{"100", 100}, Case{"101", 100}, Case{"-100", -100}, Case{"-101", -100}, Case{"7", 7},
                        Case{"99999999999999999999", 7}}) {
    Run(&IZvPT2DM::ReadMonochromeContrast, Param("ns0000:JobMonochromeContrast", c.value));
    EXPECT_EQ(M()->sMonoContrast, c.stored) << c.value;
    Run(&IZvPT2DM::ReadMonochromeBrightness, Param("ns0000:JobMonochromeBrightness", c.value));
    EXPECT_EQ(M()->sMonoBrightness, c.stored) << c.value;
  }
  // In colour mode the parameter is ignored and the 7 remains.
  M()->Color.wColorMode = 1;
  Run(&IZvPT2DM::ReadMonochromeContrast, Param("ns0000:JobMonochromeContrast", "3"));
  EXPECT_EQ(M()->sMonoContrast, 7);
}

}  // namespace
