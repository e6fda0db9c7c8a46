// `zvhost printticket PRINTER --capabilities --ticket FILE`: the
// capabilities with the options the ticket's settings rule out marked
// PrintTicketSettings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "host_run.h"
#include "own_state_folder.h"
#include "platform/com.h"
#include "platform/printticket.h"
#include "platform/strings.h"

using hosttest::Host;
using hosttest::Result;

namespace {

// Checks which capability options come back marked as ruled out by a ticket, first through the
// host's command line and then in-process through the print ticket API. The command test writes
// one-feature tickets from TicketWith to temporary files and picks single summary lines out of the
// output with Line. The API test passes ticket text through memory streams and reads an option's
// constrained attribute with Level. Both tests begin with the host's demo command and stop if it
// fails, since what follows names the demo printer.
class ZvHostPrintTicketConstraints : public zvtest::OwnStateFolder {};

// The names go into single-quoted attributes unescaped, so they must hold no quotes or markup
// characters. Only the psf and psk prefixes are declared here; a name with another prefix would be
// unbound.
std::string TicketWith(const std::string& feature, const std::string& option) {
  return "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
         "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' version='1'>"
         "<psf:Feature name='" +
         feature + "'><psf:Option name='" + option + "'/></psf:Feature></psf:PrintTicket>";
}

// The summary line of a feature ("" when there is none).
std::string Line(const std::string& summary, const std::string& feature) {
  // The colon and space after the name keep a shorter name from matching a longer one:
  // "psk:JobBind" does not find "Feature psk:JobBindAllDocuments: ".
  const size_t at = summary.find("Feature " + feature + ": ");
  if (at == std::string::npos) return "";
  // On a last line without a newline, find gives npos, and npos - at still exceeds what is left,
  // so substr takes the text to its end.
  return summary.substr(at, summary.find('\n', at) - at);
}

TEST_F(ZvHostPrintTicketConstraints, TheTicketsConflictsAreMarked) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::filesystem::path envelope = dir / "zvhost_constraints_envelope.xml",
                              bond = dir / "zvhost_constraints_bond.xml", bare = dir / "zvhost_constraints_bare.xml";
  // Each unnamed ofstream is destroyed at the end of its statement, which flushes and closes the
  // file before the host opens it.
  std::ofstream(envelope) << TicketWith("psk:PageMediaSize", "psk:NorthAmericaNumber10Envelope");
  std::ofstream(bond) << TicketWith("psk:PageMediaType", "psk:Bond");
  std::ofstream(bare) << TicketWith("psk:PageScaling", "psk:None");

  // Without a ticket nothing is at PrintTicketSettings.
  const Result plain = Host({"printticket", "Morvade Demo Printer", "--capabilities", "--summary"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(plain.out.find("[PrintTicketSettings]"), std::string::npos);

  // The demo model's envelope can be neither printed on both sides, made a
  // booklet nor punched.
  const Result r = Host({"printticket", "Morvade Demo Printer", "--capabilities", "--ticket", envelope.string(),
                         "--summary"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The whole line is compared, so the order of the options and the missing mark on psk:OneSided
  // are checked along with the two marks.
  EXPECT_EQ(Line(r.out, "psk:JobDuplexAllDocumentsContiguously"),
            "Feature psk:JobDuplexAllDocumentsContiguously: psk:OneSided, psk:TwoSidedShortEdge [PrintTicketSettings], "
            "psk:TwoSidedLongEdge [PrintTicketSettings]");
  EXPECT_EQ(Line(r.out, "psk:JobBindAllDocuments"),
            "Feature psk:JobBindAllDocuments: psk:None, psk:BindLeft, psk:Booklet [PrintTicketSettings]");
  // The punch line is checked in two pieces, which leaves open what stands between the left and
  // bottom edges. The first piece also shows that psk:None carries no mark.
  const std::string punch = Line(r.out, "psk:JobHolePunch");
  EXPECT_NE(punch.find("psk:None, psk:LeftEdge [PrintTicketSettings]"), std::string::npos) << punch;
  EXPECT_NE(punch.find("psk:BottomEdge [PrintTicketSettings]"), std::string::npos) << punch;

  // Any media type but transparencies rules out transparency interleaving.
  const Result media = Host({"printticket", "Morvade Demo Printer", "--capabilities", "--ticket", bond.string(),
                             "--summary"});
  ASSERT_EQ(media.code, 0) << media.err;
  EXPECT_EQ(Line(media.out, "ns0000:JobTransparencyInterleaving"),
            "Feature ns0000:JobTransparencyInterleaving: ns0000:NoInterleaving, ns0000:BlankInterleaving "
            "[PrintTicketSettings], ns0000:PrintBacking [PrintTicketSettings]");

  // PageScaling rules out nothing; the document itself carries the marks.
  const Result quiet = Host({"printticket", "Morvade Demo Printer", "--capabilities", "--ticket", bare.string()});
  ASSERT_EQ(quiet.code, 0) << quiet.err;
  // An empty output would also pass the search for a missing mark, so the document itself has to
  // be found first.
  EXPECT_NE(quiet.out.find("<psf:PrintCapabilities"), std::string::npos);
  EXPECT_EQ(quiet.out.find("PrintTicketSettings"), std::string::npos);
  const Result full = Host({"printticket", "Morvade Demo Printer", "--capabilities", "--ticket", envelope.string()});
  // The same output form with the envelope ticket does carry the attribute, so its absence for
  // PageScaling is a real result.
  EXPECT_NE(full.out.find("constrained=\"psk:PrintTicketSettings\""), std::string::npos);

  // What can't be done.
  const struct {
    std::vector<std::string> args;
    // 2 stands for arguments that are incomplete or don't go together, 1 for well-formed arguments
    // whose ticket file can't be read.
    int code;
    const char* message;
  } cases[] = {
      {{"printticket", "Morvade Demo Printer", "--capabilities", "--ticket"}, 2, "--ticket needs a PrintTicket file"},
      {{"printticket", "Morvade Demo Printer", "--from-devmode", "--ticket", envelope.string()}, 2,
       "--ticket goes with --capabilities"},
      {{"printticket", "Morvade Demo Printer", "--capabilities", "--ticket", (dir / "missing.xml").string()}, 1,
       "cannot read the PrintTicket file"},
  };
  for (const auto& c : cases) {
    const Result e = Host(c.args);
    EXPECT_EQ(e.code, c.code) << c.message;
    EXPECT_NE(e.err.find(c.message), std::string::npos) << e.err;
  }
  for (const auto& p : {envelope, bond, bare}) std::filesystem::remove(p);
}

// EXPECT is used because the fatal ASSERT macros only work in functions returning void; a failure
// is recorded and the function still returns.
zv::com::ComPtr<IStream> Stream(const std::string& text) {
  zv::com::ComPtr<IStream> s;
  EXPECT_EQ(zv::com::CreateMemoryStream(text.data(), text.size(), &s), S_OK);
  return s;
}
std::string Capabilities(HPTPROVIDER h, const std::string& ticket) {
  zv::com::ComPtr<IStream> out;
  EXPECT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &out), S_OK);
  // The temporary stream lives until the end of this full expression, so its raw pointer stays
  // valid throughout the call.
  EXPECT_TRUE(SUCCEEDED(PTGetPrintCapabilities(h, Stream(ticket).Get(), out.Get(), nullptr)));
  return zv::com::StreamText(out.Get());
}
// The constrained value of an option of a capabilities text ("" when absent).
std::string Level(const std::string& caps, const std::string& feature, const std::string& option) {
  const size_t f = caps.find("<psf:Feature name=\"" + feature + "\"");
  if (f == std::string::npos) return "";
  const size_t o = caps.find("<psf:Option name=\"" + option + "\"", f);
  if (o == std::string::npos) return "";
  // Cutting at the tag's own '>' keeps the regex from picking up the constrained attribute of a
  // later option.
  const std::string tag = caps.substr(o, caps.find('>', o) - o);
  std::smatch m;
  // An option without the attribute counts as unconstrained and gives "psk:None", so the empty
  // string is left to mean that the option wasn't found.
  return std::regex_search(tag, m, std::regex("constrained=\"([^\"]*)\"")) ? m[1].str() : "psk:None";
}

// A delta asking for a booklet on a #10 envelope: the capabilities asked
// with it mark the booklet; merged into the default settings' ticket and
// validated, the ticket chooses a binding that the capabilities asked with
// the validated ticket leave unmarked.
TEST_F(ZvHostPrintTicketConstraints, AValidatedTicketChoosesWhatItsCapabilitiesLeaveOpen) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  // The inner block closes before CoUninitialize, so the stream pointers declared in it are
  // released while COM is still initialised.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    const std::u16string printer = u"Morvade Demo Printer";
    HPTPROVIDER h = nullptr;
    ASSERT_EQ(PTOpenProvider(printer.c_str(), 1, &h), S_OK);
    const std::string delta =
        "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
        "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' version='1'>"
        "<psf:Feature name='psk:PageMediaSize'><psf:Option name='psk:NorthAmericaNumber10Envelope'/></psf:Feature>"
        "<psf:Feature name='psk:JobBindAllDocuments'><psf:Option name='psk:Booklet'/></psf:Feature>"
        "</psf:PrintTicket>";
    // The delta is passed as it stands, not merged or validated, so its conflict is still there
    // for the capabilities to mark.
    const std::string asked = Capabilities(h, delta);
    EXPECT_EQ(Level(asked, "psk:JobBindAllDocuments", "psk:Booklet"), "psk:PrintTicketSettings");
    // An unmarked psk:None shows that the envelope doesn't simply mark the whole feature.
    EXPECT_EQ(Level(asked, "psk:JobBindAllDocuments", "psk:None"), "psk:None");

    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, printer.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    // The conversion gets the test's own copy of the bytes, in the full size pd reports and not
    // just sizeof(DEVMODEW), so the private data goes along.
    std::vector<BYTE> devmode(reinterpret_cast<BYTE*>(pd.GetDevModeW()),
                              reinterpret_cast<BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
    zv::com::ComPtr<IStream> base, result;
    ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &base), S_OK);
    ASSERT_EQ(PTConvertDevModeToPrintTicket(h, static_cast<ULONG>(devmode.size()),
                                            reinterpret_cast<DEVMODEW*>(devmode.data()), kPTJobScope, base.Get()),
              S_OK);
    LARGE_INTEGER zero{};
    // Writing the ticket left the stream's position behind it; the merge needs its input to start
    // at the ticket's beginning.
    base->Seek(zero, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &result), S_OK);
    const HRESULT hr = PTMergeAndValidatePrintTicket(h, base.Get(), Stream(delta).Get(), kPTJobScope, result.Get(),
                                                     nullptr);
    // A merge that resolves a conflict returns a success code other than S_OK, so a comparison
    // with S_OK would be too strict here.
    ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    const std::string validated = zv::com::StreamText(result.Get());
    std::smatch m;
    // Only white space may stand between the feature and its option, so the captured name belongs
    // to the binding feature and not to a later one.
    ASSERT_TRUE(std::regex_search(validated, m,
                                  std::regex("<psf:Feature name=\"psk:JobBindAllDocuments\">\\s*<psf:Option "
                                             "name=\"([^\"]*)\"")))
        << validated;
    const std::string chosen = m[1].str();
    const std::string open = Capabilities(h, validated);
    // Level gives "" for an option it can't find, and that would pass the next check too, so the
    // chosen option must first be shown to exist.
    EXPECT_NE(Level(open, "psk:JobBindAllDocuments", chosen), "") << chosen;
    EXPECT_NE(Level(open, "psk:JobBindAllDocuments", chosen), "psk:PrintTicketSettings") << chosen;
    // This makes sure that validation really replaced the booklet, whatever the second
    // capabilities say about it.
    EXPECT_NE(chosen, "psk:Booklet");
    EXPECT_EQ(PTCloseProvider(h), S_OK);
  }
  CoUninitialize();
}

}  // namespace
