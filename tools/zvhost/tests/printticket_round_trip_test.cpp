// DEVMODE -> PrintTicket -> DEVMODE through the print system: random
// settings made through the settings object, converted into a ticket and
// that ticket onto the printer's default DEVMODE, read back what the
// constraint checker makes of the first DEVMODE; a second round trip
// changes nothing.
#include <gtest/gtest.h>

#include <cstring>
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

// pdMain's booklet word (+68) of the snapshot a ticket text carries; -1
// when it has none.
int SnapshotBooklet(const std::string& ticket) {
  const size_t at = ticket.find("name=\"ns0000:PageDevmodeSnapshot\"");
  if (at == std::string::npos) return -1;
  const size_t open = ticket.find('>', ticket.find("Value", at));
  const size_t close = ticket.find('<', open);
  if (open == std::string::npos || close == std::string::npos) return -1;
  const std::string text = ticket.substr(open + 1, close - open - 1);
  std::vector<BYTE> bytes(text.size());
  DWORD cb = static_cast<DWORD>(bytes.size());
  if (CPTPCSupport::DecodeBase64(text.c_str(), static_cast<DWORD>(text.size()), bytes.data(), &cb) != 1) return -1;
  auto* pMain = CPTPCSupport::FindPrivateData(reinterpret_cast<DEVMODEW*>(bytes.data()), 1, 0);
  if (!pMain) return -1;
  WORD w = 0;
  std::memcpy(&w, reinterpret_cast<BYTE*>(pMain) + 68, sizeof w);
  return w;
}

// A delta asking for a booklet, merged into the ticket of the printer's
// default settings and validated: on the PDF language (PDL class 7) the
// driver resolves it away, on the PostScript-compatible one it stays.
TEST_F(ZvHostPrintTicketRoundTrip, MergedBookletIsResolvedOnAPdfPrinter) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const std::string delta =
      "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
      "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' version='1'>"
      "<psf:Feature name='psk:JobBindAllDocuments'><psf:Option name='psk:Booklet'/></psf:Feature></psf:PrintTicket>";
  for (const char* pdl : {"3", "7"}) {
    SCOPED_TRACE(std::string("pdl ") + pdl);
    ASSERT_EQ(Host({"settings", "Morvade Demo Printer", "set", "pdl", pdl, "save"}).code, 0);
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
    ASSERT_EQ(zv::com::CreateMemoryStream(delta.data(), delta.size(), &deltaStream), S_OK);
    ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &result), S_OK);
    ASSERT_EQ(PTMergeAndValidatePrintTicket(h, base.Get(), deltaStream.Get(), kPTJobScope, result.Get(), nullptr),
              S_PT_CONFLICT_RESOLVED);
    result->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::string text;
    char buf[4096];
    ULONG n = 0;
    while (SUCCEEDED(result->Read(buf, sizeof buf, &n)) && n > 0) text.append(buf, n);
    const int booklet = SnapshotBooklet(text);
    ASSERT_GE(booklet, 0);
    EXPECT_EQ(booklet & 1, std::string(pdl) == "7" ? 0 : 1);
    EXPECT_EQ(PTCloseProvider(h), S_OK);
  }
  CoUninitialize();
}

}  // namespace
