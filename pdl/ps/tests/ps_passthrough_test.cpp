// Application PostScript through the emitter: injection points, the clip
// escapes, EPS printing, the well-known application fragments, the refusal
// of malformed records, and the output-bin, staple and punch choices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "ps_doc_fixture.h"

namespace {

using pstest::Model;
using pstest::PsDocTest;

constexpr DWORD kPassThrough = 1u << 0;
constexpr DWORD kPsPassThrough = 1u << 1;
constexpr DWORD kEps = 1u << 3;
constexpr DWORD kEpsOn = 1u << 4;
constexpr DWORD kFirst = 1u << 5;
constexpr DWORD kLast = 1u << 6;
constexpr DWORD kDownloadHeader = 1u << 7;
constexpr DWORD kClipToPath = 1u << 8;
constexpr DWORD kBeginPath = 1u << 9;
constexpr DWORD kEndPath = 1u << 10;
constexpr DWORD kBinaryData = 1u << 13;
constexpr DWORD kInjection = 1u << 14;

// A record as the replay builds it: the 24-byte header, then the block (a
// first block begins with the escape's 16-bit byte count).
std::vector<BYTE> Record(DWORD dwFlags, const std::string& text, DWORD dwEscape = 0) {
  std::string block = text;
  if (dwFlags & kFirst) {
    const WORD cb = static_cast<WORD>(text.size());
    block.insert(0, reinterpret_cast<const char*>(&cb), 2);
  }
  const DWORD header[6] = {dwFlags, dwEscape, 0, static_cast<DWORD>(text.size()), static_cast<DWORD>(block.size()), 0};
  std::vector<BYTE> r(sizeof header + block.size());
  std::memcpy(r.data(), header, sizeof header);
  std::memcpy(r.data() + sizeof header, block.data(), block.size());
  return r;
}
class PsPassThroughTest : public PsDocTest {
 protected:
  void SetUp() override { Load(); }
  void Send(const std::vector<BYTE>& r) { pdl->EmitPassThrough(1, const_cast<BYTE*>(r.data())); }
  // An escape whose argument is one 16-bit value (EPSPRINTING, CLIP_TO_PATH).
  void SendValue(DWORD dwFlags, WORD wValue) {
    std::vector<BYTE> r = Record(dwFlags | kFirst, "");
    const DWORD cb = 2;
    std::memcpy(r.data() + 16, &cb, 4);
    r.resize(24 + 2);
    std::memcpy(r.data() + 24, &wValue, 2);
    Send(r);
  }
  void StartPage() { pdl->m_dwState |= CPdlTpdl::kStatePageStarted; }
};

TEST_F(PsPassThroughTest, InjectionPointsBeforeAndAfterTheFirstPage) {
  struct Case {
    DWORD point;
    bool page;
    bool queued;
    const char* written;
  } cases[] = {
      {6, false, false, ""},  {18, false, false, ""}, {11, false, true, ""},   {101, false, true, ""},
      {12, false, true, ""},  {17, false, true, ""},  {99, false, false, ""},  {6, true, true, ""},
      {18, true, true, ""},   {11, true, false, "X"}, {102, true, false, "X"}, {12, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point) + (c.page ? " page" : " no page"));
    Load();
    if (c.page) StartPage();
    Send(Record(kInjection | kFirst | kLast, "X", c.point));
    EXPECT_EQ(job.Take(), c.written);
    ASSERT_EQ(pdl->m_pendingPassThrough.size(), c.queued ? 1u : 0u);
    if (c.queued) {
      EXPECT_EQ(pdl->m_pendingPassThrough[0], "X");
    }
    EXPECT_NE(pdl->m_byPassThroughFlags & CPdlTpdl::kPassInjection, 0);
  }
}

TEST_F(PsPassThroughTest, ClipSavesNestAndRestoreInOrder) {
  const struct {
    WORD mode;
    const char* out;
    DWORD set;
    DWORD clear;
  } steps[] = {
      {0, "G\n", CPdlTpdl::kStateAppStream | CPdlTpdl::kStateClipSave, CPdlTpdl::kStateNestedClipSave},
      {0, "G\n", CPdlTpdl::kStateAppStream | CPdlTpdl::kStateNestedClipSave, 0},
      {1, "H\n", CPdlTpdl::kStateAppStream, CPdlTpdl::kStateNestedClipSave},
      {1, "H\n", 0, CPdlTpdl::kStateAppStream | CPdlTpdl::kStateAppClip},
      {2, "clip\n", CPdlTpdl::kStateAppClip, CPdlTpdl::kStateClipSave | CPdlTpdl::kStateJoinPath},
      {7, "", 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.mode);
    SendValue(kClipToPath, s.mode);
    EXPECT_EQ(job.Take(), s.out);
    EXPECT_EQ(pdl->m_dwState & s.set, s.set);
    EXPECT_EQ(pdl->m_dwState & s.clear, 0u);
  }
}

TEST_F(PsPassThroughTest, PathEscapesAndProcedureSetRequest) {
  Send(Record(kBeginPath | kFirst, ""));
  Send(Record(kEndPath | kFirst, ""));
  EXPECT_EQ(job.Take(), "/K {} d /O {} d /F {} d\n/K /stroke l d /O /eofill l d /F /fill l d\n");
  Send(Record(kDownloadHeader | kFirst, ""));
  const std::string first = job.Take();
  EXPECT_EQ(first.rfind("%%BeginResource: Macro_Basic\n", 0), 0u);
  EXPECT_NE(first.find("/TPDLBASE 100 dict"), std::string::npos);
  Send(Record(kDownloadHeader | kFirst, ""));
  EXPECT_EQ(job.Take(), "");  // once per document
}

TEST_F(PsPassThroughTest, ApplicationStreamBeforeThePageStopsThePageSetup) {
  pdl->EmitStartDoc(1);
  // Data of the page-less start waits for the document setup ...
  Send(Record(kPassThrough | kFirst | kLast, "% before\n"));
  EXPECT_EQ(job.Take(), "");
  // ... until the application takes the stream over: the job header first,
  // then what it sent.
  Send(Record(kPsPassThrough | kFirst | kLast, "%!PS\n"));
  EXPECT_NE(pdl->m_dwState & CPdlTpdl::kStateAppStream, 0u);
  const std::string stream = job.Take();
  EXPECT_NE(stream.find("@PJL ENTER LANGUAGE=POSTSCRIPT\n"), std::string::npos) << stream;
  EXPECT_EQ(stream.substr(stream.size() - 14), "% before\n%!PS\n");
  EXPECT_EQ(pdl->EmitStartPage(1, 1), 0);
  const std::string page = job.Take();
  EXPECT_EQ(page.find("%%Page:"), std::string::npos) << page;
  // After a page has started the same escape does not take the page over.
  Load();
  StartPage();
  Send(Record(kPsPassThrough | kFirst | kLast, "%!PS\n"));
  EXPECT_EQ(pdl->m_dwState & CPdlTpdl::kStateAppStream, 0u);
}

TEST_F(PsPassThroughTest, Msp60BlockWithATransformGetsItsSaveAndRestore) {
  StartPage();
  PageTransform t{kPageTransformOffset, 1.0f, 0, 0, 10, 20, 0, 0};
  job.pPageTransform = &t;
  Send(Record(kPassThrough | kFirst | kLast, "%MSP60 1 2 scale\n"));
  EXPECT_EQ(job.Take(), "10 20 T \n%MSP60 1 2 scale\n");
  pdl->LeaveApplicationSpace();
  EXPECT_EQ(job.Take(), "G\n-10 -20 T \n");
  Send(Record(kPassThrough | kFirst | kLast, "x\n"));
  EXPECT_EQ(job.Take(), "H\n10 20 T \nx\n");
  job.pPageTransform = nullptr;
}

TEST_F(PsPassThroughTest, PdfDeferredMediaSelectionGetsOneRestore) {
  StartPage();
  pdl->m_byPdfSource = 1;
  const std::string text = "<</DeferredMediaSelection true>> setpagedevice\n";
  Send(Record(kPassThrough | kFirst | kLast, text));
  EXPECT_EQ(job.Take(), "H\n" + text);
  Send(Record(kPassThrough | kFirst | kLast, text));
  EXPECT_EQ(job.Take(), text);
}

TEST_F(PsPassThroughTest, EpsSwitchAndPassThroughFlag) {
  SendValue(kEps | kEpsOn, 1);
  EXPECT_NE(pdl->m_dwState & CPdlTpdl::kStateEps, 0u);
  SendValue(kEps, 0);
  EXPECT_EQ(pdl->m_dwState & CPdlTpdl::kStateEps, 0u);
  EXPECT_EQ(pdl->m_bPassThroughUsed, 1);
}

TEST_F(PsPassThroughTest, MalformedRecordsAreRefused) {
  StartPage();
  // A first block shorter than its byte count.
  std::vector<BYTE> r = Record(kPassThrough, "x");
  r[0] = static_cast<BYTE>(kPassThrough | kFirst);
  Send(r);
  EXPECT_EQ(job.Take(), "");
  EXPECT_EQ(pdl->m_bPassThroughUsed, 0);
  // A block that claims more bytes than arrived.
  std::vector<BYTE> lying = Record(kPassThrough | kFirst, "abc");
  EXPECT_EQ(pdl->EmitPassThroughBlock(1, lying.data(), lying.size() - 1), 0);
  EXPECT_EQ(job.Take(), "");
  EXPECT_EQ(pdl->EmitPassThroughBlock(1, lying.data(), 23), 0);
  EXPECT_EQ(pdl->EmitPassThroughBlock(1, nullptr, 100), 0);
  // EPS printing and the clip escape without their argument change nothing.
  Send(Record(kClipToPath, ""));
  Send(Record(kEps | kEpsOn, ""));
  EXPECT_EQ(job.Take(), "");
  EXPECT_EQ(pdl->m_dwState & (CPdlTpdl::kStateAppStream | CPdlTpdl::kStateEps), 0u);
  // A prefix test never reads past the block: "%MSEPS" cut short is no match.
  std::vector<BYTE> cut = Record(kPassThrough | kFirst | kLast, "%MSEPS");
  pdl->EmitPassThroughBlock(1, cut.data(), cut.size());
  EXPECT_NE(pdl->m_dwState & CPdlTpdl::kStateMsEpsOpen, 0u);
  pdl->m_dwState &= ~(CPdlTpdl::kStateMsEpsOpen | CPdlTpdl::kStateMsEps);
  std::vector<BYTE> shorter = Record(kPassThrough | kFirst | kLast, "%MSEPS");
  const DWORD cb = 24 + 2 + 5 - 24;
  std::memcpy(shorter.data() + 16, &cb, 4);
  pdl->EmitPassThroughBlock(1, shorter.data(), shorter.size());
  EXPECT_EQ(pdl->m_dwState & CPdlTpdl::kStateMsEpsOpen, 0u);
}

// The enciphered body of an encoded job comes back as binary-data blocks:
// every byte goes out, quoted, with no byte count taken off, no transform in
// front and none of the application rules.
TEST_F(PsPassThroughTest, BinaryJobDataGoesOutWholeAndQuoted) {
  StartPage();
  PageTransform t{kPageTransformOffset, 1.0f, 0, 0, 10, 20, 0, 0};
  job.pPageTransform = &t;
  const std::string first = std::string("%MSP60\x01\x04z", 9) + std::string(600, 'q');
  const std::string quoted = std::string("%MSP60\x01\x41\x01\x44z", 11) + std::string(600, 'q');
  struct Case {
    const char* what;
    DWORD flags;
    DWORD state;       // m_dwState bits set beforehand
    BYTE ascii85;
    std::string out;
  } cases[] = {
      {"first block", kBinaryData | kFirst, 0, 0, quoted},
      {"later block", kBinaryData, 0, 0, quoted},
      {"last block", kBinaryData | kLast, 0, 0, quoted},
      {"application stream", kBinaryData | kFirst, CPdlTpdl::kStateAppStream | CPdlTpdl::kStateEps, 0, quoted},
      {"no binary channel", kBinaryData | kFirst, 0, 1, first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pdl->m_dwState |= c.state;
    pdl->m_bAscii85 = c.ascii85;
    // The block as the job sends it: no byte count in front.
    const DWORD header[6] = {c.flags, 0, 0, static_cast<DWORD>(first.size()), static_cast<DWORD>(first.size()), 0};
    std::vector<BYTE> r(sizeof header + first.size());
    std::memcpy(r.data(), header, sizeof header);
    std::memcpy(r.data() + sizeof header, first.data(), first.size());
    Send(r);
    EXPECT_EQ(job.Take(), c.out);
    EXPECT_EQ(pdl->m_bPassThroughUsed, 0);
    EXPECT_EQ(pdl->m_byPassThroughFlags, 0);
    pdl->m_dwState &= ~c.state;
  }
  // A closing block carries no bytes and writes none.
  const DWORD closing[6] = {kBinaryData | kLast, 0, 0, 0, 0, 0};
  std::vector<BYTE> r(sizeof closing);
  std::memcpy(r.data(), closing, sizeof closing);
  Send(r);
  EXPECT_EQ(job.Take(), "");
  job.pPageTransform = nullptr;
}

TEST_F(PsPassThroughTest, ManualDuplexKeepsEarlyBlocksForTheSecondPass) {
  Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 2);
  pdl->EmitStartDoc(1);
  EXPECT_EQ(pdl->m_bReplayQueue, 1);
  Send(Record(kPassThrough | kFirst | kLast, "early\n"));
  ASSERT_EQ(pdl->m_replayList.size(), 1u);
  EXPECT_EQ(pdl->m_replayList[0], "early\n");
  // A second emitter of the process has lists of its own.
  CPdlTpdl other(nullptr);
  EXPECT_TRUE(other.m_replayList.empty());
  EXPECT_TRUE(other.m_pendingPassThrough.empty());
}

TEST_F(PsPassThroughTest, OutputBinFeatureLines) {
  struct Case {
    WORD bin;
    WORD main402;
    const char* out;
  } cases[] = {
      {1, 0, "%%FinisherID: 7\n0 & /setoutputtray g e\n"},
      {17, 0, "%%FinisherID: 7\n1 & /setoutputtray g e\n<< /OutputFaceUp t >> SP\n"},
      {4, 0, "%%FinisherID: 7\n3 & /setoutputtray g e\n<< /OutputFaceUp f >> SP\n"},
      {18, 1u << 12, "%%FinisherID: 7\n2 & /setoutputtray g e [4] & /setmailboxstacker g e\n"},
      {26, 0, "%%FinisherID: 7\n[] & /setcollatorstacker g e\n<< /OutputFaceUp t >> SP\n"},
      {37, 0, "%%FinisherID: 7\n4 & /setoutputtray g e [3] & /setmailboxstacker g e\n<< /OutputFaceUp t >> SP\n"},
      {42, 0, "%%FinisherID: 7\n4 & /setoutputtray g e [3] & /setmailboxstacker g e\n<< /OutputFaceUp f >> SP\n"},
      {48, 0, "%%FinisherID: 7\n3 statusdict /setoutputtray get exec\n<< /OutputFaceUp true >> setpagedevice\n"},
      {55, 0, "%%FinisherID: 7\n5 statusdict /setoutputtray get exec\n<< /OutputFaceUp false >> setpagedevice\n"},
      // The mailbox option off and byte +20 of the bin record set: no bin line.
      {61, 0, "%%FinisherID: 7\n<< /OutputFaceUp true >> setpagedevice\n"},
      {62, 1u << 12, "%%FinisherID: 7\n7 statusdict /setoutputtray get exec\n<< /OutputFaceUp false >> setpagedevice\n"},
      {66, 0, "%%FinisherID: 7\n6 statusdict /setoutputtray get exec\n<< /OutputFaceUp false >> setpagedevice\n"},
      {73, 0, "%%FinisherID: 7\n11 & /setoutputtray g e\n<< /OutputFaceUp f >> SP\n"},
      {99, 0, "%%FinisherID: 7\n%%PSGetPSValue OutputBin JACKPOT!!! 99\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bin);
    Load();
    Main<WORD>(offsetof(PDMAIN, wMailbox), c.main402);
    pdl->WriteOutputBinFeature(2, c.bin, 0);
    EXPECT_EQ(job.Take(), c.out);
  }
}

TEST_F(PsPassThroughTest, StapleCornerAndPunchPosition) {
  struct Case {
    BYTE staple;
    WORD edge;     // pdMain +902
    bool portrait;
    mdtest::FlagList flags;
    const char* corner;
    INT position;
  } cases[] = {
      {2, 0, true, {}, "UpperLeft", 1},
      {4, 0, true, {}, "UpperRight", 2},
      {5, 0, true, {}, "Booklet", 3},
      // New finishing positions (model +210 bit 17 and edge bit 9).
      {2, (1u << 9) | 1 | (1u << 10), true, {model_header::kFeedingEdge}, "LowerLeft", 2},
      {2, (1u << 9) | 1, true, {model_header::kFeedingEdge}, "UpperRight", 1},
      {4, (1u << 9) | 3, false, {model_header::kFeedingEdge}, "LowerRight", 2},
      {4, (1u << 9) | 4 | (1u << 12), true, {model_header::kFeedingEdge}, "UpperRight", 2},
      {2, (1u << 9) | 9, false, {model_header::kFeedingEdge}, "UpperLeft", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.corner) + " " + std::to_string(c.edge));
    Model m;
    mdtest::SetFlags(m, c.flags);
    Load(m);
    Main<WORD>(offsetof(PDMAIN, Staple.wStaple), c.staple);
    Main<WORD>(offsetof(PDMAIN, wFeedingEdge), c.edge);
    pdl->m_sizePaper = c.portrait ? SIZEL{4961, 7016} : SIZEL{7016, 4961};
    INT pos = 0;
    const char* corner = nullptr;
    pdl->GetStapleCorner(&pos, &corner);
    EXPECT_STREQ(corner, c.corner);
    EXPECT_EQ(pos, c.position);
  }
  const struct {
    WORD staple, punch, edge;
    INT in, out;
  } punches[] = {
      {0, 0, 0, 9, 9},                                         // punch not on: unchanged
      {0, 0xC000, (1u << 9) | 0 | (1u << 10), 9, 5},           // table L, k 0, c
      {0, 0xC000, (1u << 9) | 2, 9, 6},                        // table L, k 2
      {0x300 | 3, 0xC000, (1u << 9), 9, 6},                    // staple 3 with F
      {0x300 | 4, 0xC000, (1u << 9) | 1 | (1u << 10), 9, 5},   // table R, k 1, c
      {0x300 | 7, 0xC000, 0, 9, 6},                            // any other staple
      {0x300 | 2, 0xC000, 0, 9, 9},                            // without F unchanged
  };
  for (const auto& p : punches) {
    SCOPED_TRACE(std::to_string(p.staple) + " " + std::to_string(p.edge));
    Model m;
    m.h210 = 1u << 17;
    Load(m);
    Main<WORD>(offsetof(PDMAIN, Staple.wStaple), p.staple);
    Main<WORD>(offsetof(PDMAIN, Punch.wPunch), p.punch);
    Main<WORD>(offsetof(PDMAIN, wFeedingEdge), p.edge);
    pdl->m_sizePaper = {4961, 7016};
    INT pos = p.in;
    pdl->GetPunchPosition(&pos);
    EXPECT_EQ(pos, p.out);
  }
}

TEST_F(PsPassThroughTest, PageCommentsCountColourAndMonochromePages) {
  pdl->WriteImageRotationMark(0, 2, 1);
  pdl->WriteImageRotationMark(1, 0, 0);
  EXPECT_EQ(job.Take(), "%%!R! CMNT OT r=t; EXIT;\n%%!R! CMNT OT; EXIT;\n");
  DevMode().dmCopies = 3;
  pdl->m_nColorMode = 2;
  pdl->m_bColorDetect = 1;
  // Colour found on the page counts it once, however often it is found.
  pdl->MarkColorPage();
  pdl->MarkColorPage();
  pdl->WritePageCountComment();
  EXPECT_EQ(job.Take(), "%%!R! CMNT Page=1,3; EXIT;\n");
  EXPECT_EQ(pdl->m_nColorPages, 1);
  EXPECT_EQ(pdl->m_nMonoPages, 0);
  EXPECT_EQ(pdl->m_bPageHasColor, 0);
  // A blank colour page in colour output is taken off again.
  pdl->MarkColorPage();
  pdl->m_bPageBlank = 1;
  pdl->WritePageCountComment();
  EXPECT_EQ(job.Take(), "%%!R! CMNT Page=1,3; EXIT;\n");
  EXPECT_EQ(pdl->m_nColorPages, 1);
  pdl->m_bPageBlank = 0;
  // A blank page in monochrome output is counted up and down again.
  pdl->m_nColorMode = 1;
  pdl->m_bPageBlank = 1;
  Main<BYTE>(offsetof(PDMAIN, bOneCopyPageCount), 1);
  pdl->WritePageCountComment();
  EXPECT_EQ(job.Take(), "%%!R! CMNT Page=0,1; EXIT;\n");
  EXPECT_EQ(pdl->m_nMonoPages, 0);
}

}  // namespace
