// The editor's Print command: the print dialog (answered by the test's
// script), one page of one document on the printer chosen, named after the
// drawing; a cancelled dialog prints nothing, a failed print is reported
// and its job abandoned.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edit_wnd_fixture.h"
#include "platform/commdlg_print.h"
#include "platform/msgbox.h"
#include "platform/ui_calllog.h"
#include "platform/ui_test.h"
#include "recording_printer.h"

namespace {

using imageedit_test::RecordingPrinter;

class EditPrintTest : public imageedit_test::EditWndTest {
 protected:
  void SetUp() override {
    EditWndTest::SetUp();
    ASSERT_TRUE(printer_.Install());
    printer_.Lines();
    zv::ui::ClearCallLog();
  }
  void TearDown() override {
    zv::ui::ClearCommonDialogScripts();
    EditWndTest::TearDown();
  }
  // The new drawing (1200 x 1200 dots at 600 dots per inch) with a
  // rectangle, printed through the command.
  void PrintNewDrawing() {
    EXPECT_EQ(RunNew({[] { Editor()->Execute(2816); },
                      [] { SendMessageW(Main(), WM_COMMAND, 2789, 0); }}),
              1);
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  RecordingPrinter printer_;
};

TEST_F(EditPrintTest, ThePrinterChosenPrintsOnePageNamedAfterTheDrawing) {
  printer_.Technology(2);
  zv::ui::ScriptPrintDialogs({{true, RecordingPrinter::kPrinter}});
  PrintNewDrawing();
  const std::vector<std::string> lines = printer_.Lines();
  // The driver's 300 dots per inch (the printer's settings name none): the
  // page at half size in one tile.
  const auto tiles = RecordingPrinter::Tiles(lines);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0].right, 600);
  EXPECT_EQ(tiles[0].bottom, 600);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "StartPage"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SendPage"), 1);
  EXPECT_TRUE(Has(lines, "EndDoc"));
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  const auto calls = zv::ui::ReadCallLog();
  const auto dialog = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "PrintDlgW"; });
  ASSERT_NE(dialog, calls.end());
  // Owned by the editor; a DC asked for, page numbers, selection and the
  // print-to-file box hidden.
  EXPECT_NE(dialog->args.find("flags 0x10010c"), std::string::npos) << dialog->args;
  EXPECT_NE(dialog->args.find("-> \"Editor Print Printer\""), std::string::npos) << dialog->args;
  const auto start = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.rfind("StartDoc job=", 0) == 0; });
  ASSERT_NE(start, lines.end());
  zv::spooler::JobRecord record;
  ASSERT_TRUE(zv::spooler::FindJob(static_cast<DWORD>(std::stoul(start->substr(13))), &record)) << *start;
  EXPECT_EQ(record.document, u"Untitled");
  EXPECT_TRUE(record.ended);
}

TEST_F(EditPrintTest, ACancelledDialogPrintsNothing) {
  printer_.Technology(2);
  zv::ui::ScriptPrintDialogs({{false, {}}});
  PrintNewDrawing();
  EXPECT_TRUE(printer_.Lines().empty());
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

// A person answers: the platform's print dialog lists the printers, the
// one chosen prints.
TEST_F(EditPrintTest, APersonChoosesThePrinterInThePrintDialog) {
  printer_.Technology(2);
  zv::ui::PretendPersonAnswers(true);
  std::vector<std::u16string> listed;
  imageedit_test::DuringModal person([] { return zv::ui::FindByCaption(u"Print") != nullptr; },
                                     [&] {
                                       const HWND dialog = zv::ui::FindByCaption(u"Print");
                                       const HWND list = GetDlgItem(dialog, 0x3751);
                                       listed = zv::ui::ListItems(list);
                                       EXPECT_TRUE(imageedit_test::SaveSnapshot(dialog, "print_dialog"));
                                       zv::ui::SelectListItem(list, RecordingPrinter::kPrinter);
                                       zv::ui::Click(GetDlgItem(dialog, IDOK));
                                     });
  PrintNewDrawing();
  zv::ui::PretendPersonAnswers(false);
  EXPECT_NE(std::find(listed.begin(), listed.end(), RecordingPrinter::kPrinter), listed.end());
  EXPECT_EQ(RecordingPrinter::Tiles(printer_.Lines()).size(), 1u);
}

// A plotter copies no bitmaps: the document is abandoned and the editor
// says the print could not be made.
TEST_F(EditPrintTest, APrinterThatCannotPrintTheDrawingIsReported) {
  printer_.Technology(0);
  zv::ui::ScriptPrintDialogs({{true, {}}});
  PrintNewDrawing();
  const std::vector<std::string> lines = printer_.Lines();
  EXPECT_TRUE(RecordingPrinter::Tiles(lines).empty());
  EXPECT_FALSE(Has(lines, "SendPage"));
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"The operation could not be carried out.");
  EXPECT_EQ(shown[0].caption, u"Watermark Image Editor");
}

}  // namespace
