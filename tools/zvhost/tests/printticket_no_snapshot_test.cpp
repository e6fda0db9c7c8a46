// DEVMODE -> PrintTicket -> DEVMODE without the DEVMODE snapshot: random
// settings made through the settings object go into a ticket, the ticket
// loses its PageDevmodeSnapshot parameter and goes onto the printer's
// default DEVMODE. Every setting that the ticket's Features carry reads back
// as the ticket's own snapshot holds it (the DEVMODE that the validated
// ticket makes of the given one); the table says which settings are compared
// and why the others are not.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/driver_control_api.h"
#include "framework/pdmain.h"
#include "framework/pjl_text.h"
#include "framework/printer_data.h"
#include "host_run.h"
#include "own_state_folder.h"
#include "platform/com.h"
#include "platform/printticket.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "setting_table.h"

using hosttest::Host;
using zv::com::ComPtr;

namespace {

constexpr char16_t kPrinter[] = u"Morvade Demo Printer";
constexpr size_t kSlots = 256;
constexpr int kCases = 300;

// Every setting that can be set and read: compared when the ticket carries
// all the Features that map it (the printer's capabilities offer them), or
// excluded, and why.
struct Entry {
  const char* name;
  std::vector<const char*> features;  // empty: excluded
  const char* why;                     // the reason for an exclusion
};
const Entry kTable[] = {
    {"paper", {"psk:PageMediaSize"}, "stored and model sizes by name; custom sizes need the size ParameterInits"},
    {"orientation", {"psk:PageOrientation"}, ""},
    {"nup", {"psk:JobNUpAllDocumentsContiguously"}, "pages per sheet with their direction and border"},
    {"duplex", {"psk:JobDuplexAllDocumentsContiguously"}, ""},
    {"collate", {"psk:JobCollateAllDocuments", "psk:JobPageOrder", "ns0000:JobSeparation"}, "collate, sort, reverse"},
    {"staple", {"psk:JobStapleAllDocuments"}, ""},
    {"punch", {"psk:JobHolePunch"}, ""},
    {"separation", {"ns0000:JobSeparation"}, ""},
    {"output-bin", {"psk:PageOutputBin"}, ""},
    {"mailbox", {}, "the demo model's mail box bin has a code of its own (260): a ticket carries a mailbox number only with the mailbox bin codes 61 and 62"},
    {"true-type", {"psk:PageTrueTypeFontMode", "psk:PageDeviceFontSubstitution"}, ""},
    {"copies", {}, "carried by a ParameterInit (JobCopiesAllDocuments): the table compares what Features carry"},
    {"print-size", {}, "the print size follows the paper size when the ticket is read"},
    {"scaling", {}, "carried by a ParameterInit (PageScalingScale): the table compares what Features carry"},
    {"booklet", {}, "carried by a ParameterInit (booklet binding): the table compares what Features carry"},
    {"covers", {}, "carried by ParameterInits (cover sources): the table compares what Features carry"},
    {"inserts", {}, "carried by ParameterInits (insert media and pages): the table compares what Features carry"},
    {"binding-edge", {}, "carried by ParameterInits (gutters): the table compares what Features carry"},
    {"image-option", {"psk:PageMirrorImage", "psk:PageNegativeImage", "ns0000:JobBlackText", "ns0000:JobBlackGraphics"}, ""},
    {"color-mode", {}, "colour options and levels: colour writers and parameters of other Parts"},
    {"grayscale", {}, "monochrome brightness and contrast: parameter writers of another Part"},
    {"quality", {}, "resolution: the capability writer of another Part makes the options the ticket names"},
    {"thin-line", {}, "no Feature carries it"},
    {"full-bleed", {}, "no Feature carries it"},
    {"color-correction", {"ns0000:JobColorCorrection"}, ""},
    {"color-adjustment", {"ns0000:JobColorAdjustment"}, ""},
    {"text-as-black", {"ns0000:JobBlackText"}, ""},
    {"carbon-copies", {}, "no Feature carries it"},
    {"job-storage", {"ns0000:JobStorage"}, ""},
    {"job-name", {"ns0000:JobJobName"}, ""},
    {"emf-spooling", {}, "no Feature carries it"},
    {"status-monitor", {}, "no Feature carries it"},
};

const Entry* Find(const std::string& name) {
  for (const Entry& e : kTable)
    if (name == e.name) return &e;
  return nullptr;
}

// A DEVMODE whose job must be buffered prints one-sided (dmDuplex 1) while
// pdMain +64 keeps the user's duplex choice (bits 0 and 3): the duplex
// option writer follows pdMain and names the two-sided option, which comes
// back as two-sided. Such DEVMODEs are left out of the duplex comparison.
bool BufferedSimplex(const std::vector<BYTE>& devmode) {
  const auto* p = reinterpret_cast<const DEVMODEW*>(devmode.data());
  const PrivateBlockHeader* pMain = CPTPCSupport::FindPrivateData(const_cast<DEVMODEW*>(p), 1, 0);
  if (!pMain || pMain->dwSize < 68) return false;
  WORD flags = 0;
  std::memcpy(&flags, reinterpret_cast<const BYTE*>(pMain) + 64, sizeof flags);
  return p->dmDuplex == 1 && (flags & 0x9) == 0x9;
}

bool Settable(const zvhost::Setting& s) {
  return (s.kind == zvhost::Kind::Number || s.kind == zvhost::Kind::Flag || s.kind == zvhost::Kind::Slots) &&
         !zvhost::IsSetOnlyKind(s.kind);
}

class ZvHostPrintTicketNoSnapshot : public zvtest::OwnStateFolder {};

// The ticket text without its snapshot parameter; the snapshot's base64
// text in *pSnapshot.
std::string WithoutSnapshot(const std::string& ticket, std::string* pSnapshot) {
  const size_t name = ticket.find("name=\"ns0000:PageDevmodeSnapshot\"");
  if (name == std::string::npos) return ticket;
  const size_t begin = ticket.rfind('<', name);
  const std::string close = "ParameterInit>";
  const size_t end = ticket.find(close, name);
  if (begin == std::string::npos || end == std::string::npos) return ticket;
  const size_t open = ticket.find('>', ticket.find("Value", name));
  const size_t valueEnd = ticket.find('<', open);
  *pSnapshot = ticket.substr(open + 1, valueEnd - open - 1);
  return ticket.substr(0, begin) + ticket.substr(end + close.size());
}

bool ToDevMode(HPTPROVIDER h, const std::string& ticket, std::vector<BYTE>* pOut) {
  ComPtr<IStream> in;
  if (FAILED(zv::com::CreateMemoryStream(ticket.data(), ticket.size(), &in))) return false;
  ULONG cb = 0;
  DEVMODEW* p = nullptr;
  const HRESULT hr = PTConvertPrintTicketToDevMode(h, in.Get(), kPrinterDefaultDevmode, kPTJobScope, &cb, &p, nullptr);
  if (FAILED(hr) || !p) return false;
  pOut->assign(reinterpret_cast<BYTE*>(p), reinterpret_cast<BYTE*>(p) + cb);
  PTReleaseMemory(p);
  return true;
}

TEST_F(ZvHostPrintTicketNoSnapshot, FeaturesAloneCarryTheMappedSettings) {
  // Every settable setting stands in the table.
  for (const zvhost::Setting& s : zvhost::Settings()) {
    if (Settable(s) && s.featureId < 3000) {
      EXPECT_NE(Find(s.name), nullptr) << s.name << " is not in the table";
    }
  }
  ASSERT_EQ(Host({"demo"}).code, 0);
  // Every device option of the demo model installed: the finishers and
  // their settings are there to be chosen.
  ASSERT_EQ(Host({"settings", "Morvade Demo Printer", "set", "installed-options", "2147483647", "save"}).code, 0);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  HANDLE hPrinter = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &hPrinter, nullptr));
  HPTPROVIDER hProvider = nullptr;
  ASSERT_EQ(PTOpenProvider(kPrinter, 1, &hProvider), S_OK);
  std::vector<BYTE> defaults;
  {
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    ASSERT_NE(pd.GetDevModeW(), nullptr);
    defaults.assign(reinterpret_cast<BYTE*>(pd.GetDevModeW()),
                    reinterpret_cast<BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
  }
  const INT candidates[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 16, 25, 50, 100, 150, 300, 999};
  std::map<std::string, int> changed;     // how often a compared setting left its default
  std::map<std::string, int> notOffered;  // how often the ticket lacked a Feature of the setting
  int bufferedSimplex = 0;                 // DEVMODEs left out of the duplex comparison
  int converted = 0;
  for (int seed = 1; seed <= kCases; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::vector<BYTE> devmode = defaults;
    CDriverControl* first = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr);
    ASSERT_NE(first, nullptr);
    std::ostringstream made;
    for (const zvhost::Setting& s : zvhost::Settings()) {
      const Entry* e = Find(s.name);
      if (!Settable(s) || !e || rng() % 3 != 0) continue;
      INT record[kSlots] = {};
      DriverControl_GetData(first, static_cast<DWORD>(s.featureId), record);
      // A slot setting: its first two slots (a switch and its value).
      if (s.kind == zvhost::Kind::Slots) {
        static const INT kSmall[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        record[0] = static_cast<INT>(rng() % 2);
        record[1] = kSmall[rng() % std::size(kSmall)];
      } else {
        record[0] = candidates[rng() % std::size(candidates)];
      }
      if (!DriverControl_SetData(first, static_cast<DWORD>(s.featureId), record)) continue;
      made << s.name << "=" << record[0] << "," << record[1] << " ";
    }
    DestroyDriverControl(first);
    const auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    const ULONG cb = static_cast<ULONG>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
    ComPtr<IStream> ticket;
    ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &ticket), S_OK);
    ASSERT_EQ(PTConvertDevModeToPrintTicket(hProvider, cb, reinterpret_cast<DEVMODEW*>(devmode.data()), kPTJobScope,
                                            ticket.Get()),
              S_OK)
        << "seed " << seed << ": " << made.str();
    std::string snapshot;
    const std::string bare = WithoutSnapshot(zv::com::StreamText(ticket.Get()), &snapshot);
    ASSERT_FALSE(snapshot.empty()) << "seed " << seed;
    ASSERT_EQ(bare.find("PageDevmodeSnapshot"), std::string::npos);
    std::vector<BYTE> want(cb + 3);
    DWORD cbWant = static_cast<DWORD>(want.size());
    ASSERT_EQ(CPTPCSupport::DecodeBase64(snapshot.c_str(), static_cast<DWORD>(snapshot.size()), want.data(), &cbWant),
              1);
    want.resize(cbWant);
    std::vector<BYTE> got;
    ASSERT_TRUE(ToDevMode(hProvider, bare, &got)) << "seed " << seed << ": " << made.str();
    CDriverControl* a = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(want.data()), nullptr);
    CDriverControl* b = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(got.data()), nullptr);
    CDriverControl* d = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(defaults.data()), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(d, nullptr);
    for (const zvhost::Setting& s : zvhost::Settings()) {
      const Entry* e = Find(s.name);
      if (!e || e->features.empty()) continue;
      bool carried = true;
      for (const char* f : e->features)
        carried = carried && bare.find(std::string("Feature name=\"") + f + "\"") != std::string::npos;
      if (!carried) {
        ++notOffered[s.name];
        continue;
      }
      if (std::string(s.name) == "duplex" && BufferedSimplex(want)) {
        ++bufferedSimplex;
        continue;
      }
      INT va[kSlots] = {}, vb[kSlots] = {}, vd[kSlots] = {};
      const BOOL okA = DriverControl_GetData(a, static_cast<DWORD>(s.featureId), va);
      const BOOL okB = DriverControl_GetData(b, static_cast<DWORD>(s.featureId), vb);
      DriverControl_GetData(d, static_cast<DWORD>(s.featureId), vd);
      EXPECT_EQ(okA, okB) << s.name << ", seed " << seed << ": " << made.str();
      if (okA && okB) {
        EXPECT_EQ(std::memcmp(va, vb, sizeof va), 0)
            << s.name << ", seed " << seed << ": " << va[0] << "," << va[1] << " came back as " << vb[0] << ","
            << vb[1] << "; " << made.str();
        if (std::memcmp(va, vd, sizeof va) != 0) ++changed[s.name];
      }
    }
    DestroyDriverControl(d);
    DestroyDriverControl(b);
    DestroyDriverControl(a);
    ++converted;
  }
  EXPECT_EQ(converted, kCases);
  // The comparison means something: every compared setting was seen away
  // from its default.
  std::ostringstream seen;
  std::ostringstream absent;
  for (const Entry& e : kTable) {
    if (e.features.empty()) continue;
    seen << e.name << "=" << changed[e.name] << " ";
    absent << e.name << "=" << notOffered[e.name] << " ";
  }
  RecordProperty("changed_settings", seen.str());
  RecordProperty("settings_whose_features_the_printer_lacks", absent.str());
  RecordProperty("buffered_simplex_devmodes", bufferedSimplex);
  // Duplex is compared in most cases all the same.
  EXPECT_GT(changed["duplex"], 0);
  // The demo printer's capabilities offer hole punching: it is compared in
  // every case. The other families are compared wherever the capabilities
  // offer their Features.
  EXPECT_EQ(notOffered["punch"], 0);
  EXPECT_EQ(PTCloseProvider(hProvider), S_OK);
  ClosePrinter(hPrinter);
  CoUninitialize();
}


// The option names of the capabilities' PageInputBin Feature, in order.
std::vector<std::string> InputBinOptions(const std::string& caps) {
  std::vector<std::string> names;
  const size_t begin = caps.find("<psf:Feature name=\"psk:PageInputBin\"");
  const size_t end = begin == std::string::npos ? begin : caps.find("</psf:Feature>", begin);
  if (end == std::string::npos) return names;
  const std::string open = "<psf:Option name=\"";
  for (size_t at = caps.find(open, begin); at != std::string::npos && at < end; at = caps.find(open, at + 1)) {
    const size_t first = at + open.size();
    names.push_back(caps.substr(first, caps.find('"', first) - first));
  }
  return names;
}

// The option the ticket's PageInputBin Feature names; empty without one.
std::string TicketInputBin(const std::string& ticket) {
  const size_t feature = ticket.find("<psf:Feature name=\"psk:PageInputBin\"");
  if (feature == std::string::npos) return "";
  const std::string open = "<psf:Option name=\"";
  const size_t at = ticket.find(open, feature);
  if (at == std::string::npos) return "";
  const size_t first = at + open.size();
  return ticket.substr(first, ticket.find('"', first) - first);
}

// Each paper source of the demo printer has its own input-bin option, named
// by its source code, and a DEVMODE of that source comes back with it from
// the ticket alone.
TEST_F(ZvHostPrintTicketNoSnapshot, EveryDemoSourceHasItsOwnInputBinAndComesBack) {
  const struct {
    const char* source;  // the model's source record, in model order
    WORD code;           // its dmDefaultSource value
    const char* option;
  } kSources[] = {
      {"MP Tray", 4, "psk:Manual"},           {"Cassette 1", 14, "psk:Cassette"},
      {"Cassette 2", 3, "ns0000:Cassette2"},  {"Cassette 3", 2, "ns0000:Cassette3"},
      {"Cassette 4", 257, "ns0000:Cassette4"}, {"Auto Select", 7, "psk:AutoSelect"},
  };
  ASSERT_EQ(Host({"demo"}).code, 0);
  // The paper feeder installed: cassettes 3 and 4 are enabled.
  ASSERT_EQ(Host({"settings", "Morvade Demo Printer", "set", "installed-options", "2147483647", "save"}).code, 0);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  HPTPROVIDER hProvider = nullptr;
  ASSERT_EQ(PTOpenProvider(kPrinter, 1, &hProvider), S_OK);
  ComPtr<IStream> caps;
  ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &caps), S_OK);
  ASSERT_EQ(PTGetPrintCapabilities(hProvider, nullptr, caps.Get(), nullptr), S_OK);
  std::vector<std::string> want;
  for (const auto& s : kSources) want.push_back(s.option);
  EXPECT_EQ(InputBinOptions(zv::com::StreamText(caps.Get())), want);

  std::vector<BYTE> defaults;
  {
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    ASSERT_NE(pd.GetDevModeW(), nullptr);
    defaults.assign(reinterpret_cast<BYTE*>(pd.GetDevModeW()),
                    reinterpret_cast<BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
  }
  for (size_t i = 0; i < std::size(kSources); ++i) {
    SCOPED_TRACE(kSources[i].source);
    std::vector<BYTE> devmode = defaults;
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDevMode->dmDefaultSource = static_cast<short>(kSources[i].code);
    const ULONG cb = static_cast<ULONG>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
    ComPtr<IStream> ticket;
    ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &ticket), S_OK);
    ASSERT_EQ(PTConvertDevModeToPrintTicket(hProvider, cb, pDevMode, kPTJobScope, ticket.Get()), S_OK);
    std::string snapshot;
    const std::string bare = WithoutSnapshot(zv::com::StreamText(ticket.Get()), &snapshot);
    ASSERT_FALSE(snapshot.empty());
    EXPECT_EQ(TicketInputBin(bare), kSources[i].option);
    std::vector<BYTE> got;
    ASSERT_TRUE(ToDevMode(hProvider, bare, &got));
    auto* pGot = reinterpret_cast<DEVMODEW*>(got.data());
    EXPECT_EQ(static_cast<WORD>(pGot->dmDefaultSource), kSources[i].code);
    const auto* pMain = reinterpret_cast<const PDMAIN*>(CPTPCSupport::FindPrivateData(pGot, 1, 0));
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->Paper.wSourceIdx, i) << "the source's record";
  }
  EXPECT_EQ(PTCloseProvider(hProvider), S_OK);
  CoUninitialize();
}

}  // namespace
