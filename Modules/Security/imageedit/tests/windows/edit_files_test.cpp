// The editor's file commands and settings: the placement, the template list
// and the titles it gives, New, Open, Save and Save As with the question
// before a drawing is replaced or closed, and the module's entries saving an
// edit for their caller.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "during_modal.h"
#include "edit_wnd_fixture.h"
#include "framework/image_editor_api.h"
#include "imageedit/edit_settings.h"
#include "imageedit/edit_wnd.h"
#include "imageedit/file_info_dlg.h"
#include "imageedit/mie_file.h"
#include "imageedit/sheet.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/profile_ansi.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"

namespace {

using imageedit_test::DuringModal;
using imageedit_test::EditWndTest;

constexpr char kSettings[] = "C:\\Forms\\editor.ini";

std::string Read(const char* section, const char* key, const char* file = kSettings) {
  char value[512] = {};
  GetPrivateProfileStringA(section, key, "<none>", value, sizeof(value), file);
  return value;
}

// A failed assertion returns from this helper alone. The calling test is marked as failed but runs
// on.
void Write(const char* section, const char* key, const char* value, const char* file = kSettings) {
  ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, file));
}

// Writes a drawing of `rectangles` rectangles on a page of the size.
void WriteDrawing(const char* path, int rectangles, int width = 1000, int height = 800) {
  // The sheet keeps working on this document, so the document is declared first and is destroyed
  // after it.
  MieEditContext document;
  document.PageWidth = width;
  document.PageHeight = height;
  CCPESheetWnd sheet(&document);
  for (int i = 0; i < rectangles; ++i) {
    ASSERT_TRUE(sheet.InsertObject(kObjRect, nullptr, false));
    // Outlined (a new object has none), so that a snapshot shows them.
    sheet.Objects.back()->Props.BorderOn = 1;
  }
  ASSERT_TRUE(MieFile(&sheet).Save(path));
}

// The number of objects of a drawing file, -1 when it cannot be read.
int ObjectsIn(const char* path, int* width = nullptr) {
  // Loads into a document and sheet of its own, so the count is what the file holds, not what an
  // open editor has in memory. On -1 the caller's width is left as it was.
  MieEditContext document;
  CCPESheetWnd sheet(&document);
  if (!MieFile(&sheet).Load(path)) return -1;
  if (width) *width = document.PageWidth;
  return static_cast<int>(sheet.Objects.size());
}

bool WriteBytes(const char16_t* path, const std::string& bytes) {
  std::ofstream out(zv::fs::ToHostPath(std::u16string(path)), std::ios::binary);
  out << bytes;
  // The flush pushes the buffered bytes out here, so a failed write shows in the result. Left to
  // the destructor, it would go unnoticed.
  return static_cast<bool>(out.flush());
}

// A file that cannot be opened gives an empty string, so a caller has to check the size before
// relying on the content.
std::string ReadBytes(const char16_t* path) {
  std::ifstream in(zv::fs::ToHostPath(std::u16string(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the editor with a real settings file and work folder in place of the base fixture's "NUL"
// settings, and with the question about unsaved changes left on. A test that ends with an unsaved
// change therefore has to script an answer for the closing step too.
class EditFilesTest : public EditWndTest {
 protected:
  void SetUp() override {
    // Has to come first: the base points SettingsFile at its own buffer, and the lines below
    // replace that.
    EditWndTest::SetUp();
    // The result is not checked, as the folder may still be there from an earlier test.
    CreateDirectoryA("C:\\Forms", nullptr);
    CreateDirectoryA("C:\\Other", nullptr);
    // A file left by an earlier test would bring its template list and window placement into this
    // one.
    DeleteFileA(kSettings);
    std::strcpy(settingsPath_, kSettings);
    std::strcpy(workFolder_, "C:\\Forms");
    params_.SettingsFile = settingsPath_;
    params_.WorkFolder = workFolder_;
    // With this off, CloseStep leaves the sheet's Modified flag alone, so its Exit asks about
    // changes like a user's Exit.
    discardAtClose_ = false;
    zv::ui::ClearCommonDialogScripts();
  }
  void TearDown() override {
    // Drops scripted answers that a failed test did not use, so that they do not answer the next
    // test's dialogs.
    zv::ui::ClearCommonDialogScripts();
    EditWndTest::TearDown();
  }
  static std::string Title() { return zv::U16ToMultiByte(CP_UTF8, zv::ui::Text(Main())); }
  // Sent, not posted: the call returns after the editor has handled the command, including any
  // modal dialog it opened, so the next line can check the outcome.
  static void Command(int id) { SendMessageW(Main(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
  // Exit, then whether the editor stayed open.
  static std::function<void()> ExitAndSee(bool* open) {
    // Holds the caller's pointer, so the flag must outlive the run. If the editor stays open, the
    // fixture's closing step sends Exit a second time, which is why tests using this script
    // answers for two closes.
    return [open] {
      Command(2791);
      *open = IsWindow(Main()) != FALSE;
    };
  }
  // Answers the sheet size dialog with the width, then OK.
  static std::function<void()> AnswerSize(const char* width) {
    // Meant for DuringModal, which runs it while the dialog is up. It captures the pointer and not
    // the text, so callers pass string literals. The height stays as the dialog shows it.
    return [width] {
      const HWND dialog = zv::ui::FindByCaption(u"Sheet Size");
      ASSERT_NE(dialog, nullptr);
      SetDlgItemTextA(dialog, CCPEFileInfoDlg::kWidthId, width);
      zv::ui::Click(GetDlgItem(dialog, IDOK));
    };
  }
  // The texts of the message boxes recorded so far, in the order shown. Error messages are among
  // them, so the indexes in the tests count those as well.
  static std::vector<std::u16string> Questions() {
    std::vector<std::u16string> texts;
    for (const auto& shown : zv::msgbox::Shown()) texts.push_back(shown.text);
    return texts;
  }
  char settingsPath_[64] = {};
  char workFolder_[64] = {};
};

TEST(EditSettingsTest, ListValuesGiveTitleAndPath) {
  // 303 characters with no comma and no dot, too long for either field. The last row expects 255
  // of the 300 p's as the title and the first 259 characters as the path.
  const std::string longPath = "C:\\" + std::string(300, 'p');
  // Text before the first comma is the title, even when empty, and the path ends at a second
  // comma. Without a comma the title is the file name less its last extension, so y.tar.mie gives
  // "y.tar". A backslash, a slash or a drive's colon ends the folder part.
  const struct {
    std::string value;
    std::string title, path;
  } rows[] = {
      {"Quarterly stamp,C:\\Forms\\q.mie", "Quarterly stamp", "C:\\Forms\\q.mie"},
      {"C:\\Forms\\q.mie", "q", "C:\\Forms\\q.mie"},
      {"Title,C:\\a.mie,ignored,too", "Title", "C:\\a.mie"},
      {",C:\\a.mie", "", "C:\\a.mie"},
      {"C:q.mie", "q", "C:q.mie"},
      {"C:/forms/y.tar.mie", "y.tar", "C:/forms/y.tar.mie"},
      {"C:\\Forms\\noext", "noext", "C:\\Forms\\noext"},
      {longPath, std::string(256, 'p').substr(0, 255), longPath.substr(0, 259)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    CPFListEntry entry{};
    mie::ReadListValue(row.value.c_str(), &entry);
    EXPECT_EQ(entry.Title, row.title);
    EXPECT_EQ(entry.Path, row.path);
  }
}

TEST_F(EditFilesTest, TemplateListEndsAtTheFirstMissingKey) {
  Write("CPFLIST", "File0", "Quarterly stamp,C:\\Forms\\q.mie");
  Write("CPFLIST", "File1", "C:\\Forms\\b.mie");
  // File2 is left out on purpose: reading stops at the gap, so this entry is not reached and the
  // list has two entries, not three.
  Write("CPFLIST", "File3", "C:\\Forms\\d.mie");
  const auto list = mie::ReadTemplateList(kSettings);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[0].Title, "Quarterly stamp");
  EXPECT_STREQ(list[1].Title, "b");
  // A settings file that does not exist gives an empty list, not an error.
  EXPECT_TRUE(mie::ReadTemplateList("C:\\Forms\\missing.ini").empty());
}

TEST_F(EditFilesTest, SavedPlacementIsUsedOnlyOnTheScreen) {
  // The edges are worked out from the real screen width, so the rows hold on any test machine. On
  // a screen 1920 wide, farX is 2020, wholly outside, and nearX is 1720, which leaves a strip of
  // 200 visible.
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const std::string farX = std::to_string(cx + 100), farX1 = std::to_string(cx + 900);
  const std::string nearX = std::to_string(cx - 200), nearX1 = std::to_string(cx + 600);
  // The saved strings and the RECT differ in order: {150, 750, 120, 520} as X0, X1, Y0, Y1 becomes
  // left 150, top 120, right 750, bottom 520. The rectangle {100, 100, 900, 700} is the default
  // used when no usable placement is stored.
  const struct {
    const char* name;
    std::vector<std::string> saved;  // X0, X1, Y0, Y1; empty: no keys
    RECT expected;
  } rows[] = {
      {"no keys", {}, {100, 100, 900, 700}},
      {"saved", {"150", "750", "120", "520"}, {150, 120, 750, 520}},
      {"partly off the screen", {nearX, nearX1, "300", "900"}, {cx - 200, 300, cx + 600, 900}},
      // A profile number below zero reads as 0.
      {"negative edges", {"-100", "500", "-50", "400"}, {0, 0, 500, 400}},
      {"wholly off the screen", {farX, farX1, "100", "700"}, {100, 100, 900, 700}},
      {"right of left edge before it", {"500", "300", "100", "700"}, {100, 100, 900, 700}},
      {"size beyond an int", {"2147483648", "2147483647", "0", "500"}, {100, 100, 900, 700}},
      {"not numbers", {"abc", "x", "", "?"}, {100, 100, 900, 700}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts without the file, because the editor itself writes its placement there and
    // the next row would read it.
    DeleteFileA(kSettings);
    if (!row.saved.empty()) {
      Write("CPEditInfo", "Win_X0", row.saved[0].c_str());
      Write("CPEditInfo", "Win_X1", row.saved[1].c_str());
      Write("CPEditInfo", "Win_Y0", row.saved[2].c_str());
      Write("CPEditInfo", "Win_Y1", row.saved[3].c_str());
    }
    RECT seen{};
    EXPECT_EQ(RunNew({[&] { seen = zv::ui::WindowRect(Main()); }}), 1);
    EXPECT_EQ(seen.left, row.expected.left);
    EXPECT_EQ(seen.top, row.expected.top);
    EXPECT_EQ(seen.right, row.expected.right);
    EXPECT_EQ(seen.bottom, row.expected.bottom);
  }
}

TEST_F(EditFilesTest, PlacementIsSavedOnlyForANormalWindow) {
  std::string movedX0, afterMinimise, afterMaximise;
  EXPECT_EQ(RunNew({[&] {
                      // The keys hold edges, not a size: 210 + 700 gives X1 = 910 and 160 + 500
                      // gives Y1 = 660. They are read straight after the move, so the editor has
                      // to store them while it runs and not at exit.
                      SetWindowPos(Main(), nullptr, 210, 160, 700, 500, SWP_NOZORDER);
                      movedX0 = Read("CPEditInfo", "Win_X0") + "," + Read("CPEditInfo", "Win_X1") + "," +
                                Read("CPEditInfo", "Win_Y0") + "," + Read("CPEditInfo", "Win_Y1");
                      // The rectangle of a minimised or maximised window must not replace the
                      // stored one, or the next start would open with it as the normal placement.
                      // The window is restored in between, so that each state is entered from a
                      // normal window.
                      ShowWindow(Main(), SW_MINIMIZE);
                      afterMinimise = Read("CPEditInfo", "Win_X0") + "," + Read("CPEditInfo", "Win_Y1");
                      ShowWindow(Main(), SW_RESTORE);
                      ShowWindow(Main(), SW_MAXIMIZE);
                      afterMaximise = Read("CPEditInfo", "Win_X0") + "," + Read("CPEditInfo", "Win_Y1");
                      ShowWindow(Main(), SW_RESTORE);
                    }}),
            1);
  EXPECT_EQ(movedX0, "210,910,160,660");
  EXPECT_EQ(afterMinimise, "210,660");
  EXPECT_EQ(afterMaximise, "210,660");
}

TEST_F(EditFilesTest, TitleComesFromTheTemplateListOrTheFileName) {
  WriteDrawing("C:\\Forms\\q.mie", 1);
  WriteDrawing("C:\\Forms\\plain.mie", 1);
  Write("CPFLIST", "File0", "Quarterly stamp,C:\\Forms\\q.mie");
  Write("CPFLIST", "LastEdit", "4");
  const struct {
    const char* file;
    const char* title;
  } rows[] = {
      {"C:\\Forms\\q.mie", "Quarterly stamp - Watermark Image Editor"},
      {"C:\\Forms\\plain.mie", "plain - Watermark Image Editor"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    // The first file is found in the list by its path and takes the title given there. The second
    // is not listed, so its title is the file name without the extension.
    std::strcpy(filePath_, row.file);
    std::string title;
    EXPECT_EQ(RunExisting({[&] { title = Title(); }}), 1);
    EXPECT_EQ(static_cast<int32_t>(params_.Result), kMieResultOk);
    EXPECT_EQ(title, row.title);
    // Emptied at every start.
    EXPECT_EQ(Read("CPFLIST", "LastEdit"), "");
  }
}

TEST_F(EditFilesTest, SaveAsIntoTheWorkFolderPutsTheDrawingFirstInTheList) {
  Write("CPFLIST", "File0", "Old stamp,C:\\Forms\\old.mie");
  Write("CPFLIST", "File1", "C:\\Forms\\b.mie");
  // One answer for one Save As. The later Save goes to the name already chosen and needs no
  // dialog.
  zv::ui::ScriptFileDialogs({{true, u"C:\\Forms\\new.mie"}});
  std::string title, lastEditAfterSaveAs, lastEditAfterSave;
  bool saveEnabled = false;
  EXPECT_EQ(RunNew({[&] { Command(2816); },
                    [&] {
                      Command(2788);
                      title = Title();
                      lastEditAfterSaveAs = Read("CPFLIST", "LastEdit");
                      // Emptied by hand, so that the "0" read after the Save was written by the
                      // Save and is not left over from the Save As. The value is the drawing's
                      // place in the list, here File0.
                      Write("CPFLIST", "LastEdit", "");
                      // A second shape after the Save As: the count of 2 in the file then proves
                      // that the plain Save wrote it.
                      Command(2817);
                      Command(2787);
                      lastEditAfterSave = Read("CPFLIST", "LastEdit");
                      saveEnabled = Editor()->CommandEnabled(2787);
                    }}),
            1);
  EXPECT_EQ(title, "new - Watermark Image Editor");
  EXPECT_EQ(lastEditAfterSaveAs, "0");
  EXPECT_EQ(lastEditAfterSave, "0");
  EXPECT_TRUE(saveEnabled);
  EXPECT_EQ(Read("CPFLIST", "File0"), "new,C:\\Forms\\new.mie");
  EXPECT_EQ(Read("CPFLIST", "File1"), "Old stamp,C:\\Forms\\old.mie");
  // This entry was stored as a bare path and comes back with its title "b": the list is written
  // out again with titles filled in, and the older entries move down by one.
  EXPECT_EQ(Read("CPFLIST", "File2"), "b,C:\\Forms\\b.mie");
  EXPECT_EQ(Read("CPFLIST", "File3"), "<none>");
  // The caller's buffer names the drawing, which holds both shapes.
  EXPECT_STREQ(filePath_, "C:\\Forms\\new.mie");
  EXPECT_EQ(ObjectsIn("C:\\Forms\\new.mie"), 2);
  // Nothing asked: the drawing was saved before the editor closed.
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

TEST_F(EditFilesTest, SaveAsElsewhereLeavesTheListAlone) {
  Write("CPFLIST", "File0", "Old stamp,C:\\Forms\\old.mie");
  // Another folder, and a name whose comma the list could not hold.
  for (const char16_t* path : {u"C:\\Other\\x.mie", u"C:\\Forms\\a,b.mie"}) {
    SCOPED_TRACE(zv::U16ToMultiByte(CP_UTF8, path));
    zv::ui::ScriptFileDialogs({{true, path}});
    // The round before left its file name here. Emptied, the buffer makes this run start with a
    // new drawing again.
    filePath_[0] = 0;
    EXPECT_EQ(RunNew({[&] { Command(2816); }, [&] { Command(2788); }}), 1);
    EXPECT_EQ(zv::MultiByteToU16(CP_ACP, filePath_), path);
    EXPECT_EQ(ObjectsIn(filePath_), 1);
    EXPECT_EQ(Read("CPFLIST", "File0"), "Old stamp,C:\\Forms\\old.mie");
    EXPECT_EQ(Read("CPFLIST", "File1"), "<none>");
    // The start of the editor empties the key, and a save that is not listed has no place to
    // record, so it stays empty.
    EXPECT_EQ(Read("CPFLIST", "LastEdit"), "");
  }
}

TEST_F(EditFilesTest, FailedSaveAsKeepsNameAndProtection) {
  WriteDrawing("C:\\Forms\\q.mie", 1);
  std::strcpy(filePath_, "C:\\Forms\\q.mie");
  // Protection shows as a disabled Save command. It may end when a Save As succeeds, but not when
  // one fails, which is what protectedAfter checks.
  params_.SaveProtected = 1;
  zv::ui::ScriptFileDialogs({{true, u"C:\\NoSuchFolder\\x.mie"}});
  // The save's own message, then the editor's.
  zv::msgbox::ScriptAnswers({IDOK, IDOK});
  std::string title;
  bool protectedAfter = false;
  EXPECT_EQ(RunExisting({[&] {
              Command(2816);
              Command(2788);
              title = Title();
              protectedAfter = !Editor()->CommandEnabled(2787);
              // Closing without saving.
              zv::msgbox::ScriptAnswers({IDNO});
            }}),
            1);
  const auto texts = Questions();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[1], u"The file could not be written.");
  EXPECT_EQ(title, "q - Watermark Image Editor");
  EXPECT_TRUE(protectedAfter);
  EXPECT_EQ(ObjectsIn("C:\\Forms\\q.mie"), 1);
}

TEST_F(EditFilesTest, ClosingAProtectedDrawingAsksAboutTheUntitledDrawing) {
  WriteDrawing("C:\\Forms\\q.mie", 1);
  // Yes, then the Save As dialog cancelled: the editor stays open with the
  // changes; then No: it closes with the caller's name emptied.
  {
    std::strcpy(filePath_, "C:\\Forms\\q.mie");
    params_.SaveProtected = 1;
    // Two answers for two closes: Yes goes to the Exit sent in the step, No to the one from the
    // fixture's closing step.
    zv::msgbox::ScriptAnswers({IDYES, IDNO});
    zv::ui::ScriptFileDialogs({{false, u""}});
    bool openAfterCancel = false;
    size_t objects = 0;
    EXPECT_EQ(RunExisting({[&] { Command(2816); },
                           [&] {
                             Command(2791);
                             openAfterCancel = IsWindow(Main()) != FALSE;
                             objects = Editor()->Image.Sheet.Objects.size();
                           }}),
              1);
    EXPECT_TRUE(openAfterCancel);
    // The object loaded from the template and the one added: the cancelled Save As lost neither.
    EXPECT_EQ(objects, 2u);
    const auto texts = Questions();
    ASSERT_EQ(texts.size(), 2u);
    // Although the drawing came from q.mie, the question does not name that file, since a
    // protected drawing is not saved back into it.
    EXPECT_EQ(texts[0], u"Do you want to save the changes to Untitled?");
    EXPECT_EQ(zv::msgbox::Shown()[0].caption, u"Watermark Image Editor");
    EXPECT_EQ(filePath_[0], 0);
    EXPECT_EQ(ObjectsIn("C:\\Forms\\q.mie"), 1);
  }
  // Yes and a new name: saved there, the template untouched.
  {
    // Forgets the boxes of the first round, so that the count of one below covers this round
    // alone. The path is set again because the first round emptied it.
    zv::msgbox::Clear();
    std::strcpy(filePath_, "C:\\Forms\\q.mie");
    params_.SaveProtected = 1;
    zv::msgbox::ScriptAnswers({IDYES});
    zv::ui::ScriptFileDialogs({{true, u"C:\\Forms\\mine.mie"}});
    EXPECT_EQ(RunExisting({[&] { Command(2816); }}), 1);
    EXPECT_STREQ(filePath_, "C:\\Forms\\mine.mie");
    EXPECT_EQ(ObjectsIn("C:\\Forms\\mine.mie"), 2);
    EXPECT_EQ(ObjectsIn("C:\\Forms\\q.mie"), 1);
    EXPECT_EQ(zv::msgbox::Shown().size(), 1u);
  }
}

TEST_F(EditFilesTest, ASaveThatFailsFromTheQuestionKeepsTheEditor) {
  CreateDirectoryA("C:\\Other\\gone", nullptr);
  WriteDrawing("C:\\Other\\gone\\x.mie", 1);
  std::strcpy(filePath_, "C:\\Other\\gone\\x.mie");
  // Yes, the save's two messages, then No.
  zv::msgbox::ScriptAnswers({IDYES, IDOK, IDOK, IDNO});
  bool open = false;
  EXPECT_EQ(RunExisting({[&] {
                           // The folder goes while the drawing is open.
                           std::filesystem::remove_all(zv::fs::ToHostPath(std::u16string(u"C:\\Other\\gone")));
                           Command(2816);
                         },
                         ExitAndSee(&open)}),
            1);
  EXPECT_TRUE(open);
  const auto texts = Questions();
  // In order: the question from Exit, the save's own message, the editor's message, and the
  // question again from the closing step.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], u"Do you want to save the changes to x.mie?");
  EXPECT_EQ(texts[2], u"The file could not be written.");
  EXPECT_EQ(texts[3], texts[0]);
  // Unlike with a protected drawing, answering No leaves the caller's name in place.
  EXPECT_STREQ(filePath_, "C:\\Other\\gone\\x.mie");
}

TEST_F(EditFilesTest, QuestionBeforeCloseNamesTheFileAndCancelKeepsTheEditor) {
  WriteDrawing("C:\\Forms\\q.mie", 1);
  std::strcpy(filePath_, "C:\\Forms\\q.mie");
  // Cancel keeps the editor; Yes saves into the same file and closes.
  zv::msgbox::ScriptAnswers({IDCANCEL, IDYES});
  bool open = false;
  EXPECT_EQ(RunExisting({[&] { Command(2816); },
                         ExitAndSee(&open)}),
            1);
  EXPECT_TRUE(open);
  const auto texts = Questions();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], u"Do you want to save the changes to q.mie?");
  EXPECT_EQ(texts[1], texts[0]);
  EXPECT_STREQ(filePath_, "C:\\Forms\\q.mie");
  // The file had one rectangle and now has two: Yes wrote into the same file, with no Save As
  // dialog scripted.
  EXPECT_EQ(ObjectsIn("C:\\Forms\\q.mie"), 2);
}

TEST_F(EditFilesTest, NewAsksAfterTheSizeAndKeepsTheDrawingOnCancel) {
  int widthAfterCancel = 0, widthAfterNo = 0;
  size_t objectsAfterCancel = 0, objectsAfterNo = 0;
  std::string titleAfterNo;
  zv::msgbox::ScriptAnswers({IDCANCEL, IDNO});
  EXPECT_EQ(RunNew({[&] { Command(2816); },
                    [&] {
                      {
                        // Has to exist before the command is sent, as the command does not return
                        // until the size dialog is closed. The braces end it before the next New
                        // gets its own answer.
                        DuringModal size(AnswerSize("2000"));
                        Command(2790);
                      }
                      widthAfterCancel = Editor()->Context.PageWidth;
                      objectsAfterCancel = Editor()->Image.Sheet.Objects.size();
                      {
                        DuringModal size(AnswerSize("1500"));
                        Command(2790);
                      }
                      widthAfterNo = Editor()->Context.PageWidth;
                      objectsAfterNo = Editor()->Image.Sheet.Objects.size();
                      titleAfterNo = Title();
                    }}),
            1);
  // One question for each New and none at the close: the empty drawing made after No has no
  // changes to save.
  EXPECT_EQ(Questions().size(), 2u);
  // Cancelled: the drawing and its page as they were.
  EXPECT_EQ(widthAfterCancel, 1200);
  EXPECT_EQ(objectsAfterCancel, 1u);
  // No: an empty drawing of the new size.
  EXPECT_EQ(widthAfterNo, 1500);
  EXPECT_EQ(objectsAfterNo, 0u);
  EXPECT_EQ(titleAfterNo, "Untitled - Watermark Image Editor");
  EXPECT_EQ(static_cast<int32_t>(params_.Width), 1500);
}

TEST_F(EditFilesTest, ACancelledSizeDialogTakesBackAWidthItStored) {
  // The dialog stores a valid width before it refuses the height; Cancel
  // then leaves the page as it was (the sheet size command and New alike).
  int widthAfterSize = 0, widthAfterNew = 0;
  // The first click is refused because of the height 5000 and leaves the dialog open, with the
  // width 2000 already stored. The second click, Cancel, has to undo that.
  auto refuseThenCancel = [] {
    const HWND dialog = zv::ui::FindByCaption(u"Sheet Size");
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextA(dialog, CCPEFileInfoDlg::kWidthId, "2000");
    SetDlgItemTextA(dialog, CCPEFileInfoDlg::kHeightId, "5000");
    zv::ui::Click(GetDlgItem(dialog, IDOK));
    zv::ui::Click(GetDlgItem(dialog, IDCANCEL));
  };
  EXPECT_EQ(RunNew({[&] {
              {
                DuringModal size(refuseThenCancel);
                Command(2842);
              }
              widthAfterSize = Editor()->Context.PageWidth;
              {
                DuringModal size(refuseThenCancel);
                Command(2790);
              }
              widthAfterNew = Editor()->Context.PageWidth;
            }}),
            1);
  // The height's range message each time.
  EXPECT_EQ(Questions().size(), 2u);
  EXPECT_EQ(widthAfterSize, 1200);
  EXPECT_EQ(widthAfterNew, 1200);
  EXPECT_EQ(static_cast<int32_t>(params_.Width), 1200);
}

TEST_F(EditFilesTest, SavingFromNewsQuestionKeepsTheOldPageSize) {
  // Yes to New's question saves the drawing on screen with its own page.
  zv::msgbox::ScriptAnswers({IDYES});
  zv::ui::ScriptFileDialogs({{true, u"C:\\Other\\before.mie"}});
  EXPECT_EQ(RunNew({[&] { Command(2816); },
                    [&] {
                      // The width 3000 is typed before the question is asked. If it reached the
                      // page before the save, before.mie would hold 3000 and not the old drawing's
                      // 1200.
                      DuringModal size(AnswerSize("3000"));
                      Command(2790);
                    }}),
            1);
  int width = 0;
  EXPECT_EQ(ObjectsIn("C:\\Other\\before.mie", &width), 1);
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(static_cast<int32_t>(params_.Width), 3000);
}

TEST_F(EditFilesTest, OpenProbesThenLoads) {
  // A width of 1700 differs from a new drawing's 1200, so the widths seen below tell whether a
  // page came from this file.
  WriteDrawing("C:\\Forms\\three.mie", 3, 1700, 900);
  ASSERT_TRUE(WriteBytes(u"C:\\Forms\\text.mie", "not a drawing"));
  // A header that passes the probe over records that end early.
  {
    const std::string bytes = ReadBytes(u"C:\\Forms\\three.mie");
    // Makes sure the cut below really removes something; otherwise cut.mie would be a whole
    // drawing and load without an error.
    ASSERT_GT(bytes.size(), sizeof(MieFileHeader) + 10);
    ASSERT_TRUE(WriteBytes(u"C:\\Forms\\cut.mie", bytes.substr(0, sizeof(MieFileHeader) + 10)));
  }
  zv::ui::ScriptFileDialogs({{true, u"C:\\Forms\\three.mie"}, {true, u"C:\\Forms\\text.mie"},
                             {true, u"C:\\Forms\\cut.mie"}});
  struct Seen {
    std::string title;
    size_t objects;
    int width;
    std::string file;
  };
  std::vector<Seen> seen;
  bool snapshot = false;
  auto look = [&] {
    // The file name is copied into a string, because the editor rewrites the buffer at the next
    // Open.
    seen.push_back({Title(), Editor()->Image.Sheet.Objects.size(), Editor()->Context.PageWidth, filePath_});
  };
  EXPECT_EQ(RunNew({[&] {
                      Command(2786);
                      look();
                    },
                    // Once the window has painted itself.
                    [&] {
                      RedrawWindow(Main(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                      snapshot = imageedit_test::SaveSnapshot(Main(), "editor_after_open"); },
                    [&] {
                      Command(2786);
                      look();
                      Command(2786);
                      look();
                    }}),
            1);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(snapshot);
  EXPECT_EQ(seen[0].title, "three - Watermark Image Editor");
  EXPECT_EQ(seen[0].objects, 3u);
  EXPECT_EQ(seen[0].width, 1700);
  EXPECT_EQ(seen[0].file, "C:\\Forms\\three.mie");
  // Not a drawing: the drawing and its name stay.
  EXPECT_EQ(seen[1].title, seen[0].title);
  EXPECT_EQ(seen[1].objects, 3u);
  EXPECT_EQ(seen[1].file, "C:\\Forms\\three.mie");
  // Probed but not loaded: an empty, untitled drawing of the probed size.
  EXPECT_EQ(seen[2].objects, 0u);
  EXPECT_EQ(seen[2].width, 1700);
  EXPECT_EQ(seen[2].title, "Untitled - Watermark Image Editor");
  EXPECT_EQ(seen[2].file, "");
  for (const auto& text : Questions()) EXPECT_EQ(text, u"The file could not be read.");
  // One message for each of the two bad files, and no question about saving, as the drawing was
  // not changed in between.
  EXPECT_EQ(Questions().size(), 2u);
  EXPECT_EQ(ObjectsIn("C:\\Forms\\three.mie"), 3);
}

TEST_F(EditFilesTest, ExportsSaveTheEditForTheirCaller) {
  // The entries are looked up by name in the loaded module, the way a caller finds them, so a
  // missing export stops the test here.
  const auto doEdit = reinterpret_cast<PFN_CPE_DOEDIT>(GetProcAddress(editor_, kImageEditorDoEditExport));
  const auto process = reinterpret_cast<PFN_VQIEPROCESS>(GetProcAddress(editor_, kImageEditorProcessExport));
  ASSERT_NE(doEdit, nullptr);
  ASSERT_NE(process, nullptr);
  // A cancelled size dialog ends each entry at once.
  int dialogs = 0;
  auto cancel = [&] {
    const HWND dialog = zv::ui::FindByCaption(u"Sheet Size");
    ASSERT_NE(dialog, nullptr);
    // Counted so that the total of 3 below proves that every entry opened the dialog; an entry
    // that returned early would otherwise pass unseen.
    ++dialogs;
    zv::ui::Click(GetDlgItem(dialog, IDCANCEL));
  };
  {
    DuringModal size(cancel);
    // A cancelled size dialog is no error for the caller: the entry still returns 1 and reports
    // Ok.
    EXPECT_EQ(doEdit(&params_), 1);
    EXPECT_EQ(static_cast<int32_t>(params_.Result), kMieResultOk);
  }
  for (int command : {kMieCommandNewImage, kMieCommandEditImage}) {
    DuringModal size(cancel);
    // All zero, so the file path is empty. With no file named, the edit command asks for a sheet
    // size just as the new image command does.
    MieCommandBlock block{};
    block.Command = command;
    std::strcpy(block.WorkFolder, "C:\\Forms");
    // Set beforehand so that the check after the call depends on the result the entry itself
    // writes.
    block.Result = 7;
    EXPECT_EQ(process(&block), 1);
    EXPECT_EQ(block.Result, kMieResultOk);
  }
  EXPECT_EQ(dialogs, 3);
  // A new drawing through CPE_DoEdit: a rectangle, then Exit; the question
  // answered Yes saves it through Save As into the caller's buffer.
  auto edit = [](int command) {
    return [command] {
      const HWND dialog = zv::ui::FindByCaption(u"Sheet Size");
      ASSERT_NE(dialog, nullptr);
      zv::ui::Click(GetDlgItem(dialog, IDOK));
      const HWND main = zv::ui::FindByClass(CCPEditWnd::kWindowClass);
      // Posted, not sent: both commands wait in the queue until the dialog has closed and the
      // editor's loop runs, and then arrive in this order. A sent command would run at once,
      // inside the dialog's handling.
      PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(command), 0);
      PostMessageW(main, WM_COMMAND, 2791, 0);
    };
  };
  // One Yes and one file name for each of the two runs below, used up in order: entry.mie for
  // CPE_DoEdit, process.mie for VQIEProcess.
  zv::msgbox::ScriptAnswers({IDYES, IDYES});
  zv::ui::ScriptFileDialogs({{true, u"C:\\Forms\\entry.mie"}, {true, u"C:\\Forms\\process.mie"}});
  {
    DuringModal size(edit(2816));
    filePath_[0] = 0;
    EXPECT_EQ(doEdit(&params_), 1);
  }
  EXPECT_EQ(static_cast<int32_t>(params_.Result), kMieResultOk);
  EXPECT_STREQ(filePath_, "C:\\Forms\\entry.mie");
  EXPECT_EQ(ObjectsIn("C:\\Forms\\entry.mie"), 1);
  // VQIEProcess command 0 (a new drawing): the block names the saved file.
  {
    DuringModal size(edit(2817));
    MieCommandBlock block{};
    block.Command = kMieCommandNewImage;
    std::strcpy(block.WorkFolder, "C:\\Forms");
    EXPECT_EQ(process(&block), 1);
    EXPECT_EQ(block.Result, kMieResultOk);
    EXPECT_STREQ(block.FilePath, "C:\\Forms\\process.mie");
    // The block also brings back the page width, here that of the size dialog accepted unchanged.
    EXPECT_EQ(block.Width, 1200);
  }
  EXPECT_EQ(ObjectsIn("C:\\Forms\\process.mie"), 1);
  EXPECT_EQ(zv::msgbox::Shown().size(), 2u);
  // Both entries have returned, and no editor window may be left behind.
  EXPECT_EQ(Main(), nullptr);
}

}  // namespace
