// DEVMODE -> PrintTicket -> DEVMODE through the print system: random
// settings made through the settings object, converted into a ticket and
// that ticket onto the printer's default DEVMODE, read back what the
// constraint checker makes of the first DEVMODE; a second round trip
// changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/dm_constraint.h"
#include "framework/driver_control_api.h"
#include "framework/pjl_text.h"
#include "framework/printer_data.h"
#include "host_run.h"
#include "own_state_folder.h"
#include "platform/com.h"
#include "platform/printticket.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "random_settings.h"
#include "setting_table.h"

using hosttest::Host;
using zv::com::ComPtr;

namespace {

constexpr char16_t kPrinter[] = u"Morvade Demo Printer";
constexpr int kCases = 200;

class ZvHostPrintTicketRoundTrip : public zvtest::OwnStateFolder {};

// The DEVMODE's ticket and that ticket onto the printer's default DEVMODE.
bool RoundTrip(HPTPROVIDER h, std::vector<BYTE> devmode, std::vector<BYTE>* pOut, std::string* pWhy) {
  ComPtr<IStream> ticket;
  if (FAILED(zv::com::CreateMemoryStream(nullptr, 0, &ticket))) return false;
  HRESULT hr = PTConvertDevModeToPrintTicket(h, static_cast<ULONG>(devmode.size()),
                                             reinterpret_cast<DEVMODEW*>(devmode.data()), kPTJobScope, ticket.Get());
  if (FAILED(hr)) {
    *pWhy = "to ticket " + std::to_string(hr);
    return false;
  }
  LARGE_INTEGER zero{};
  ticket->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG cb = 0;
  DEVMODEW* p = nullptr;
  hr = PTConvertPrintTicketToDevMode(h, ticket.Get(), kPrinterDefaultDevmode, kPTJobScope, &cb, &p, nullptr);
  if (FAILED(hr) || !p) {
    *pWhy = "to DEVMODE " + std::to_string(hr);
    return false;
  }
  pOut->assign(reinterpret_cast<BYTE*>(p), reinterpret_cast<BYTE*>(p) + cb);
  PTReleaseMemory(p);
  return true;
}

TEST_F(ZvHostPrintTicketRoundTrip, SettingsComeBackAndASecondTripChangesNothing) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  HANDLE hPrinter = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &hPrinter, nullptr));
  HPTPROVIDER hProvider = nullptr;
  ASSERT_EQ(PTOpenProvider(kPrinter, 1, &hProvider), S_OK);
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  ASSERT_NE(pd.GetDevModeW(), nullptr);
  const std::vector<BYTE> defaults(reinterpret_cast<BYTE*>(pd.GetDevModeW()),
                                   reinterpret_cast<BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
  const INT candidates[] = {0, 1, 2, 3, 4, 5, 6, 9, 12, 16, 25, 50, 100, 150, 300, 999};
  std::set<std::string> printerWide;
  int converted = 0;
  for (int seed = 1; seed <= kCases; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::vector<BYTE> devmode = defaults;
    CDriverControl* first = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr);
    ASSERT_NE(first, nullptr);
    std::ostringstream made;
    hosttest::MakeRandomSettings(first, rng, candidates, &devmode, &made, &printerWide);
    DestroyDriverControl(first);
    const auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    devmode.resize(static_cast<size_t>(pDevMode->dmSize) + pDevMode->dmDriverExtra);
    // What the constraint checker makes of the first DEVMODE.
    std::vector<BYTE> expected = devmode;
    {
      CDMConstraint constraint(&pd);
      constraint.ResolveConstraints(reinterpret_cast<DEVMODEW*>(expected.data()));
    }
    std::vector<BYTE> once, twice;
    std::string why;
    ASSERT_TRUE(RoundTrip(hProvider, devmode, &once, &why)) << "seed " << seed << ": " << why << "; " << made.str();
    ASSERT_TRUE(RoundTrip(hProvider, once, &twice, &why)) << "seed " << seed << ": " << why << "; " << made.str();
    EXPECT_EQ(twice, once) << "seed " << seed << ": a second round trip changed the DEVMODE; " << made.str();
    hosttest::ExpectSameSettings(hPrinter, expected, once, printerWide,
                                 "seed " + std::to_string(seed) + ": " + made.str());
    ++converted;
  }
  EXPECT_EQ(converted, kCases);
  EXPECT_EQ(PTCloseProvider(hProvider), S_OK);
  ClosePrinter(hPrinter);
  CoUninitialize();
}

// The DEVMODE a ticket text's snapshot carries; empty when it has none.
std::vector<BYTE> Snapshot(const std::string& ticket) {
  const size_t at = ticket.find("name=\"ns0000:PageDevmodeSnapshot\"");
  if (at == std::string::npos) return {};
  const size_t open = ticket.find('>', ticket.find("Value", at));
  const size_t close = ticket.find('<', open);
  if (open == std::string::npos || close == std::string::npos) return {};
  const std::string text = ticket.substr(open + 1, close - open - 1);
  std::vector<BYTE> bytes(text.size());
  DWORD cb = static_cast<DWORD>(bytes.size());
  if (CPTPCSupport::DecodeBase64(text.c_str(), static_cast<DWORD>(text.size()), bytes.data(), &cb) != 1) return {};
  bytes.resize(cb);
  return bytes;
}

// A finishing setting as a DEVMODE holds it: the word at its offset in
// pdMain, and for duplex the public dmDuplex (1 one-sided) as well. -1 when
// the DEVMODE has no pdMain.
struct Switch {
  size_t offset;  // in pdMain
  WORD bit;
};
constexpr Switch kBooklet{68, 0x1}, kStaple{430, 0x200}, kDuplex{64, 0x1};

int IsOn(std::vector<BYTE> devmode, Switch what) {
  if (devmode.size() < sizeof(DEVMODEW)) return -1;
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  auto* pMain = CPTPCSupport::FindPrivateData(pDevMode, 1, 0);
  if (!pMain) return -1;
  WORD w = 0;
  std::memcpy(&w, reinterpret_cast<BYTE*>(pMain) + what.offset, sizeof w);
  const bool on = (w & what.bit) != 0;
  // A DEVMODE whose duplex bit and dmDuplex disagree counts as neither.
  if (what.offset == kDuplex.offset && on != (pDevMode->dmDuplex != DMDUP_SIMPLEX)) return -1;
  return on ? 1 : 0;
}

std::string Delta(const std::string& features) {
  return "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
         "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
         "xmlns:ns0000='http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_' "
         "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema' "
         "version='1'>" +
         features + "</psf:PrintTicket>";
}
std::string Feature(const std::string& name, const std::string& option, const std::string& inner = "") {
  return "<psf:Feature name='" + name + "'><psf:Option name='" + option + "'>" + inner + "</psf:Option></psf:Feature>";
}
// An output bin by its model code (the demo model's 258 is the job
// separator, which has no finisher; 259 the finisher tray).
std::string OutputBin(int code) {
  return Feature("psk:PageOutputBin", "ns0000:DestPrinterDefault",
                 "<psf:ScoredProperty name='ns0000:BinValue'><psf:Value xsi:type='xsd:integer'>" +
                     std::to_string(code) + "</psf:Value></psf:ScoredProperty>");
}

// A delta asking for a finishing setting, merged into the ticket of the
// printer's default settings and validated: where the printer can do it
// the setting stays on; where the delta's own paper, bin or the printer's
// language rules it out, the driver resolves it away, in the merged
// ticket's snapshot and in the DEVMODE the merged ticket converts into.
TEST_F(ZvHostPrintTicketRoundTrip, MergedConflictsAreResolvedAndTheRestStays) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  // The document finisher installed, so that the finisher tray can staple.
  ASSERT_EQ(Host({"settings", "Morvade Demo Printer", "set", "installed-options", "3", "save"}).code, 0);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  // Stapling from a cassette: the MP tray and auto selection don't staple.
  const std::string staple = Feature("psk:JobStapleAllDocuments", "psk:StapleTopLeft") +
                             Feature("psk:PageInputBin", "ns0000:Cassette4");
  const std::string duplex = Feature("psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedLongEdge");
  const struct {
    const char* what;
    const char* pdl;
    std::string delta;
    Switch setting;
    int on;
  } cases[] = {
      {"booklet, PostScript-compatible", "3", Delta(Feature("psk:JobBindAllDocuments", "psk:Booklet")), kBooklet, 1},
      {"booklet, PDF", "7", Delta(Feature("psk:JobBindAllDocuments", "psk:Booklet")), kBooklet, 0},
      {"staple at the finisher tray", "3", Delta(staple + OutputBin(259)), kStaple, 1},
      {"staple at the job separator", "3", Delta(staple + OutputBin(258)), kStaple, 0},
      {"two-sided Letter", "3", Delta(duplex + Feature("psk:PageMediaSize", "psk:NorthAmericaLetter")), kDuplex, 1},
      {"two-sided #10 envelope", "3",
       Delta(duplex + Feature("psk:PageMediaSize", "psk:NorthAmericaNumber10Envelope")), kDuplex, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Host({"settings", "Morvade Demo Printer", "set", "pdl", c.pdl, "save"}).code, 0);
    HPTPROVIDER h = nullptr;
    ASSERT_EQ(PTOpenProvider(kPrinter, 1, &h), S_OK);
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    std::vector<BYTE> devmode(reinterpret_cast<BYTE*>(pd.GetDevModeW()),
                              reinterpret_cast<BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
    ComPtr<IStream> base, deltaStream, result;
    ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &base), S_OK);
    ASSERT_EQ(PTConvertDevModeToPrintTicket(h, static_cast<ULONG>(devmode.size()),
                                            reinterpret_cast<DEVMODEW*>(devmode.data()), kPTJobScope, base.Get()),
              S_OK);
    LARGE_INTEGER zero{};
    base->Seek(zero, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(zv::com::CreateMemoryStream(c.delta.data(), c.delta.size(), &deltaStream), S_OK);
    ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &result), S_OK);
    ASSERT_EQ(PTMergeAndValidatePrintTicket(h, base.Get(), deltaStream.Get(), kPTJobScope, result.Get(), nullptr),
              S_PT_CONFLICT_RESOLVED);
    const std::string text = zv::com::StreamText(result.Get());
    EXPECT_EQ(IsOn(Snapshot(text), c.setting), c.on) << "the merged ticket's snapshot";
    // The merged ticket onto the printer's default DEVMODE.
    result->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG cb = 0;
    DEVMODEW* p = nullptr;
    ASSERT_EQ(PTConvertPrintTicketToDevMode(h, result.Get(), kPrinterDefaultDevmode, kPTJobScope, &cb, &p, nullptr),
              S_OK);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(IsOn(std::vector<BYTE>(reinterpret_cast<BYTE*>(p), reinterpret_cast<BYTE*>(p) + cb), c.setting), c.on)
        << "the DEVMODE of the merged ticket";
    PTReleaseMemory(p);
    EXPECT_EQ(PTCloseProvider(h), S_OK);
  }
  CoUninitialize();
}

}  // namespace
