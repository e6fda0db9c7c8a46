// The job options and job parameters of a ticket: job storage and its
// mailboxes, user boxes, names, barcodes, accounting, login, e-mail notice
// and the imaging options as Features; copies, colour, storage, box, login,
// account, e-mail and save settings as ParameterInits. Each case a row;
// secrets are written empty.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../../uifeat/tests/values_printer_data.h"
#include "dm2pt.h"
#include "framework/pdmain.h"
#include "pt2dm.h"
#include "platform/settings.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;

namespace {

// The root tag is left open on purpose: callers append their children and the closing tag
// themselves. The xsi and xsd prefixes are needed by the typed value in ParameterBase, the others
// by the prefixed names inside the attributes. The round-trip test cuts off exactly this many
// characters to splice two documents, so every base has to begin with this very string.
const std::string kRootOpen = std::string("<psf:PrintCapabilities xmlns:psf='") + zv::Utf16ToUtf8(kPsf) +
                              "' xmlns:psk='" + zv::Utf16ToUtf8(kPsk) + "' xmlns:ns0000='" + zv::Utf16ToUtf8(kPriv) +
                              "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                              "xmlns:xsd='http://www.w3.org/2001/XMLSchema'>";

// Writes the options first, in the order given, and puts the inner text behind them but still
// inside the Feature, so a nested Feature becomes a child of the outer one. Nothing is escaped:
// names and words have to be plain XML attribute text without quotes, and inner has to be well
// formed by itself.
std::string Feat(const std::string& name, std::initializer_list<const char*> words, const std::string& inner = "") {
  std::string s = "<psf:Feature name='" + name + "'>";
  for (const char* w : words) s += "<psf:Option name='" + std::string(w) + "'/>";
  return s + inner + "</psf:Feature>";
}

// Every option word of the job writers (test data from the vocabulary).
// bMailbox0: the mailbox list also offers VMB0000.
std::string JobBase(bool bMailbox0) {
  // The number in a mailbox word is hexadecimal: VMB001F is mailbox 31, VMB0020 is 32, VMB0023 is
  // 35 and VMB00FF is 255. Mailbox 1 is left out of the list, and the row that selects mailboxes 1
  // and 2 depends on that gap.
  std::string mailboxes = "<psf:Feature name='ns0000:JobStorageVMBList'>";
  for (const char* w : {"VMB0002", "VMB001F", "VMB0020", "VMB0023", "VMB00FF"})
    mailboxes += "<psf:Option name='ns0000:" + std::string(w) + "'/>";
  // With no mailbox selected, the expected result depends on this one option: VMB0000 when the
  // base offers it, no option at all when it does not.
  if (bMailbox0) mailboxes += "<psf:Option name='ns0000:VMB0000'/>";
  mailboxes += "</psf:Feature>";
  std::string b = kRootOpen;
  // The mailbox list, the mailbox prompt and the user box are nested inside JobStorage rather than
  // standing beside it. Options finds them all the same, because its query searches at any depth.
  b += Feat("ns0000:JobStorage",
            {"psk:None", "ns0000:QuickCopy", "ns0000:ProofHold", "ns0000:JobStorage", "ns0000:PrivatePrint",
             "ns0000:Temporary", "ns0000:Permanent", "ns0000:VirtualMailBox", "ns0000:HarborPrintBox",
             "ns0000:FormGallery", "ns0000:UserBox"},
            mailboxes + Feat("ns0000:JobStorageVMBPrompt", {"psk:On", "psk:Off"}) +
                Feat("ns0000:JobUserBox", {"ns0000:UseSpecificBox", "ns0000:PromptOnly", "ns0000:DisplayList",
                                           "ns0000:VerifyUsername"}));
  b += Feat("ns0000:JobJobName", {"ns0000:ApplicationDefined", "ns0000:CustomJobName"});
  b += Feat("ns0000:JobBarcode", {"psk:None", "ns0000:FirstPageOnly", "ns0000:AllPages"},
            Feat("ns0000:PrintBarcodeID", {"psk:On", "psk:Off"}) +
                Feat("ns0000:BarcodePosition",
                     {"ns0000:UpperLeft", "ns0000:UpperRight", "ns0000:LowerLeft", "ns0000:LowerRight"}) +
                Feat("ns0000:BarcodeOrientation", {"ns0000:Horizontal", "ns0000:Vertical"}));
  b += Feat("ns0000:JobAccounting", {"psk:Off", "ns0000:UseSpecificID", "ns0000:PromptOnly",
                                     "ns0000:PromptAndValidate", "ns0000:DisplayList"});
  b += Feat("ns0000:JobUserLogin", {"psk:Off", "ns0000:UseSpecificUserID", "ns0000:PromptOnly",
                                    "ns0000:PromptAndValidate", "ns0000:VerifyUsername"});
  b += Feat("ns0000:JobColorPageCount", {"psk:On", "psk:Off"});
  b += Feat("ns0000:JobEmailNotification", {"psk:Off", "ns0000:UseSpecificEmailAddress", "ns0000:PromptOnly"});
  b += Feat("ns0000:JobSuspendMode", {"psk:On", "psk:Off"});
  b += Feat("ns0000:JobLeanPrint", {"psk:Off", "psk:On", "ns0000:LeanPrint75", "ns0000:LeanPrint50"});
  // These seven switches share one shape, a plain on and off pair without nested Features, so a
  // further switch of that kind needs just its name in this list.
  for (const char* f : {"ns0000:JobGlossMode", "ns0000:JobBlackText", "ns0000:JobBlackGraphics",
                        "ns0000:JobPrintGraysWithBlackToner", "ns0000:JobEdgeSmoothing", "ns0000:PageColorTrapping",
                        "ns0000:JobOverPrintMode"})
    b += Feat(f, {"psk:On", "psk:Off"});
  b += Feat("ns0000:JobPatternScaling", {"ns0000:Auto", "ns0000:Coarse", "ns0000:Medium", "ns0000:Fine"});
  b += Feat("ns0000:JobColorCorrection",
            {"psk:None", "ns0000:PrinterSettings", "ns0000:TextGraphics", "ns0000:TextPhotos", "ns0000:VividColors",
             "ns0000:Publications", "ns0000:LineArt", "ns0000:Graph", "ns0000:ICM",
             "ns0000:MonitorSimulationRGBHDTV", "ns0000:MonitorSimulationSMPTE240M",
             "ns0000:MonitorSimulationSonyTrinitron", "ns0000:MonitorSimulationAppleRGB",
             "ns0000:MonitorSimulationNTSC", "ns0000:MonitorSimulationCustom", "ns0000:InkSimulationEuroscalePress",
             "ns0000:InkSimulationSWOPPress", "ns0000:InkSimulationTOYO", "ns0000:InkSimulationDIC",
             "ns0000:Pantone", "ns0000:CustomTable", "ns0000:RedStamp"});
  b += Feat("ns0000:JobColorAdjustment", {"psk:None", "ns0000:Monochrome", "ns0000:RGB", "ns0000:HSL"});
  b += Feat("ns0000:JobScreenMode", {"ns0000:Normal", "ns0000:Gradation", "ns0000:Resolution", "ns0000:HighDefinition"});
  return b + "</psf:PrintCapabilities>";
}

// The parameters of the job writers, with their namespace prefix.
const char* const kParameters[] = {
    "psk:JobCopiesAllDocuments", "ns0000:JobStapleCount", "ns0000:PageOutputColorMode",
    "ns0000:JobNameNoApplicationName", "ns0000:JobNameCustomName", "ns0000:JobNameOverwriteMode",
    "ns0000:JobStorageAccessCode", "ns0000:JobStorageUseAccessCode", "ns0000:JobStorageHPBSelection",
    "ns0000:JobColorTemperature", "ns0000:JobCIEChromaticityRedX", "ns0000:JobCIEChromatocityRedY",
    "ns0000:JobCIEChromaticityGreenX", "ns0000:JobCIEChromaticityGreenY", "ns0000:JobCIEChromaticityBlueX",
    "ns0000:JobCIEChromaticityBlueY", "ns0000:JobGammaAdjustment", "ns0000:JobColorAdjustmentID",
    "ns0000:JobRedLevel", "ns0000:JobGreenLevel", "ns0000:JobBlueLevel", "ns0000:JobHueMaster", "ns0000:JobHueRed",
    "ns0000:JobHueGreen", "ns0000:JobHueBlue", "ns0000:JobHueCyan", "ns0000:JobHueMagenta", "ns0000:JobHueYellow",
    "ns0000:JobSaturation", "ns0000:JobLightness", "ns0000:JobContrast", "ns0000:JobMonochromeBrightness",
    "ns0000:JobMonochromeContrast", "ns0000:JobAccountID", "ns0000:JobUserLoginID", "ns0000:JobUserLoginPassword",
    "ns0000:JobUserBoxNumber", "ns0000:JobUserBoxPassword", "ns0000:JobFoldSheetCount",
    "ns0000:PageColorTrappingLevel", "ns0000:JobEmailNotificationAddress", "ns0000:JobLeanPrintLevel",
    "ns0000:JobSavePath", "ns0000:JobSavePathType", "ns0000:JobSaveNamingMode",
};

// Builds a base that declares parameters and no Feature at all, with each name of kParameters
// marked as conditional. A parameter that a new row expects has to be in kParameters, both to be
// declared here and to be looked up by Values.
std::string ParameterBase() {
  std::string b = kRootOpen;
  for (const char* p : kParameters)
    b += std::string("<psf:ParameterDef name='") + p +
         "'><psf:Property name='psf:Mandatory'><psf:Value xsi:type='xsd:QName'>psk:Conditional</psf:Value>"
         "</psf:Property></psf:ParameterDef>";
  return b + "</psf:PrintCapabilities>";
}

// The user's stored lists and the custom box, as the printer data hands
// them out.
class JobPrinterData : public ValuesPrinterData {
 public:
  // The lists start out empty, and each loader below then reports false. A case fills just the
  // list it needs, which is how the rows tell a stored entry from a fallback.
  std::vector<std::pair<std::u16string, std::u16string>> logins;  // user, password
  std::vector<std::pair<WORD, std::string>> boxes;                 // number, password
  std::vector<std::u16string> emails, accounts;
  WORD customBoxNumber = 0;
  // Gates GetCustomBoxInfo as a whole. While it is false, customBoxNumber is not handed out,
  // whatever it holds.
  bool hasCustomBox = false;
  // Like the three loaders after it, this empties the caller's list before filling it, so entries
  // from an earlier load cannot remain. The result says whether anything was stored: an empty
  // store gives an empty list and false.
  bool LoadUserLoginList(CUserLoginList* p) override {
    p->RemoveAll();
    for (const auto& [u, pw] : logins) p->AddTail(u.c_str(), pw.c_str());
    return !logins.empty();
  }
  // The number and the password come from the case, while the third argument of AddTail is 0 for
  // each entry.
  bool LoadUserBoxList(CUserBoxList* p) override {
    p->RemoveAll();
    for (const auto& [n, pw] : boxes) p->AddTail(n, pw.c_str(), 0);
    return !boxes.empty();
  }
  bool LoadJobEmailList(CJobEmailList* p) override {
    p->RemoveAll();
    for (const auto& e : emails) p->AddTail(e.c_str());
    return !emails.empty();
  }
  bool LoadJobAccountingIDList(CJobAccountingIDList* p) override {
    p->RemoveAll();
    for (const auto& a : accounts) p->AddTail(a.c_str());
    return !accounts.empty();
  }
  // One call fetches one item, chosen by name, into the matching output. Without a custom box it
  // returns false and leaves both outputs untouched. With one it returns true even for a name it
  // does not know, and a null output is skipped.
  bool GetCustomBoxInfo(LPCSTR name, WORD* pNumber, LPSTR pPassword, BYTE) override {
    if (!hasCustomBox) return false;
    if (std::string(name) == "CustomBoxNumber" && pNumber) *pNumber = customBoxNumber;
    // The password buffer of the caller needs room for at least 10 bytes, nine letters and the
    // terminator. The text is one of the secrets that the parameter test searches for in the
    // finished ticket.
    if (std::string(name) == "CustomBoxPassword" && pPassword) std::strcpy(pPassword, "boxsecret");
    return true;
  }
  LPCWSTR GetFullPrinterName() override { return u"ZV Job Test Printer"; }
};

// What a case may change before the conversion. Model and printer data are references and the
// other two are plain pointers, so a tweak works on the live objects and an Env must not outlive
// them.
struct Env {
  Model& model;
  JobPrinterData& pd;
  DEVMODEW* dm;
  BYTE* main;
  // Copies as many bytes as T has, so the type named at the call has to match the width of the
  // field: a DWORD written to a WORD field would also overwrite the two bytes after it. The byte
  // copy works at any offset, aligned or not.
  template <typename T>
  void Main(size_t at, T v) {
    std::memcpy(main + at, &v, sizeof v);
  }
  // Copies the text with its terminator and checks no length. The caller has to know that the
  // field at this offset is large enough.
  void MainText(size_t at, const char* text) { std::memcpy(main + at, text, std::strlen(text) + 1); }
};
using ModelTweak = std::function<void(Model&, mdtest::ModelImage&)>;
using Tweak = std::function<void(Env&)>;

// Puts a whole DWORD, not a single bit, at an offset counted from the model header. Two flags that
// share an offset therefore have to go into one call, since a second call would replace the first
// value. Flags at different offsets, such as 190 and 214, take one call each.
void H(mdtest::ModelImage& im, const Model& m, size_t at, DWORD v) { im.Put<DWORD>(m.header + at, v); }
// The same for the 16-bit fields of the header. Using H on one of them would also change the
// neighbouring two bytes.
void W(mdtest::ModelImage& im, const Model& m, size_t at, WORD v) { im.Put<WORD>(m.header + at, v); }

// Builds the printer, applies the case, converts against the base; the
// ticket passes the judge.
ComPtr<IXMLDOMDocument2> Convert(const Tweak& tweak, const ModelTweak& modelTweak, const std::string& base) {
  // Model and printer data live just for this one call, so no case can influence the next one.
  // What leaves the function is the reference-counted ticket.
  Model model;
  JobPrinterData pd;
  model.Build(pd);
  // The changed image has to be handed over before the DEVMODE is fetched below, so that the case
  // writes its settings for the changed model. Rows without a model change keep the image that
  // Build set up.
  if (modelTweak) {
    modelTweak(model, model.image);
    pd.UseImage(model.image);
  }
  DEVMODEW* dm = pd.GetDevModeW();
  Env env{model, pd, dm, reinterpret_cast<BYTE*>(pd.GetMainPrivateData())};
  // A null tweak is allowed and means that the DEVMODE and the setup stay at their defaults. Many
  // of the rows for off and left out rest on this.
  if (tweak) tweak(env);
  ComPtr<IXMLDOMDocument2> baseDoc = Load(base);
  // The ticket starts as a bare root element, so each Feature and parameter that the tests find in
  // it was put there by the conversion.
  ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' version='1'/>");
  IZvDM2PT conv(&pd);
  // EXPECT is needed here instead of ASSERT, because a fatal assertion returns without a value and
  // therefore does not compile in a function that returns a ticket. After a failure the caller
  // still receives the ticket as far as it got.
  EXPECT_EQ(conv.DevModeToPrintTicket(kDevModeWSize, dm, ticket.Get(), baseDoc.Get()), S_OK);
  const std::string xml = Xml(ticket.Get());
  // The judge answers with an empty string when it has no complaint. Otherwise its text and the
  // whole ticket appear in the failure message.
  EXPECT_EQ(ptjudge::Judge(xml), "") << xml;
  return ticket;
}

// The options of a Feature in the ticket, joined by commas.
std::string Options(IXMLDOMDocument2* ticket, const std::string& feature) {
  Count(ticket, "/");
  ComPtr<IXMLDOMNodeList> list;
  // The double slash finds the Feature at any depth, which the Features nested in JobStorage need.
  // The query selects the name attributes of its direct options, so options of a nested Feature do
  // not mix in.
  const std::u16string q = zv::Utf8ToUtf16("//psf:Feature[@name='" + feature + "']/psf:Option/@name");
  std::string out;
  // A failed query, a missing Feature and a Feature without options all give the empty string.
  // That is the value the rows use for a Feature left out.
  if (ticket->selectNodes(Bstr(q), &list) != S_OK || !list) return out;
  LONG n = 0;
  list->get_length(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IXMLDOMNode> node;
    if (list->get_item(i, &node) != S_OK || !node) continue;
    Bstr text;
    node->get_text(text.Out());
    // The comma is written just between words, so one option comes out bare, and several come out
    // in the order of the node list, as in ns0000:VMB001F,ns0000:VMB0020.
    out += (out.empty() ? "" : ",") + zv::Utf16ToUtf8(text.View());
  }
  return out;
}

// The ParameterInit values of the ticket by prefixed name.
std::map<std::string, std::string> Values(IXMLDOMDocument2* ticket) {
  // The map keeps two cases apart that the parameter rows depend on: a parameter missing from the
  // ticket has no key, while one written empty has a key with an empty string. The empty secrets
  // are of the second kind.
  std::map<std::string, std::string> out;
  for (const char* p : kParameters) {
    Count(ticket, "/");
    ComPtr<IXMLDOMNode> node;
    const std::u16string q =
        zv::Utf8ToUtf16("/psf:PrintTicket/psf:ParameterInit[@name='" + std::string(p) + "']/psf:Value");
    // The query names the path from the root, so it finds a ParameterInit directly under
    // PrintTicket and not one placed deeper. A name without a hit is skipped rather than stored
    // empty.
    if (ticket->selectSingleNode(Bstr(q), &node) != S_OK || !node) continue;
    Bstr text;
    node->get_text(text.Out());
    out[p] = zv::Utf16ToUtf8(text.View());
  }
  return out;
}

// COM has to be initialised before the first XML document is loaded and may be closed only after
// the last one is released. The tests hold their documents in local ComPtrs, which are gone by the
// time TearDown runs. SUCCEEDED also accepts the answer that COM was already initialised on this
// thread.
class DM2PTJobTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

// Bit 0 of the header DWORD at +190 is what makes the colour rows behave as colour. Without it the
// same settings are expected to give the monochrome results.
const ModelTweak kColourModel = [](Model& m, mdtest::ModelImage& im) { H(im, m, 190, 0x1); };

// Bit 20 is the switch and the low bits hold the mode: mode 10 is stored as 0x10000A. The whole
// DWORD is replaced, so a row that needs a further bit, such as the access code in bit 21, writes
// the field itself.
void StorageOn(Env& e, DWORD mode) { e.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), (1u << 20) | mode); }

// Each row converts a ticket of its own from a fresh model and looks at one Feature in it. The
// expected text is the complete list of chosen options, so an extra option fails a row just as a
// missing one does.
TEST_F(DM2PTJobTest, JobOptionsChooseTheirWords) {
  // The last two members have defaults so that most rows can leave them out. The rows are filled
  // by position, so a row that sets bMailbox0 has to pass a model tweak, even a null one, in front
  // of it.
  struct Row {
    const char* what;
    const char* feature;
    const char* options;  // "" for a Feature left out
    Tweak tweak;
    ModelTweak modelTweak = nullptr;
    bool bMailbox0 = false;
  };
  // Bit 30 at +206 is the condition for the JobUserBox Feature. It is not enough alone: with
  // storage mode 7 the Feature is still left out.
  const ModelTweak boxModel = [](Model& m, mdtest::ModelImage& im) { H(im, m, 206, 1u << 30); };
  // This replaces the whole DWORD at +190, the one that kColourModel uses too, so the accounting
  // rows run on a model without the colour bit.
  const ModelTweak accountingModel = [](Model& m, mdtest::ModelImage& im) { H(im, m, 190, 1u << 12); };
  // Bit 23 at +206 enables the login. Without it the Feature is still written, but with Off, even
  // when the setup asks for a login.
  const ModelTweak loginModel = [](Model& m, mdtest::ModelImage& im) { H(im, m, 206, 1u << 23); };
  const std::vector<Row> rows = {
      // Job storage by mode, with either switch.
      {"storage mode 4", "ns0000:JobStorage", "psk:None", [](Env& e) { StorageOn(e, 4); }},
      {"storage mode 10", "ns0000:JobStorage", "ns0000:UserBox", [](Env& e) { StorageOn(e, 10); }},
      {"storage mode 11", "ns0000:JobStorage", "psk:None", [](Env& e) { StorageOn(e, 11); }},
      {"storage off", "ns0000:JobStorage", "psk:None", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), 3); }},
      {"second switch, mode 3", "ns0000:JobStorage", "ns0000:PrivatePrint",
       [](Env& e) {
         // The first field holds mode 3 without its switch, which the row above expects to give
         // None. Bit 30 of the second field turns the same mode on, and 3 then becomes
         // PrivatePrint.
         e.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), 3);
         e.Main<DWORD>(offsetof(PDMAIN, JobStorage.dwAltMode), 1u << 30);
       }},
      {"mode 8", "ns0000:JobStorage", "ns0000:HarborPrintBox", [](Env& e) { StorageOn(e, 8); }},
      // User boxes only on a user-box model with storage mode 10.
      {"user box mode 0", "ns0000:JobUserBox", "ns0000:PromptOnly", [](Env& e) { StorageOn(e, 10); }, boxModel},
      {"user box mode 1", "ns0000:JobUserBox", "ns0000:UseSpecificBox",
       [](Env& e) {
         // Storage mode 10 is a precondition for the box mode to be looked at. Of the box modes, 0
         // is expected as PromptOnly, 1 as UseSpecificBox and 3 as VerifyUsername.
         StorageOn(e, 10);
         e.Main<SHORT>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
       },
       boxModel},
      {"user box mode 3", "ns0000:JobUserBox", "ns0000:VerifyUsername",
       [](Env& e) {
         StorageOn(e, 10);
         e.Main<SHORT>(offsetof(PDMAIN, UserBox.wUserBoxMode), 3);
       },
       boxModel},
      {"user box without the model bit", "ns0000:JobUserBox", "", [](Env& e) { StorageOn(e, 10); }},
      {"user box with mode 7", "ns0000:JobUserBox", "", [](Env& e) { StorageOn(e, 7); }, boxModel},
      // Virtual mailboxes: one option per selected mailbox, in order.
      {"no mailbox, base without VMB0000", "ns0000:JobStorageVMBList", "", nullptr},
      {"no mailbox, base with VMB0000", "ns0000:JobStorageVMBList", "ns0000:VMB0000", nullptr, nullptr, true},
      {"mailboxes 31 and 32", "ns0000:JobStorageVMBList", "ns0000:VMB001F,ns0000:VMB0020",
       [](Env& e) {
         // Mailbox n is bit n mod 32 of word n / 32. Mailbox 31 is the top bit of word 0 and
         // mailbox 32 is the lowest bit of word 1, so this row covers the step from one word to
         // the next.
         e.Main<DWORD>(offsetof(PDMAIN, Vmb.dwBoxBits), 0x80000000u);
         e.Main<DWORD>(offsetof(PDMAIN, Vmb.dwBoxBits[1]), 0x1);
       }},
      // The eight words hold mailboxes 0 to 255.
      {"mailboxes 2, 35 and 255", "ns0000:JobStorageVMBList", "ns0000:VMB0002,ns0000:VMB0023,ns0000:VMB00FF",
       [](Env& e) {
         // By the same rule mailbox 2 is bit 2 of word 0, which is 0x4, mailbox 35 is bit 3 of
         // word 1, which is 0x8, and mailbox 255 is bit 31 of word 7, the last bit there is.
         e.Main<DWORD>(offsetof(PDMAIN, Vmb.dwBoxBits), 0x4);
         e.Main<DWORD>(offsetof(PDMAIN, Vmb.dwBoxBits[1]), 0x8);
         e.Main<DWORD>(offsetof(PDMAIN, Vmb.dwBoxBits[7]), 0x80000000u);
       }},
      // The first selected mailbox missing from the base: the others follow.
      {"mailbox 1 missing, 2 offered", "ns0000:JobStorageVMBList", "ns0000:VMB0002",
       [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Vmb.dwBoxBits), 0x6); }},
      {"mailbox prompt", "ns0000:JobStorageVMBPrompt", "psk:On", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 26); }},
      // Job name and barcode.
      {"custom job name", "ns0000:JobJobName", "ns0000:CustomJobName", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, JobName.bCustomJobName), 1); }},
      {"application name", "ns0000:JobJobName", "ns0000:ApplicationDefined", nullptr},
      {"no barcode", "ns0000:JobBarcode", "psk:None", nullptr},
      {"barcode all pages", "ns0000:JobBarcode", "ns0000:AllPages", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Barcode.dwFlags), 0x3); }},
      {"barcode first page", "ns0000:JobBarcode", "ns0000:FirstPageOnly", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Barcode.dwFlags), 0x1); }},
      {"barcode id", "ns0000:PrintBarcodeID", "psk:On", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Barcode.dwFlags), 0x5); }},
      {"barcode lower right", "ns0000:BarcodePosition", "ns0000:LowerRight", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Barcode.dwFlags), 0x181); }},
      {"barcode upper right", "ns0000:BarcodePosition", "ns0000:UpperRight", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Barcode.dwFlags), 0x81); }},
      {"barcode vertical", "ns0000:BarcodeOrientation", "ns0000:Vertical", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Barcode.dwFlags), 0x201); }},
      // Accounting: the model bit and the setup's switches.
      {"accounting without the model bit", "ns0000:JobAccounting", "psk:Off",
       [](Env& e) { e.pd.setup.sAdminFlags.dwFlags = 1u << 2; }},
      {"accounting fixed code", "ns0000:JobAccounting", "ns0000:UseSpecificID",
       [](Env& e) {
         // Bit 2 of the flags turns accounting on, and the fixed code then decides for
         // UseSpecificID. The rows below vary the other switches: bit 4 asks for a prompt, and bit
         // 24 wins over bit 4 and leads back to UseSpecificID.
         e.pd.setup.sAdminFlags.dwFlags = 1u << 2;
         e.pd.setup.sAdminFlags.bFixedCode = 1;
       },
       accountingModel},
      {"accounting prompt", "ns0000:JobAccounting", "ns0000:PromptOnly",
       [](Env& e) { e.pd.setup.sAdminFlags.dwFlags = (1u << 2) | (1u << 4); }, accountingModel},
      {"accounting fixed by bit 24", "ns0000:JobAccounting", "ns0000:UseSpecificID",
       [](Env& e) { e.pd.setup.sAdminFlags.dwFlags = (1u << 2) | (1u << 4) | (1u << 24); }, accountingModel},
      {"accounting prompt and validate", "ns0000:JobAccounting", "ns0000:PromptAndValidate",
       [](Env& e) {
         // The prompt bit and the code list together give PromptAndValidate. Either one alone
         // gives a different word: PromptOnly for the prompt, DisplayList for the list.
         e.pd.setup.sAdminFlags.dwFlags = (1u << 2) | (1u << 4);
         e.pd.setup.sAdminFlags.bCodeList = 1;
       },
       accountingModel},
      {"accounting list", "ns0000:JobAccounting", "ns0000:DisplayList",
       [](Env& e) {
         // The same code list as in the row above, but without bit 4, so the list is shown instead
         // of being used to validate a prompt.
         e.pd.setup.sAdminFlags.dwFlags = 1u << 2;
         e.pd.setup.sAdminFlags.bCodeList = 1;
       },
       accountingModel},
      {"accounting off", "ns0000:JobAccounting", "psk:Off", nullptr, accountingModel},
      // User login.
      {"login off", "ns0000:JobUserLogin", "psk:Off", nullptr, loginModel},
      {"login specific id", "ns0000:JobUserLogin", "ns0000:UseSpecificUserID",
       [](Env& e) { e.pd.setup.sAdminFlags2.bUserLogin = 1; }, loginModel},
      {"login prompt", "ns0000:JobUserLogin", "ns0000:PromptOnly",
       [](Env& e) {
         // The login word follows from two switches once bUserLogin is set: neither gives
         // UseSpecificUserID, the prompt alone PromptOnly, the list alone VerifyUsername, and both
         // PromptAndValidate.
         e.pd.setup.sAdminFlags2.bUserLogin = 1;
         e.pd.setup.sAdminFlags2.bPrompt = 1;
       },
       loginModel},
      {"login prompt and validate", "ns0000:JobUserLogin", "ns0000:PromptAndValidate",
       [](Env& e) {
         e.pd.setup.sAdminFlags2.bUserLogin = 1;
         e.pd.setup.sAdminFlags2.bPrompt = 1;
         e.pd.setup.sAdminFlags2.bUserIDList = 1;
       },
       loginModel},
      {"login verify", "ns0000:JobUserLogin", "ns0000:VerifyUsername",
       [](Env& e) {
         e.pd.setup.sAdminFlags2.bUserLogin = 1;
         e.pd.setup.sAdminFlags2.bUserIDList = 1;
       },
       loginModel},
      {"login without the model bit", "ns0000:JobUserLogin", "psk:Off",
       [](Env& e) { e.pd.setup.sAdminFlags2.bUserLogin = 1; }},
      // Colour page count, e-mail notice and suspension.
      {"colour page count", "ns0000:JobColorPageCount", "psk:On",
       [](Env& e) { e.pd.setup.sAdminFlags.dwFlags = 1u << 6; }},
      {"e-mail notice left out", "ns0000:JobEmailNotification", "",
       [](Env& e) {
         // The setup asks for the notice, but the model lacks bit 18 at +214, and so the Feature
         // is absent. This differs from the login and the accounting, which are written as Off on
         // a model without their bit.
         e.pd.setup.bJobEmail = 1;
         e.pd.setup.bJobEmailOption = 1;
       }},
      {"e-mail notice specific address", "ns0000:JobEmailNotification", "ns0000:UseSpecificEmailAddress",
       [](Env& e) {
         e.pd.setup.bJobEmail = 1;
         e.pd.setup.bJobEmailOption = 1;
       },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 214, 1u << 18); }},
      {"e-mail notice prompt", "ns0000:JobEmailNotification", "ns0000:PromptOnly",
       [](Env& e) {
         // bJobEmailOption stays unset here. The prompt switch alone is enough for PromptOnly once
         // bJobEmail is on.
         e.pd.setup.bJobEmail = 1;
         e.pd.setup.bJobEmailPrompt = 1;
       },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 214, 1u << 18); }},
      {"e-mail notice off", "ns0000:JobEmailNotification", "psk:Off", nullptr,
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 214, 1u << 18); }},
      {"suspend", "ns0000:JobSuspendMode", "psk:On",
       [](Env& e) {
         // Suspension needs the e-mail notice as well as the hold switch. The next row sets just
         // the hold switch and expects Off, and without bit 24 at +214 the Feature is left out.
         e.pd.setup.bJobEmail = 1;
         e.pd.setup.bJobHold = 1;
       },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 214, 1u << 24); }},
      {"suspend without e-mail notice", "ns0000:JobSuspendMode", "psk:Off", [](Env& e) { e.pd.setup.bJobHold = 1; },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 214, 1u << 24); }},
      {"suspend left out", "ns0000:JobSuspendMode", "", nullptr},
      // Toner saving by model.
      {"toner level 2, levels model", "ns0000:JobLeanPrint", "ns0000:LeanPrint75",
       [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 2u << 20); }},
      {"toner level 3, levels model", "ns0000:JobLeanPrint", "ns0000:LeanPrint50",
       [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 3u << 20); }},
      {"toner level 1, levels model", "ns0000:JobLeanPrint", "psk:On", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 20); }},
      {"toner level 0", "ns0000:JobLeanPrint", "psk:Off", nullptr},
      {"toner level 2, on/off model", "ns0000:JobLeanPrint", "psk:On", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 2u << 20); },
       [](Model& m, mdtest::ModelImage& im) { W(im, m, 296, 3); }},
      // Imaging switches.
      {"gloss", "ns0000:JobGlossMode", "psk:On", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Color.wFlags), 0x20); }},
      {"no gloss", "ns0000:JobGlossMode", "psk:Off", nullptr},
      {"black text", "ns0000:JobBlackText", "psk:On", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 0x1); }},
      {"black graphics", "ns0000:JobBlackGraphics", "psk:On", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 0x400); }},
      {"black graphics off", "ns0000:JobBlackGraphics", "psk:Off", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 0x1); }},
      {"greys with black", "ns0000:JobPrintGraysWithBlackToner", "psk:On", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 30); }},
      {"smoothing", "ns0000:JobEdgeSmoothing", "psk:On", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 0x10); }},
      {"pattern medium", "ns0000:JobPatternScaling", "ns0000:Medium", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 2u << 11); }},
      {"pattern 5", "ns0000:JobPatternScaling", "ns0000:Auto", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 5u << 11); }},
      {"trapping", "ns0000:PageColorTrapping", "psk:On", [](Env& e) { e.Main<SHORT>(offsetof(PDMAIN, Trapping.wLevel), 2); },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 210, 1u << 22); }},
      {"trapping left out", "ns0000:PageColorTrapping", "", [](Env& e) { e.Main<SHORT>(offsetof(PDMAIN, Trapping.wLevel), 2); }},
      {"screen high definition", "ns0000:JobScreenMode", "ns0000:HighDefinition",
       [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wScreenMode), 3); },
       [](Model& m, mdtest::ModelImage& im) {
         // Both flags are required: bit 20 at +214 for the screen modes and bit 0 at +190 for
         // colour. A later row sets the first alone and expects no Feature.
         H(im, m, 214, 1u << 20);
         H(im, m, 190, 1);
       }},
      {"screen mode 4", "ns0000:JobScreenMode", "", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wScreenMode), 4); },
       [](Model& m, mdtest::ModelImage& im) {
         // The model is the same as in the row above, so the missing Feature comes from mode 4
         // alone. An unknown screen mode is dropped, whereas the unknown pattern value 5 earlier
         // falls back to Auto.
         H(im, m, 214, 1u << 20);
         H(im, m, 190, 1);
       }},
      {"screen on a monochrome model", "ns0000:JobScreenMode", "", nullptr,
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 214, 1u << 20); }},
      {"overprint", "ns0000:JobOverPrintMode", "psk:On", [](Env& e) { e.Main<SHORT>(offsetof(PDMAIN, wOverPrint), 1); }},
      // Colour correction.
      {"red stamp", "ns0000:JobColorCorrection", "ns0000:RedStamp",
       [](Env& e) {
         // Correction bit 0 together with colour table 15 gives RedStamp. The next row differs in
         // one point, the additional bit 1 of the correction field, and that alone turns the
         // result into None.
         e.Main<DWORD>(offsetof(PDMAIN, Color.dwColorCorrection), 0x1);
         e.Main<SHORT>(offsetof(PDMAIN, wColorTableId), 15);
       },
       kColourModel},
      {"red stamp with correction off", "ns0000:JobColorCorrection", "psk:None",
       [](Env& e) {
         e.Main<DWORD>(offsetof(PDMAIN, Color.dwColorCorrection), 0x3);
         e.Main<SHORT>(offsetof(PDMAIN, wColorTableId), 15);
       },
       kColourModel},
      {"correction on a monochrome model", "ns0000:JobColorCorrection", "psk:None",
       [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Color.dwColorCorrection), 0x1); }},
      {"ICM", "ns0000:JobColorCorrection", "ns0000:ICM", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Color.dwColorCorrection), 0x9); }, kColourModel},
      {"monitor simulation 3", "ns0000:JobColorCorrection", "ns0000:MonitorSimulationSonyTrinitron",
       [](Env& e) {
         // The monitor simulation has a switch of its own, so dwColorCorrection is not touched
         // here. Profile 3 is expected to give the third of the MonitorSimulation words in the
         // order of JobBase.
         e.Main<DWORD>(offsetof(PDMAIN, Color.dwMonitorSimulation), 1);
         e.Main<WORD>(offsetof(PDMAIN, Color.wMonitorProfile), 3);
       },
       kColourModel},
      {"ink simulation 2", "ns0000:JobColorCorrection", "ns0000:InkSimulationSWOPPress",
       [](Env& e) {
         // Bit 2 of the correction field, 0x4, selects the ink simulation, and the value 2 stands
         // for the second InkSimulation word in the order of JobBase.
         e.Main<DWORD>(offsetof(PDMAIN, Color.dwColorCorrection), 0x4);
         e.Main<WORD>(offsetof(PDMAIN, Color.wInkSimulation), 2);
       },
       kColourModel},
      {"colour mode 1 on colour class 4", "ns0000:JobColorCorrection", "psk:None",
       [](Env& e) {
         // Correction bit 0 is set, yet None is expected, because colour mode 1 on a model of
         // colour class 4 rules the correction out.
         e.Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 1);
         e.Main<DWORD>(offsetof(PDMAIN, Color.dwColorCorrection), 0x1);
       },
       [](Model& m, mdtest::ModelImage& im) {
         // The colour bit has to be set too. Otherwise None would come from the monochrome model,
         // and the row would say nothing about the colour class, which sits from bit 26 up at
         // +194.
         H(im, m, 190, 1);
         H(im, m, 194, 4u << 26);
       }},
      {"correction under PDL class 4", "ns0000:JobColorCorrection", "psk:None",
       [](Env& e) {
         // The correction value 0x9 is the one that gives ICM in an earlier row on the same model,
         // so the change to None comes from the PDL setting alone.
         e.pd.setup.bPdlId = 4;
         e.Main<DWORD>(offsetof(PDMAIN, Color.dwColorCorrection), 0x9);
       },
       kColourModel},
      // Colour adjustment.
      {"adjustment model 2", "ns0000:JobColorAdjustment", "",
       [](Env& e) {
         // Mode 1 is expected as RGB and mode 3 as HSL. Mode 2 has no word, and the whole Feature
         // is then missing rather than set to None. The row without any adjustment is the one that
         // expects None.
         e.Main<int32_t>(offsetof(PDMAIN, ColorAdj.nCustomId), 1);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.dwMode), 2);
       },
       kColourModel},
      {"adjustment RGB", "ns0000:JobColorAdjustment", "ns0000:RGB",
       [](Env& e) {
         e.Main<int32_t>(offsetof(PDMAIN, ColorAdj.nCustomId), 1);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.dwMode), 1);
       },
       kColourModel},
      {"adjustment HSL", "ns0000:JobColorAdjustment", "ns0000:HSL",
       [](Env& e) {
         e.Main<int32_t>(offsetof(PDMAIN, ColorAdj.nCustomId), 1);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.dwMode), 3);
       },
       kColourModel},
      {"adjustment off", "ns0000:JobColorAdjustment", "psk:None", nullptr, kColourModel},
      {"adjustment of a monochrome job", "ns0000:JobColorAdjustment", "ns0000:Monochrome",
       [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 2); }, kColourModel},
      {"adjustment on a monochrome model", "ns0000:JobColorAdjustment", "ns0000:Monochrome", nullptr},
      {"adjustment, colour not for this user", "ns0000:JobColorAdjustment", "ns0000:Monochrome",
       [](Env& e) { e.pd.setup.sAdminFlags.dwFlags = 1u << 7; }, kColourModel},
  };
  // The base is built anew for each row, since bMailbox0 decides what it offers. A failed row does
  // not stop the others, and its text in the message tells which one it was.
  for (const Row& r : rows) {
    ComPtr<IXMLDOMDocument2> ticket = Convert(r.tweak, r.modelTweak, JobBase(r.bMailbox0));
    EXPECT_EQ(Options(ticket.Get(), r.feature), r.options) << r.what;
  }
}

// Each row converts one ticket against a base of parameters alone and compares just the parameters
// it names, so the rest of the ticket may change without failing it. After that the text of the
// ticket is searched for the passwords and codes the cases have stored.
TEST_F(DM2PTJobTest, JobParametersCarryTheirValuesAndNoSecrets) {
  using Expect = std::vector<std::pair<const char*, const char*>>;  // value, or null for a parameter left out
  // An expected null means that the parameter must be missing, and an empty string means that it
  // must be there with an empty value. The host image defaults to an ordinary application, and one
  // row replaces it with the shell.
  struct Row {
    const char* what;
    Expect expect;
    Tweak tweak;
    ModelTweak modelTweak = nullptr;
    const char* hostImage = "C:\\Program Files\\App\\app.exe";
  };
  const ModelTweak boxModel = [](Model& m, mdtest::ModelImage& im) { H(im, m, 206, 1u << 30); };
  const ModelTweak loginModel = [](Model& m, mdtest::ModelImage& im) { H(im, m, 206, 1u << 23); };
  // Long e-mail addresses: device class 3, family 36 (given in +250).
  const ModelTweak longAddressModel = [](Model& m, mdtest::ModelImage& im) {
    // A model takes the long address field only with all four values together: bit 18 at +214,
    // without which there is no notice at all, class 3 from bit 5 at +194, which is 0x60, bit 30
    // at +198, and 36 in the WORD at +250.
    H(im, m, 214, 1u << 18);
    H(im, m, 194, 3u << 5);
    H(im, m, 198, 1u << 30);
    W(im, m, 250, 36);
  };
  // 188 letters and the 12 characters of @example.com make exactly 200.
  const std::u16string address200 = std::u16string(188, u'a') + u"@example.com";
  // This string has to live as long as the rows, because the row for the long address keeps just
  // the pointer from its c_str().
  const std::string address200Utf8 = zv::Utf16ToUtf8(address200);
  const std::vector<Row> rows = {
      {"copies 3 with DM_COPIES",
       {{"psk:JobCopiesAllDocuments", "3"}},
       [](Env& e) {
         // This row and the next set the same count with and without DM_COPIES and expect 3 both
         // times, so the count is taken from dmCopies whatever the field flag says.
         e.dm->dmFields |= DM_COPIES;
         e.dm->dmCopies = 3;
       }},
      {"copies 3 without DM_COPIES",
       {{"psk:JobCopiesAllDocuments", "3"}},
       [](Env& e) {
         e.dm->dmFields &= ~DM_COPIES;
         e.dm->dmCopies = 3;
       }},
      {"monochrome job on a colour model",
       {{"ns0000:JobMonochromeBrightness", "-5"},
        {"ns0000:JobMonochromeContrast", "7"},
        {"ns0000:PageOutputColorMode", nullptr},
        {"ns0000:JobColorAdjustmentID", nullptr},
        {"ns0000:JobRedLevel", nullptr}},
       [](Env& e) {
         // The colour levels are filled on purpose: colour mode 2 makes the job monochrome, and
         // the ticket must then carry the brightness and contrast but none of the colour
         // parameters, although the model could do colour.
         e.Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 2);
         e.Main<int16_t>(offsetof(PDMAIN, sMonoBrightness), -5);
         e.Main<int16_t>(offsetof(PDMAIN, sMonoContrast), 7);
         e.Main<int32_t>(offsetof(PDMAIN, ColorAdj.nCustomId), 4);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.dwMode), 1);
       },
       kColourModel},
      {"colour job with colour levels",
       {{"ns0000:PageOutputColorMode", "CMYK"},
        {"ns0000:JobColorAdjustmentID", "4"},
        {"ns0000:JobRedLevel", "1.50"},
        {"ns0000:JobGreenLevel", "-2.25"},
        {"ns0000:JobBlueLevel", "0.00"},
        {"ns0000:JobHueRed", nullptr},
        {"ns0000:JobMonochromeBrightness", nullptr},
        {"ns0000:JobMonochromeContrast", nullptr}},
       [](Env& e) {
         // Levels are written with two decimals, so 1.5 becomes 1.50, and the untouched blue level
         // comes out as 0.00. Mode 1 brings the red, green and blue levels, and the hue parameters
         // stay away.
         e.Main<int32_t>(offsetof(PDMAIN, ColorAdj.nCustomId), 4);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.dwMode), 1);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fRed), 1.5f);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fGreen), -2.25f);
       },
       kColourModel},
      {"QuickCMY and custom colour modes", {{"ns0000:PageOutputColorMode", "QuickCMY"}},
       [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 1); }, kColourModel},
      {"colour not for this user",
       {{"ns0000:PageOutputColorMode", nullptr}, {"ns0000:JobMonochromeBrightness", "0"}},
       [](Env& e) { e.pd.setup.sAdminFlags.dwFlags = 1u << 7; }, kColourModel},
      {"hue 10.5 without the sign flag",
       {{"ns0000:JobHueMaster", "30"},
        {"ns0000:JobHueRed", "-10.50"},
        {"ns0000:JobHueYellow", "-1.00"},
        {"ns0000:JobHueBlue", "0.00"},
        {"ns0000:JobSaturation", "5.00"},
        {"ns0000:JobLightness", "2.00"},
        {"ns0000:JobContrast", "3.00"},
        {"ns0000:JobColorAdjustmentID", "9"},
        {"ns0000:JobRedLevel", nullptr}},
       [](Env& e) {
         // Without the sign flag of the model the single hues are written negated: 10.5 gives
         // -10.50 and 1.0 gives -1.00. A zero has to stay 0.00 without a minus. The master hue, an
         // integer, and the saturation, lightness and contrast keep their sign.
         e.Main<int32_t>(offsetof(PDMAIN, ColorAdj.nCustomId), 9);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.dwMode), 3);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.nHue), 30);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fHueRed), 10.5f);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fHueYellow), 1.0f);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fLightness), 2.0f);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fContrast), 3.0f);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fSaturation), 5.0f);
       },
       kColourModel},
      {"hue 10.5 with the sign flag",
       {{"ns0000:JobHueRed", "10.50"}, {"ns0000:JobHueBlue", "0.00"}},
       [](Env& e) {
         // The same red hue as in the row above, but bit 26 at +210 is now set, and 10.5 comes out
         // as 10.50. The model tweak repeats the colour bit because it replaces kColourModel in
         // this row.
         e.Main<int32_t>(offsetof(PDMAIN, ColorAdj.nCustomId), 9);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.dwMode), 3);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fHueRed), 10.5f);
       },
       [](Model& m, mdtest::ModelImage& im) {
         H(im, m, 190, 1);
         H(im, m, 210, 1u << 26);
       }},
      {"colour temperature 6",
       {{"ns0000:JobColorTemperature", ""}, {"ns0000:JobCIEChromaticityRedX", "640"},
        {"ns0000:JobGammaAdjustment", "2200"}},
       [](Env& e) {
         // The temperature is an index kept from bit 4 up, so 6 is stored as 0x60. Index 6 is
         // expected to give an empty value, with the chromaticity and the gamma beside it: 640 is
         // written unchanged, while a gamma of 22 becomes 2200.
         e.Main<DWORD>(offsetof(PDMAIN, Color.dwMonitorSimulation), 1);
         e.Main<WORD>(offsetof(PDMAIN, Color.wMonitorProfile), 6);
         e.Main<WORD>(offsetof(PDMAIN, MonitorSim.wTemperature), 6u << 4);
         e.Main<int32_t>(offsetof(PDMAIN, MonitorSim.dwRedX), 640);
         e.Main<int32_t>(offsetof(PDMAIN, MonitorSim.dwGamma), 22);
       }},
      {"colour temperature 3", {{"ns0000:JobColorTemperature", "6500"}},
       [](Env& e) {
         // Index 3 gives the fixed text 6500. The switch for the monitor simulation is needed as
         // well: the next row sets profile 6 alone, and no temperature is written.
         e.Main<DWORD>(offsetof(PDMAIN, Color.dwMonitorSimulation), 1);
         e.Main<WORD>(offsetof(PDMAIN, Color.wMonitorProfile), 6);
         e.Main<WORD>(offsetof(PDMAIN, MonitorSim.wTemperature), 3u << 4);
       }},
      {"no CIE matching", {{"ns0000:JobColorTemperature", nullptr}, {"ns0000:JobGammaAdjustment", nullptr}},
       [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Color.wMonitorProfile), 6); }},
      {"storage mode 3",
       {{"ns0000:JobStorageAccessCode", ""}, {"ns0000:JobStorageUseAccessCode", nullptr}},
       [](Env& e) { StorageOn(e, 3); }},
      {"storage mode 2 with the code",
       {{"ns0000:JobStorageAccessCode", ""}, {"ns0000:JobStorageUseAccessCode", "On"}},
       [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), (1u << 20) | (1u << 21) | 2); }},
      {"storage off", {{"ns0000:JobStorageAccessCode", nullptr}}, [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), 2); }},
      {"storage mode 8", {{"ns0000:JobStorageHPBSelection", "123"}},
       [](Env& e) {
         // The selection is a text at +244 of the private data and is written for storage mode 8
         // as it stands.
         StorageOn(e, 8);
         e.MainText(244, "123");
       }},
      // User boxes: the password is written empty in every mode.
      {"custom box outside the shell",
       {{"ns0000:JobUserBoxNumber", "5"}, {"ns0000:JobUserBoxPassword", ""}},
       [](Env& e) {
         // Two box numbers compete, 5 in the DEVMODE and 9 in the stored custom box. The host
         // image is an ordinary application, so the one in the DEVMODE is expected to win. The
         // stored password at +854 must come out empty.
         StorageOn(e, 10);
         e.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
         e.Main<WORD>(offsetof(PDMAIN, UserBox.wBoxNumber), 5);
         e.MainText(854, "boxpw");
         e.pd.hasCustomBox = true;
         e.pd.customBoxNumber = 9;
       },
       boxModel},
      {"custom box in the shell",
       {{"ns0000:JobUserBoxNumber", "9"}, {"ns0000:JobUserBoxPassword", ""}},
       [](Env& e) {
         // The settings equal those of the row above. Just the host image differs, and the stored
         // number 9 now wins over the 5. The path has an upper-case extension, so the shell has to
         // be recognised without regard to case.
         StorageOn(e, 10);
         e.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
         e.Main<WORD>(offsetof(PDMAIN, UserBox.wBoxNumber), 5);
         e.MainText(854, "boxpw");
         e.pd.hasCustomBox = true;
         e.pd.customBoxNumber = 9;
       },
       boxModel, "C:\\Windows\\Explorer.EXE"},
      {"custom box without stored information",
       {{"ns0000:JobUserBoxNumber", "0"}, {"ns0000:JobUserBoxPassword", ""}},
       [](Env& e) {
         // Box mode 1 without stored information gives number 0, even though the DEVMODE holds 1.
         // The password parameter is still written, and empty.
         StorageOn(e, 10);
         e.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
         e.Main<WORD>(offsetof(PDMAIN, UserBox.wBoxNumber), 1);
       },
       boxModel},
      {"box from the user's list",
       {{"ns0000:JobUserBoxNumber", "12"}, {"ns0000:JobUserBoxPassword", ""}},
       [](Env& e) {
         // The box mode stays at its default here, unlike in the custom box rows, and the number
         // then comes from the user's list.
         StorageOn(e, 10);
         e.pd.boxes = {{12, "listpw"}};
       },
       boxModel},
      {"box list empty, custom box information",
       {{"ns0000:JobUserBoxNumber", "9"}},
       [](Env& e) {
         // With an empty list the stored custom box steps in, so 9 is expected rather than a
         // missing parameter.
         StorageOn(e, 10);
         e.pd.hasCustomBox = true;
         e.pd.customBoxNumber = 9;
       },
       boxModel},
      {"box parameters without the model bit",
       {{"ns0000:JobUserBoxNumber", nullptr}, {"ns0000:JobUserBoxPassword", nullptr}},
       [](Env& e) { StorageOn(e, 10); }},
      // User login: the password is empty even with a stored one.
      {"login from the list",
       {{"ns0000:JobUserLoginID", "ann"}, {"ns0000:JobUserLoginPassword", ""}},
       [](Env& e) {
         // bUserIDList makes the user's own list the source of the id. The password stored beside
         // it is one of the searched secrets.
         e.pd.setup.sAdminFlags2.bUserLogin = 1;
         e.pd.setup.sAdminFlags2.bUserIDList = 1;
         e.pd.logins = {{u"ann", u"annpw"}};
       },
       loginModel},
      {"login of the setup, short id",
       {{"ns0000:JobUserLoginID", "bob"}, {"ns0000:JobUserLoginPassword", ""}},
       [](Env& e) {
         // The list still holds ann, but without bUserIDList the id comes from the setup, so bob
         // is expected. The cast is needed because the password field is not declared as char.
         e.pd.setup.sAdminFlags2.bUserLogin = 1;
         std::strcpy(e.pd.setup.sAdminFlags2.szUserID, "bob");
         std::strcpy(reinterpret_cast<char*>(e.pd.setup.sAdminFlags2.szPassword), "bobpw");
         e.pd.logins = {{u"ann", u"annpw"}};
       },
       loginModel},
      {"login of the setup, long id kept in UTF-8",
       {{"ns0000:JobUserLoginID", "Zo\xC3\xAB"}},
       [](Env& e) {
         // The two bytes are one letter in UTF-8. Read in a single-byte code page they would turn
         // into two letters, and the comparison would fail.
         e.pd.setup.sAdminFlags2.bUserLogin = 1;
         std::strcpy(e.pd.setup.sAdminFlags3.szUserIDExt4, "Zo\xC3\xAB");
       },
       [](Model& m, mdtest::ModelImage& im) {
         // The value 32 in the WORD at +298 moves the id to the field szUserIDExt4. In the next
         // row the WORD at +258 selects szUserIDExt3, and with neither set the short field is
         // read.
         H(im, m, 206, 1u << 23);
         W(im, m, 298, 32);
       }},
      {"login of the setup, extended id",
       {{"ns0000:JobUserLoginID", "carol"}},
       [](Env& e) {
         e.pd.setup.sAdminFlags2.bUserLogin = 1;
         std::strcpy(e.pd.setup.sAdminFlags3.szUserIDExt3, "carol");
       },
       [](Model& m, mdtest::ModelImage& im) {
         H(im, m, 206, 1u << 23);
         W(im, m, 258, 1);
       }},
      {"login off", {{"ns0000:JobUserLoginID", nullptr}, {"ns0000:JobUserLoginPassword", nullptr}}, nullptr,
       loginModel},
      // Accounting: the code is never shown.
      {"accounting with a fixed code",
       {{"ns0000:JobAccountID", ""}},
       [](Env& e) {
         // The parameter has to be present but empty. Its presence shows that accounting is on,
         // and 1234 is among the secrets that must not appear anywhere in the ticket.
         e.pd.setup.sAdminFlags.dwFlags = 1u << 2;
         e.pd.setup.sAdminFlags.bFixedCode = 1;
         std::strcpy(e.pd.setup.sAdminFlags.szManageCode, "1234");
       },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 190, 1u << 12); }},
      {"accounting with a stored code",
       {{"ns0000:JobAccountID", ""}},
       [](Env& e) {
         // The same expectation when the code comes from the user's list instead of the setup.
         e.pd.setup.sAdminFlags.dwFlags = 1u << 2;
         e.pd.accounts = {u"5678"};
       },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 190, 1u << 12); }},
      {"accounting without the model bit", {{"ns0000:JobAccountID", nullptr}},
       [](Env& e) { e.pd.setup.sAdminFlags.dwFlags = 1u << 2; }},
      // E-mail notice.
      {"200-character address on a long-address model",
       {{"ns0000:JobEmailNotificationAddress", address200Utf8.c_str()}},
       [address200](Env& e) {
         e.pd.setup.bJobEmail = 1;
         // The size is in bytes, two for each UTF-16 unit, which makes 400 here. No terminator is
         // copied, so the text ends where the field already holds a zero.
         std::memcpy(e.pd.setup.wszJobEmailExt, address200.data(), 2 * address200.size());
       },
       longAddressModel},
      {"address of the short field",
       {{"ns0000:JobEmailNotificationAddress", "dan@example.com"}},
       [](Env& e) {
         // This model has just the bit for the notice, not the values for long addresses, so the
         // short field is the one that is read.
         e.pd.setup.bJobEmail = 1;
         const std::u16string a = u"dan@example.com";
         std::memcpy(e.pd.setup.wszJobEmail, a.data(), 2 * a.size());
       },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 214, 1u << 18); }},
      {"address from the user's list",
       {{"ns0000:JobEmailNotificationAddress", "eve@example.com"}},
       [](Env& e) {
         // The prompt switch makes the user's list the source, while the row above without it
         // takes the address from the setup.
         e.pd.setup.bJobEmail = 1;
         e.pd.setup.bJobEmailPrompt = 1;
         e.pd.emails = {u"eve@example.com"};
       },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 214, 1u << 18); }},
      {"e-mail notice off", {{"ns0000:JobEmailNotificationAddress", nullptr}}, nullptr,
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 214, 1u << 18); }},
      // Save to file.
      {"missing save path",
       {{"ns0000:JobSavePath", nullptr}, {"ns0000:JobSavePathType", "File"}, {"ns0000:JobSaveNamingMode", "None"}},
       [](Env& e) { e.pd.setup.wXpsSaveFlags = 1; }},
      {"save into a folder",
       {{"ns0000:JobSavePath", "C:\\Out"},
        {"ns0000:JobSavePathType", "Folder"},
        {"ns0000:JobSaveNamingMode", "AppendDateTime"}},
       [](Env& e) {
         // Flag value 1 in the row above means saving to a file, and 3, with bit 1 added, means
         // saving into a folder. The option 0x100 turns the naming from None into AppendDateTime.
         e.pd.setup.wXpsSaveFlags = 3;
         e.pd.setup.dwXpsSaveOptions = 0x100;
         const std::u16string f = u"C:\\Out";
         std::memcpy(e.pd.setup.wszXpsFolder, f.data(), 2 * f.size());
       }},
      {"no saving", {{"ns0000:JobSavePathType", nullptr}, {"ns0000:JobSaveNamingMode", nullptr}}, nullptr},
      // Job names.
      {"overwrite mode with any storage",
       {{"ns0000:JobNameOverwriteMode", "AllowOverwrite"}},
       [](Env& e) {
         // Storage mode 3 is on here, but the next row expects the parameter with storage
         // untouched, so it is written whatever the storage mode. The flag decides between
         // AllowOverwrite and AppendDateTime.
         StorageOn(e, 3);
         e.Main<BYTE>(offsetof(PDMAIN, bJobNameOverwrite), 1);
       }},
      {"overwrite mode default", {{"ns0000:JobNameOverwriteMode", "AppendDateTime"}}, nullptr},
      {"custom name",
       {{"ns0000:JobNameCustomName", "R\xC3\xA9port"}, {"ns0000:JobNameNoApplicationName", nullptr}},
       [](Env& e) {
         e.Main<DWORD>(offsetof(PDMAIN, JobName.bCustomJobName), 1);
         // The escape for the accented letter can stand directly before the p because p is not a
         // hexadecimal digit. Before a letter from a to f the literal would have to be split, as
         // the escape would swallow it.
         e.MainText(160, "R\xC3\xA9port");
       }},
      {"long custom name", {{"ns0000:JobNameCustomName", "Quarterly"}},
       [](Env& e) {
         // The long name is kept at +4356, apart from the short one at +160. Here just the long
         // one is filled, and it has to be found.
         e.Main<DWORD>(offsetof(PDMAIN, JobName.bCustomJobName), 1);
         e.MainText(4356, "Quarterly");
       }},
      {"no application name",
       {{"ns0000:JobNameNoApplicationName", "On"}, {"ns0000:JobNameCustomName", nullptr}},
       [](Env& e) { e.Main<BYTE>(offsetof(PDMAIN, bNoApplicationName), 1); }},
      // Staples, folds, trapping, toner saving.
      {"staple count",
       {{"ns0000:JobStapleCount", "3"}},
       [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), static_cast<WORD>(0x300 | (3 << 10) | 2)); },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 202, 1u << 23); }},
      {"staple count of its own",
       {{"ns0000:JobStapleCount", "4"}},
       [](Env& e) {
         // The staple word keeps its count from bit 10 up and the mode in the low bits: 0x300, 3
         // shifted by 10 and mode 2 make 0xF02. The row above expects 3 from it. Here the separate
         // field wins, and its low byte, 4 of 0x0104, is the count.
         e.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), static_cast<WORD>(0x300 | (3 << 10) | 2));
         e.Main<WORD>(offsetof(PDMAIN, wStapleCount), 0x0104);
       },
       [](Model& m, mdtest::ModelImage& im) {
         // The staple bit at +202 is common to the staple rows. The WORD at +302 is what makes the
         // separate count field apply.
         H(im, m, 202, 1u << 23);
         W(im, m, 302, 1);
       }},
      {"staple mode 1", {{"ns0000:JobStapleCount", nullptr}},
       [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), static_cast<WORD>(0x300 | (3 << 10) | 1)); },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 202, 1u << 23); }},
      {"fold count", {{"ns0000:JobFoldSheetCount", "5"}},
       [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 0x2 | (5u << 8) | (7u << 2)); },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 214, 1u << 13); }},
      {"trapping level", {{"ns0000:PageColorTrappingLevel", "2"}}, [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Trapping.wLevel), 2); },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 210, 1u << 22); }},
      {"toner level", {{"ns0000:JobLeanPrintLevel", "2"}}, [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 2u << 20); },
       [](Model& m, mdtest::ModelImage& im) { W(im, m, 296, 3); }},
      {"toner level without levels", {{"ns0000:JobLeanPrintLevel", nullptr}},
       [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 2u << 20); }},
  };
  const std::string base = ParameterBase();
  for (const Row& r : rows) {
    // The setting has to be in place before Convert runs and stay until the row is finished, so it
    // is a local of the loop body and is made anew for each row.
    zv::settings::ScopedSetting host("HostImage", r.hostImage);
    ComPtr<IXMLDOMDocument2> ticket = Convert(r.tweak, r.modelTweak, base);
    const auto values = Values(ticket.Get());
    for (const auto& [name, value] : r.expect) {
      const auto it = values.find(name);
      // In the branch for a missing parameter the message reads it->second. That is valid because
      // the message is evaluated just when the check fails, and then the iterator does point to an
      // entry.
      if (!value)
        EXPECT_TRUE(it == values.end()) << r.what << ": " << name << " = " << it->second;
      else if (it == values.end())
        ADD_FAILURE() << r.what << ": " << name << " missing";
      else
        EXPECT_EQ(it->second, value) << r.what << ": " << name;
    }
    // No stored secret of the case reaches the ticket.
    const std::string xml = Xml(ticket.Get());
    // The whole text of the ticket is searched for each row, including the rows that store no
    // secret. A harmless value in a row must therefore not contain one of these strings: the
    // selection 123 is fine, while 1234 would fail.
    for (const char* secret : {"boxpw", "listpw", "annpw", "bobpw", "boxsecret", "1234", "5678"})
      EXPECT_EQ(xml.find(secret), std::string::npos) << r.what << ": " << secret;
  }
}


// DEVMODE -> ticket -> DEVMODE without the snapshot: what the job writers put
// out, the readers take back into the same fields of a default DEVMODE.
TEST_F(DM2PTJobTest, JobSettingsComeBackThroughTheirReaders) {
  // Names the bits that one setting occupies: the byte offset in the private data, the bits that
  // belong to the setting, and how many bytes to read there. The mask has to fit into the width,
  // as bits beyond it would compare zero with zero and check nothing.
  struct Field {
    size_t at;
    DWORD mask;
    int width;  // 1, 2 or 4 bytes
  };
  // Unlike in the other tests, the tweak must not be null: the loop calls it without a check, and
  // calling an empty std::function throws.
  struct Row {
    const char* what;
    std::vector<Field> fields;
    Tweak tweak;
    ModelTweak modelTweak = nullptr;
  };
  // The offsets are written as numbers beside the offsetof of the same setting in the tweak, and
  // the two have to agree. For example, the pattern scaling sits in bits 11 to 13 at +648, so the
  // mask is 0x3800 and the value 3 is stored as 0x1800.
  const std::vector<Row> rows = {
      {"gloss", {{428, 0x20, 2}}, [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Color.wFlags), 0x20); }},
      {"black text and graphics", {{648, 0x401, 2}}, [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 0x401); }},
      {"pattern scaling fine", {{648, 0x3800, 2}}, [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 3u << 11); }},
      {"greys with black and smoothing", {{16, (1u << 30) | 0x10, 4}},
       [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), (1u << 30) | 0x10); }},
      {"overprint", {{2662, 0xFFFF, 2}}, [](Env& e) { e.Main<SHORT>(offsetof(PDMAIN, wOverPrint), 1); }},
      {"screen mode", {{2660, 0xF, 2}}, [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wScreenMode), 2); },
       [](Model& m, mdtest::ModelImage& im) {
         H(im, m, 214, 1u << 20);
         H(im, m, 190, 1);
       }},
      {"custom job name", {{156, 0x1, 4}}, [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, JobName.bCustomJobName), 1); }},
      // The reader keeps toner levels on the models of +202 bit 22.
      {"toner level 2 of four", {{16, 0xF00000, 4}}, [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 2u << 20); },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 202, 1u << 22); }},
      {"toner level 2 of a levels model", {{16, 0xF00000, 4}}, [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 2u << 20); },
       [](Model& m, mdtest::ModelImage& im) { W(im, m, 296, 3); }},
      {"trapping level", {{940, 0xFFFF, 2}}, [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Trapping.wLevel), 3); },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 210, 1u << 22); }},
      {"hue adjustment", {{552, 0x3, 4}, {560, 0xFFFFFFFF, 4}, {564, 0xFFFFFFFF, 4}, {596, 0xFFFFFFFF, 4}},
       [](Env& e) {
         // The floats are compared bit by bit as DWORDs, so they have to be values that two
         // decimals and a float both hold exactly, such as 7.5 and -5.25. This model lacks the
         // sign flag: 7.5 is written as -7.50, and the reader has to turn the sign back.
         e.Main<int32_t>(offsetof(PDMAIN, ColorAdj.nCustomId), 1);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.dwMode), 3);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.nHue), 30);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fHueRed), 7.5f);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fSaturation), -5.25f);
       },
       kColourModel},
      {"colour levels", {{552, 0x3, 4}, {600, 0xFFFFFFFF, 4}, {608, 0xFFFFFFFF, 4}},
       [](Env& e) {
         // The mode is compared along with the levels, since the reader has to restore it to 1 for
         // them to be meant as red, green and blue.
         e.Main<int32_t>(offsetof(PDMAIN, ColorAdj.nCustomId), 1);
         e.Main<DWORD>(offsetof(PDMAIN, ColorAdj.dwMode), 1);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fRed), 1.5f);
         e.Main<float>(offsetof(PDMAIN, ColorAdj.fBlue), -2.25f);
       },
       kColourModel},
      // Storage comes back on by the switch of the model.
      {"mailboxes 31 and 32", {{240, 0xFFFFF, 4}, {444, 0xFFFFFFFF, 4}, {448, 0xFFFFFFFF, 4}},
       [](Env& e) {
         // The mask 0xFFFFF at +240 covers bits 0 to 19, the mode, and leaves out the switch in
         // bit 20. The two words at +444 and +448 are compared in full, so a stray mailbox would
         // fail the row.
         StorageOn(e, 7);
         e.Main<DWORD>(offsetof(PDMAIN, Vmb.dwBoxBits), 0x80000000u);
         e.Main<DWORD>(offsetof(PDMAIN, Vmb.dwBoxBits[1]), 0x1);
       },
       [](Model& m, mdtest::ModelImage& im) { H(im, m, 190, 1u << 17); }},
      {"overwrite and no application name", {{938, 0xFF, 1}, {898, 0x1, 1}},
       [](Env& e) {
         e.Main<BYTE>(offsetof(PDMAIN, bJobNameOverwrite), 1);
         e.Main<BYTE>(offsetof(PDMAIN, bNoApplicationName), 1);
       }},
      {"monochrome values of a colour job on a monochrome model", {{486, 0xFFFF, 2}, {488, 0xFFFF, 2}},
       [](Env& e) {
         // The job keeps its default colour mode, and it is the model without the colour bit that
         // makes the two monochrome values count. The mask 0xFFFF compares the 16 bits of the
         // signed value, so -3 has to come back as 0xFFFD.
         e.Main<int16_t>(offsetof(PDMAIN, sMonoBrightness), 12);
         e.Main<int16_t>(offsetof(PDMAIN, sMonoContrast), -3);
       }},
      {"monochrome values of a monochrome job on a colour model", {{486, 0xFFFF, 2}, {488, 0xFFFF, 2}, {408, 0x7, 2}},
       [](Env& e) {
         // Here the model could do colour, so the reader also has to restore colour mode 2, which
         // is checked in the low three bits at +408.
         e.Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 2);
         e.Main<int16_t>(offsetof(PDMAIN, sMonoBrightness), -40);
         e.Main<int16_t>(offsetof(PDMAIN, sMonoContrast), 25);
       },
       kColourModel},
  };
  const std::string base = [] {
    std::string jobs = JobBase(false), params = ParameterBase();
    // Joins two complete documents into one: the first loses its closing tag, the second its
    // opening tag, and the colour Feature goes in between. Both have to use kRootOpen and this
    // exact closing tag, or the cuts would land in the wrong place.
    const std::string close = "</psf:PrintCapabilities>";
    // The colour choice of the job goes with its values.
    return jobs.substr(0, jobs.size() - close.size()) + Feat("psk:PageOutputColor", {"psk:Monochrome", "psk:Color"}) +
           params.substr(kRootOpen.size());
  }();
  for (const Row& r : rows) {
    Model model;
    JobPrinterData pd;
    model.Build(pd);
    // The model is set up as in Convert, which cannot be used here because the same printer data
    // has to serve the writer and then the reader.
    if (r.modelTweak) {
      r.modelTweak(model, model.image);
      pd.UseImage(model.image);
    }
    // The copy has to be taken before the tweak, which writes into the DEVMODE in place. It is
    // later the input of the reader, so a setting can come back only if the ticket carried it.
    const std::vector<BYTE> defaults(reinterpret_cast<BYTE*>(pd.GetDevModeW()),
                                     reinterpret_cast<BYTE*>(pd.GetDevModeW()) + kDevModeWSize);
    DEVMODEW* dm = pd.GetDevModeW();
    Env env{model, pd, dm, reinterpret_cast<BYTE*>(pd.GetMainPrivateData())};
    r.tweak(env);
    // Holds the expected values. It is a copy taken before the conversion, so nothing that later
    // happens to the DEVMODE can change them.
    const std::vector<BYTE> given(reinterpret_cast<BYTE*>(dm), reinterpret_cast<BYTE*>(dm) + kDevModeWSize);
    ComPtr<IXMLDOMDocument2> baseDoc = Load(base);
    ComPtr<IXMLDOMDocument2> ticket =
        Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' version='1'/>");
    {
      IZvDM2PT conv(&pd);
      ASSERT_EQ(conv.DevModeToPrintTicket(kDevModeWSize, dm, ticket.Get(), baseDoc.Get()), S_OK) << r.what;
    }
    // A snapshot would let the reader take the fields from it, and the comparison below would no
    // longer show that the single Features and parameters were read.
    ASSERT_EQ(Count(ticket.Get(), "//psf:ParameterInit[@name='ns0000:PageDevmodeSnapshot']"), 0);
    // The output starts as zeros and the input as the untouched defaults, so neither buffer holds
    // the settings of the case before the reader runs.
    std::vector<BYTE> in = defaults, out(kDevModeWSize, 0);
    // The reader takes the address of this pointer, yet the comparison below reads the vector. The
    // result therefore has to be written into this buffer, not into one of the reader's own.
    DEVMODEW* pOut = reinterpret_cast<DEVMODEW*>(out.data());
    ULONG cb = 0;
    {
      IZvPT2DM back(&pd);
      ASSERT_EQ(back.PrintTicketToDevMode(ticket.Get(), kDevModeWSize, reinterpret_cast<DEVMODEW*>(in.data()), &cb,
                                          &pOut),
                S_OK)
          << r.what;
    }
    // Just the listed fields are compared. Others may differ, since the base does not offer all
    // the settings of a DEVMODE.
    for (const Field& f : r.fields) {
      // The offsets count from the start of the private data, which follows the public part of the
      // DEVMODE.
      const size_t at = kDevModeWPublicSize + f.at;
      // Both have to start at zero because a field of width 1 or 2 fills just the first bytes. On
      // a little-endian machine those are the low bytes, so the masks apply as they are written.
      DWORD want = 0, got = 0;
      std::memcpy(&want, given.data() + at, f.width);
      std::memcpy(&got, out.data() + at, f.width);
      EXPECT_EQ(got & f.mask, want & f.mask) << r.what << " at +" << f.at << "\n" << Xml(ticket.Get());
    }
  }
}


// Every Feature name of the dispatch and every one of the 88 parameter names
// has its writer, and every name its own mark but the paired covers.
TEST(DM2PTTables, EveryNameHasItsWriter) {
  // Maps each mark to the name that took it first. It is filled by the features and then kept for
  // the parameters, so the two tables are also checked against each other. The tables need no COM,
  // so this test does without the fixture.
  std::map<uint16_t, std::u16string> marks;
  for (size_t i = 0; i < IZvDM2PT::kFeatureCount; ++i) {
    const auto& row = IZvDM2PT::kFeatures[i];
    EXPECT_NE(row.pfnWriter, nullptr) << zv::Utf16ToUtf8(row.pszName);
    // emplace does not replace an existing entry: on a repeated mark fresh is false and the
    // iterator points to the earlier name, which the check below compares with the present one.
    const auto [it, fresh] = marks.emplace(row.wMark, row.pszName);
    if (!fresh) {
      const std::u16string a = it->second, b = row.pszName;
      // A shared mark is accepted when both names contain CoverFront or both contain CoverBack. A
      // front cover and a back cover with the same mark would still fail.
      const bool covers = (a.find(u"CoverFront") != std::u16string::npos && b.find(u"CoverFront") != std::u16string::npos) ||
                          (a.find(u"CoverBack") != std::u16string::npos && b.find(u"CoverBack") != std::u16string::npos);
      EXPECT_TRUE(covers) << zv::Utf16ToUtf8(a) << " and " << zv::Utf16ToUtf8(b) << " share a mark";
    }
  }
  // The two counts are fixed here, so adding or removing a row in either table means changing the
  // number as well.
  EXPECT_EQ(IZvDM2PT::kFeatureCount, 76u);
  ASSERT_EQ(IZvDM2PT::kParameterCount, 88u);
  for (size_t i = 0; i < IZvDM2PT::kParameterCount; ++i) {
    const auto& row = IZvDM2PT::kParameters[i];
    EXPECT_NE(row.pfnWriter, nullptr) << zv::Utf16ToUtf8(row.pszName);
    // No exception for covers applies here: a parameter must not share its mark with another
    // parameter or with any Feature.
    EXPECT_TRUE(marks.emplace(row.wMark, row.pszName).second) << zv::Utf16ToUtf8(row.pszName) << " shares a mark";
    // The limit is the number of bits in kMarkWords words of 32 bits. A new parameter whose mark
    // reaches it needs a larger kMarkWords.
    EXPECT_LT(row.wMark, IZvDM2PT::kMarkWords * 32);
  }
}

}  // namespace
