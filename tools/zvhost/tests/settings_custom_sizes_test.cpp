// `zvhost settings ... get custom-sizes`: the stored custom paper sizes as
// the store's reader reads them, one a line with its unit and the selected
// one marked; read only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

using hosttest::Host;
using hosttest::Result;

constexpr char kPrinter[] = "Morvade Demo Printer";

std::vector<BYTE> Record(const char* name, int32_t w, int32_t l, int32_t unit, int32_t sel) {
  std::vector<BYTE> b(48, 0);
  std::memcpy(b.data(), name, std::strlen(name));
  const int32_t v[4] = {w, l, unit, sel};
  std::memcpy(b.data() + 32, v, sizeof(v));
  return b;
}

void Store(DWORD count, const std::vector<BYTE>& data) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  const std::u16string name = zv::Utf8ToUtf16(kPrinter);
  ASSERT_TRUE(OpenPrinterW(name.c_str(), &h, &defaults));
  if (!data.empty()) {
    EXPECT_EQ(SetPrinterDataW(h, u"JtCPSData", REG_BINARY, data.data(), static_cast<DWORD>(data.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  EXPECT_EQ(SetPrinterDataW(h, u"JtCPSCount", REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(h);
}

}  // namespace

TEST(HostCustomSizes, StoredSizesOneALine) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  std::vector<BYTE> data = Record("Card", 1800, 2505, 2, 0);
  const std::vector<BYTE> letter = Record("Half letter", 5500, 8500, 0, 1);
  data.insert(data.end(), letter.begin(), letter.end());
  Store(2, data);
  Result r = Host({"settings", kPrinter, "get", "custom-sizes"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "custom-sizes = 2\n\"Card\" 1800 x 2505 0.1mm\n\"Half letter\" 5500 x 8500 0.001in *\n");

  // A count of 0 with the old records left is no list.
  Store(0, {});
  r = Host({"settings", kPrinter, "get", "custom-sizes"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "custom-sizes = 0\n");

  r = Host({"settings", kPrinter, "set", "custom-sizes", "1"});
  EXPECT_NE(r.code, 0);
}

// `zvhost settings ... gutter`: the two gutter widths in inches with four
// decimals and the gutter switch, set and read back in a later run.
TEST(HostGutter, WidthsInInchesAndTheSwitch) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  struct Case {
    const char* value;
    bool bSet;
    const char* shown;  // after the run, whatever the value did
  };
  const Case cases[] = {
      {"0.1969,0.25,1", true, "gutter = 0.1969,0.2500,1\n"},
      {"0,0.5,0", true, "gutter = 0.0000,0.5000,0\n"},
      {".25,0,1", true, "gutter = 0.2500,0.0000,1\n"},
      {"0.81,0,1", false, "gutter = 0.2500,0.0000,1\n"},  // beyond 0.8031 inches
      {"0.1,0.1", false, "gutter = 0.2500,0.0000,1\n"},
      {"0.1,-0.1,1", false, "gutter = 0.2500,0.0000,1\n"},
      {"0.1,0.1,2", false, "gutter = 0.2500,0.0000,1\n"},
      {"0,1e1,1", false, "gutter = 0.2500,0.0000,1\n"},
  };
  for (const Case& c : cases) {
    Result r = Host({"settings", kPrinter, "set", "gutter", c.value, "save"});
    EXPECT_EQ(r.code == 0, c.bSet) << c.value << ": " << r.err;
    if (!c.bSet) {
      EXPECT_FALSE(r.err.empty()) << c.value;
    }
    r = Host({"settings", kPrinter, "get", "gutter"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.shown) << c.value;
  }
}

// `zvhost settings ... nup`: pages per sheet with the border and the page
// order; a count alone still sets pages per sheet (no border, order 0).
TEST(HostNup, CountWithBorderAndOrder) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  struct Case {
    const char* value;
    int code;
    const char* shown;  // after the run, whatever the value did
  };
  const Case cases[] = {
      {"4,1,5", 0, "nup = 4,1,5\n"},
      {"9", 0, "nup = 9,0,0\n"},
      {"2,0", 0, "nup = 2,0,0\n"},
      {"1,0,12", 0, "nup = 1,0,12\n"},
      {"3", 1, "nup = 1,0,12\n"},        // not a count the driver offers
      {"4,2,5", 1, "nup = 1,0,12\n"},    // the border is a switch
      {"4,1,65536", 1, "nup = 1,0,12\n"},
      {"4,1,-1", 1, "nup = 1,0,12\n"},
      {"4,1,5,7", 1, "nup = 1,0,12\n"},  // three values at most
      {"4;1", 1, "nup = 1,0,12\n"},
  };
  for (const Case& c : cases) {
    Result r = Host({"settings", kPrinter, "set", "nup", c.value, "save"});
    EXPECT_EQ(r.code, c.code) << c.value << ": " << r.err;
    r = Host({"settings", kPrinter, "get", "nup"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.shown) << c.value;
  }
}
