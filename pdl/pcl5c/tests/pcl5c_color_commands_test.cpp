// The colour configuration commands: configure image data, palettes,
// colour entries and the foreground, driver configuration, the HP-GL/2
// pen colours, and the caches dropped when the palette changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl5_writer_rig.h"
#include "pdl/pcl5c/pcl5c_printer.h"

namespace {

using pcl5test::Show;
using Rig = pcl5test::WriterRig<CPcl5cPrinter>;
using W = CPcl5cPrinter;

using Case = pcl5test::StreamCase<W>;

// Checks the exact bytes the colour commands write and the caches that suppress repeats. A table
// row makes a few calls on a writer and compares the whole stream with one string, so a repeat
// that is sent and a change that is skipped both show. Commands with the same prefix share one
// escape, with a capital only on the last letter. The later tests read the cached members and
// measure a shortened data block.
void ExpectStreams(const std::vector<Case>& cases) { pcl5test::ExpectCaseStreams(cases, true); }

// Goes out unchanged ahead of the values, so the long-form counts include it: six WORDs give 6 +
// 12 = 18.
const BYTE kLongHeader[6] = {3, 0, 8, 8, 8, 8};

TEST(Pcl5cColorCommands, Table) {
  ExpectStreams({
      {"a colour entry twice writes once; another index writes again", [](W& w) {
         // The components go out before the index. Only the index differs in the third call, yet
         // all three components are written again.
         w.SetColorEntry(1, 255, 0, 0.5f);
         w.SetColorEntry(1, 255, 0, 0.5f);
         w.SetColorEntry(2, 255, 0, 0.5f);
       },
       "\x1B*v255a0b0.500000c1i255a0b0.500000c2I"},
      {"a brush colour: entry and foreground, the second time nothing", [](W& w) {
         w.SetColorEntry(1, 10, 20, 30);
         w.SetForegroundColor(1);
         w.SetColorEntry(1, 10, 20, 30);
         w.SetForegroundColor(1);
       },
       "\x1B*v10a20b30c1i1S"},
      {"after a palette selection both are written again", [](W& w) {
         w.SetColorEntry(1, 10, 20, 30);
         w.SetForegroundColor(1);
         w.SelectPalette(7);
         w.SetColorEntry(1, 10, 20, 30);
         w.SetForegroundColor(1);
       },
       "\x1B*v10a20b30c1i1S\x1B&p7S\x1B*v10a20b30c1i1S"},
      {"short-form image data twice writes once", [](W& w) {
         w.ConfigureImageData(0, 3, 8, 8, 8, 8);
         w.ConfigureImageData(0, 3, 8, 8, 8, 8);
       },
       std::string("\x1B*v6W\x00\x03\x08\x08\x08\x08", 11)},
      {"a long form with the same header and other data writes again", [](W& w) {
         const WORD a[6] = {1, 2, 3, 4, 5, 6};
         const WORD b[6] = {1, 2, 3, 4, 5, 7};
         // Values are written low byte first. b differs from a in its last word only, so comparing
         // just the headers would lose the third call.
         w.ConfigureImageDataLong(kLongHeader, a);
         w.ConfigureImageDataLong(kLongHeader, a);
         w.ConfigureImageDataLong(kLongHeader, b);
       },
       std::string("\x1B*v18W\x03\x00\x08\x08\x08\x08\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00", 24) +
           std::string("\x1B*v18W\x03\x00\x08\x08\x08\x08\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x07\x00", 24)},
      {"written image data drops the colour entry", [](W& w) {
         w.SetColorEntry(1, 0, 0, 0);
         w.ConfigureImageData(1, 1, 1, 8, 8, 8);
         w.SetColorEntry(1, 0, 0, 0);
       },
       std::string("\x1B*v0a0b0c1i6W\x01\x01\x01\x08\x08\x08\x1B*v0a0b0c1I", 30)},
      {"palette control with an unchanged id writes the control only", [](W& w) {
         w.SetPaletteControl(6, 5);
         w.SetPaletteControl(6, 5);
       },
       "\x1B&p5i6c6C"},
      {"driver configuration", [](W& w) {
         // For 4 one data byte follows, for 5 both arguments, hence the counts 3 and 4. A change
         // in the last argument alone writes again.
         w.SetDriverConfiguration(4, 0, 0);
         w.SetDriverConfiguration(4, 0, 0);
         w.SetDriverConfiguration(5, 1, 2);
         w.SetDriverConfiguration(5, 1, 3);
       },
       std::string("\x1B*o3W\x06\x04\x00\x1B*o4W\x06\x05\x01\x02\x1B*o4W\x06\x05\x01\x03", 26)},
      {"render algorithm and monochrome mode cached, simple colour not", [](W& w) {
         w.SetRenderAlgorithm(3);
         w.SetRenderAlgorithm(3);
         w.SetMonochromePrintMode(1);
         w.SetMonochromePrintMode(1);
         w.SetSimpleColor(-3);
         w.SetSimpleColor(-3);
         w.PushPopPalette(0);
       },
       "\x1B*t3J\x1B&b1M\x1B*r-3u-3U\x1B*p0P"},
      {"HP-GL/2 pens", [](W& w) {
         w.SetNumberOfPens(2);
         w.SetPenColor(1, 255, 0, 0.5f);
         const FLOAT range[6] = {0, 255, 0, 255, 0, 255};
         w.SetColorRange(range);
       },
       "\x1B%1BNP2PC1,255,0,0.500000CR0,255,0,255,0,255;"},
  });
}

TEST(Pcl5cColorCommands, PensAndSimpleColourDropTheForeground) {
  Rig rig;
  rig.w.SetForegroundColor(1);
  // A pen colour makes the cached foreground unknown, so the next SetForegroundColor(1) is not
  // skipped as a repeat.
  rig.w.SetPenColor(1, 0, 0, 0);
  EXPECT_EQ(rig.w.m_nForegroundColor, pcl5::kUnset);
  rig.w.SetForegroundColor(1);
  // No entry had been set when the cache was saved, so restoring brings back kUnset although index
  // 1 was set in between.
  rig.w.SaveColorEntryCache();
  rig.w.SetColorEntry(1, 1, 2, 3);
  rig.w.RestoreColorEntryCache();
  EXPECT_EQ(rig.w.m_colorEntry.nIndex, pcl5::kUnset);
}

// At most 29 long-form values: the count written says exactly what follows.
TEST(Pcl5cColorCommands, LongFormDataStaysWithinItsCount) {
  Rig rig;
  std::vector<DWORD> values(40, 0x01020304);
  // Cut to 29 values: 6 + 29 * 4 = 122 bytes, where all 40 would need 166.
  rig.w.ConfigureImageDataEx(kLongHeader, 40, values.data());
  const std::string out = rig.Take();
  const std::string head = "\x1B*v122W";
  ASSERT_EQ(out.compare(0, head.size(), head), 0) << Show(out.substr(0, 10));
  EXPECT_EQ(out.size(), head.size() + 122);
}

}  // namespace
