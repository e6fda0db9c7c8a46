#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "job_header_fixture.h"
#include "platform/debug.h"
#include "platform/settings.h"
#include "test_state_dir.h"

using jhtest::Job;
using jhtest::Model;

namespace {

constexpr WORD kRequested = 0x8000;

struct HeaderCase {
  const char* golden;
  Model model;
  DWORD dwPdlId;
  std::function<void(Job&)> tweak;
  bool bSelective;
};

}  // namespace

TEST(JobHeaderTest, HeadersMatchTheirGoldens) {
  Model requestQty;
  requestQty.bRequestRecord = true;
  requestQty.requestWords.assign(35, 0);
  requestQty.requestWords[20] = kRequested;
  Model requestNone = requestQty;
  requestNone.requestWords.assign(35, 0x7FFF);  // every other bit: nothing requested
  Model requestProtect = requestQty;
  requestProtect.requestWords.assign(35, 0);
  requestProtect.requestWords[4] = kRequested | 1;
  requestProtect.requestWords[8] = 0x4000;
  requestProtect.requestWords[20] = 0x7FFF;
  Model requestShort;  // a record too short for any request word but 0
  requestShort.bRequestRecord = true;
  requestShort.requestWords = {kRequested};

  const HeaderCase cases[] = {
      {"full_plain", {}, CPDLInit::kPdlIdPclXl, nullptr, false},
      {"full_pcl5e_plain", {}, CPDLInit::kPdlIdPcl5e, nullptr, false},
      // A manual-duplex PCL5c job: the toggle is for PCL5e only.
      {"full_pcl5e_plain",
       Model().Dword(206, 1u << 17),
       CPDLInit::kPdlIdPcl5e,
       [](Job& j) { j.init.m_dwPdlId = CPDLInit::kPdlIdPcl5e; },
       false},
      {"full_plain", {}, CPDLInit::kPdlIdPclXl, nullptr, true},
      {"full_plain", requestNone, CPDLInit::kPdlIdPclXl, nullptr, true},
      {"full_plain", requestShort, CPDLInit::kPdlIdPclXl, nullptr, true},
      {"selective_qty", requestQty, CPDLInit::kPdlIdPclXl, nullptr, true},
      {"selective_pageprotect", requestProtect, CPDLInit::kPdlIdPclXl, nullptr, true},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.golden);
    Job j(c.model, c.dwPdlId);
    if (c.tweak) c.tweak(j);
    jhtest::ExpectGolden(c.golden, c.bSelective ? j.SelectiveHeader() : j.FullHeader());
  }
}

// A colour device of colour level 4 with status notification and colour
// adjustment: the status lines before and after the job line, the colour
// lines in the header.
TEST(JobHeaderTest, StatusNotificationAndColourHeaderMatchesItsGolden) {
  zv::settings::Set(CPDLInit::kLockKeySetting, "4711042");
  Job j(Model().Dword(190, 1).Dword(194, 4u << 26).Dword(206, 1u << 28), CPDLInit::kPdlIdPcl5c);
  j.SetMain<DWORD>(680, 1);
  j.SetMain<DWORD>(684, 0);
  std::memcpy(reinterpret_cast<BYTE*>(&j.Main()) + 688, "192168001010", 12);
  std::memcpy(reinterpret_cast<BYTE*>(&j.Main()) + 704, "Hello", 5);
  std::memcpy(reinterpret_cast<BYTE*>(&j.Main()) + 737, "Notify me", 9);
  j.SetMain<DWORD>(820, 1);
  j.SetMain<WORD>(408, 1);
  j.SetMain<DWORD>(612, 1);
  j.SetMain<DWORD>(552, 3);  // kind 3, hue mode 0
  j.SetMain<LONG>(560, -5);
  j.SetMain<FLOAT>(588, 0.0f);
  j.SetMain<FLOAT>(592, -3.25f);
  j.SetMain<FLOAT>(596, 12.5f);
  j.SetMain<WORD>(678, 1);
  const std::string header = j.FullHeader();
  zv::settings::Set(CPDLInit::kLockKeySetting, "");
  jhtest::ExpectGolden("full_status_colour", header);

  // An unusable address turns the whole status group off for the writer's
  // life: no address, port, lock key or USTATUS line, the panel message stays.
  std::memcpy(reinterpret_cast<BYTE*>(&j.Main()) + 688, "192168001256", 12);
  for (int i = 0; i < 2; ++i) {
    const std::string h = j.FullHeader();
    EXPECT_EQ(h.find("KSEND"), std::string::npos) << i;
    EXPECT_EQ(h.find("USTATUS"), std::string::npos) << i;
    EXPECT_NE(h.find("@PJL OPMSG DISPLAY=\"Hello\"\r\n"), std::string::npos) << i;
  }
}

// Every model-gated line at the end of the full header switched on, with
// the settings each needs: a colour device below colour level 4, so none of
// the PJL colour lines come between them.
TEST(JobHeaderTest, ModelGatedClosingLinesMatchTheirGolden) {
  Job j(Model()
            .Dword(190, 1u << 0)                                                   // colour device
            .Dword(210, (1u << 22) | (1u << 24) | (1u << 29) | (1u << 30))         // trapping, N-up, watermark, half speed
            .Dword(214, (1u << 12) | (1u << 17) | (1u << 18) | (1u << 20) | (1u << 23) | (1u << 24))
            .Dword(218, (1u << 0) | (1u << 2)));                                   // moire, super resolution
  DWORD dwFlags = 0;
  std::memcpy(&dwFlags, reinterpret_cast<BYTE*>(&j.Main()) + 16, sizeof dwFlags);
  j.SetMain<DWORD>(16, dwFlags | (1u << 30));  // print greys
  j.SetMain<WORD>(408, 1);                     // colour
  j.SetMain<WORD>(500, 2);                     // pages per sheet
  j.SetMain<WORD>(940, 3);                     // trapping level
  j.SetMain<BYTE>(952, 1);                     // half speed
  j.SetMain<BYTE>(2022, 1);                    // barcode width adjustment
  j.SetMain<WORD>(2660, 1);                    // screen mode: gradation
  j.SetMain<BYTE>(2664, 1);                    // quiet mode
  j.SetMain<WORD>(4638, 1);                    // moire prevention on
  j.SetMain<WORD>(4640, 0);                    // super resolution off
  j.SetSetup<BYTE>(4184, 1);                   // e-mail notice
  j.SetSetup<BYTE>(4186, 1);                   // fixed address
  const char16_t kAddress[] = u"ops@example.test";
  std::memcpy(reinterpret_cast<BYTE*>(&j.Setup()) + 4188, kAddress, sizeof kAddress);
  j.SetSetup<BYTE>(4985, 1);  // suspend after printing
  // The security package's block: 204 bytes, its switch dword at 20 on.
  std::vector<BYTE>& block = j.job.printerData.securityBlock;
  block.assign(204, 0);
  std::memcpy(block.data(), "dPtJ", 4);
  const WORD wId = 60003, wVersion = 346;
  const DWORD dwSize = 204, dwOn = 1;
  std::memcpy(block.data() + 4, &wId, 2);
  std::memcpy(block.data() + 8, &wVersion, 2);
  std::memcpy(block.data() + 12, &dwSize, 4);
  std::memcpy(block.data() + 20, &dwOn, 4);
  jhtest::ExpectGolden("full_model_gated", j.FullHeader());
}

// Job storage with a private key and a user login from the setup record.
TEST(JobHeaderTest, StorageAndLoginHeaderMatchesItsGolden) {
  Job j(Model().Dword(206, 1));
  j.SetMain<DWORD>(240, (1u << 20) | 3u);
  j.Setup().dwOptionFlags |= 1u << 1;
  j.SetSetup<BYTE>(1020, 1);
  std::memcpy(reinterpret_cast<BYTE*>(&j.Setup()) + 1023, "bob", 4);
  std::memcpy(reinterpret_cast<BYTE*>(&j.Setup()) + 1040, "pw\"1\\", 6);
  std::memcpy(reinterpret_cast<BYTE*>(&j.Setup()) + 4986, "alice", 6);
  j.job.printerData.GetDevModeW()->dmCopies = 2;
  jhtest::ExpectGolden("full_storage_login", j.FullHeader());
}

// A job for a user box given directly in the settings.
TEST(JobHeaderTest, UserBoxHeaderMatchesItsGolden) {
  Job j(Model().Dword(206, 1));
  j.SetMain<DWORD>(240, (1u << 20) | 10u);
  j.SetMain<WORD>(850, 1);
  j.SetMain<WORD>(852, 42);
  std::memcpy(reinterpret_cast<BYTE*>(&j.Main()) + 854, "b\"x", 4);
  j.Setup().dwOptionFlags |= 1u << 1;
  std::memcpy(reinterpret_cast<BYTE*>(&j.Setup()) + 4986, "alice", 6);
  j.job.printerData.GetDevModeW()->dmCopies = 3;
  jhtest::ExpectGolden("full_user_box", j.FullHeader());
}

TEST(JobHeaderTest, ManualDuplexLineGoesWithEverySecondHeaderOfOneWriter) {
  Model model;
  model.dwords[206] = 1u << 17;
  Job j(model, CPDLInit::kPdlIdPcl5e);
  j.SetMain<WORD>(64, 2);  // manual duplex
  const std::string first = j.FullHeader();
  const std::string second = j.FullHeader();
  jhtest::ExpectGolden("manual_duplex_pair", first + second);
  // The third is the first again, the fourth the second.
  EXPECT_EQ(j.FullHeader(), first);
  EXPECT_EQ(j.FullHeader(), second);

  // Another writer object starts again without the line; PCL5c never
  // carries it.
  for (DWORD dwPdl : {CPDLInit::kPdlIdPcl5e, CPDLInit::kPdlIdPcl5c}) {
    Job k(model, dwPdl);
    k.SetMain<WORD>(64, 2);
    for (int i = 0; i < 2; ++i) {
      const std::string h = k.FullHeader();
      const bool bExpected = dwPdl == CPDLInit::kPdlIdPcl5e && i == 1;
      EXPECT_EQ(h.find("KMANUALDUPLEX") != std::string::npos, bExpected) << dwPdl << " " << i;
    }
  }
}

TEST(JobHeaderTest, CommandLanguageOffLeavesNoSequenceInHeaderOrBlock) {
  const struct {
    const char* what;
    std::function<void(Job&)> off;
  } cases[] = {
      {"IsQuillcode 0", [](Job& j) { j.SetSharedSwitch("IsQuillcode", 0); }},
      {"model flag d214.6", [](Job& j) {
         Model m;
         m.dwords[214] = 1u << 6;
         j.Load(m, CPDLInit::kPdlIdPcl5e);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m;
    m.dwords[206] = 1u << 28;  // would bracket the job with F_OF
    Job j(m, CPDLInit::kPdlIdPcl5e);
    j.Main().dwFlags |= 1u << 4;
    c.off(j);
    const std::string stream = j.FullHeader() + j.SelectiveHeader() + j.LongBlock() + j.ShortBlock();
    EXPECT_EQ(stream.find("!R!"), std::string::npos) << pjlsplit::Escape(stream);
    EXPECT_NE(stream.find("@PJL ENTER LANGUAGE="), std::string::npos);
    EXPECT_TRUE(pjlsplit::Split(stream).ok());
  }
}

TEST(JobHeaderTest, FormFeedControlOpensOnlyTheFullHeader) {
  Model m;
  m.dwords[206] = 1u << 28;
  Job j(m);
  const std::string full = j.FullHeader();
  EXPECT_EQ(full.rfind("!R!F_OF;EXIT;!R!SEM6;EXIT;\x1B%-12345X", 0), 0u) << pjlsplit::Escape(full);
  const std::string selective = j.SelectiveHeader();
  EXPECT_EQ(selective.find("F_OF"), std::string::npos);
  EXPECT_EQ(selective.rfind("!R!SEM6;EXIT;\x1B%-12345X", 0), 0u);
}

TEST(JobHeaderTest, IdentificationLibraryIsLoadedOncePerWriter) {
  Model m;
  m.dwords[206] = 1u << 18;
  Job j(m);
  EXPECT_EQ(j.init.m_hIpHelper, nullptr);
  const std::string first = j.FullHeader();
  const HMODULE hFirst = j.init.m_hIpHelper;
  EXPECT_NE(hFirst, nullptr) << "the system folder's library";
  const std::string second = j.FullHeader();
  EXPECT_EQ(j.init.m_hIpHelper, hFirst);
  // The token and then the ISPM comment, before the economy line.
  for (const std::string& h : {first, second}) {
    const size_t token = h.find("@PJL SET KPJRI=\"");
    const size_t ispm = h.find("@PJL COMMENT=\"ISPM:");
    EXPECT_NE(token, std::string::npos) << pjlsplit::Escape(h);
    EXPECT_LT(token, ispm);
    EXPECT_LT(ispm, h.find("@PJL SET ECONOMODE="));
    EXPECT_TRUE(pjlsplit::Split(h).ok());
  }
  // Job storage switched on for a device with a hard disk keeps the pair
  // out.
  j.SetMain<DWORD>(240, 1u << 20);
  j.Setup().dwOptionFlags |= 1u << 1;
  EXPECT_EQ(j.FullHeader().find("KPJRI"), std::string::npos);
  // Without the model flag the library is not touched at all.
  Job k;
  k.FullHeader();
  EXPECT_EQ(k.init.m_hIpHelper, nullptr);
}

TEST(JobBlockTest, BlocksMatchTheirGoldens) {
  const struct {
    const char* golden;
    Model model;
    DWORD dwPdlId;
    std::function<void(Job&)> tweak;
    bool bShort;
  } cases[] = {
      {"block_long_plain", {}, CPDLInit::kPdlIdPclXl, nullptr, false},
      {"block_long_rich",
       Model().Dword(190, 1).Dword(194, 2u << 26).Dword(206, 1u << 4),
       CPDLInit::kPdlIdPcl5e,
       [](Job& j) {
         j.Main().dwFlags |= (1u << 4) | (1u << 7);  // smoothing value 2, collate
         j.SetMain<WORD>(408, 1);
         j.Setup().dwOptionFlags |= 1u << 2;
       },
       false},
      {"block_short_jog",
       Model().Bin(4),
       CPDLInit::kPdlIdPclXl,
       [](Job& j) { j.Main().dwFlags |= 1u << 10; },
       true},
      // Stapling and punching bin, booklet and the print-management comments.
      {"block_long_finishing",
       Model().Bin(16).Paper(9).Dword(190, 1u << 13),
       CPDLInit::kPdlIdPclXl,
       [](Job& j) {
         j.SetMain<WORD>(68, 1);                   // booklet on, kind 0, binding 0
         j.SetMain<WORD>(430, 0x0302);             // staple ready, position 2
         j.SetMain<WORD>(432, 0xC000);             // punch ready, mode 0
         j.SetMain<DWORD>(480, 5u << 3);           // barcode position 5
         j.Setup().dwOptionFlags |= 0x3;           // options 0 and 1 (hard disk)
         j.SetSetup<BYTE>(2832, 1);
         j.SetSetup<BYTE>(2833, 1);
         j.job.printerData.GetDevModeW()->dmCopies = 3;
         j.job.printerData.GetDevModeW()->dmMediaType = 258;
       },
       false},
      // A virtual-mailbox job: three mailbox entries, the first and third
      // chosen.
      {"block_long_mailbox",
       Model().Bin(1).Paper(292).Dword(210, 1u << 27),
       CPDLInit::kPdlIdPclXl,
       [](Job& j) {
         std::string records(3 * CPDLInit::kVmbRecordSize, '\0');
         const char* const lists[] = {"1,3-5", "2", "4,8"};
         for (size_t i = 0; i < 3; ++i) {
           records.replace(i * CPDLInit::kVmbRecordSize, 2, "B\0", 2);
           records.replace(i * CPDLInit::kVmbRecordSize + 64, std::strlen(lists[i]), lists[i]);
         }
         const DWORD dwCount = 3;
         j.SetPrinterValue("JtVMBCount", std::string(reinterpret_cast<const char*>(&dwCount), 4));
         j.SetPrinterValue("JtVMBData", records);
         j.SetMain<DWORD>(252, (1u << 30) | 7u);  // retention on, mode 7
         j.SetMain<DWORD>(444, 0x5);
         j.Setup().dwOptionFlags |= 1u << 1;
         j.SetSetup<WORD>(234, 1);
         j.SetSetup<BYTE>(2832, 1);
         j.SetSetup<BYTE>(2833, 1);
         j.job.printerData.GetDevModeW()->dmCopies = 2;
         j.job.printerData.GetDevModeW()->dmMediaType = 300;
       },
       false},
      {"block_short_comments",
       Model().Bin(4).Paper(1),
       CPDLInit::kPdlIdPclXl,
       [](Job& j) {
         j.Main().dwFlags |= 1u << 10;
         j.SetSetup<BYTE>(2832, 1);
         j.SetSetup<BYTE>(2833, 1);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    Job j(c.model, c.dwPdlId);
    if (c.tweak) c.tweak(j);
    jhtest::ExpectGolden(c.golden, c.bShort ? j.ShortBlock() : j.LongBlock());
  }
}

TEST(JobBlockTest, ShortBlockJogNeedsBinKindAndOffsetFlag) {
  const struct {
    bool bBin;
    WORD wBin;
    bool bOffset;
    const char* expected;
  } cases[] = {
      {true, 4, true, "!R!JOG;EXIT;"},
      {true, 4, false, "!R!EXIT;"},
      {true, 5, true, "!R!EXIT;"},
      {false, 0, true, "!R!EXIT;"},
  };
  for (const auto& c : cases) {
    Model m;
    if (c.bBin) m.Bin(c.wBin);
    Job j(m);
    if (c.bOffset) j.Main().dwFlags |= 1u << 10;
    EXPECT_EQ(j.ShortBlock(), c.expected) << c.wBin << " " << c.bOffset;
  }
}

TEST(JobBlockTest, LanguageSpecificCommandsFollowThePdlId) {
  // SCSZ only for PCL5c/PCL5e, MTYP only for PCL XL on class 11; a colour
  // device of level 4 gets no SCG and no colour commands.
  for (DWORD dwPdl : {CPDLInit::kPdlIdPclXl, CPDLInit::kPdlIdPcl5c, CPDLInit::kPdlIdPcl5e}) {
    Model m;
    m.words[178] = 11;
    m.dwords[190] = 1;
    m.dwords[194] = 4u << 26;
    Job j(m, dwPdl);
    const std::string block = j.LongBlock() + j.ShortBlock();
    EXPECT_EQ(block.find("SCG;"), std::string::npos);
    EXPECT_EQ(block.find("CMOD"), std::string::npos);
    if (dwPdl != CPDLInit::kPdlIdPclXl) {
      EXPECT_EQ(block.find("MTYP"), std::string::npos) << dwPdl;
    } else {
      EXPECT_EQ(block.find("SCSZ"), std::string::npos);
    }
    EXPECT_TRUE(pjlsplit::Split(block).ok()) << pjlsplit::Escape(block);
  }
}

TEST(JobBlockTest, CustomColourSpaceStaysInsideTheBlock) {
  // A colour device of class 2 with monitor simulation on the custom colour
  // space: its SMNT command goes inside the block, which stays one sequence
  // ending in the colour commands after it.
  Model m;
  m.dwords[190] = 1;
  m.dwords[194] = 2u << 26;
  for (WORD kind : {WORD{0}, WORD{5}}) {
    Job j(m);
    j.Main().Color.dwMonitorSimulation = 1;
    j.Main().Color.wMonitorProfile = 6;
    j.Main().MonitorSim.wTemperature = static_cast<WORD>(kind | (3u << 4));
    j.Main().MonitorSim.dwGamma = 22;
    const std::string block = j.LongBlock();
    const pjlsplit::Result split = pjlsplit::Split(block);
    ASSERT_TRUE(split.ok()) << split.error << " " << pjlsplit::Escape(block);
    ASSERT_EQ(split.pieces.size(), 1u) << pjlsplit::Escape(block);
    EXPECT_EQ(block.find("!R!", 1), std::string::npos) << pjlsplit::Escape(block);
    EXPECT_NE(block.find(kind == 0 ? "SMNT1;GLOS" : "SMNT7,6500,"), std::string::npos) << pjlsplit::Escape(block);
    EXPECT_NE(block.find("CRES;"), std::string::npos);
  }
}

TEST(PclXlStreamHeaderTest, ClassCodeChoosesClassAndRevision) {
  const struct {
    WORD wClass;
    const char* expected;
  } cases[] = {
      {20, ") HP-PCL XL;2;0;Comment ZvDriver PCL XL stream, Morvade Quel.\r\n"},
      {21, ") HP-PCL XL;2;1;Comment ZvDriver PCL XL stream, Morvade Quel.\r\n"},
      {30, ") HP-PCL XL;3;0;Comment ZvDriver PCL XL stream, Morvade Quel.\r\n"},
      {11, ") HP-PCL XL;1;1;Comment ZvDriver PCL XL stream, Morvade Quel.\r\n"},
      {0, ") HP-PCL XL;1;1;Comment ZvDriver PCL XL stream, Morvade Quel.\r\n"},
      {99, ") HP-PCL XL;1;1;Comment ZvDriver PCL XL stream, Morvade Quel.\r\n"},
  };
  for (const auto& c : cases) {
    Job j(Model().Word(178, c.wClass));
    j.job.nWrites = 0;
    EXPECT_TRUE(j.init.SendPclXlStreamHeader(&j.job));
    const std::string line = j.job.Take();
    EXPECT_EQ(line, c.expected) << c.wClass;
    EXPECT_EQ(line.size(), 63u);
    EXPECT_EQ(j.job.nWrites, 1);
    const pjlsplit::Result r = pjlsplit::Split(line);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.pieces.size(), 1u);
  }
}

// The stream header line of each class code against its golden; codes
// outside the table share class 1.1's.
TEST(PclXlStreamHeaderTest, ClassCodesMatchTheirGoldens) {
  const struct {
    WORD wClass;
    const char* golden;
  } cases[] = {
      {20, "pclxl_class_20"}, {21, "pclxl_class_21"}, {30, "pclxl_class_30"},
      {11, "pclxl_class_11"}, {0, "pclxl_class_11"},  {99, "pclxl_class_11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wClass);
    Job j(Model().Word(178, c.wClass));
    j.init.SendPclXlStreamHeader(&j.job);
    jhtest::ExpectGolden(c.golden, j.job.Take());
  }
}

namespace {

constexpr char kDebugChildEnv[] = "ZV_JOB_HEADER_DEBUG_CHILD";

}  // namespace

// With debug output on, a full header and block that send a login ID,
// password, accounting code and notification settings leave none of the
// secrets in the debug output. A source file reads the debug switch once, so
// the check runs in a child started with the switch on.
TEST(JobHeaderTest, DebugOutputCarriesNoSecrets) {
  zvtest::SetDebugSwitch(true);
  setenv(kDebugChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("JobHeaderDebugChild.*");
  unsetenv(kDebugChildEnv);
  zvtest::SetDebugSwitch(false);
  EXPECT_EQ(status, 0);
}

TEST(JobHeaderDebugChild, NoSecretsInDebugOutput) {
  if (!std::getenv(kDebugChildEnv)) GTEST_SKIP() << "runs in a child process";
  const char* const kSecrets[] = {"IdQwzr", "PwTrxv", "Acc93k"};
  zv::debug::ScopedCapture capture;
  // Accounting (K form), user login and private storage with the default key.
  Job j(Model().Dword(206, 1).Dword(198, 1u << 26).Dword(190, 1u << 12), CPDLInit::kPdlIdPcl5e);
  j.SetMain<DWORD>(240, (1u << 20) | 3u);
  j.Setup().dwOptionFlags |= 1u << 1;
  j.Setup().sAdminFlags.dwFlags |= 1u << 2;
  std::memcpy(reinterpret_cast<BYTE*>(&j.Setup()) + 22, "Acc93k", 7);
  j.SetSetup<BYTE>(1020, 1);
  std::memcpy(reinterpret_cast<BYTE*>(&j.Setup()) + 1023, "IdQwzr", 7);
  std::memcpy(reinterpret_cast<BYTE*>(&j.Setup()) + 1040, "PwTrxv", 7);
  const std::string stream = j.FullHeader() + j.LongBlock() + j.SelectiveHeader() + j.ShortBlock();
  const std::vector<std::string> lines = capture.Take();
  EXPECT_FALSE(lines.empty()) << "debug output is on in the child";
  for (const char* secret : kSecrets) {
    EXPECT_NE(stream.find(secret), std::string::npos) << secret << " is sent: " << pjlsplit::Escape(stream);
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
  for (const std::string& line : lines) EXPECT_EQ(line.find("7391"), std::string::npos) << line;
}

namespace {

// The key of each piece: a PJL line up to its '=' (or whole when it has
// none), a command-language sequence or the exit sequence whole.
std::vector<std::string> LineKeys(const pjlsplit::Result& r) {
  std::vector<std::string> keys;
  for (const pjlsplit::Piece& p : r.pieces) {
    const size_t eq = p.text.find('=');
    keys.push_back(p.kind == pjlsplit::Kind::PjlLine && eq != std::string::npos ? p.text.substr(0, eq) : p.text);
  }
  return keys;
}

// Every outside text of the header set to `text`: panel message, notification
// name, document name, login ID and password, accounting code, user name.
std::string HeaderWithTexts(const std::string& text) {
  Job j(Model().Dword(206, 1).Dword(198, 1u << 26).Dword(190, 1u << 12), CPDLInit::kPdlIdPcl5e);
  auto put = [](BYTE* p, size_t cb, const std::string& s) {
    std::memset(p, 0, cb);
    std::memcpy(p, s.data(), std::min(cb - 1, s.size()));
  };
  BYTE* pMain = reinterpret_cast<BYTE*>(&j.Main());
  BYTE* pSetup = reinterpret_cast<BYTE*>(&j.Setup());
  j.SetMain<DWORD>(680, 1);
  std::memcpy(pMain + 688, "010000000001", 12);
  put(pMain + 704, 33, text);
  put(pMain + 737, 80, text);
  j.SetMain<DWORD>(240, (1u << 20) | 3u);
  j.Setup().dwOptionFlags |= 1u << 1;
  j.Setup().sAdminFlags.dwFlags |= (1u << 2) | (1u << 3);  // account code, panel message
  j.Setup().wPanelMessageSource = 1;                      // the user name at +4986
  put(pSetup + 22, 10, text);
  j.SetSetup<BYTE>(1020, 1);
  put(pSetup + 1023, 17, text);
  put(pSetup + 1040, 17, text);
  put(pSetup + 4986, 260, text);
  j.documentName.assign(text.begin(), text.end());
  j.job.pszDocumentName = j.documentName.data();
  return j.FullHeader() + j.LongBlock();
}

}  // namespace

TEST(JobHeaderTest, OutsideTextsNeverMakeOrBreakALine) {
  const pjlsplit::Result clean = pjlsplit::Split(HeaderWithTexts("Plain7"));
  ASSERT_TRUE(clean.ok()) << clean.error;
  const std::vector<std::string> cleanKeys = LineKeys(clean);
  const std::string cases[] = {
      "a\"b", "a\\", "\\\"", "a\r\nb", "a\nb", "a;b EXIT;", "a\x01" "b", "x\x1B%-12345X@PJL ENTER LANGUAGE=PCL",
      "\"\\\r\n;\x7F",
  };
  for (const std::string& text : cases) {
    const std::string stream = HeaderWithTexts(text);
    const pjlsplit::Result r = pjlsplit::Split(stream);
    ASSERT_TRUE(r.ok()) << pjlsplit::Escape(text) << ": " << r.error << "\n" << pjlsplit::Escape(stream);
    // Lines may be left out by their rules, never added or reordered.
    const std::vector<std::string> keys = LineKeys(r);
    size_t at = 0;
    for (const std::string& key : keys) {
      while (at < cleanKeys.size() && cleanKeys[at] != key) ++at;
      EXPECT_LT(at, cleanKeys.size()) << pjlsplit::Escape(text) << ": unexpected " << pjlsplit::Escape(key);
      if (at < cleanKeys.size()) ++at;
    }
  }
}
