// The finishing and job-storage commands: from settings to the exact bytes
// and writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/settings.h"
#include "quillcode_fixture.h"

namespace {

using qctest::Job;
using qctest::Model;
using Writer = void (CPDLInit::*)(CApiPrintJob*);

// The staple word is packed: the position sits in the low bits, the state in bits 8 and 9, and the
// staple count from bit 10 up.
constexpr WORD kStapleOn = 0x200;     // pdMain +430 bit 9
// Most cases need both bits. With 0x100 alone stapling counts as off, and the bins that can staple
// fall back to their stacking commands.
constexpr WORD kStapleReady = 0x300;  // bits 8 and 9
// The punch mode sits in the low bits of the same word. Bit 15 alone is not enough for a command.
constexpr WORD kPunchReady = 0xC000;  // pdMain +432 bits 14 and 15
constexpr DWORD kJog = 1u << 10;
// Goes into h206. Such models get fewer commands: the mailbox and collation commands remain, while
// STAK, JOG and STPL are left out.
constexpr DWORD kReducedVocabulary = 1;  // Model_Generation 1

// The model step is called unconditionally and must not be empty, while settings may be null.
struct Case {
  const char* name;
  Writer writer;
  std::function<void(Model&)> model;
  std::function<void(Job&)> settings;
  // The bar makes the number of writes part of the check: "STAK3;JOG;" is one write,
  // "STAK62;|JOG;" is two.
  const char* expected;  // writes joined by '|'
};

// Stands in where a case keeps the default model, because calling an empty std::function would
// throw std::bad_function_call.
void NoModel(Model&) {}

std::string Run(const Case& c) {
  Model model;
  c.model(model);
  Job job;
  // The order matters: the model has to be complete before Load takes it, and the settings step
  // works on the job that Load has prepared.
  job.Load(model);
  if (c.settings) c.settings(job);
  (job.init.*c.writer)(&job.job);
  return job.Writes();
}

void RunAll(const std::vector<Case>& cases) {
  // Uses EXPECT, so one wrong case does not hide the results of those after it.
  for (const Case& c : cases) EXPECT_EQ(Run(c), c.expected) << c.name;
}

// A model whose only output bin has device number b (and kind, sorter).
std::function<void(Model&)> Bin(WORD b, WORD kind = 0, BYTE sorts = 0, DWORD h206 = 0) {
  // Captures by value, because the returned function runs long after the arguments of this call
  // are gone.
  return [=](Model& m) {
    m.bins = {{b, kind, sorts}};
    // Assigned even when left at 0, which selects the full vocabulary.
    m.h206 = h206;
  };
}

constexpr Writer kStacking = &CPDLInit::SendQuillcode_Stacking;

// The device number of the output bin decides the command. The settings then add to it, as with
// JOG, or replace it, as stapling does on bins 4 and 6.
TEST(QuillcodeFinishing, StackingOnFullVocabularyModels) {
  RunAll({
      {"bin 1", kStacking, Bin(1), nullptr, "STAK1;"},
      {"bin 64 and above", kStacking, Bin(64), nullptr, "STAK1;"},
      {"bin 3", kStacking, Bin(3), nullptr, "STAK2;"},
      {"bin 0 writes nothing", kStacking, Bin(0), nullptr, ""},
      {"bin 4 staple ready", kStacking, Bin(4), [](Job& j) { j.Main().Staple.wStaple = kStapleReady; }, "STPL1;"},
      {"bin 4 with offset stacking", kStacking, Bin(4), [](Job& j) { j.Main().dwFlags = kJog; }, "STAK3;JOG;"},
      {"bin 6 stapling on, landscape, position 2", kStacking, Bin(6),
       [](Job& j) {
         // On bin 6 the on bit is enough, without bit 8. Position 2 gives STPL1 in landscape and
         // STPL2 in portrait.
         j.Main().Staple.wStaple = kStapleOn | 2;
         j.Landscape();
       },
       "STPL1;"},
      {"bin 6 stapling on, portrait, position 2", kStacking, Bin(6),
       [](Job& j) { j.Main().Staple.wStaple = kStapleOn | 2; }, "STPL2;"},
      {"bin 6 mailbox 3", kStacking, Bin(6), [](Job& j) { j.Main().wMailbox = 0x1000 | 2; }, "MSTK3;"},
      {"bin 6 face-up with jog", kStacking, Bin(6), [](Job& j) { j.Main().dwFlags = kJog | (1u << 12); },
       "STAK2;JOG;"},
      {"bin 7", kStacking, Bin(7), nullptr, "STAK3;"},
      {"bin 8 collated from pdMain", kStacking, Bin(8),
       [](Job& j) {
         // Collation stored in pdMain counts only together with setup bit 12. Without that bit the
         // same flag gives CSTK, as the next case shows.
         j.Setup().dwOptionFlags = 1u << 12;
         j.Main().dwFlags = kPdMainFlagCollate;
       },
       "SSTK;"},
      {"bin 8 pdMain collation ignored without setup bit 12", kStacking, Bin(8),
       [](Job& j) { j.Main().dwFlags = kPdMainFlagCollate; }, "CSTK;"},
      {"bin 8 DEVMODE collation", kStacking, Bin(8),
       [](Job& j) {
         // The DEVMODE flag needs no setup bit, but it needs DM_COLLATE in dmFields to be valid.
         j.DevMode().dmCollate = 1;
         j.DevMode().dmFields |= DM_COLLATE;
       },
       "SSTK;"},
      {"bin 16 punch and staple ready: three writes", kStacking, Bin(16),
       [](Job& j) {
         // Stacking, punching and stapling go out as separate writes, in this order.
         j.Main().Staple.wStaple = kStapleReady | 2;
         j.Main().Punch.wPunch = kPunchReady;
       },
       "STAK3;|PNCH;|STPL2;"},
      {"bin 16 offset stacking only", kStacking, Bin(16), [](Job& j) { j.Main().dwFlags = kJog; }, "STAK3;JOG;"},
      {"bin 25 punch ready only", kStacking, Bin(25),
       [](Job& j) {
         // Mode 3 gives a bare PNCH on bin 25, while the same mode on the default model gives
         // PNCH1 in the Punching test. JOG shares the write of STAK3 here.
         j.Main().Punch.wPunch = kPunchReady | 3;
         j.Main().dwFlags = kJog;
       },
       "STAK3;JOG;|PNCH;"},
      {"bin 17 with punching", kStacking, Bin(17), [](Job& j) { j.Main().Punch.wPunch = kPunchReady; },
       "STAK2;|PNCH;"},
      {"bin 18 sorter, collated", kStacking, Bin(18, 0, 1),
       [](Job& j) {
         // The bin's third value says that it sorts. Collation then gives SSTK, while the same bin
         // without a sorter falls back to STAK3.
         j.DevMode().dmCollate = 1;
         j.DevMode().dmFields |= DM_COLLATE;
       },
       "SSTK;"},
      {"bin 18 without sorter", kStacking, Bin(18), nullptr, "STAK3;"},
      {"bin 19 stapling bin, A4 portrait, position 2", kStacking, Bin(19),
       [](Job& j) {
         // For positions 2 and 4 the number depends on paper and orientation together. Position 2
         // on A4 gives 2 in portrait and 1 in landscape.
         j.Main().Staple.wStaple = kStapleReady | 2;
         j.Main().dwFlags = 1u << 11;
       },
       "STPL2;"},
      {"bin 19 stapling bin, Legal portrait, position 2", kStacking, Bin(19),
       [](Job& j) {
         j.Main().Staple.wStaple = kStapleReady | 2;
         j.Main().dwFlags = 1u << 11;
         // Index 1 is the Legal record, and index 0 the A4 record that is used by default. Legal
         // swaps the numbers: portrait now gives 1.
         j.Main().Paper.wDestPaperSizeIdx = 1;
       },
       "STPL1;"},
      {"bin 19 stapling bin, A4 landscape, position 2", kStacking, Bin(19),
       [](Job& j) {
         j.Main().Staple.wStaple = kStapleReady | 2;
         j.Main().dwFlags = 1u << 11;
         j.Landscape();
       },
       "STPL1;"},
      {"bin 19 position 3 always 3", kStacking, Bin(19),
       [](Job& j) {
         // Position 3 does not depend on paper or orientation: Legal in portrait still gives
         // STPL3.
         j.Main().Staple.wStaple = kStapleReady | 3;
         j.Main().dwFlags = 1u << 11;
         j.Main().Paper.wDestPaperSizeIdx = 1;
       },
       "STPL3;"},
      {"bin 19 stapling bin, stapling off, separation", kStacking, Bin(19),
       [](Job& j) {
         // The on bit is missing, so the stapling bin stacks instead. With the jog flag that is
         // STAK3 with JOG, without it STAK2, as on bin 23 below.
         j.Main().Staple.wStaple = 0x100;
         j.Main().dwFlags = (1u << 11) | kJog;
       },
       "STAK3;JOG;"},
      {"bin 19 bin kind 5", kStacking, Bin(19, 5), nullptr, "STAK2;"},
      {"bin 47 family 13", kStacking, [](Model& m) { m.bins = {{47}}; m.h194 = 13u << 9; }, nullptr, "STAK3;"},
      {"bin 19 other family", kStacking, [](Model& m) { m.bins = {{19}}; m.h194 = 7u << 9; }, nullptr, "MSTK;"},
      {"bin 23 stapling bin without separation", kStacking, Bin(23),
       [](Job& j) { j.Main().Staple.wStaple = 0x100; }, "STAK2;"},
      {"bin 21", kStacking, Bin(21), nullptr, "STAK61;"},
      {"bin 24 jog", kStacking, Bin(24), [](Job& j) { j.Main().dwFlags = kJog; }, "STAK2;JOG;"},
      {"bin 26", kStacking, Bin(26), nullptr, "STAK52;|MSTK1;"},
      {"bin 27 mailbox 5", kStacking, Bin(27), [](Job& j) { j.Main().wMailbox = 4; }, "STAK51;|MSTK5;"},
      {"bin 28 punch ready with jog", kStacking, Bin(28),
       [](Job& j) {
         // On bin 28 JOG is a write of its own and comes before the punch command, unlike on bins
         // 16 and 25.
         j.Main().Punch.wPunch = kPunchReady;
         j.Main().dwFlags = kJog;
       },
       "STAK2;|JOG;|PNCH;"},
      {"bin 33 staple ready", kStacking, Bin(33), [](Job& j) { j.Main().Staple.wStaple = kStapleReady | 2; },
       "STAK3;|STPL50;"},
      {"bin 30 jog", kStacking, Bin(30), [](Job& j) { j.Main().dwFlags = kJog; }, "STAK62;|JOG;"},
      {"bin 31", kStacking, Bin(31), nullptr, "STAK61;"},
      {"bin 34", kStacking, Bin(34), nullptr, "FOLD1;"},
      {"bin 35", kStacking, Bin(35), nullptr, "STAK52;|MSTK1;"},
      {"bin 39 jog and punch", kStacking, Bin(39),
       [](Job& j) {
         // The longest sequence of this table: stack, mailbox, jog and punch, four writes whose
         // order is fixed.
         j.Main().Punch.wPunch = kPunchReady;
         j.Main().dwFlags = kJog;
       },
       "STAK52;|MSTK5;|JOG;|PNCH;"},
      {"bin 44", kStacking, Bin(44), nullptr, "STAK51;|MSTK5;"},
      {"no output-bin record", kStacking, [](Model& m) { m.bins.clear(); }, nullptr, ""},
  });
}

TEST(QuillcodeFinishing, StackingOnReducedVocabularyModels) {
  // Mailboxes are counted from 0 in the settings and from 1 in the command, so 1 gives MSTK2. Bin
  // 6 takes its mailbox from the setting only when bit 12, 0x1000, is set as well; without it this
  // model gets nothing.
  const DWORD r = kReducedVocabulary;
  RunAll({
      {"bin 7 writes nothing", kStacking, Bin(7, 0, 0, r), [](Job& j) { j.Main().dwFlags = kJog; }, ""},
      {"bin 7 with +190 bit 14 is full", kStacking,
       [](Model& m) {
         m.bins = {{7}};
         m.h206 = 1;
         // Bit 14 of h190 lifts the restriction: a model of generation 1 writes STAK3 again, just
         // like a full one.
         m.h190 = 1u << 14;
       },
       nullptr, "STAK3;"},
      {"bin 35: the mailbox only", kStacking, Bin(35, 0, 0, r), nullptr, "MSTK1;"},
      {"bin 44", kStacking, Bin(44, 0, 0, r), nullptr, "MSTK5;"},
      {"bin 6 mailbox", kStacking, Bin(6, 0, 0, r), [](Job& j) { j.Main().wMailbox = 0x1000; }, "MSTK1;"},
      {"bin 6 without mailbox", kStacking, Bin(6, 0, 0, r), nullptr, ""},
      {"bin 8", kStacking, Bin(8, 0, 0, r), nullptr, "CSTK;"},
      {"bin 18 no sorter", kStacking, Bin(18, 0, 0, r), nullptr, ""},
      {"bin 19 plain", kStacking, [](Model& m) { m.bins = {{19}}; m.h206 = 2; m.h194 = 7u << 9; }, nullptr,
       "MSTK;"},
      {"bin 23 stapling bin", kStacking, Bin(23, 0, 0, r), [](Job& j) { j.Main().Staple.wStaple = 0x100; }, ""},
      {"bin 47 kind 4", kStacking, Bin(47, 4, 0, r), nullptr, ""},
      {"bin 26 mailbox 2", kStacking, Bin(26, 0, 0, r), [](Job& j) { j.Main().wMailbox = 1; }, "MSTK2;"},
      {"bin 1", kStacking, Bin(1, 0, 0, r), nullptr, ""},
  });
}

// Positions 5, 6 and 7 map to 52, 53 and 54, and an unlisted position such as 9 gives a bare STPL.
// Position 1 is different: it sends the set size from pageState as a staple count, then FOLD.
TEST(QuillcodeFinishing, Stapling) {
  constexpr Writer w = &CPDLInit::SendQuillcode_STPL;
  // The optional step is captured by value and runs after the staple word is set, so it can still
  // override any setting.
  auto staple = [](WORD s, std::function<void(Job&)> more = nullptr) {
    return [=](Job& j) {
      j.Main().Staple.wStaple = kStapleReady | s;
      if (more) more(j);
    };
  };
  RunAll({
      {"position 1: staple count and fold", w, NoModel, staple(1, [](Job& j) { j.job.pageState[1] = 3; }),
       "STPC3;FOLD;"},
      {"position 2 saddle bin", w, Bin(29), staple(2), "STPL50;"},
      {"position 4 saddle bin", w, Bin(42), staple(4), "STPL51;"},
      {"position 2 A4 portrait", w, NoModel, staple(2), "STPL2;"},
      {"position 2 A4 landscape", w, NoModel, staple(2, [](Job& j) { j.Landscape(); }), "STPL1;"},
      {"position 2 Legal landscape", w, NoModel,
       staple(2, [](Job& j) {
         j.Landscape();
         // Landscape and Legal each swap the two numbers, so together they cancel out: position 2
         // gives STPL2, just as on A4 in portrait.
         j.Main().Paper.wDestPaperSizeIdx = 1;
       }),
       "STPL2;"},
      {"position 4 A4 portrait", w, NoModel, staple(4), "STPL1;"},
      {"position 4 A4 landscape", w, NoModel, staple(4, [](Job& j) { j.Landscape(); }), "STPL2;"},
      {"position 4 Legal portrait", w, NoModel, staple(4, [](Job& j) { j.Main().Paper.wDestPaperSizeIdx = 1; }),
       "STPL2;"},
      {"position 2 on another paper", w, NoModel,
       staple(2, [](Job& j) {
         j.Main().dwPrintSize = 1u << 31;
         // Position 2 writes nothing here, although stapling is ready and the default paper record
         // allows it, so the paper in DEVMODE matters too.
         j.DevMode().dmPaperSize = 100;
       }),
       ""},
      {"position 3 Letter", w, NoModel,
       staple(3, [](Job& j) {
         j.Main().dwPrintSize = (100u << 7) | (100u << 19);
         // 1 is DMPAPER_LETTER and gets STPL3 at position 3. The next case uses 11, DMPAPER_A5,
         // and gets no command at all.
         j.DevMode().dmPaperSize = 1;
       }),
       "STPL3;"},
      {"position 3 A5", w, NoModel,
       staple(3, [](Job& j) {
         j.Main().dwPrintSize = 1u << 31;
         j.DevMode().dmPaperSize = 11;
       }),
       ""},
      {"position 5", w, NoModel, staple(5), "STPL52;"},
      {"position 6", w, NoModel, staple(6), "STPL53;"},
      {"position 7", w, NoModel, staple(7), "STPL54;"},
      {"position 9", w, NoModel, staple(9), "STPL;"},
      {"paper without stapling", w, NoModel, staple(5, [](Job& j) { j.Main().Paper.wDestPaperSizeIdx = 2; }), ""},
      {"no paper record", w, NoModel, staple(5, [](Job& j) { j.Main().Paper.wDestPaperSizeIdx = 7; }), ""},
      {"second staple mode not allowed", w, [](Model& m) { m.papers = {{9, 2100, 2970, 1, 0}}; },
       staple(5, [](Job& j) { j.Main().dwFold2 = 4; }), ""},
      {"second staple mode allowed", w, NoModel, staple(5, [](Job& j) { j.Main().dwFold2 = 4; }), "STPL52;"},
      {"stapling off", w, NoModel, [](Job& j) { j.Main().Staple.wStaple = 0x100 | 5; }, ""},
      {"reduced vocabulary", w, Bin(1, 0, 0, kReducedVocabulary), staple(5), ""},
  });
}

TEST(QuillcodeFinishing, Punching) {
  constexpr Writer w = &CPDLInit::SendQuillcode_PNCH;
  // The second argument is the installed puncher, which decides between commands for the same
  // mode. Mode 2 gives PNCH for puncher 1, PNCH1 for 3, PNCH2 for 2 and nothing for 4. On bin 25
  // puncher 2 gives a bare PNCH as well.
  auto punch = [](WORD m, WORD u = 0) {
    return [=](Job& j) {
      j.Main().Punch.wPunch = kPunchReady | m;
      j.Setup().wFinisherType = u;
    };
  };
  RunAll({
      {"mode 0", w, NoModel, punch(0), "PNCH;"},
      {"mode 2 puncher 1", w, NoModel, punch(2, 1), "PNCH;"},
      {"mode 2 puncher 3", w, NoModel, punch(2, 3), "PNCH1;"},
      {"mode 2 puncher 2 bin 25", w, Bin(25), punch(2, 2), "PNCH;"},
      {"mode 2 puncher 2", w, NoModel, punch(2, 2), "PNCH2;"},
      {"mode 2 puncher 4", w, NoModel, punch(2, 4), ""},
      {"mode 3 bin 25", w, Bin(25), punch(3), "PNCH;"},
      {"mode 3", w, NoModel, punch(3), "PNCH1;"},
      {"mode 4 puncher 4", w, NoModel, punch(4, 4), "PNCH;"},
      {"mode 4", w, NoModel, punch(4, 1), "PNCH2;"},
      {"mode 5 puncher 2", w, NoModel, punch(5, 2), "PNCH52;"},
      {"mode 6", w, NoModel, punch(6, 1), "PNCH61;"},
      {"mode 7", w, NoModel, punch(7), "PNCH71;"},
      {"mode 8", w, NoModel, punch(8), "PNCH51;"},
      {"mode 10", w, NoModel, punch(10), "PNCH71;"},
      {"mode 12", w, NoModel, punch(12), "PNCH62;"},
      {"mode 13", w, NoModel, punch(13), "PNCH72;"},
      {"mode 1", w, NoModel, punch(1), ""},
      {"mode 14", w, NoModel, punch(14), ""},
      {"not ready", w, NoModel, [](Job& j) { j.Main().Punch.wPunch = 0x8000; }, ""},
  });
}

// The counterpart of the Stapling test: this writer is silent on full models and
// SendQuillcode_STPL on reduced ones, so a model gets its staple command from one of them only.
TEST(QuillcodeFinishing, StapleCountOnReducedVocabularyModels) {
  constexpr Writer w = &CPDLInit::SendQuillcode_STPC;
  const auto reduced = Bin(1, 0, 0, kReducedVocabulary);
  RunAll({
      {"position 1, booklet set of 4", w, reduced,
       [](Job& j) {
         j.Main().Staple.wStaple = kStapleReady | 1;
         // At position 1 the count is not taken from the staple word but from the set size in
         // pageState, here 4.
         j.job.pageState[1] = 4;
       },
       "STPC4;"},
      {"position 1, set over the limit", w, reduced, [](Job& j) { j.Main().Staple.wStaple = kStapleReady | 1; },
       ""},
      {"count from +1036", w,
       [](Model& m) {
         m.h206 = 1;
         // Tells the writer to read wStapleCount instead of the upper bits of the staple word. The
         // 7 stored there must not appear in the output.
         m.wOwnStapleCount = 1;
       },
       [](Job& j) {
         j.Main().Staple.wStaple = kStapleReady | 2 | (7u << 10);
         // The count is the low part of this word: 0x105 gives 5, so bit 8 is not part of the
         // number.
         j.Main().wStapleCount = 0x105;
       },
       "STPC5;"},
      {"count from +1036 empty", w,
       [](Model& m) {
         m.h206 = 1;
         m.wOwnStapleCount = 1;
       },
       [](Job& j) { j.Main().Staple.wStaple = kStapleReady | 2 | (7u << 10); }, ""},
      {"count from the staple word", w, reduced,
       [](Job& j) { j.Main().Staple.wStaple = static_cast<WORD>(kStapleReady | 2 | (63u << 10)); }, "STPC63;"},
      {"full vocabulary", w, NoModel, [](Job& j) { j.Main().Staple.wStaple = kStapleReady | 2 | (3u << 10); }, ""},
      {"not ready", w, reduced, [](Job& j) { j.Main().Staple.wStaple = 0x200 | 2 | (3u << 10); }, ""},
  });
}

TEST(QuillcodeFinishing, Booklet) {
  constexpr Writer w = &CPDLInit::SendQuillcode_BKLT;
  // In the flags bit 0 turns the booklet on, the binding starts at bit 2 and the kind is in bits
  // 14 and 15. In the setup bits, bit 0 is the duplex unit, bit 1 the storage option and bit 2 the
  // RAM disk.
  auto booklet = [](WORD flags, DWORD setup) {
    return [=](Job& j) {
      j.Main().Booklet.wFlags = flags;
      j.Setup().dwOptionFlags = setup;
    };
  };
  // A command needs both a way to print two-sided and a place to store the job. A RAM disk is
  // enough for storage (0x5), and bit 16 of h190 replaces the installed duplex unit. Binding 2 and
  // kind 1 have no command.
  RunAll({
      {"binding 0", w, NoModel, booklet(1, 0x3), "BKLT1;"},
      {"binding 1", w, NoModel, booklet(1 | 4, 0x5), "BKLT2;"},
      {"binding 2", w, NoModel, booklet(1 | 8, 0x3), ""},
      {"booklet kind 1", w, NoModel, booklet(1 | 0x4000, 0x3), ""},
      {"booklet kind 2", w, NoModel, booklet(1 | 0x8000, 0x3), "BKLT1;"},
      {"standard duplex unit", w, [](Model& m) { m.h190 = 1u << 16; }, booklet(1, 0x2), "BKLT1;"},
      {"no duplex unit", w, NoModel, booklet(1, 0x2), ""},
      {"no storage option", w, NoModel, booklet(1, 0x1), ""},
      {"booklet off", w, NoModel, booklet(0, 0x3), ""},
  });
}

TEST(QuillcodeFinishing, JobStart) {
  constexpr Writer w = &CPDLInit::SendQuillcodeJobStart;
  // Retention and booklet default to 0, so a case names only what it adds. The retention value
  // goes into dwAltMode, whose bit 30 suppresses JOBT even when collation asks for it.
  auto with = [](DWORD setup, DWORD flags, DWORD retention = 0, WORD booklet = 0) {
    return [=](Job& j) {
      j.Setup().dwOptionFlags = setup;
      j.Main().dwFlags = flags;
      j.Main().JobStorage.dwAltMode = retention;
      j.Main().Booklet.wFlags = booklet;
    };
  };
  RunAll({
      {"RAM disk and collation", w, NoModel, with(4, kPdMainFlagCollate), "JOBT;"},
      {"storage, no retention, collation", w, NoModel, with(2, kPdMainFlagCollate), "JOBT;"},
      {"storage with retention", w, NoModel, with(2, kPdMainFlagCollate, 1u << 30), ""},
      {"booklet with storage", w, NoModel, with(2, 0, 0, 1), "JOBT;"},
      {"booklet kind 1", w, NoModel, with(2, 0, 0, 0x4001), ""},
      {"device sorts collated copies", w, [](Model& m) { m.h198 = 1u << 18; },
       [](Job& j) {
         j.DevMode().dmCollate = 1;
         // Bit 18 of h198 stands for a device that sorts by itself, so no option from setup is
         // needed. Without DM_COLLATE the dmCollate value is ignored and nothing is sent, as the
         // next case shows.
         j.DevMode().dmFields |= DM_COLLATE;
       },
       "JOBT;"},
      {"DEVMODE collation without DM_COLLATE", w, [](Model& m) { m.h198 = 1u << 18; },
       [](Job& j) { j.DevMode().dmCollate = 1; }, ""},
      {"nothing asks for it", w, NoModel, with(4, 0), ""},
      {"model generation 2", w, [](Model& m) { m.h206 = 2; }, with(4, kPdMainFlagCollate), ""},
  });
}

// The job-storage command, with the clock fixed at 2026-03-04 05:06 local.
class QuillcodeJobStorage : public ::testing::Test {
 protected:
  // The command ends with the local date and time to the minute, so without a fixed clock the
  // expected texts would go stale at once.
  void SetUp() override {
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 3;
    st.wDay = 4;
    st.wHour = 5;
    st.wMinute = 6;
    FILETIME ft{};
    // The day of the week may stay 0, because SystemTimeToFileTime ignores it.
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    // An offset of zero makes local time equal to the system time set next, so the hour 5 appears
    // as 05 on any machine.
    zv::clock::SetLocalOffsetMinutes(0);
    // FILETIME comes in two 32-bit halves. The high half is widened before the shift, as shifting
    // a 32-bit value by 32 would be undefined.
    zv::clock::SetSystemTime((uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime);
  }
  // Removes the fixed offset again, so that tests run later in the same process do not inherit it.
  void TearDown() override { zv::clock::SetLocalOffsetMinutes(std::nullopt); }

  // As a member it is built before SetUp and destroyed after TearDown, so the manual clock covers
  // the whole test.
  zv::clock::ScopedManualClock clock_;
};

// Storage mode r with retention on and the storage option installed.
void Stored(Job& j, DWORD r, const char* user = "alice") {
  j.Setup().dwOptionFlags = 2;
  // Bit 30 turns retention on and the mode sits in the low bits: mode 5 becomes 0x40000005.
  // Without the bit the mode is ignored.
  j.Main().JobStorage.dwAltMode = (1u << 30) | r;
  // Copies without a length check, so the name has to fit the field. A test that wants an
  // unterminated field has to fill it after this call.
  std::strcpy(j.Setup().szUserName, user);
  j.DevMode().dmCopies = 2;
}

void CustomName(Job& j, const std::string& name) {
  j.Main().JobName.bCustomJobName = 1;
  // Takes at most 80 bytes and adds no terminator, so a shorter name relies on the field holding
  // zeros beforehand.
  std::memcpy(j.Main().JobName.szCustomJobName, name.data(), std::min<size_t>(name.size(), 80));
}

constexpr Writer kJobs = &CPDLInit::SendQuillcode_JOBS;

// The numbers after JOBS are, in order: 1 for mode 5, 2 for mode 6 or 0 for mere sorting; the
// copies; the barcode output, 0 for the first page, 1 for all and 2 for none; the barcode
// position; and, for stored jobs, a 0. Name, user and date follow in quotes.
TEST_F(QuillcodeJobStorage, CommandsFromSettings) {
  // Letters, digits and four more letters: 26 + 10 + 4 = 40 bytes. The first 30 are sent, which
  // ends the name at the digit 3.
  const std::string name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  // The job keeps only a pointer to the document name, so the text has to outlive the settings
  // step. A static variable does, and the lambdas can use it without capturing it.
  static std::u16string doc;
  RunAll({
      {"sorting in the device", kJobs, NoModel,
       [](Job& j) {
         j.Setup().dwOptionFlags = 4;
         j.DevMode().dmCollate = 1;
         j.DevMode().dmFields |= DM_COLLATE;
         j.DevMode().dmCopies = 3;
         // Bit 0 is not set, so the output stays 2 for no barcode, yet position 5 is still
         // reported.
         j.Main().Barcode.dwFlags = 5u << 3;
       },
       "JOBS0,3,2,5;"},
      {"booklet sorting", kJobs, NoModel,
       [](Job& j) {
         j.Setup().dwOptionFlags = 2;
         j.Main().Booklet.wFlags = 1;
         // A booklet asks for sorting by itself: a single copy without collation still gets the
         // command.
         j.DevMode().dmCopies = 1;
       },
       "JOBS0,1,2,0;"},
      {"mode 5, own name of 40 bytes", kJobs, NoModel,
       [&](Job& j) {
         Stored(j, 5);
         CustomName(j, name40);
       },
       "JOBS1,2,2,0,0,\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\",\"alice\",\" 03/04/2026 05:06\";"},
      {"mode 6, barcode in landscape at position 7 with its identifier", kJobs, NoModel,
       [](Job& j) {
         Stored(j, 6);
         CustomName(j, "Q1");
         // 1 + 2 + 4 + 56 = 63. Bit 1 gives output 1 for all pages. Landscape turns position 7
         // into 1, and bit 2 adds 128, which makes 129.
         j.Main().Barcode.dwFlags = 1 | 2 | 4 | (7u << 3);
         j.Landscape();
       },
       "JOBS2,2,1,129,0,\"Q1\",\"alice\",\" 03/04/2026 05:06\";"},
      {"barcode first page only in portrait", kJobs, NoModel,
       [](Job& j) {
         Stored(j, 5);
         // Without bit 1 the output is 0, and in portrait the position stays 7.
         j.Main().Barcode.dwFlags = 1 | (7u << 3);
       },
       "JOBS1,2,0,7,0,\"\",\"alice\",\" 03/04/2026 05:06\";"},
      {"empty own name takes the stored job name", kJobs, NoModel,
       [](Job& j) {
         Stored(j, 5);
         // The flag is set but the name field is empty, so the writer goes on to the longer stored
         // name.
         j.Main().JobName.bCustomJobName = 1;
         std::strcpy(j.Main().JobNameEx.szCustomJobNameEx, "Stored name");
       },
       "JOBS1,2,2,0,0,\"Stored name\",\"alice\",\" 03/04/2026 05:06\";"},
      {"second user name", kJobs, NoModel,
       [](Job& j) {
         Stored(j, 5);
         std::strcpy(j.Setup().szDepartment, "sales");
         // Bit 22 replaces the user name with the department text, although both fields are
         // filled.
         j.Main().dwJobRetention = 1u << 22;
       },
       "JOBS1,2,2,0,0,\"\",\"sales\",\" 03/04/2026 05:06\";"},
      {"document name", kJobs, NoModel,
       [](Job& j) {
         Stored(j, 5);
         doc = u"Quarterly report";
         // Used only because the job has no custom name.
         j.job.pszDocumentName = doc.data();
       },
       "JOBS1,2,2,0,0,\"Quarterly report\",\"alice\",\" 03/04/2026 05:06\";"},
      {"document name over 30 bytes is dropped", kJobs, NoModel,
       [](Job& j) {
         Stored(j, 5);
         doc = u"A document name of 31 bytes...";
         // The literal has 30 characters, and this one makes 31. A document name that is too long
         // is left out altogether, whereas a name of the user's own is cut.
         doc += u"!";
         j.job.pszDocumentName = doc.data();
       },
       "JOBS1,2,2,0,0,\"\",\"alice\",\" 03/04/2026 05:06\";"},
      {"mode 7 hands over to the box storage", kJobs, NoModel, [](Job& j) { Stored(j, 7); }, ""},
      {"mode 4", kJobs, NoModel, [](Job& j) { Stored(j, 4); }, ""},
      {"retention off", kJobs, NoModel,
       [](Job& j) {
         Stored(j, 5);
         // Mode 5 without bit 30: the mode number alone does not store a job.
         j.Main().JobStorage.dwAltMode = 5;
       },
       ""},
      {"storage handled elsewhere", kJobs, NoModel,
       [](Job& j) {
         Stored(j, 5);
         // The same bit switches on the "@PJL SET HOLD" lines in pjl_job_lines_test.cpp. This
         // writer stays silent then, so a job is not stored by two commands at once.
         j.Main().dwJobRetention = 1u << 20;
       },
       ""},
      {"reduced vocabulary", kJobs, Bin(1, 0, 0, kReducedVocabulary), [](Job& j) { Stored(j, 5); }, ""},
      {"no output bin", kJobs, Bin(0), [](Job& j) { Stored(j, 5); }, ""},
  });
}

TEST_F(QuillcodeJobStorage, HostileTextsStayInsideTheirQuotes) {
  // The command has no escape: quotes, semicolons and control bytes go;
  // everything else is sent as it is.
  const std::string hostile = "a\"b;c\r\nd\\e\x1b" "f";
  Model model;
  Job j;
  j.Load(model);
  // The same text goes in as user name and as job name, since both end up between quotes in the
  // command.
  Stored(j, 5, hostile.c_str());
  CustomName(j, hostile);
  j.init.SendQuillcode_JOBS(&j.job);
  // Of the 12 bytes the quote, the semicolon, CR, LF and ESC are dropped, which leaves the seven
  // in abcd\ef. The backslash stays because it has no special meaning here.
  EXPECT_EQ(j.Writes(), "JOBS1,2,2,0,0,\"abcd\\ef\",\"abcd\\ef\",\" 03/04/2026 05:06\";");

  // Unterminated fields are read within their widths.
  Job k;
  k.Load(model);
  Stored(k, 6);
  k.Main().JobName.bCustomJobName = 1;
  // Filled to the last byte, after Stored and with szCustomJobName left empty, so this field is
  // the one that supplies the name.
  std::memset(k.Main().JobNameEx.szCustomJobNameEx, 'N', sizeof(k.Main().JobNameEx.szCustomJobNameEx));
  std::memset(k.Setup().szUserName, 'U', sizeof(k.Setup().szUserName));
  // The department is not selected, so a single D in the output would mean that reading ran past
  // the user name.
  std::memset(k.Setup().szDepartment, 'D', sizeof(k.Setup().szDepartment));
  k.init.SendQuillcode_JOBS(&k.job);
  EXPECT_EQ(k.Writes(), "JOBS2,2,2,0,0,\"" + std::string(30, 'N') + "\",\"" + std::string(259, 'U') +
                            "\",\" 03/04/2026 05:06\";");
}

// A name of the user's own is cut to 30 bytes, never inside a character.
TEST_F(QuillcodeJobStorage, OwnNamesAreCutBetweenCharacters) {
  const std::string tail = " 03/04/2026 05:06\";";
  // Each name puts a character across or right at the 30-byte limit. In code page 1252 the byte E9
  // is a whole character, so 29 + 1 fits. In 932 the pair 82 A0 after 29 letters would end at byte
  // 31 and is dropped whole, but after 28 letters it fits.
  const struct {
    const char* acp;
    // This name is UTF-8 whatever the code page is. Under 1252 the byte C3 alone would pass as a
    // character, yet the expected text drops both bytes of C3 A9.
    bool bStored;  // the UTF-8 name at +4356 instead of +160
    std::string name;
    std::string sent;
  } cases[] = {
      {"1252", false, std::string(29, 'a') + "\xe9\xe9", std::string(29, 'a') + "\xe9"},
      {"932", false, std::string(29, 'a') + "\x82\xa0", std::string(29, 'a')},
      {"932", false, std::string(28, 'a') + "\x82\xa0z", std::string(28, 'a') + "\x82\xa0"},
      {"1252", true, std::string(29, 'a') + "\xc3\xa9", std::string(29, 'a')},
      {"1252", true, std::string(27, 'a') + "\xe2\x82\xac!", std::string(27, 'a') + "\xe2\x82\xac"},
  };
  for (const auto& c : cases) {
    // The setting is bound to one pass of the loop, so each case runs under its own code page.
    zv::settings::ScopedSetting acp("AnsiCodePage", c.acp);
    Job j;
    j.Load(Model{});
    Stored(j, 5, "u");
    j.Main().JobName.bCustomJobName = 1;
    // The longest name here has 31 bytes and needs 32 with its terminator, well within the 80
    // bytes that CustomName allows for the first field.
    std::strcpy(c.bStored ? j.Main().JobNameEx.szCustomJobNameEx : j.Main().JobName.szCustomJobName,
                c.name.c_str());
    j.init.SendQuillcode_JOBS(&j.job);
    EXPECT_EQ(j.Writes(), "JOBS1,2,2,0,0,\"" + c.sent + "\",\"u\",\"" + tail) << c.acp << " " << c.name;
  }
}

// Every writer of this family stays silent when the command language is
// off: by the machine-wide switch or by the model.
TEST(QuillcodeFinishing, GateClosedWritesNothing) {
  // The order of this list fixes the order of the commands expected in the last pass.
  const Writer writers[] = {kStacking,
                            &CPDLInit::SendQuillcode_STPL,
                            &CPDLInit::SendQuillcode_PNCH,
                            &CPDLInit::SendQuillcode_STPC,
                            &CPDLInit::SendQuillcode_BKLT,
                            &CPDLInit::SendQuillcodeJobStart,
                            kJobs};
  // Pass 0 closes the gate by the registry, pass 1 by the model, and pass 2 leaves it open. The
  // last one proves that the silence before it comes from the gate and not from settings that ask
  // for nothing.
  for (int closed = 0; closed < 3; ++closed) {
    Model model;
    model.bins = {{16}};
    if (closed == 1) model.h214 = 1u << 6;
    Job j;
    j.Load(model);
    // Four zero bytes are a DWORD of 0, which switches the command language off for the machine.
    if (closed == 0) j.job.registry["SOFTWARE\\Morvade Quel\\Shared Files|IsQuillcode"] = std::string(4, '\0');
    j.Main().Staple.wStaple = kStapleReady | 5;
    j.Main().Punch.wPunch = kPunchReady;
    j.Main().Booklet.wFlags = 1;
    // Duplex unit, storage option and RAM disk together, so that the booklet, job-start and
    // job-storage writers all find what they need.
    j.Setup().dwOptionFlags = 0x7;
    j.DevMode().dmCollate = 1;
    j.DevMode().dmFields |= DM_COLLATE;
    j.DevMode().dmCopies = 1;
    for (Writer w : writers) (j.init.*w)(&j.job);
    // The stacking writer alone gives the first three commands, which is why STPL52 and PNCH
    // appear twice. The staple-count writer adds nothing, because this model has the full
    // vocabulary.
    if (closed == 2) {
      // The same settings with the gate open write every command.
      EXPECT_EQ(j.Writes(), "STAK3;|PNCH;|STPL52;|STPL52;|PNCH;|BKLT1;|JOBT;|JOBS0,1,2,0;");
    } else {
      EXPECT_EQ(j.Writes(), "") << closed;
    }
  }
}

}  // namespace
