// A job for the job-header and job-block tests: a model header with the flag
// words and words the header and block test, optional output bin, paper
// sizes and request record, a zeroed setup record and pdMain (user job name "Report" kept
// without a stamp), and the goldens: hand-written streams, one piece per
// line in the splitter's escaped notation, each with a listing that names
// the writer and the condition of every line.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "pdl/pdl_init.h"
#include "pjl_stream_splitter.h"
#include "test_print_job.h"

namespace jhtest {

// The model of a case: flag dwords and words at their header offsets.
struct Model {
  std::map<DWORD, DWORD> dwords;  // offset -> value
  std::map<DWORD, WORD> words;
  bool bOutputBin = false;
  WORD wBinNumber = 0;             // output-bin record word 14
  std::vector<WORD> paperCodes;    // media-size records: paper code (word 16), stapling allowed (bytes 44, 56)
  std::vector<WORD> requestWords;  // the section-14 record's words from offset 14; none: no record
  bool bRequestRecord = false;

  Model& Dword(DWORD off, DWORD v) {
    dwords[off] |= v;
    return *this;
  }
  Model& Word(DWORD off, WORD v) {
    words[off] = v;
    return *this;
  }
  Model& Bin(WORD wNumber) {
    bOutputBin = true;
    wBinNumber = wNumber;
    return *this;
  }
  Model& Paper(WORD wCode) {
    paperCodes.push_back(wCode);
    return *this;
  }
};

class Job {
 public:
  CTestPrintJob job;
  CPDLInit init;
  std::u16string documentName = u"Report";

  explicit Job(const Model& model = {}, DWORD dwPdlId = CPDLInit::kPdlIdPclXl) { Load(model, dwPdlId); }

  void Load(const Model& model, DWORD dwPdlId) {
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    for (const auto& [off, v] : model.dwords) image.Put<DWORD>(h + off, v);
    for (const auto& [off, v] : model.words) image.Put<WORD>(h + off, v);
    if (model.bOutputBin) {
      const size_t at = image.Add(MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE);
      image.Put<WORD>(at + 14, model.wBinNumber);
    }
    for (size_t i = 0; i < model.paperCodes.size(); ++i) {
      const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i), MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(at + 16, model.paperCodes[i]);
      image.Put<BYTE>(at + 44, 1);
      image.Put<BYTE>(at + 56, 1);
    }
    if (model.bRequestRecord) {
      const DWORD cb = static_cast<DWORD>(14 + 2 * model.requestWords.size());
      const size_t at = image.Add(MD_SECTION_COMMAND_ORDER, 0, cb < 16 ? 16 : cb);
      for (size_t i = 0; i < model.requestWords.size(); ++i) image.Put<WORD>(at + 14 + 2 * i, model.requestWords[i]);
    }
    job.printerData.UseImage(image);
    job.printerData.UseSetup();
    job.printerData.UseDevMode(mdtest::MakeDevMode(9));
    Main().bJobNameOverwrite = 1;
    job.pszDocumentName = documentName.data();
    init.m_dwPdlId = dwPdlId;
  }

  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(job.printerData.GetMainPrivateData()); }
  PRINTER_SETUP& Setup() { return job.printerData.setup; }
  template <typename T>
  void SetMain(size_t off, T v) {
    std::memcpy(reinterpret_cast<BYTE*>(&Main()) + off, &v, sizeof v);
  }
  template <typename T>
  void SetSetup(size_t off, T v) {
    std::memcpy(reinterpret_cast<BYTE*>(&Setup()) + off, &v, sizeof v);
  }
  // A printer value of the test printer (read through GetPrinterRegData).
  void SetPrinterValue(const char* pszName, const std::string& bytes) { job.printerData.values[pszName] = bytes; }
  void SetSharedSwitch(const char* pszName, DWORD dw) {
    job.registry[std::string("SOFTWARE\\Morvade Quel\\Shared Files|") + pszName] =
        std::string(reinterpret_cast<const char*>(&dw), sizeof dw);
  }

  std::string FullHeader() {
    init.SendPJLJobHeader(&job);
    return job.Take();
  }
  std::string SelectiveHeader() {
    init.SendPJLJobHeaderSelective(&job);
    return job.Take();
  }
  std::string LongBlock() {
    init.SendQuillcodeJobHeader(&job);
    return job.Take();
  }
  std::string ShortBlock() {
    init.SendQuillcodeJobTrailer(&job);
    return job.Take();
  }
};

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A golden: its pieces (unescaped) and the listing of the same length.
struct Golden {
  std::vector<std::string> pieces;
  std::vector<std::string> listing;
  std::string Stream() const {
    std::string s;
    for (const std::string& p : pieces) s += p;
    return s;
  }
};

inline Golden LoadGolden(const std::string& name) {
  Golden g;
  for (const std::string& line : ReadLines(std::string(ZV_PDL_GOLDEN_DIR) + "/" + name + ".golden"))
    g.pieces.push_back(pjlsplit::Unescape(line));
  g.listing = ReadLines(std::string(ZV_PDL_GOLDEN_DIR) + "/" + name + ".listing");
  return g;
}

// The stream's pieces in escaped notation; a split error as a last entry.
inline std::vector<std::string> EscapedPieces(const std::string& stream) {
  const pjlsplit::Result r = pjlsplit::Split(stream);
  std::vector<std::string> out;
  for (const pjlsplit::Piece& p : r.pieces) out.push_back(pjlsplit::Escape(p.text));
  if (!r.ok()) out.push_back("SPLIT ERROR " + r.error);
  return out;
}

// The golden splits cleanly, its listing names every line, and the stream
// equals it byte for byte (compared piece by piece for a readable diff).
inline void ExpectGolden(const std::string& name, const std::string& stream) {
  const Golden g = LoadGolden(name);
  ASSERT_FALSE(g.pieces.empty()) << name;
  EXPECT_EQ(g.listing.size(), g.pieces.size()) << name << ": the listing must name every line";
  std::vector<std::string> expected;
  for (const std::string& p : g.pieces) expected.push_back(pjlsplit::Escape(p));
  EXPECT_EQ(EscapedPieces(g.Stream()), expected) << name << ": the golden itself does not split into its lines";
  EXPECT_EQ(EscapedPieces(stream), expected) << name;
  EXPECT_EQ(stream, g.Stream()) << name;
}

}  // namespace jhtest
