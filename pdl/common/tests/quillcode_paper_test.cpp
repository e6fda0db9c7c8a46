// The paper source, size, custom-size, media-type and register-offset
// commands: from settings to the exact bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model_flag_words_support.h"
#include "quillcode_fixture.h"
#include "tiling_poster.h"

namespace {

using qctest::Job;
using qctest::Model;

// One row of a table test. `model` edits a default Model before it is loaded, `settings` edits the
// loaded job, and `expected` is the complete output, with several writes joined by '|'. An empty
// `expected` means the writer must send nothing.
struct Case {
  const char* name;
  std::function<void(Model&)> model;
  // May be null, in which case the job keeps what Load() set up; `model` has no such check and
  // must be callable.
  std::function<void(Job&)> settings;
  const char* expected;
};

// Stands in for "default model": RunAll calls `model` unchecked, and an empty std::function would
// throw there.
void NoModel(Model&) {}

// Runs a writer over every case; the writer is called with the loaded job.
void RunAll(const std::vector<Case>& cases, const std::function<void(Job&)>& write) {
  // A fresh Model and Job for each row keep settings from leaking into the next. The order
  // matters: the model must be edited before Load() copies it into the image, and the settings
  // must follow, because Load() installs the DEVMODE they change.
  for (const Case& c : cases) {
    Model model;
    c.model(model);
    Job job;
    job.Load(model);
    if (c.settings) c.settings(job);
    write(job);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the case name
    // tells which row failed.
    EXPECT_EQ(job.Writes(), c.expected) << c.name;
  }
}

// Model header words of a model of generation g and model number n (the
// number held in the word at +250).
std::function<void(Model&)> Generation(DWORD g, WORD n, std::function<void(Model&)> more = nullptr) {
  // Captures by value because the returned function outlives this call's parameters. `more` runs
  // last, so it can override the words set here.
  return [=](Model& m) {
    mdtest::SetDeviceClass(m, g);
    mdtest::SetFlag(m, model_header::kSeriesFromModelNumber);
    m.wModelNumber = n;
    if (more) more(m);
  };
}

std::function<void(Job&)> Source(SHORT s) {
  // Changes the DEVMODE of a loaded job, so it belongs in the settings column, after Load() has
  // installed that DEVMODE.
  return [=](Job& j) { j.DevMode().dmDefaultSource = s; };
}

TEST(QuillcodePaper, PaperSource) {
  // With this bit the same source yields another command and another number: source 7 gives
  // PSRC100 without it and CASS1 with it.
  const auto cassette = [](Model& m) { m.h198 = 1u << 17; };
  // Puts 12 into the field that starts at bit 7 of this word. Source 258 then gives PSRC4 instead
  // of PSRC5.
  const auto code12 = [](Model& m) { m.h202 = 12u << 7; };
  // In the last rows source 3 has a command record of its own. With wPdl 2 nothing is written;
  // with wPdl 4 the value 0x1207 comes out as 7, so its upper byte 0x12 does not reach the output.
  // A text entry gives 0, not the "T1" that Load() stores for it.
  RunAll(
      {
          {"upper tray", NoModel, Source(1), "PSRC1;"},
          {"lower tray", NoModel, Source(2), "PSRC3;"},
          {"manual feed", NoModel, Source(4), "PSRC0;"},
          {"envelope", NoModel, Source(5), "PSRC99;"},
          {"unlisted", NoModel, Source(7), "PSRC100;"},
          {"258", NoModel, Source(258), "PSRC5;"},
          {"258 on model code 12", code12, Source(258), "PSRC4;"},
          {"259 on model code 12", code12, Source(259), "PSRC4;"},
          {"261 on a class-2 family 39", Generation(2, 39), Source(261), "PSRC5;"},
          {"267 on a class-3 family 65", Generation(3, 65), Source(267), "PSRC5;"},
          {"261 on a generation-1 model 46", Generation(1, 46), Source(261), "PSRC5;"},
          {"261 elsewhere", Generation(2, 40), Source(261), "PSRC6;"},
          {"280", NoModel, Source(280), "PSRC13;"},
          {"cassette numbering, unlisted", cassette, Source(7), "CASS1;"},
          {"cassette numbering, manual feed", cassette, Source(4), "CASS0;"},
          {"cassette numbering, envelope", cassette, Source(5), "CASS4;"},
          {"cassette numbering, lower tray", cassette, Source(2), "CASS3;"},
          {"a source command of its own", [](Model& m) { m.sourceCommands = {{2, 3, 1}}; }, Source(3), ""},
          {"the model's device number", [](Model& m) { m.sourceCommands = {{4, 3, 0x1207}}; }, Source(3),
           "PSRC7;"},
          {"the model's text entry", [](Model& m) { m.sourceCommands = {{4, 3, MD_PDL_COMMAND_STRING}}; },
           Source(3), "PSRC0;"},
          {"reassignment without a table keeps the source", NoModel,
           [](Job& j) {
             // Source 2 gives PSRC3 in the plain "lower tray" row too, so setting bit 8 of the
             // option flags must not change the result by itself.
             j.DevMode().dmDefaultSource = 2;
             j.Setup().dwOptionFlags = 1u << 8;
           },
           "PSRC3;"},
      },
      [](Job& j) { j.init.SendQuillcode_PSRC(&j.job); });
}

TEST(QuillcodePaper, SourceWriterReturnsTheWrite) {
  // The return value tells whether a command went out: source 1 has no record and is written,
  // source 3 matches the record's key and is suppressed. Both calls share one job, so the final
  // string also proves that the second call added nothing.
  Model model;
  model.sourceCommands = {{2, 3, 1}};
  Job j;
  j.Load(model);
  j.DevMode().dmDefaultSource = 1;
  EXPECT_TRUE(j.init.SendQuillcode_PSRC(&j.job));
  j.DevMode().dmDefaultSource = 3;
  EXPECT_FALSE(j.init.SendQuillcode_PSRC(&j.job));
  EXPECT_EQ(j.Writes(), "PSRC1;");
}

TEST(QuillcodePaper, SpecialPageSource) {
  const auto special = [](bool bInsert) {
    return [=](Job& j) { j.init.SendQuillcode_PSRC_Special(&j.job, bInsert); };
  };
  // The page sources are stored shifted left by one, with bit 0 separate: the cover holds 7 for
  // source 3, the interleave 8 for source 4 and the insert 3 for source 1. Different sources show
  // by the number written which of the pages was used.
  const auto pages = [](DWORD cover, DWORD interleave) {
    return [=](Job& j) {
      j.Main().Cover.dwFlags = cover;
      j.Main().Cover.wSource = 3 << 1 | 1;
      j.Main().Interleave.dwFlags = interleave;
      j.Main().Interleave.wSource = 4 << 1;
      j.Main().Insert.wSource = 1 << 1 | 1;
    };
  };
  // With both flags set the result is PSRC0, from interleave source 4, not the cover's PSRC2. The
  // last row sets the bit that turns ordinary sources into CASS commands and still expects PSRC.
  RunAll({{"cover", NoModel, pages(1, 0), "PSRC2;"},
          {"transparency interleave wins", NoModel, pages(1, 1), "PSRC0;"},
          {"none", NoModel, pages(0, 0), "PSRC100;"},
          {"cassette numbering does not apply", [](Model& m) { m.h198 = 1u << 17; }, pages(1, 0), "PSRC2;"}},
         special(false));
  // The cover and interleave flags are on here, yet neither PSRC2 nor PSRC0 may appear: the insert
  // call looks at the insert's source. Source 1 gives 100 here, although the ordinary writer turns
  // it into PSRC1.
  RunAll({{"insert source 1 gives 100", NoModel, pages(1, 1), "PSRC100;"}}, special(true));
}

std::function<void(Job&)> PaperCode(SHORT p, std::function<void(Job&)> more = nullptr) {
  // Bit 31 of dwPrintSize makes the writer take the size from the DEVMODE; without it the output
  // paper record decides, and the code set here would have no effect.
  return [=](Job& j) {
    j.Main().dwPrintSize = 1u << 31;
    j.DevMode().dmPaperSize = p;
    if (more) more(j);
  };
}

TEST(QuillcodePaper, PaperSize) {
  // The bit that moves A3 and B4 to other numbers: paper code 8 gives SPSZ10 with it and SPSZ8
  // without.
  const auto a3Model = [](Model& m) { m.h194 = 1u << 19; };
  const auto newer = Generation(3, 51);
  // The output paper index counts through the model's default papers, codes 9, 5 and 8: index 1 is
  // code 5 and gives 7, while index 9 lies past the three records and gives the custom number 19.
  // Generation alone does not settle the newer codes: 73 gives 46 on model 51 but 19 on model 53,
  // both of generation 3.
  RunAll(
      {
          {"A4 from the output paper record", NoModel, nullptr, "SPSZ8;"},
          {"Legal from the output paper record", NoModel, [](Job& j) { j.Main().Paper.wDestPaperSizeIdx = 1; },
           "SPSZ7;"},
          {"no output paper record: custom", NoModel, [](Job& j) { j.Main().Paper.wDestPaperSizeIdx = 9; },
           "SPSZ19;"},
          {"A3 on an A3 model", a3Model, PaperCode(8), "SPSZ10;"},
          {"A3 forced to 8 by policy", a3Model, PaperCode(8, [](Job& j) { j.Main().Vqpm.dwPolicyFlags = 4; }),
           "SPSZ8;"},
          {"A3 on an A4 model", NoModel, PaperCode(8), "SPSZ8;"},
          {"B4 on an A3 model", a3Model, PaperCode(12), "SPSZ11;"},
          {"270 with a second number", NoModel, PaperCode(270), "SPSZ10,7;"},
          {"277", NoModel, PaperCode(277), "SPSZ9,6;"},
          {"unlisted 100", NoModel, PaperCode(100), "SPSZ8;"},
          {"unlisted 600", NoModel, PaperCode(600), "SPSZ19;"},
          {"73 on a newer model", newer, PaperCode(73), "SPSZ46;"},
          {"73 on model 53", Generation(3, 53), PaperCode(73), "SPSZ19;"},
          {"540 on generation 2", Generation(2, 70), PaperCode(540), "SPSZ19;"},
          {"540 on a newer model", newer, PaperCode(540), "SPSZ47;"},
          {"291 on a named model", NoModel, PaperCode(291), "SPSZ19;"},
          {"fit percentages of 100 take the DEVMODE", NoModel,
           [](Job& j) {
             // Two percentages packed at bits 7 and 19, with bit 31 clear. Paper code 1 must still
             // be taken from the DEVMODE and give 6; the output paper record would have given 8.
             j.Main().dwPrintSize = (100u << 7) | (100u << 19);
             j.DevMode().dmPaperSize = 1;
           },
           "SPSZ6;"},
      },
      [](Job& j) { j.init.SendQuillcode_SPSZ(&j.job); });
}

TEST(QuillcodePaper, PosterTilingForcesA3) {
  Model model;
  model.h194 = 1u << 19;
  Job j;
  j.Load(model);
  CTilingPoster poster;
  j.job.pPoster = &poster;
  // Two in both halves leaves the A4 number 8; three in the upper half gives 10, the number of A3
  // on this model. The writer reads the tiling on each call, so the poster can be changed between
  // them.
  poster.dwTiling = 0x00020002;
  EXPECT_TRUE(j.init.SendQuillcode_SPSZ(&j.job));
  poster.dwTiling = 0x00030002;
  j.init.SendQuillcode_SPSZ(&j.job);
  EXPECT_EQ(j.Writes(), "SPSZ8;|SPSZ10;");
}

// Custom size in pdMain: unit word, width, length of the application
// paper (+272) and of the output paper (+320).
std::function<void(Job&)> Custom(bool bApplication, DWORD unit, DWORD w, DWORD l, SHORT code = 256) {
  return [=](Job& j) {
    PDMAIN& m = j.Main();
    if (bApplication) {
      m.dwPrintSize = 1u << 31;
      j.DevMode().dmPaperSize = code;
      m.CustomPaper = {};
      m.CustomPaper.dwUnit = unit;
      m.CustomPaper.dwWidth = w;
      m.CustomPaper.dwLength = l;
      m.DestCustomPaper.dwUnit = unit ? 0 : 2;  // the other paper's unit must not count
    } else {
      // Past the three default paper records, so the size has to come from DestCustomPaper.
      m.Paper.wDestPaperSizeIdx = 9;
      m.DestCustomPaper.dwUnit = unit;
      m.DestCustomPaper.dwWidth = static_cast<LONG>(w);
      m.DestCustomPaper.dwLength = static_cast<LONG>(l);
    }
  };
}

TEST(QuillcodePaper, CustomSize) {
  // Replaces the paper list with a single record of 100.0 by 148.0 mm, so the unchanged output
  // paper index finds it. Generation() returns a function, hence the second pair of parentheses.
  const auto listed = [](WORD code, bool bNewer = false) {
    return [=](Model& m) {
      m.papers = {{code, 1000, 1480}};
      if (bNewer) Generation(3, 52)(m);
    };
  };
  // Sets the unit alone, because the dimensions in these rows come from the paper record.
  const auto output = [](DWORD unit) {
    return [=](Job& j) { j.Main().DestCustomPaper.dwUnit = unit; };
  };
  // Units 1 and 2 count tenths of a millimetre, so 2100 prints as 210.00; unit 0 counts
  // thousandths of an inch, so 8500 prints as 8.50. Code 73 adds 60 mm to the record's length: 148
  // becomes 208.00, or 8.19 inches. Code 288 keeps its 148.00.
  RunAll(
      {
          {"millimetres", NoModel, Custom(true, 2, 2100, 2970), "SCSZ 210.00,297.00,m;"},
          {"inches", NoModel, Custom(true, 0, 8500, 11000), "SCSZ 8.50,11.00,i;"},
          {"driver's custom code", NoModel, Custom(true, 2, 1234, 5678, 541), "SCSZ 123.40,567.80,m;"},
          {"codes above 541 count as custom", NoModel, Custom(true, 2, 1000, 1000, 600), "SCSZ 100.00,100.00,m;"},
          {"a standard size writes nothing", NoModel, Custom(true, 2, 2100, 2970, 9), ""},
          {"output paper without a record", NoModel, Custom(false, 1, 1480, 2100), "SCSZ 148.00,210.00,m;"},
          {"output paper of a listed size", NoModel, nullptr, ""},
          {"long size 73 from its record, millimetres", listed(73), output(2), "SCSZ 100.00,208.00,m;"},
          {"long size 73 from its record, inches", listed(73), output(0), "SCSZ 3.94,8.19,i;"},
          {"size 288 from its record", listed(288), output(2), "SCSZ 100.00,148.00,m;"},
          {"73 on a newer model is known by code", listed(73, true), output(2), ""},
          {"288 on a newer model still custom", listed(288, true), output(2), "SCSZ 100.00,148.00,m;"},
          {"application code 73 on a newer model", Generation(3, 52), Custom(true, 2, 1000, 1000, 73), ""},
          {"application code 73 on an older model", NoModel, Custom(true, 2, 1000, 1000, 73),
           "SCSZ 100.00,100.00,m;"},
      },
      [](Job& j) { j.init.SendQuillcode_SCSZ(&j.job); });
}

std::function<void(Job&)> MediaType(DWORD t, std::function<void(Job&)> more = nullptr) {
  return [=](Job& j) {
    j.DevMode().dmMediaType = t;
    if (more) more(j);
  };
}

TEST(QuillcodePaper, MediaType) {
  const auto unspecified = [](Model& m) { m.h210 = 1u << 27; };
  const auto covers = [](Job& j) { j.Main().Cover.dwFlags = 1; };
  // The numbers follow no single offset: 265 gives 13 but 266 gives 21. The default model records
  // type 1 alone, yet type 2 is written as MTYP2, so the type need not match a record; with no
  // record at all nothing is written.
  RunAll(
      {
          {"plain", NoModel, MediaType(1), "MTYP1;"},
          {"257", NoModel, MediaType(257), "MTYP5;"},
          {"258", NoModel, MediaType(258), "MTYP6;"},
          {"265", NoModel, MediaType(265), "MTYP13;"},
          {"266", NoModel, MediaType(266), "MTYP21;"},
          {"273", NoModel, MediaType(273), "MTYP28;"},
          {"274", NoModel, MediaType(274), "MTYP18;"},
          {"276", NoModel, MediaType(276), "MTYP4;"},
          {"277", NoModel, MediaType(277), "MTYP3;"},
          {"285", NoModel, MediaType(285), "MTYP0;"},
          {"289", NoModel, MediaType(289), "MTYP17;"},
          {"290", NoModel, MediaType(290), "MTYP99;"},
          {"unlisted", NoModel, MediaType(500), "MTYP0;"},
          {"unlisted with UNSPECIFIED", unspecified, MediaType(500), "MTYP99;"},
          {"covers make it 0", NoModel, MediaType(2, covers), "MTYP0;"},
          {"page inserts make it 0", NoModel, MediaType(2, [](Job& j) { j.Main().Insert.dwFlags = 1; }), "MTYP0;"},
          {"interleave makes it 0", NoModel, MediaType(2, [](Job& j) { j.Main().Interleave.dwFlags = 1; }),
           "MTYP0;"},
          {"a zero type omitted", NoModel,
           MediaType(2,
                     [&](Job& j) {
                       // The cover flag turns type 2 into 0, and the option value 4 then drops the
                       // zero. The next row sets the same option without a cover and still expects
                       // MTYP2.
                       covers(j);
                       j.Setup().dwPclXlOptionsEx = 4;
                     }),
           ""},
          {"a non-zero type not omitted", NoModel, MediaType(2, [](Job& j) { j.Setup().dwPclXlOptionsEx = 4; }),
           "MTYP2;"},
          {"no media-type record", [](Model& m) { m.nMediaTypes = 0; }, MediaType(2), ""},
      },
      [](Job& j) { j.init.SendQuillcode_MTYP(&j.job); });
}

TEST(QuillcodePaper, RegisterOffsetInInches) {
  // The arguments are millimetres and the output is inches with two decimals: 60 / 25.4 = 2.362
  // prints as 2.36, and the sign is kept.
  Job j;
  j.Load(Model{});
  j.init.SendQuillcode_RGST(&j.job, 0, 60);
  j.init.SendQuillcode_RGST(&j.job, 0, -60);
  j.init.SendQuillcode_RGST(&j.job, 25.4f, 12.7f);
  EXPECT_EQ(j.Writes(), "RGST 0.00,2.36;|RGST 0.00,-2.36;|RGST 1.00,0.50;");
  EXPECT_FLOAT_EQ(CPDLInit::MillimetresToInches(60), 60 / 25.4f);
}

// The machine-wide switch and the model's bit close the gate; in the
// universal driver only its own-device value decides.
TEST(QuillcodePaper, Gate) {
  // Calls six writers in a row, so a single string shows whether the gate holds for all of them.
  const auto writeAll = [](Job& j) {
    j.init.SendQuillcode_PSRC(&j.job);
    j.init.SendQuillcode_PSRC_Special(&j.job, false);
    j.init.SendQuillcode_SPSZ(&j.job);
    j.init.SendQuillcode_SCSZ(&j.job);
    j.init.SendQuillcode_MTYP(&j.job);
    j.init.SendQuillcode_RGST(&j.job, 0, 60);
  };
  // Gives every writer something to send while the gate is open. The custom paper matters: with a
  // standard size SCSZ would be silent anyway, and a closed gate would prove nothing about it.
  const auto customPaper = [](Job& j) {
    j.DevMode().dmDefaultSource = 1;
    j.DevMode().dmMediaType = 1;
    Custom(true, 2, 1000, 1000)(j);
  };
  const char* all = "PSRC1;|PSRC100;|SPSZ19;|SCSZ 100.00,100.00,m;|MTYP1;|RGST 0.00,2.36;";
  RunAll(
      {
          {"open", NoModel, customPaper, all},
          {"switched off", NoModel,
           [&](Job& j) {
             customPaper(j);
             // The count constructor is needed for four zero bytes; a plain literal would end at
             // its first NUL and leave the value empty.
             j.job.registry["SOFTWARE\\Morvade Quel\\Shared Files|IsQuillcode"] = std::string(4, '\0');
           },
           ""},
          {"switched on", NoModel,
           [&](Job& j) {
             customPaper(j);
             // The explicit length keeps the three zero bytes after the 1, which together form a
             // little-endian DWORD of 1. The "open" row sets no value at all and expects the same
             // output.
             j.job.registry["SOFTWARE\\Morvade Quel\\Shared Files|IsQuillcode"] = std::string("\1\0\0\0", 4);
           },
           all},
          {"no command language on the model", [](Model& m) { m.h214 = 1u << 6; }, customPaper, ""},
          {"universal driver, not its own device", [](Model& m) { m.h214 = 0; },
           [&](Job& j) {
             // The h214 word is zero in the default model as well, so this row differs from "open"
             // by the universal driver flag, and that must be enough to silence all the writers.
             customPaper(j);
             j.job.printerData.SetUniversalDriverFlag(1);
           },
           ""},
      },
      writeAll);
}

}  // namespace
