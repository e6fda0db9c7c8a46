// `zvhost printticket PRINTER --capabilities --ticket FILE`: the
// capabilities with the options the ticket's settings rule out marked
// PrintTicketSettings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host_run.h"
#include "own_state_folder.h"

using hosttest::Host;
using hosttest::Result;

namespace {

class ZvHostPrintTicketConstraints : public zvtest::OwnStateFolder {};

std::string TicketWith(const std::string& feature, const std::string& option) {
  return "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
         "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' version='1'>"
         "<psf:Feature name='" +
         feature + "'><psf:Option name='" + option + "'/></psf:Feature></psf:PrintTicket>";
}

// The summary line of a feature ("" when there is none).
std::string Line(const std::string& summary, const std::string& feature) {
  const size_t at = summary.find("Feature " + feature + ": ");
  if (at == std::string::npos) return "";
  return summary.substr(at, summary.find('\n', at) - at);
}

TEST_F(ZvHostPrintTicketConstraints, TheTicketsConflictsAreMarked) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::filesystem::path envelope = dir / "zvhost_constraints_envelope.xml",
                              bond = dir / "zvhost_constraints_bond.xml", bare = dir / "zvhost_constraints_bare.xml";
  std::ofstream(envelope) << TicketWith("psk:PageMediaSize", "psk:NorthAmericaNumber10Envelope");
  std::ofstream(bond) << TicketWith("psk:PageMediaType", "psk:Bond");
  std::ofstream(bare) << TicketWith("psk:PageScaling", "psk:None");

  // Without a ticket nothing is at PrintTicketSettings.
  const Result plain = Host({"printticket", "Morvade Demo Printer", "--capabilities", "--summary"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(plain.out.find("[PrintTicketSettings]"), std::string::npos);

  // The demo model's envelope can be neither made a booklet nor punched.
  const Result r = Host({"printticket", "Morvade Demo Printer", "--capabilities", "--ticket", envelope.string(),
                         "--summary"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Line(r.out, "psk:JobBindAllDocuments"),
            "Feature psk:JobBindAllDocuments: psk:None, psk:BindLeft, psk:Booklet [PrintTicketSettings]");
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
  EXPECT_NE(quiet.out.find("<psf:PrintCapabilities"), std::string::npos);
  EXPECT_EQ(quiet.out.find("PrintTicketSettings"), std::string::npos);
  const Result full = Host({"printticket", "Morvade Demo Printer", "--capabilities", "--ticket", envelope.string()});
  EXPECT_NE(full.out.find("constrained=\"psk:PrintTicketSettings\""), std::string::npos);

  // What can't be done.
  const struct {
    std::vector<std::string> args;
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

}  // namespace
