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
constexpr int kCases = 200;

class ZvHostPrintTicketRoundTrip : public zvtest::OwnStateFolder {};

bool Readable(const zvhost::Setting& s) {
  return (s.kind == zvhost::Kind::Number || s.kind == zvhost::Kind::Flag) && !zvhost::IsSetOnlyKind(s.kind);
}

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
    for (const zvhost::Setting& s : zvhost::Settings()) {
      if (!Readable(s) || rng() % 3 != 0) continue;
      INT record[kSlots] = {}, before[kSlots] = {}, after[kSlots] = {};
      DriverControl_GetData(first, static_cast<DWORD>(s.featureId), before);
      std::memcpy(record, before, sizeof record);
      record[0] = candidates[rng() % std::size(candidates)];
      const std::vector<BYTE> unchanged = devmode;
      if (!DriverControl_SetData(first, static_cast<DWORD>(s.featureId), record)) continue;
      made << s.name << "=" << record[0] << " ";
      DriverControl_GetData(first, static_cast<DWORD>(s.featureId), after);
      if (std::memcmp(before, after, sizeof after) != 0 && devmode == unchanged) printerWide.insert(s.name);
    }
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
    CDriverControl* want = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(expected.data()), nullptr);
    CDriverControl* got = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(once.data()), nullptr);
    ASSERT_NE(want, nullptr);
    ASSERT_NE(got, nullptr);
    for (const zvhost::Setting& s : zvhost::Settings()) {
      if (!Readable(s) || printerWide.count(s.name)) continue;
      INT a[kSlots] = {}, b[kSlots] = {};
      const BOOL okA = DriverControl_GetData(want, static_cast<DWORD>(s.featureId), a);
      const BOOL okB = DriverControl_GetData(got, static_cast<DWORD>(s.featureId), b);
      EXPECT_EQ(okA, okB) << s.name << ", seed " << seed << ": " << made.str();
      if (okA && okB) {
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << s.name << ", seed " << seed << ": " << made.str();
      }
    }
    DestroyDriverControl(got);
    DestroyDriverControl(want);
    ++converted;
  }
  EXPECT_EQ(converted, kCases);
  EXPECT_EQ(PTCloseProvider(hProvider), S_OK);
  ClosePrinter(hPrinter);
  CoUninitialize();
}

}  // namespace
