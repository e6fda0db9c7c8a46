// `zvhost properties PRINTER --document --tab "Quick Print" --dialog
// customise` on the demo printer: the Quick Print page's customise dialog
// opens as its button does and writes its picture; Remove, Add and OK, then
// the sheet's OK, store the new order of the tiles as pdMain's quick-print
// control list (+956: the tiles' ids, -1 behind), which the saved default
// DEVMODE holds and the page shows when opened again; Cancel stores
// nothing. The route needs the Quick Print page of the printing preferences.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_state_folder.h"
#include "host_run.h"
#include "platform/spooler.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";
constexpr size_t kControlIdsOffset = 956;  // in the main block, the first of the private area

class ZvHostQuickPrintCustomise : public zvtest::HeadlessStateFolder {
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
  // The 20 ids of the quick-print control list of the printer's saved
  // default DEVMODE (its main block is the first of the private area).
  std::vector<short> StoredIds() {
    std::vector<short> ids;
    std::u16string name = u"Morvade Demo Printer";
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr)) return ids;
    DWORD cb = 0;
    GetPrinterW(h, 2, nullptr, 0, &cb);
    std::vector<BYTE> info(cb ? cb : 1);
    const bool ok = cb && GetPrinterW(h, 2, info.data(), cb, &cb);
    ClosePrinter(h);
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (!ok || !p2->pDevMode) return ids;
    const BYTE* dm = reinterpret_cast<const BYTE*>(p2->pDevMode);
    const size_t at = p2->pDevMode->dmSize + kControlIdsOffset;
    if (p2->pDevMode->dmDriverExtra < kControlIdsOffset + 40) return ids;
    ids.resize(20);
    std::memcpy(ids.data(), dm + at, 40);
    return ids;
  }
};

TEST_F(ZvHostQuickPrintCustomise, TheChoiceIsStoredAndShownAgain) {
  const std::filesystem::path png = folder_ / "png";
  // Cancel in the dialog, then the sheet's OK: no choice is stored (the
  // demo printer has none: the first id is 0).
  Result r = Host({"properties", kPrinter, "--document", "--tab", "Quick Print", "--dialog", "customise", "--png",
                   png.string(), "--actions", Actions("cancel", "select 1117 0\nclick 1017\ncancel\nok\n")});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(png / "dialog-customise.png")) << r.out;
  const std::vector<short> kept = StoredIds();
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept[0], 0);

  // The first tile (Orientation, id 1) removed and added again behind the
  // others: the tiles' ids 2, 3, 4, 5, 1.
  r = Host({"properties", kPrinter, "--document", "--tab", "Quick Print", "--dialog", "customise", "--actions",
            Actions("ok", "select 1117 0\nclick 1017\nselect 1192 0\nclick 1016\nok\nok\n")});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::vector<short> want = {2, 3, 4, 5, 1};
  want.resize(20, -1);
  EXPECT_EQ(StoredIds(), want);

  // Opened again, the page arranges its tiles by the stored list and keeps
  // it when the sheet is saved without a change.
  r = Host({"properties", kPrinter, "--document", "--tab", "Quick Print", "--png", png.string(), "--actions",
            Actions("again", "png page-again\nok\n")});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(png / "page-again.png")) << r.out;
  EXPECT_EQ(StoredIds(), want);
}

TEST_F(ZvHostQuickPrintCustomise, CustomiseNeedsTheQuickPrintPage) {
  for (const auto& args : {std::vector<std::string>{"properties", kPrinter, "--document", "--tab", "Layout", "--dialog",
                                                    "customise"},
                           std::vector<std::string>{"properties", kPrinter, "--tab", "Quick Print", "--dialog",
                                                    "customise"}}) {
    const Result r = Host(args);
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("--tab \"Quick Print\""), std::string::npos) << r.err;
  }
}

}  // namespace
