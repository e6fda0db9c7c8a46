// The DEVMODE snapshot of the PrintTicket carries every setting: random
// settings made through the settings object go through the print system's
// DEVMODE conversion (which validates the ticket: constraints are resolved),
// and the DEVMODE decoded from the ticket reads back in a second settings
// object what the constraint checker makes of the first.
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

class ZvHostPrintTicketSettings : public zvtest::OwnStateFolder {};

// The snapshot's base64 text in a ticket.
std::string Snapshot(const std::string& ticket) {
  const size_t at = ticket.find("name=\"ns0000:PageDevmodeSnapshot\"");
  if (at == std::string::npos) return {};
  const size_t open = ticket.find('>', ticket.find("Value", at));
  const size_t close = ticket.find('<', open);
  return open == std::string::npos || close == std::string::npos ? std::string()
                                                                  : ticket.substr(open + 1, close - open - 1);
}

TEST_F(ZvHostPrintTicketSettings, SnapshotReadsBackEverySetting) {
  ASSERT_EQ(Host({"demo"}).code, 0);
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
  CPrinterData pdResolve;
  ASSERT_TRUE(pdResolve.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  const INT candidates[] = {0, 1, 2, 3, 4, 5, 6, 9, 12, 16, 25, 50, 100, 150, 300, 999};
  // Settings kept outside the DEVMODE (the printer's setup record and
  // data): a change of theirs reads back in the same object but leaves the
  // DEVMODE as it was, so the snapshot cannot carry it.
  std::set<std::string> printerWide;
  int converted = 0;
  for (int seed = 1; seed <= kCases; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::vector<BYTE> devmode = defaults;
    CDriverControl* first = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr);
    ASSERT_NE(first, nullptr);
    std::ostringstream made;
    hosttest::MakeRandomSettings(first, rng, candidates, &devmode, &made, &printerWide);
    const auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    const ULONG cb = static_cast<ULONG>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
    ComPtr<IStream> ticket;
    ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &ticket), S_OK);
    std::vector<BYTE> given(devmode.begin(), devmode.begin() + cb);
    ASSERT_EQ(PTConvertDevModeToPrintTicket(hProvider, cb, reinterpret_cast<DEVMODEW*>(given.data()), kPTJobScope,
                                            ticket.Get()),
              S_OK)
        << "seed " << seed << ": " << made.str();
    const std::string text = Snapshot(zv::com::StreamText(ticket.Get()));
    ASSERT_FALSE(text.empty()) << "seed " << seed;
    std::vector<BYTE> decoded(cb + 3);
    DWORD cbDecoded = static_cast<DWORD>(decoded.size());
    ASSERT_EQ(CPTPCSupport::DecodeBase64(text.c_str(), static_cast<DWORD>(text.size()), decoded.data(), &cbDecoded), 1);
    decoded.resize(cbDecoded);
    // The ticket is validated before it is handed out: its snapshot is the
    // DEVMODE that the ticket makes of the given one (constraints resolved),
    // and the ticket converted back gives that DEVMODE, byte for byte.
    LARGE_INTEGER zero{};
    ticket->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG cbBack = 0;
    DEVMODEW* pBack = nullptr;
    ASSERT_EQ(PTConvertPrintTicketToDevMode(hProvider, ticket.Get(), kPrinterDefaultDevmode, kPTJobScope, &cbBack,
                                            &pBack, nullptr),
              S_OK)
        << "seed " << seed;
    const std::vector<BYTE> back(reinterpret_cast<BYTE*>(pBack), reinterpret_cast<BYTE*>(pBack) + cbBack);
    PTReleaseMemory(pBack);
    ASSERT_EQ(decoded, back) << "seed " << seed << ": " << made.str();
    // Every setting reads back as the constraint checker leaves the first
    // DEVMODE.
    std::vector<BYTE> resolved(devmode.begin(), devmode.begin() + cb);
    {
      CDMConstraint constraint(&pdResolve);
      constraint.ResolveConstraints(reinterpret_cast<DEVMODEW*>(resolved.data()));
    }
    hosttest::ExpectSameSettings(hPrinter, resolved, decoded, printerWide,
                                 "seed " + std::to_string(seed) + ": " + made.str());
    DestroyDriverControl(first);
    ++converted;
  }
  EXPECT_EQ(converted, kCases);
  std::string wide;
  for (const std::string& n : printerWide) wide += n + " ";
  RecordProperty("printer_wide_settings", wide);
  EXPECT_EQ(PTCloseProvider(hProvider), S_OK);
  ClosePrinter(hPrinter);
  CoUninitialize();
}

}  // namespace
