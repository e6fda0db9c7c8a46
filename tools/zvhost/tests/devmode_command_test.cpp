// `zvhost devmode`: the driver's DEVMODE conversion as the spooler calls it,
// on the demo printer; and the first-install values the library's install
// check writes during the demo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"
#include "platform/spooler.h"
#include "platform/state.h"

namespace {

using hosttest::Host;
using hosttest::Result;
namespace fs = std::filesystem;

constexpr char kPrinter[] = "Morvade Demo Printer";

// The demo runs once for the whole suite, so the tests share one printer and one state folder.
// They stay independent by giving their files different names and by creating each input they
// convert.
class ZvHostDevMode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder name must begin with "zvtest."; otherwise this fatal assertion returns before the
    // demo can write printers into a state folder that does not belong to the tests.
    ASSERT_EQ(zv::state::Folder().filename().string().rfind("zvtest.", 0), 0u) << zv::state::Folder();
    const Result demo = Host({"demo"});
    ASSERT_EQ(demo.code, 0) << demo.out << demo.err;
  }
  static fs::path File(const std::string& name) { return zv::state::Folder() / ("devmode-" + name); }
  // A file that cannot be opened gives an empty vector, so a missing output shows up as a size
  // mismatch in the caller.
  static std::vector<char> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(ZvHostDevMode, DefaultConvertAndConvert351) {
  const fs::path def = File("default.bin");
  Result r = Host({"devmode", kPrinter, "default", "--output", def.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // The size is the public part plus the driver's part: 220 + 10172 = 10392, the same count the
  // output file must hold.
  EXPECT_NE(r.out.find("DrvConvertDevMode(CDM_DRIVER_DEFAULT) on \"Morvade Demo Printer\": TRUE, last error 0, "
                       "size 10392\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Output: dmSize 220, dmDriverExtra 10172, pdMain version 346\n"), std::string::npos) << r.out;
  ASSERT_EQ(Read(def).size(), 10392u);

  // Both conversions take the default's output as input and must keep its sizes and version.
  for (const char* mode : {"convert", "convert351"}) {
    const fs::path converted = File(std::string(mode) + ".bin");
    r = Host({"devmode", kPrinter, mode, def.string(), "--output", converted.string()});
    ASSERT_EQ(r.code, 0) << mode << "\n" << r.out << r.err;
    // The last error's value is left open here, since a successful call need not reset it.
    EXPECT_NE(r.out.find(": TRUE, last error"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Output: dmSize 220, dmDriverExtra 10172, pdMain version 346\n"), std::string::npos)
        << mode << "\n" << r.out;
    EXPECT_EQ(Read(converted).size(), 10392u) << mode;
  }
  // The public part alone, as an older application hands it in.
  std::vector<char> publicOnly = Read(def);
  publicOnly.resize(220);
  // Bytes 70 and 71 are the WORD after dmSize. Left at 10172, they would make the 220-byte file
  // shorter than its declared 10392, which the command refuses.
  publicOnly[70] = publicOnly[71] = 0;  // dmDriverExtra 0
  const fs::path small = File("public.bin");
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // command reads them.
  std::ofstream(small, std::ios::binary).write(publicOnly.data(), static_cast<std::streamsize>(publicOnly.size()));
  r = Host({"devmode", kPrinter, "convert", small.string()});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(ZvHostDevMode, FailuresAreReported) {
  Result r = Host({"devmode", kPrinter, "default", "--size", "0"});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  // Error 122 is ERROR_INSUFFICIENT_BUFFER; the size needed is still reported although the call
  // fails.
  EXPECT_NE(r.out.find(": FALSE, last error 122, size 10392\n"), std::string::npos) << r.out;
  r = Host({"devmode", kPrinter, "convert351", File("none").string(), "--size", "0"});
  EXPECT_EQ(r.code, 1);

  // A file shorter than its own sizes is refused, naming it.
  const fs::path def = File("cut-source.bin");
  ASSERT_EQ(Host({"devmode", kPrinter, "default", "--output", def.string()}).code, 0);
  std::vector<char> cut = Read(def);
  // 5000 bytes keep the header with both sizes readable but fall short of the 10392 they add up
  // to.
  cut.resize(5000);
  const fs::path shortFile = File("cut.bin");
  std::ofstream(shortFile, std::ios::binary).write(cut.data(), static_cast<std::streamsize>(cut.size()));
  r = Host({"devmode", kPrinter, "convert", shortFile.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(shortFile.string()), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("fewer than its dmSize + dmDriverExtra (220 + 10172)"), std::string::npos) << r.err;

  r = Host({"devmode", "No Such Printer", "default"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\"No Such Printer\""), std::string::npos) << r.err;
  // Exit code 2 marks arguments the command does not accept, while 1 above marks a request that
  // failed.
  EXPECT_EQ(Host({"devmode", kPrinter, "sideways"}).code, 2);
  EXPECT_EQ(Host({"devmode", kPrinter, "default", "--size", "-4"}).code, 2);
}

// Nothing is installed here: the values read come from the demo run in SetUpTestSuite.
TEST_F(ZvHostDevMode, TheDemoRanTheLibrarysFirstInstall) {
  Result data = Host({"data", kPrinter});
  ASSERT_EQ(data.code, 0) << data.err;
  for (const char* value : {"UMDriverInstalled", "SPLUserModePrinterDriver", "ZvWebHelpServerVQ",
                            "ZvWebHelpServerRJ", "InstallCompleted", "ZVP_0000_Default DevMode"})
    EXPECT_NE(data.out.find(std::string("  ") + value + " "), std::string::npos) << value << "\n" << data.out;
  const Result help = Host({"--help"});
  EXPECT_NE(help.out.find("devmode <name> (default | convert <file> | convert351 <file>) [--size N]"),
            std::string::npos);
}

}  // namespace
