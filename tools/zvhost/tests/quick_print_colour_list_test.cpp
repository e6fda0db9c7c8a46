// A colour-list entry chosen on the Imaging page travels through a printing
// profile of the Quick Print page on the demo printer: in one sheet the
// stored colour list's entry 2 is chosen in the Imaging page's colour
// settings list, saved into a profile with the preview panel's Save As,
// the choice put back to none, and the profile applied on the Quick Print
// page; the Imaging page then shows the entry again and the sheet's OK
// saves its id, mode bits, sample and thirteen values. Saved as none in
// another sheet, the profile applied on the Quick Print page brings them
// back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/color_list_record.h"
#include "framework/pdmain.h"
#include "headless_state_folder.h"
#include "host_run.h"
#include "platform/spooler.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";
constexpr int kColourSettingsList = 1077, kProfileList = 1149, kApplyProfile = 110;

class ZvHostQuickPrintColourList : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    ASSERT_EQ(Host({"demo"}).code, 0);
  }
  std::string Actions(const std::string& name, const std::string& text) {
    const std::filesystem::path file = folder_ / (name + ".txt");
    std::ofstream(file) << text;
    return file.string();
  }
  Result Sheet(const std::string& tab, const std::string& name, const std::string& actions) {
    return Host({"properties", kPrinter, "--document", "--tab", tab, "--png", (folder_ / "png").string(), "--actions",
                 Actions(name, actions)});
  }
  // The colour-adjustment part of the main block of the printer's saved
  // default DEVMODE (+552 to +616); empty when it cannot be read.
  std::vector<BYTE> StoredColourAdjustment() {
    std::vector<BYTE> part;
    std::u16string name = u"Morvade Demo Printer";
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr)) return part;
    DWORD cb = 0;
    GetPrinterW(h, 2, nullptr, 0, &cb);
    std::vector<BYTE> info(cb ? cb : 1);
    const bool ok = cb && GetPrinterW(h, 2, info.data(), cb, &cb);
    ClosePrinter(h);
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (!ok || !p2->pDevMode) return part;
    constexpr size_t kFrom = offsetof(PDMAIN, ColorAdj), kTo = offsetof(PDMAIN, ColorAdj.nCustomId) + 4;
    if (p2->pDevMode->dmDriverExtra < kTo) return part;
    const BYTE* main = reinterpret_cast<const BYTE*>(p2->pDevMode) + p2->pDevMode->dmSize;
    part.assign(main + kFrom, main + kTo);
    return part;
  }
};

std::string Hex(const void* p, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", static_cast<const BYTE*>(p)[i]);
    s += b;
  }
  return s;
}

// The stored colour part holds entry e: its id, sample and mode bits, and
// its thirteen values.
void ExpectEntry(const std::vector<BYTE>& part, const ColorAdjEntry& e) {
  constexpr size_t kMode = 0, kSample = 4, kValues = 8, kId = 60;
  ASSERT_EQ(part.size(), 64u);
  DWORD mode = 0;
  INT sample = 0, id = 0;
  std::memcpy(&mode, part.data() + kMode, 4);
  std::memcpy(&sample, part.data() + kSample, 4);
  std::memcpy(&id, part.data() + kId, 4);
  EXPECT_EQ(id, e.nId);
  EXPECT_EQ(sample, e.nSample);
  EXPECT_EQ(mode & 3u, static_cast<DWORD>(e.nMode & 3));
  EXPECT_EQ((mode >> 2) & 7u, static_cast<DWORD>(e.nHue & 7));
  EXPECT_EQ(Hex(part.data() + kValues, sizeof(ColorAdjValues)), Hex(&e.values, sizeof(ColorAdjValues)));
}

void ExpectLines(const Result& r, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = r.out.find(line + "\n", at);
    ASSERT_NE(found, std::string::npos) << "no line \"" << line << "\" after the ones before it:\n" << r.out;
    at = found + line.size();
  }
}

TEST_F(ZvHostQuickPrintColourList, AnEntryChosenOnTheImagingPageComesBackWithItsProfile) {
  static_assert(offsetof(PDMAIN, ColorAdj.nCustomId) - offsetof(PDMAIN, ColorAdj) == 60);
  // The stored list: entries 1 and 2, each with values of its own.
  ColorAdjEntry entries[2] = {};
  for (int i = 0; i < 2; ++i) {
    ColorAdjEntry& e = entries[i];
    e.nId = i + 1;
    e.nMode = 3;
    e.nHue = 2 + i;
    e.nSample = 1 + i;
    e.values.nHueRotation = 20 * (i + 1);
    e.values.fBrightness = 1.5f * static_cast<float>(i + 1);
    e.values.fSaturation = -2.0f;
    e.values.fBlue = 0.25f;
  }
  ASSERT_EQ(Host({"set-data", kPrinter, kColorListCheckName, "--dword", "1"}).code, 0);
  ASSERT_EQ(Host({"set-data", kPrinter, kColorListLengthName, "--dword", "2"}).code, 0);
  ASSERT_EQ(Host({"set-data", kPrinter, kColorListName, "--hex", Hex(entries, sizeof entries)}).code, 0);

  // One sheet: entry 2 chosen on the Imaging page (its item "Photo"), saved
  // as the profile "Colour" with the panel's Save As, the choice put back
  // to none; on the Quick Print page the profile (item 1 after the factory
  // profile) applied; the Imaging page shows the entry again.
  const std::string c = std::to_string(kColourSettingsList);
  Result r = Sheet("Imaging", "one-sheet",
                   "select " + c + " 2\nprint " + c + "\nclick 1017\ntype 1038 Colour\nok\nselect " + c +
                       " 0\nprint " + c + "\nselect 12320 0\nselect " + std::to_string(kProfileList) + " 1\nclick " +
                       std::to_string(kApplyProfile) + "\npng quick-print-applied\nselect 12320 4\nprint " + c +
                       "\nok\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ExpectLines(r, {c + " text=Photo check=0 enabled=1", c + " text=Automatic check=0 enabled=1",
                  c + " text=Photo check=0 enabled=1"});
  ExpectEntry(StoredColourAdjustment(), entries[1]);
  r = Host({"profiles", kPrinter, "list"});
  EXPECT_NE(r.out.find("1  Colour\n"), std::string::npos) << r.out;

  // Put back to none and saved: the entry's id and values are gone ...
  r = Sheet("Imaging", "none", "select " + c + " 0\nok\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::vector<BYTE> cleared = StoredColourAdjustment();
  ASSERT_EQ(cleared.size(), 64u);
  EXPECT_EQ(Hex(cleared.data() + 8, 56), std::string(112, '0'));
  // ... and the profile applied on the Quick Print page of another sheet
  // brings them back.
  r = Sheet("Quick Print", "apply",
            "select " + std::to_string(kProfileList) + " 1\nclick " + std::to_string(kApplyProfile) + "\nok\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ExpectEntry(StoredColourAdjustment(), entries[1]);
}

}  // namespace
