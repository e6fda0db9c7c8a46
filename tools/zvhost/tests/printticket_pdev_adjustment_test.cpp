// `zvhost printticket PRINTER --pdev-adjustment [FILE]`: the printable area
// and resolution the XPS document converter gets from the demo printers'
// library.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "host_run.h"
#include "own_state_folder.h"

using hosttest::Host;
using hosttest::Result;

namespace {

// Checks the printable area and resolution that the host prints for a printer's default settings
// and for DEVMODEs read from files. The test builds a DEVMODE with a user paper size, derives a
// second one with its private part zeroed, and saves both with WriteDevMode. A table of command
// lines then runs against the printers that the demo command set up: successful rows must match
// the output exactly, failing ones only need their text somewhere in the error.
class ZvHostPageAdjustment : public zvtest::OwnStateFolder {};

// Binary mode keeps DEVMODE bytes that look like newlines from being translated, and trunc drops
// what an earlier run left under the same name.
std::string WriteDevMode(const char* name, const std::vector<BYTE>& bytes) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check flushes the buffer, so a late write error shows in the stream state
  // too.
  out.close();
  EXPECT_TRUE(out) << file;
  return file.string();
}

TEST_F(ZvHostPageAdjustment, AreaAndResolutionOfDefaultAndGivenDevModes) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  // 210 x 297 mm as a user size, at 300 dpi.
  std::vector<BYTE> user = zvtest::MainDevMode(256);
  auto* pUser = reinterpret_cast<DEVMODEW*>(user.data());
  // Paper sizes in a DEVMODE are in tenths of a millimetre. The 4.2 mm offsets on both sides leave
  // 210000 - 2 x 4200 = 201600 micrometres across and 297000 - 8400 = 288600 down, as the user
  // size row expects.
  pUser->dmPaperWidth = 2100;
  pUser->dmPaperLength = 2970;
  const DWORD dpi = 300;
  std::memcpy(user.data() + kDevModeWPublicSize + 532, &dpi, sizeof dpi);
  const std::string userFile = WriteDevMode("zvhost_pdev_user.bin", user);
  std::vector<BYTE> bare = user;
  // The public part keeps its size fields and the file its length; only the bytes behind it are
  // cleared, which is what the driver has to refuse.
  std::memset(bare.data() + kDevModeWPublicSize, 0, bare.size() - kDevModeWPublicSize);
  const std::string bareFile = WriteDevMode("zvhost_pdev_bare.bin", bare);

  const struct {
    const char* name;
    std::vector<std::string> args;
    int code;
    // Dots become micrometres at 25400 to the inch: 4902 x 25400 / 600 = 207518, and with the left
    // offset of 4200 the right edge is 211718.
    const char* text;  // in the output (code 0) or the error
  } cases[] = {
      // Letter of the demo model: 4.2 mm offsets and 4902 x 6402 dots at
      // 600 dpi under the PostScript-compatible language.
      {"demo printer",
       {"printticket", "Morvade Demo Printer", "--pdev-adjustment"},
       0,
       "MxdcImageableArea: left 4200, top 4200, right 211718, bottom 275218 (micrometres; 207518 x 271018)\n"
       "MxdcDotsPerInch: 600\n"},
      // PCL5c: 5.0 mm offsets and 4864 x 6364 dots.
      {"PCL5c printer",
       {"printticket", "Morvade PCL5c Printer", "--pdev-adjustment"},
       0,
       "MxdcImageableArea: left 5000, top 5000, right 210909, bottom 274409 (micrometres; 205909 x 269409)\n"
       "MxdcDotsPerInch: 600\n"},
      {"user size from a file",
       {"printticket", "Morvade Demo Printer", "--pdev-adjustment", userFile},
       0,
       "MxdcImageableArea: left 4200, top 4200, right 205800, bottom 292800 (micrometres; 201600 x 288600)\n"
       "MxdcDotsPerInch: 300\n"},
      {"DEVMODE without private data",
       {"printticket", "Morvade Demo Printer", "--pdev-adjustment", bareFile},
       1,
       "the driver refused the DEVMODE of \"Morvade Demo Printer\" (0x80004005)"},
      {"no such printer", {"printticket", "No Such Printer", "--pdev-adjustment"}, 1, "there is no printer"},
      {"with --output",
       {"printticket", "Morvade Demo Printer", "--pdev-adjustment", "--output", "x.txt"},
       2,
       "--output does not go with it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Host(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code == 0) {
      EXPECT_EQ(r.out, c.text);
    } else {
      EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    }
  }
  std::filesystem::remove(userFile);
  std::filesystem::remove(bareFile);
}

}  // namespace
