/*
 * Runs CPDLInit's command writers against an in-memory test job and compares the exact text they
 * write, or the lack of it, with literal strings. A Rig builds the model header, the DEVMODE and
 * the setup record a writer reads; a case's settings callback then changes them, the writer runs
 * on the job, and Take yields the text. Further tests cover the switch that silences the writers,
 * universal-driver mode, the model queries, the plug-in hook and the print management comments.
 * The order is fixed throughout: header, DEVMODE, setup and registry values must be in place
 * before the call under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "../../../framework/tests/model_flag_words_support.h"
#include "framework/feature_set_api.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "command_writer_list.h"
#include "pdl/pdl_init.h"
#include "test_plugin_wrapper.h"
#include "test_print_job.h"

namespace {

// Prefix of the keys in the job's registry map. The value name is appended straight after the
// trailing bar, so a changed prefix leaves the switches unfound, and a missing switch counts as
// on.
constexpr char kSwitchKey[] = "SOFTWARE\\Morvade Quel\\Shared Files|";

// Yields the four raw bytes of the value in host byte order. The explicit length matters: Dword(0)
// is a string of four zero bytes, where a plain C string conversion would give an empty one.
std::string Dword(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Model-header words of a case (offsets from the record start).
struct Model {
  // A word left at 0 has all its bits off, so a case names just the words it depends on.
  // PutFlagWords stores these, while the Rig constructor writes wModelNumber itself at offset 250.
  DWORD h190 = 0, h194 = 0, h198 = 0, h206 = 0, h214 = 0;
  WORD wModelNumber = 0;
};

// A job over a test printer with the case's model header, a DEVMODE with
// pdMain and a setup record.
struct Rig {
  // Declared ahead of the job that is given it, so it is destroyed after the job.
  mdtest::ModelImage image;
  CTestPrintJob job;
  CPDLInit base;

  explicit Rig(const Model& m = {}) {
    const size_t at = image.AddHeader();
    mdtest::PutFlagWords(image, at, m);
    image.Put<WORD>(at + 250, m.wModelNumber);
    job.printerData.UseImage(image);
    job.printerData.UseDevMode(mdtest::MakeDevMode());
    job.printerData.UseSetup();
  }
  // Returns a reference into the DEVMODE's private part, not a copy, so what a settings callback
  // assigns here is what the writer later reads. It is valid only once the constructor has
  // installed the DEVMODE.
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(job.printerData.GetMainPrivateData()); }
  PRINTER_SETUP& Setup() { return job.printerData.setup; }
};

using Writer = void (CPDLInit::*)(CApiPrintJob*);

// One table row: the writer runs once on a fresh Rig built from the model, and expected is the
// whole text of the job. An empty expected string means that the writer must stay silent.
struct Case {
  const char* name;
  Writer writer;
  Model model;
  std::function<void(Rig&)> settings;  // may be empty
  std::string expected;
};

// The colour class is a number that starts at bit 26 of h194, so class 3 is 0x0C000000 and sets
// the bits of both class 1 and class 2. A test of a single bit can't tell the classes apart.
constexpr DWORD kColorClass3 = 3u << 26;
constexpr DWORD kColorClass1 = 1u << 26;
constexpr DWORD kColorClass2 = 2u << 26;

// Builds a new Rig for each row, so flags set by one case can't reach the next. A mismatch is
// reported under the case name and the loop goes on with the remaining rows.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.model);
    // Rows that pass {} hold an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (c.settings) c.settings(rig);
    (rig.base.*c.writer)(&rig.job);
    EXPECT_EQ(rig.job.Take(), c.expected);
  }
}

TEST(QuillcodeWriters, FixedTexts) {
  // These models pair with the flags below. RES needs bit 20 of h194. JOG needs bit 10 of dwFlags
  // and a model such as h206 = 1; with h206 = 0, or with bit 14 of h190 set, it writes nothing.
  // RCLT goes the other way: its bit 6 works with h206 = 0 and is ignored with h206 = 1.
  const Model reset{.h194 = 1u << 20};
  const Model reduced{.h206 = 1};
  const Model reducedFull{.h190 = 1u << 14, .h206 = 2};
  auto jog = [](Rig& r) { r.Main().dwFlags |= 1u << 10; };
  auto rclt = [](Rig& r) { r.Main().dwFlags |= 1u << 6; };
  RunCases({
      {"begin", &CPDLInit::SendQuillcode_Begin, {}, {}, "!R!"},
      {"end", &CPDLInit::SendQuillcode_End, {}, {}, "EXIT;"},
      {"scg", &CPDLInit::SendQuillcode_SCG, {}, {}, "SCG;"},
      {"rpg", &CPDLInit::SendQuillcode_RPG, {}, {}, "RPG;"},
      {"jobt", &CPDLInit::SendQuillcode_JOBT, {}, {}, "JOBT;"},
      {"stm", &CPDLInit::SendQuillcode_STM, {}, {}, "STM0;"},
      {"cres", &CPDLInit::SendQuillcode_CRES, {}, {}, "CRES;"},
      {"smnt0", &CPDLInit::SendQuillcode_SMNT0, {}, {}, "SMNT 0;"},
      {"spsz0", &CPDLInit::SendQuillcode_SPSZ0, {}, {}, "SPSZ0,0;"},
      {"f_of", &CPDLInit::SendQuillcode_F_OF, {}, {}, "!R!F_OF;EXIT;"},
      {"f_on", &CPDLInit::SendQuillcode_F_ON, {}, {}, "!R!F_ON;EXIT;"},
      {"ccpy e", &CPDLInit::SendQuillcode_CCPY_E, {}, {}, "CCPY E;"},
      {"ccpy d", &CPDLInit::SendQuillcode_CCPY_D, {}, {}, "CCPY D;"},
      {"endc", &CPDLInit::SendQuillcode_ENDC, {}, {}, "ENDC;"},
      {"term", &CPDLInit::SendQuillcode_TERM, {}, {}, "TERM;"},
      {"no screen", &CPDLInit::SendQuillcode_NoScreen, {}, {}, ""},
      {"reset on", &CPDLInit::SendQuillcodeReset, reset, {}, "!R!RES;EXIT;"},
      {"reset off", &CPDLInit::SendQuillcodeReset, {}, {}, ""},
      {"res on", &CPDLInit::SendQuillcode_RES, reset, {}, "!R!RES;"},
      {"res off", &CPDLInit::SendQuillcode_RES, {}, {}, ""},
      {"jog reduced", &CPDLInit::SendQuillcode_JOG, reduced, jog, "JOG;"},
      {"jog reduced, no stacking", &CPDLInit::SendQuillcode_JOG, reduced, {}, ""},
      {"jog full (generation 0)", &CPDLInit::SendQuillcode_JOG, {}, jog, ""},
      {"jog full (190 bit 14)", &CPDLInit::SendQuillcode_JOG, reducedFull, jog, ""},
      {"rclt", &CPDLInit::SendQuillcode_RCLT, {}, rclt, "RCLT;"},
      {"rclt model generation", &CPDLInit::SendQuillcode_RCLT, reduced, rclt, ""},
      {"rclt off", &CPDLInit::SendQuillcode_RCLT, {}, {}, ""},
  });
}

TEST(QuillcodeWriters, EachCommandIsOneWrite) {
  // Bit 20 is needed here, since without it both reset writers write nothing and the counts would
  // stay at 0.
  Rig rig(Model{.h194 = 1u << 20});
  rig.base.SendQuillcode_RES(&rig.job);  // the one writer of two parts
  EXPECT_EQ(rig.job.Take(), "!R!RES;");
  EXPECT_EQ(rig.job.nWrites, 2);
  // The count still reads 2 after Take, so it is cleared by hand before each further step.
  rig.job.nWrites = 0;
  rig.base.SendQuillcodeReset(&rig.job);
  EXPECT_EQ(rig.job.nWrites, 1);
  rig.job.nWrites = 0;
  // Value 5 means kind 5 with white point 0, which selects the long form with coordinates and
  // gamma. Even that text has to go out in a single write.
  rig.Main().MonitorSim.wTemperature = 5;
  rig.base.SendQuillcode_CustomColorSpace(&rig.job);
  EXPECT_EQ(rig.job.nWrites, 1);
}

TEST(QuillcodeWriters, ColourMode) {
  // Builds a settings callback. The inner lambda must capture by value, because it runs after this
  // call has returned and its parameters are gone. The two mono switches live in different places:
  // the override is bit 6 of the DEVMODE's colour flags, the forced one bit 10 of the setup
  // record's option flags.
  auto mode = [](WORD m, bool bMonoOverride = false, bool bForcedMono = false) {
    return [=](Rig& r) {
      r.Main().Color.wColorMode = m;
      if (bMonoOverride) r.Main().Color.wFlags |= 1u << 6;
      if (bForcedMono) r.Setup().dwOptionFlags |= 1u << 10;
    };
  };
  // Class 3 adds a QCLR command, which is 1 for mode 1 and 0 for the other modes that write, and
  // stays silent for modes 5 and 7; class 2 answers mode 7 with CMOD 1. Forced mono wins over the
  // mode: in class 3 even mode 6 gives a lone CMOD 0. The override is tried with mode 3, where it
  // turns CMOD 1 into CMOD 0.
  const Model c3{.h194 = kColorClass3};
  const Model c2{.h194 = kColorClass2};
  RunCases({
      {"class 2 mode 0", &CPDLInit::SendQuillcode_CMOD, c2, mode(0), "CMOD 1;"},
      {"class 2 mode 1", &CPDLInit::SendQuillcode_CMOD, c2, mode(1), "CMOD 2;"},
      {"class 2 mode 2", &CPDLInit::SendQuillcode_CMOD, c2, mode(2), "CMOD 0;"},
      {"class 2 mode 3", &CPDLInit::SendQuillcode_CMOD, c2, mode(3), "CMOD 1;"},
      {"class 2 mode 3 override", &CPDLInit::SendQuillcode_CMOD, c2, mode(3, true), "CMOD 0;"},
      {"class 2 mode 4", &CPDLInit::SendQuillcode_CMOD, c2, mode(4), "CMOD 1;"},
      {"class 2 mode 7", &CPDLInit::SendQuillcode_CMOD, c2, mode(7), "CMOD 1;"},
      {"class 2 forced mono", &CPDLInit::SendQuillcode_CMOD, c2, mode(1, false, true), "CMOD 0;"},
      {"class 3 mode 0", &CPDLInit::SendQuillcode_CMOD, c3, mode(0), "CMOD 1;QCLR 0;"},
      {"class 3 mode 1", &CPDLInit::SendQuillcode_CMOD, c3, mode(1), "CMOD 1;QCLR 1;"},
      {"class 3 mode 2", &CPDLInit::SendQuillcode_CMOD, c3, mode(2), "CMOD 0;QCLR 0;"},
      {"class 3 mode 3", &CPDLInit::SendQuillcode_CMOD, c3, mode(3), "CMOD 1;QCLR 0;"},
      {"class 3 mode 3 override", &CPDLInit::SendQuillcode_CMOD, c3, mode(3, true), "CMOD 0;QCLR 0;"},
      {"class 3 mode 4", &CPDLInit::SendQuillcode_CMOD, c3, mode(4), "CMOD 1;QCLR 0;"},
      {"class 3 mode 5", &CPDLInit::SendQuillcode_CMOD, c3, mode(5), ""},
      {"class 3 mode 7", &CPDLInit::SendQuillcode_CMOD, c3, mode(7), ""},
      {"class 3 forced mono", &CPDLInit::SendQuillcode_CMOD, c3, mode(1, false, true), "CMOD 0;"},
      {"class 3 forced mono mode 6", &CPDLInit::SendQuillcode_CMOD, c3, mode(6, false, true), "CMOD 0;"},
  });
}

TEST(QuillcodeWriters, ColourSettings) {
  // The profile isn't the number sent: 1 and 2 trade places, and 7 falls back to 0. 0xFFF1 gives
  // SMNT 2 just as 1 does, so the high bits don't count. Profile 6 hands over to the custom colour
  // space, whose command has no space after SMNT.
  auto profile = [](WORD v) { return [=](Rig& r) { r.Main().Color.wMonitorProfile = v; }; };
  // Replaces the whole flag word, so a case can show that neighbouring bits don't leak in. 0x0D is
  // binary 1101: SCRN takes the low three bits, 101, and sends 5, while bit 3 belongs to GRAY.
  // 0xF7, 0xDF and 0x7F are the reverse test, with the rest of the low byte set and just the bit
  // for GRAY, GLOS or MCLR clear.
  auto flags = [](WORD v) { return [=](Rig& r) { r.Main().Color.wFlags = v; }; };
  auto adjust = [](Rig& r) {
    // The values are exact in binary floating point, so the six decimals in the expected texts
    // involve no rounding. They also differ from each other, which exposes a swapped field: LGHT 0
    // must carry the lightness and LGHT 1 the contrast.
    auto& a = r.Main().ColorAdj;
    a.fLightness = 1.5f;
    a.fContrast = -2.25f;
    a.fSaturation = 0.125f;
    a.fRed = 1.0f;
    a.fGreen = -0.5f;
    a.fBlue = 3.0f;
  };
  RunCases({
      {"smnt 0", &CPDLInit::SendQuillcode_SMNT, {}, profile(0), "SMNT 0;"},
      {"smnt 1", &CPDLInit::SendQuillcode_SMNT, {}, profile(1), "SMNT 2;"},
      {"smnt 2", &CPDLInit::SendQuillcode_SMNT, {}, profile(2), "SMNT 1;"},
      {"smnt 3", &CPDLInit::SendQuillcode_SMNT, {}, profile(3), "SMNT 3;"},
      {"smnt 4", &CPDLInit::SendQuillcode_SMNT, {}, profile(4), "SMNT 4;"},
      {"smnt 5", &CPDLInit::SendQuillcode_SMNT, {}, profile(5), "SMNT 5;"},
      {"smnt 7", &CPDLInit::SendQuillcode_SMNT, {}, profile(7), "SMNT 0;"},
      {"smnt 15 (high bits ignored)", &CPDLInit::SendQuillcode_SMNT, {}, profile(0xFFF1), "SMNT 2;"},
      {"smnt 6: custom kind 0, inside the open sequence", &CPDLInit::SendQuillcode_SMNT, {}, profile(6), "SMNT1;"},
      {"scrn", &CPDLInit::SendQuillcode_SCRN, {}, flags(0x0D), "SCRN 5;"},
      {"gray 0", &CPDLInit::SendQuillcode_GRAY, {}, flags(0xF7), "GRAY 0;"},
      {"gray 1", &CPDLInit::SendQuillcode_GRAY, {}, flags(0x08), "GRAY 1;"},
      {"glos 0", &CPDLInit::SendQuillcode_GLOS, {}, flags(0xDF), "GLOS 0;"},
      {"glos 1", &CPDLInit::SendQuillcode_GLOS, {}, flags(0x20), "GLOS 1;"},
      {"mclr 2", &CPDLInit::SendQuillcode_MCLR, {}, flags(0x80), "MCLR 2;"},
      {"mclr 0", &CPDLInit::SendQuillcode_MCLR, {}, flags(0x7F), "MCLR 0;"},
      {"lght 1", &CPDLInit::SendQuillcode_LGHT1, {}, adjust, "LGHT 1,-2.250000;"},
      {"lght 0", &CPDLInit::SendQuillcode_LGHT0, {}, adjust, "LGHT 0,1.500000;"},
      {"satu", &CPDLInit::SendQuillcode_SATU, {}, adjust, "SATU 0.125000;"},
      {"rgbl", &CPDLInit::SendQuillcode_RGBL, {}, adjust, "RGBL 0,1.000000;RGBL 1,-0.500000;RGBL 2,3.000000;"},
  });
}

TEST(QuillcodeWriters, Hue) {
  auto hue = [](DWORD mode) {
    return [=](Rig& r) {
      auto& a = r.Main().ColorAdj;
      // The mode starts at bit 2. The two bits below it are set on purpose, to show that the
      // writer shifts them out: mode 0 is stored as 3 and must still send the single HUE 0 with
      // the whole-number angle.
      a.dwMode = (mode << 2) | 3u;
      a.nHue = -45;
      a.fHueRed = 1.0f;
      a.fHueYellow = -2.0f;
      a.fHueGreen = 0.5f;
      a.fHueCyan = 10.0f;
      a.fHueBlue = -10.0f;
      a.fHueMagenta = 0.0f;
    };
  };
  // Numbers 1 to 6 stand for red, yellow, green, cyan, blue and magenta in that order. Six
  // different values make a mixed-up pair visible.
  const std::string six =
      "HUE 1,1.000000;HUE 2,-2.000000;HUE 3,0.500000;HUE 4,10.000000;HUE 5,-10.000000;HUE 6,0.000000;";
  RunCases({
      {"hue mode 0", &CPDLInit::SendQuillcode_HUE, {}, hue(0), "HUE 0,-45;"},
      {"hue mode 1", &CPDLInit::SendQuillcode_HUE, {}, hue(1), six},
      {"hue mode 6", &CPDLInit::SendQuillcode_HUE, {}, hue(6), six},
      {"hue mode 7", &CPDLInit::SendQuillcode_HUE, {}, hue(7), ""},
  });
}

TEST(QuillcodeWriters, CustomColourSpace) {
  // Raw units of the record: chroma holds x and y for red, green and blue in thousandths, and
  // gamma is in tenths. So 640 is sent as 0.640 and 22 as 2.2.
  struct Values {
    WORD kind, white;
    LONG chroma[6];
    LONG gamma;
  };
  auto custom = [](Values v) {
    return [=](Rig& r) {
      auto& m = r.Main().MonitorSim;
      // Packs two numbers into one word, the kind in the low four bits and the white point above
      // it: kind 5 with white point 3 is 0x35. White point 15 has no temperature of its own and
      // gives 5000, as 0 does.
      m.wTemperature = static_cast<WORD>(v.kind | (v.white << 4));
      m.dwRedX = v.chroma[0];
      m.dwRedY = v.chroma[1];
      m.dwGreenX = v.chroma[2];
      m.dwGreenY = v.chroma[3];
      m.dwBlueX = v.chroma[4];
      m.dwBlueY = v.chroma[5];
      m.dwGamma = v.gamma;
    };
  };
  // Base values for the ordinary case. The rows after it probe the limits: a coordinate of 1000
  // passes as 1.000, while 1200 and -1 become 0.000, and a gamma of 5 is raised to 1.0. Only kind
  // 5 sends coordinates; kinds 0 and 4 send SMNT1 and SMNT5, and kinds 6 and 15 send nothing.
  const Values srgb{5, 3, {640, 330, 300, 600, 150, 60}, 22};
  RunCases({
      {"defaults", &CPDLInit::SendQuillcode_CustomColorSpace, {}, custom(srgb),
       "!R!SMNT7,6500,0.640,0.330,0.300,0.600,0.150,0.060,2.2;EXIT;"},
      {"digits and limits", &CPDLInit::SendQuillcode_CustomColorSpace, {},
       custom({5, 0, {0, 5, 45, 999, 1000, 1200}, 5}),
       "!R!SMNT7,5000,0.000,0.005,0.045,0.999,1.000,0.000,1.0;EXIT;"},
      {"negative value", &CPDLInit::SendQuillcode_CustomColorSpace, {}, custom({5, 5, {450, -1, 1, 10, 100, 7}, 30}),
       "!R!SMNT7,9300,0.450,0.000,0.001,0.010,0.100,0.007,3.0;EXIT;"},
      {"white points", &CPDLInit::SendQuillcode_CustomColorSpace, {}, custom({5, 4, {0, 0, 0, 0, 0, 0}, 10}),
       "!R!SMNT7,7500,0.000,0.000,0.000,0.000,0.000,0.000,1.0;EXIT;"},
      {"white point 1", &CPDLInit::SendQuillcode_CustomColorSpace, {}, custom({5, 1, {0, 0, 0, 0, 0, 0}, 10}),
       "!R!SMNT7,5500,0.000,0.000,0.000,0.000,0.000,0.000,1.0;EXIT;"},
      {"white point 2", &CPDLInit::SendQuillcode_CustomColorSpace, {}, custom({5, 2, {0, 0, 0, 0, 0, 0}, 10}),
       "!R!SMNT7,6000,0.000,0.000,0.000,0.000,0.000,0.000,1.0;EXIT;"},
      {"white point 15", &CPDLInit::SendQuillcode_CustomColorSpace, {}, custom({5, 15, {0, 0, 0, 0, 0, 0}, 10}),
       "!R!SMNT7,5000,0.000,0.000,0.000,0.000,0.000,0.000,1.0;EXIT;"},
      {"kind 0", &CPDLInit::SendQuillcode_CustomColorSpace, {}, custom({0, 3, {}, 22}), "!R!SMNT1;EXIT;"},
      {"kind 4", &CPDLInit::SendQuillcode_CustomColorSpace, {}, custom({4, 3, {}, 22}), "!R!SMNT5;EXIT;"},
      {"kind 6", &CPDLInit::SendQuillcode_CustomColorSpace, {}, custom({6, 3, {}, 22}), ""},
      {"kind 15", &CPDLInit::SendQuillcode_CustomColorSpace, {}, custom({15, 3, {}, 22}), ""},
      {"through SMNT", &CPDLInit::SendQuillcode_SMNT, {},
       [&](Rig& r) {
         // custom returns a callback, so the second pair of brackets runs it on this Rig at once.
         // Reached through profile 6, the command comes without the !R! and EXIT; that the direct
         // call puts around it, because SMNT is sent inside a sequence that is already open.
         custom(srgb)(r);
         r.Main().Color.wMonitorProfile = 6;
       },
       "SMNT7,6500,0.640,0.330,0.300,0.600,0.150,0.060,2.2;"},
  });
}

TEST(QuillcodeWriters, SirAndAccountCode) {
  auto smoothing = [](Rig& r) { r.Main().dwFlags |= 1u << 4; };
  auto account = [](const char* code, bool bOn = true) {
    return [=](Rig& r) {
      if (bOn) r.Setup().sAdminFlags.dwFlags |= 1u << 2;
      // Copies the characters without a terminator and stops at ten. A ten-character code
      // therefore fills the count with no zero after it, and the writer has to stop by length
      // there.
      std::memcpy(r.Setup().sAdminFlags.szManageCode, code, std::min<size_t>(std::strlen(code), 10));
    };
  };
  // ACNT needs three things at once: this model bit, the accounting flag in the setup record and a
  // code that isn't empty. The code is sent between quotes, so one with a quote, semicolon, line
  // end or escape character could break the command; such a code drops the whole command and isn't
  // shortened or cleaned.
  const Model acnt{.h198 = 1u << 26};
  RunCases({
      {"sir 0", &CPDLInit::SendQuillcode_SIR, {}, {}, "SIR0;"},
      {"sir 2", &CPDLInit::SendQuillcode_SIR, {}, smoothing, "SIR2;"},
      {"sir colour class 1 colour device", &CPDLInit::SendQuillcode_SIR, {.h190 = 1, .h194 = kColorClass1}, smoothing,
       ""},
      {"sir colour class 1 mono device", &CPDLInit::SendQuillcode_SIR, {.h194 = kColorClass1}, smoothing, "SIR2;"},
      {"sir colour class 2 colour device", &CPDLInit::SendQuillcode_SIR, {.h190 = 1, .h194 = kColorClass2}, {},
       "SIR0;"},
      {"acnt", &CPDLInit::SendQuillcode_ACNT, acnt, account("4711"), "ACNT\"CODE\",\"4711\";"},
      {"acnt ten bytes, no terminator", &CPDLInit::SendQuillcode_ACNT, acnt, account("0123456789"),
       "ACNT\"CODE\",\"0123456789\";"},
      {"acnt accounting off", &CPDLInit::SendQuillcode_ACNT, acnt, account("4711", false), ""},
      {"acnt model without the command", &CPDLInit::SendQuillcode_ACNT, {}, account("4711"), ""},
      {"acnt empty code", &CPDLInit::SendQuillcode_ACNT, acnt, account(""), ""},
      {"acnt quote", &CPDLInit::SendQuillcode_ACNT, acnt, account("47\"11"), ""},
      {"acnt semicolon", &CPDLInit::SendQuillcode_ACNT, acnt, account("47;EXIT;"), ""},
      {"acnt line end", &CPDLInit::SendQuillcode_ACNT, acnt, account("47\r\n"), ""},
      {"acnt escape", &CPDLInit::SendQuillcode_ACNT, acnt, account("\x1b" "E"), ""},
      {"acnt backslash passes", &CPDLInit::SendQuillcode_ACNT, acnt, account("a\\b"), "ACNT\"CODE\",\"a\\b\";"},
  });
}

// Settings under which every writer above writes something.
Model Everything() { return Model{.h194 = (1u << 20), .h198 = 1u << 26, .h206 = 1}; }
void EverythingOn(Rig& r) {
  r.Main().dwFlags |= (1u << 10) | (1u << 6);
  r.Setup().sAdminFlags.dwFlags |= 1u << 2;
  std::memcpy(r.Setup().sAdminFlags.szManageCode, "1", 1);
}

// Joins the output of the whole writer table in table order, so a writer added to kCommandWriters
// comes under the gate test without a change here.
std::string RunAll(Rig& rig) {
  for (CommandWriter w : kCommandWriters) (rig.base.*w)(&rig.job);
  return rig.job.Take();
}

TEST(QuillcodeWriters, GateClosesEveryWriter) {
  {
    Rig open(Everything());
    EverythingOn(open);
    // A switch of 7 shows that any nonzero value tested as a flag counts as on, not just 1. This
    // open run is also the control for the closed ones: it proves that these settings do produce
    // text, so an empty result below is the gate's doing.
    open.job.registry[std::string(kSwitchKey) + "IsQuillcode"] = Dword(7);
    EXPECT_TRUE(open.base.IsQuillcodeEnabled(&open.job));
    EXPECT_NE(RunAll(open), "");
  }
  {
    Rig closed(Everything());
    EverythingOn(closed);
    closed.job.registry[std::string(kSwitchKey) + "IsQuillcode"] = Dword(0);
    EXPECT_FALSE(closed.base.IsQuillcodeEnabled(&closed.job));
    EXPECT_EQ(RunAll(closed), "");
  }
  {
    Model m = Everything();
    // No switch is stored in this block, so the model bit alone has to close the gate.
    m.h214 = 1u << 6;  // the device takes no command language
    Rig noLanguage(m);
    EverythingOn(noLanguage);
    EXPECT_FALSE(noLanguage.base.IsQuillcodeEnabled(&noLanguage.job));
    EXPECT_EQ(RunAll(noLanguage), "");
  }
  {
    // JOBT is written with a missing switch (the default is on).
    Rig missing;
    EXPECT_TRUE(missing.base.IsQuillcodeEnabled(&missing.job));
    CPDLInit base;
    // Without a job the answer is no, although a job with a missing switch gets yes.
    EXPECT_FALSE(base.IsQuillcodeEnabled(nullptr));
  }
}

// In universal-driver mode only the printer's own-device value decides.
class CUniversalPrinterData : public mdtest::CTestPrinterData {
 public:
  bool bOwnDevice = false;
  bool GetUniversalOwnDevice() override { return bOwnDevice; }
};

TEST(QuillcodeWriters, UniversalDriverAsksOnlyTheOwnDeviceValue) {
  // Overrides GetPrinterData so that callers of it get the universal data in place of the
  // printerData that Rig fills in.
  struct UniversalJob : CTestPrintJob {
    CUniversalPrinterData data;
    CApiPrinterData* GetPrinterData() override { return &data; }
  };
  // The first and last rows have a switch of 0 and the h214 bit that would each close the gate in
  // normal mode; the two in the middle have both open. The result follows bOwnDevice alone in all
  // four.
  const struct {
    bool bOwnDevice;
    DWORD dwSwitch;
    DWORD h214;
    bool bEnabled;
  } cases[] = {
      {true, 0, 1u << 6, true},
      {false, 1, 0, false},
      {true, 1, 0, true},
      {false, 0, 1u << 6, false},
  };
  for (const auto& c : cases) {
    mdtest::ModelImage image;
    mdtest::PutFlagWords(image, image.AddHeader(), c);
    UniversalJob job;
    job.data.UseImage(image);
    job.data.SetUniversalDriverFlag(1);
    job.data.bOwnDevice = c.bOwnDevice;
    job.registry[std::string(kSwitchKey) + "IsQuillcode"] = Dword(c.dwSwitch);
    CPDLInit base;
    EXPECT_EQ(base.IsQuillcodeEnabled(&job), c.bEnabled) << c.bOwnDevice << c.dwSwitch;
    base.SendQuillcode_SCG(&job);
    EXPECT_EQ(job.Take(), c.bEnabled ? "SCG;" : "");
  }
}

TEST(QuillcodeWriters, UnicodeSwitchAndNewestGeneration) {
  Rig rig;
  EXPECT_TRUE(rig.base.IsUnicodeModel(&rig.job));
  rig.job.registry[std::string(kSwitchKey) + "IsUnicodeModel"] = Dword(0);
  EXPECT_FALSE(rig.base.IsUnicodeModel(&rig.job));
  rig.job.registry[std::string(kSwitchKey) + "IsUnicodeModel"] = Dword(2);
  EXPECT_TRUE(rig.base.IsUnicodeModel(&rig.job));

  // The generation starts at bit 5 of h194, so 3 is stored as 0x60. Within generation 3 the model
  // number decides: 62 and 71 count as newest, 61 and 70 don't. In generation 2 even 80 doesn't.
  // Bit 30 of h198 is set in all rows, so its effect isn't tested here.
  const struct {
    DWORD generation;
    WORD model;
    bool bNewest;
  } cases[] = {{3, 62, true}, {3, 61, false}, {3, 70, false}, {3, 71, true}, {2, 80, false}, {4, 62, true}};
  for (const auto& c : cases) {
    Rig r(Model{.h194 = c.generation << 5, .h198 = 1u << 30, .wModelNumber = c.model});
    EXPECT_EQ(r.base.IsNewestDeviceGeneration(&r.job), c.bNewest) << c.generation << "/" << c.model;
  }
}

TEST(QuillcodeWriters, PlugInHookCallsOnlyPlugInWrappers) {
  struct Case {
    const char* name;
    // Entries are added in this order. A list of one gets no call even if it is a wrapper; in
    // longer lists the hook calls each entry of kind 10 and has to step over null entries.
    std::vector<int> kinds;  // 10 wrapper, 2 other, 0 an empty entry
    std::string expected;
  } cases[] = {
      {"single feature set", {10}, ""},
      {"main and a wrapper", {2, 10}, "control(11,1,-1,main)"},
      {"two wrappers and an empty entry", {10, 0, 2, 10}, "control(11,1,-1,main)control(11,1,-1,main)"},
      {"no wrapper", {2, 2}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Setup().bPdlId = 11;
    // The hook does not ask the command-language gate.
    rig.job.registry[std::string(kSwitchKey) + "IsQuillcode"] = Dword(0);
    std::string log;
    // Owns the wrappers, since the pointer array is filled with raw pointers. It must outlive the
    // SendPlugInPJL call.
    std::vector<std::unique_ptr<CApiCommonFeatureSet>> owned;
    CPointerArray<CApiCommonFeatureSet*> sets;
    for (int kind : c.kinds) {
      CApiCommonFeatureSet* p = nullptr;
      if (kind) {
        // The parameter c hides the loop's case here and is the first control argument, expected
        // to be the 11 stored in bPdlId. The 1 and -1 are the arguments of SendPlugInPJL passed
        // on.
        owned.push_back(std::make_unique<CTestPlugInWrapper>(kind, [&log](DWORD c, DWORD ph, DWORD r, LPVOID pMain) {
          // The third argument arrives as a DWORD; without the cast to INT, -1 would be logged as
          // 4294967295.
          log += "control(" + std::to_string(c) + "," + std::to_string(ph) + "," +
                 std::to_string(static_cast<INT>(r)) + (pMain ? ",main)" : ",null)");
        }));
        p = owned.back().get();
      }
      *sets.Add(0) = p;
    }
    rig.job.pFeatureSets = &sets;
    rig.base.SendPlugInPJL(&rig.job, 1, -1);
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(rig.job.Take(), "");
  }
}

}  // namespace

namespace {

// A printer with one paper size whose code the case chooses, print
// management on or off, and a media type in the DEVMODE.
std::string Comments(WORD wPaper, DWORD dwMediaType, BYTE bInstalled, BYTE bOn, SHORT sUnits = 0,
                     const mdtest::FlagList& flags = {}, bool bQuillcode = true) {
  mdtest::ModelImage image;
  image.Put<DWORD>(image.AddHeader() + 210, mdtest::WordOf(flags, 210));
  const size_t size = image.Add(MD_SECTION_MEDIA_SIZE, 0, 64);
  image.Put<WORD>(size + 16, wPaper);
  // The dimensions stay the same in all cases, so the different paper names in the table below
  // come from the code and, for 292, the units.
  image.Put<WORD>(size + 24, 2100);
  image.Put<WORD>(size + 26, 2970);
  CTestPrintJob job;
  job.printerData.UseImage(image);
  std::vector<BYTE> devmode = mdtest::MakeDevMode();
  // The media type is written into the buffer before UseDevMode receives it.
  reinterpret_cast<DEVMODEW*>(devmode.data())->dmMediaType = dwMediaType;
  job.printerData.UseDevMode(devmode);
  job.printerData.UseSetup();
  job.printerData.setup.bInstallVqpm = bInstalled;
  job.printerData.setup.bVqpm = bOn;
  job.printerData.setup.sUnits = sUnits;
  // Stores a value only to switch off, as a missing switch already means on.
  if (!bQuillcode) job.registry[std::string(kSwitchKey) + "IsQuillcode"] = Dword(0);
  CPDLInit base;
  base.SendQuillcodeCommentPaper(&job);
  base.SendQuillcodeCommentMediaType(&job);
  return job.Take();
}

TEST(QuillcodeWriters, PrintManagementComments) {
  // Both installed and on must be set for either comment to appear. Units matter for code 292,
  // which is named in inches with 0 and in millimetres with 1. An unknown paper code becomes
  // CUSTOM; an unknown media type becomes AUTO, or UNSPECIFIED when the model has that flag.
  const struct {
    const char* name;
    WORD paper;
    DWORD media;
    BYTE installed, on;
    SHORT units;
    mdtest::FlagList flags;
    std::string expected;
  } cases[] = {
      {"a4 plain", 9, 1, 1, 1, 0, {}, "!R! CMNT Paper=A4; EXIT;!R! CMNT MediaType=PLAIN; EXIT;"},
      {"second codes", 279, 285, 1, 1, 0, {}, "!R! CMNT Paper=YOUKEI_2; EXIT;!R! CMNT MediaType=AUTO; EXIT;"},
      {"custom types", 82, 273, 1, 1, 0, {}, "!R! CMNT Paper=OUFUKU_HAGAKI; EXIT;!R! CMNT MediaType=CUSTOM8; EXIT;"},
      {"code 292 inch", 292, 290, 1, 1, 0, {},
       "!R! CMNT Paper=_8_5_X_13_5; EXIT;!R! CMNT MediaType=UNSPECIFIED; EXIT;"},
      {"code 292 metric", 292, 2, 1, 1, 1, {}, "!R! CMNT Paper=_216_X_340; EXIT;!R! CMNT MediaType=TRANSPARENCY; EXIT;"},
      {"unknown codes", 999, 275, 1, 1, 0, {}, "!R! CMNT Paper=CUSTOM; EXIT;!R! CMNT MediaType=AUTO; EXIT;"},
      {"unknown type, list names UNSPECIFIED", 540, 0x10001, 1, 1, 0, {model_header::kUnspecifiedMediaType},
       "!R! CMNT Paper=YOUNAGA_3; EXIT;!R! CMNT MediaType=UNSPECIFIED; EXIT;"},
      {"manager not installed", 9, 1, 0, 1, 0, {}, ""},
      {"print management off", 9, 1, 1, 0, 0, {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Comments(c.paper, c.media, c.installed, c.on, c.units, c.flags), c.expected) << c.name;
  // Repeats the first row with only the switch turned off, so the empty result can't come from the
  // print management settings.
  EXPECT_EQ(Comments(9, 1, 1, 1, 0, {}, false), "");  // the gate
}

}  // namespace
