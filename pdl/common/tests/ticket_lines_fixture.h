// A print job for the job-ticket line tests: the job-information test
// printer (per-user values in the registry, printer values in a table) with
// a client switch, a model image with media sizes, paper sources and output
// bins, a DEVMODE with pdMain, a setup record and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "job_info_fixture.h"
#include "pdl/pdl_init.h"
#include "platform/clock.h"
#include "platform/devmode.h"
#include "platform/registry.h"

namespace tltest {

class CTicketPrinterData : public jitest::CJobInfoPrinterData {
 public:
  bool bClient = false;
  bool bServerName = false;
  bool IsThisClient() override { return bClient; }
  bool HasServerName() override { return bServerName; }
};

class CTicketJob : public CTestPrintJob {
 public:
  CTicketPrinterData pd;
  DWORD dwPlatform = 2;
  CApiPrinterData* GetPrinterData() override { return &pd; }
  DWORD GetPlatform() override { return dwPlatform; }
};

// The model: header words and the records of the sections the writers read.
struct Model {
  DWORD h190 = 0, h194 = 0, h198 = 0, h202 = 0, h206 = 1, h210 = 0, h214 = 0;
  WORD wModelClass = 0, wModelNumber = 0, wTrayAToMailbox = 0;
  // Media sizes: paper code, staple permission for normal and mixed feed.
  struct Size {
    WORD wPaper;
    BYTE bStaple = 1;
    BYTE bStapleMixed = 1;
  };
  std::vector<Size> sizes{{9}};
  // Output bins: id, sub-value (+18), byte at +20.
  struct Bin {
    WORD wId;
    WORD wSubValue = 0;
    BYTE b20 = 0;
  };
  std::vector<Bin> bins{};
  std::vector<WORD> sources{};  // paper-source ids
};

// Family 62 needs the header word at 250 (+198 bit 30).
constexpr DWORD kWideFamily = 1u << 30;
inline DWORD DeviceClass(DWORD n) { return n << 5; }
inline DWORD FamilyBits(DWORD n) { return n << 9; }
inline DWORD ModelClass(DWORD n) { return n << 7; }

class TicketTest;

// One row of a writer table: the name, the settings the row changes, the
// writers run and the bytes expected.
struct Row {
  friend std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name; }
  const char* name;
  Model model;
  std::function<void(TicketTest&)> arrange;
  std::function<void(CPDLInit&, CApiPrintJob*)> act;
  std::string expected;
};

// Members are public: the rows of the writer tables change them.
class TicketTest : public ::testing::Test {
 public:
  zv::clock::ScopedManualClock clock;
  std::unique_ptr<CTicketJob> job = std::make_unique<CTicketJob>();
  mdtest::ModelImage image;
  std::vector<BYTE> devmode = mdtest::MakeDevMode();
  std::u16string document = u"Report";

  void SetUp() override {
    zv::clock::SetLocalOffsetMinutes(0);
    // 13 March 2024, 11:35:15 local time.
    SYSTEMTIME t{2024, 3, 0, 13, 11, 35, 15, 0};
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&t, &ft));
    zv::clock::SetSystemTime((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    Build(Model{});
    job->pd.UseDevMode(devmode);
    job->pd.UseSetup();
    job->pszDocumentName = document.data();
    Main().bJobNameOverwrite = 1;  // names without the date stamp
    Main().dwPrintSize = 1u << 31;  // the output paper is the DEVMODE's
  }
  void TearDown() override {
    zv::clock::SetLocalOffsetMinutes(std::nullopt);
    RegDeleteTreeW(HKEY_CURRENT_USER, jitest::kUserKey);
  }

  void Build(const Model& m) {
    image = mdtest::ModelImage();
    const size_t at = image.AddHeader();
    image.Put<WORD>(at + 48, 600);
    image.Put<WORD>(at + 50, 600);
    image.Put<WORD>(at + 184, m.wModelClass);
    mdtest::PutFlagWords(image, at, m);
    image.Put<WORD>(at + 250, m.wModelNumber);
    image.Put<WORD>(at + 310, m.wTrayAToMailbox);
    WORD i = 0;
    for (const Model::Size& s : m.sizes) {
      const size_t r = image.Add(MD_SECTION_MEDIA_SIZE, i++, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(r + 16, s.wPaper);
      image.Put<WORD>(r + 24, 2100);
      image.Put<WORD>(r + 26, 2970);
      image.Put<WORD>(r + 32, 4762);
      image.Put<WORD>(r + 34, 6817);
      image.Put<BYTE>(r + 44, s.bStaple);
      image.Put<BYTE>(r + 56, s.bStapleMixed);
    }
    const size_t q = image.Add(MD_SECTION_RESOLUTION, 0, MD_RESOLUTION_SIZE);
    image.Put<WORD>(q + 14, 600);
    image.Put<WORD>(q + 16, 600);
    i = 0;
    for (const Model::Bin& b : m.bins) {
      const size_t r = image.Add(MD_SECTION_OUTPUT_BIN, i++, MD_OUTPUT_BIN_SIZE);
      image.Put<WORD>(r + 14, b.wId);
      image.Put<WORD>(r + 18, b.wSubValue);
      image.Put<BYTE>(r + 20, b.b20);
    }
    i = 0;
    for (const WORD wId : m.sources) {
      const size_t r = image.Add(MD_SECTION_PAPER_SOURCE, i++, MD_PAPER_SOURCE_SIZE);
      image.Put<WORD>(r + 14, wId);
    }
    job->pd.UseImage(image);
  }

  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(job->pd.GetMainPrivateData()); }
  PRINTER_SETUP& SetupRecord() { return job->pd.setup; }
  DEVMODEW& Dev() { return *job->pd.GetDevModeW(); }
  void Document(const std::u16string& name) {
    document = name;
    job->pszDocumentName = document.data();
  }
  // Builds the row's model, applies its settings, runs its writers and
  // compares what they sent.
  void RunRow(const Row& r) {
    Build(r.model);
    if (r.arrange) r.arrange(*this);
    CPDLInit base;
    r.act(base, job.get());
    EXPECT_EQ(job->Take(), r.expected);
  }
  // The page is landscape (DEVMODE and page state).
  void Landscape() {
    Dev().dmOrientation = 2;
    job->pageState[0] = 2u << 4;
  }
  // Staple on at position c; punch on with code v.
  void Staple(DWORD c) { Main().Staple.wStaple = static_cast<WORD>(0x300u | c); }
  void Punch(DWORD v) { Main().Punch.wPunch = static_cast<WORD>(0xC000u | v); }
  // The finishing edge on a model that takes it: code, side, sub, hi, F.a, F.b.
  void Edge(DWORD code, DWORD side, DWORD sub = 0, DWORD hi = 0, DWORD fa = 0, DWORD fb = 0) {
    Main().wFeedingEdge = static_cast<WORD>(code | (1u << 9) | (side << 10) | (sub << 12) | (hi << 14));
    Main().wFeedingEdge2 = static_cast<WORD>(fa | (fb << 2));
  }
};


using Writer = void (CPDLInit::*)(CApiPrintJob*);
// The act of a row that runs one writer.
inline std::function<void(CPDLInit&, CApiPrintJob*)> Run(Writer w) {
  return [w](CPDLInit& b, CApiPrintJob* j) { (b.*w)(j); };
}

}  // namespace tltest
