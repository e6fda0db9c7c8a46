// The editor main window run as a caller runs it: the start-up failures, the
// new drawing's size dialog, the command table, the menu and toolbar states
// and the keys of the accelerator table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "during_modal.h"
#include "edit_wnd_fixture.h"
#include "editor_fixture.h"
#include "framework/image_editor_api.h"
#include "imageedit/command_entry.h"
#include "imageedit/edit_wnd.h"
#include "imageedit/file_info_dlg.h"
#include "imageedit/objects.h"
#include "platform/msgbox.h"
#include "platform/htmlhelp.h"
#include "platform/ui_calllog.h"
#include "platform/ui_test.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser.h"
#include "platform/winuser_menu.h"
#include "platform/winuser_metrics.h"

namespace {

using imageedit_test::DuringModal;
using imageedit_test::EditWndTest;

// Runs the editor's main window through its modal Run call and checks what the caller gets back in
// params_. Tests that need a live editor hand RunNew a list of steps; those run while the window
// exists, reach it through Main() and Editor(), and store what they see in locals that are checked
// after the run has ended. A failed start gives 0 from Run with a negative code in params_.Result,
// while a finished or cancelled session gives 1 with the OK result. The help file lookup needs no
// window and is tested as a plain function.
TEST_F(EditWndTest, StartUpFailuresReportTheirResults) {
  // No resource library: -2 at once, no window and no message.
  HideResourceLibrary();
  {
    // The inner block ends the editor's lifetime before Main() is checked, so the check for a
    // leftover window covers the destructor as well.
    CCPEditWnd editor;
    EXPECT_EQ(editor.Run(&params_), 0);
  }
  // The cast compares as signed 32 bits, so -2 matches even where the field holds it as unsigned.
  EXPECT_EQ(static_cast<int32_t>(params_.Result), kMieResultNoResources);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  EXPECT_EQ(Main(), nullptr);
}

TEST_F(EditWndTest, MissingDrawingShowsTheFileMessage) {
  // Tests that leave filePath_ alone get the Sheet Size dialog of a new drawing; a path in it
  // makes Run load that file instead.
  std::strcpy(filePath_, "C:\\nowhere\\missing.mie");
  {
    CCPEditWnd editor;
    EXPECT_EQ(editor.Run(&params_), 0);
  }
  EXPECT_EQ(static_cast<int32_t>(params_.Result), kMieResultFileError);
  const auto shown = zv::msgbox::Shown();
  // The file's own message, then the editor's.
  ASSERT_EQ(shown.size(), 2u);
  // Index 1 is the editor's own message; the one before it is counted but its text is not
  // compared. The fatal size check above keeps this index valid.
  EXPECT_EQ(shown[1].text, u"The file could not be read.");
  EXPECT_EQ(shown[1].caption, u"Watermark Image Editor");
  EXPECT_EQ(Main(), nullptr);
}

// Cancelling is not a failure: Run returns 1 with the OK result, yet no main window is left
// behind.
TEST_F(EditWndTest, CancelledSizeDialogOfANewDrawingReturnsAtOnce) {
  int width = 0, height = 0;
  // The script must be in place before Run, because Run blocks in the modal dialog until the click
  // on Cancel closes it.
  DuringModal size([&] {
    const HWND dialog = zv::ui::FindByCaption(u"Sheet Size");
    ASSERT_NE(dialog, nullptr);
    // With no success flag passed, text that is not a number reads as 0, which the comparison with
    // 1200 below would catch.
    width = GetDlgItemInt(dialog, CCPEFileInfoDlg::kWidthId, nullptr, FALSE);
    height = GetDlgItemInt(dialog, CCPEFileInfoDlg::kHeightId, nullptr, FALSE);
    zv::ui::Click(GetDlgItem(dialog, IDCANCEL));
  });
  CCPEditWnd editor;
  EXPECT_EQ(editor.Run(&params_), 1);
  EXPECT_EQ(static_cast<int32_t>(params_.Result), kMieResultOk);
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 1200);
  EXPECT_EQ(Main(), nullptr);
}

TEST_F(EditWndTest, NewDrawingRunsTheEditorAndReportsBack) {
  HWND main = nullptr;
  RECT toolbar{}, image{}, status{}, client{};
  std::u16string title;
  const int rc = RunNew({[&] {
    main = Main();
    // A fatal assertion in a lambda returns from that lambda, not from the test body, so the
    // checks after the run still execute.
    ASSERT_NE(main, nullptr);
    CCPEditWnd* editor = Editor();
    ASSERT_NE(editor, nullptr);
    title = zv::ui::Text(main);
    GetClientRect(main, &client);
    // The rectangles are copied here because the windows are gone once RunNew returns. Later
    // checks use heights and differences, so the origin of the coordinates does not matter.
    toolbar = zv::ui::WindowRect(editor->ToolBar.Window);
    image = zv::ui::WindowRect(editor->Image.Window);
    status = zv::ui::WindowRect(editor->StatusBar.Window);
    // The caller's window is disabled while the editor runs: none here.
    EXPECT_EQ(editor->Context.Resolution, 600);
    EXPECT_EQ(editor->Context.FieldTexts[0], "Company");
  }});
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(static_cast<int32_t>(params_.Result), kMieResultOk);
  EXPECT_EQ(title, u"Untitled - Watermark Image Editor");
  const int h = GetSystemMetrics(SM_CYCAPTION);
  EXPECT_EQ(toolbar.bottom - toolbar.top, 32);
  EXPECT_EQ(status.bottom - status.top, h);
  EXPECT_EQ(image.top - toolbar.top, 34);
  // The image takes what the two bars and two gaps of 2 pixels leave. With a client height of 600
  // and a caption height of 20 that is 600 - 32 - 20 - 4 = 544; the upper gap is the 34 - 32 seen
  // in the line above.
  EXPECT_EQ(image.bottom - image.top, client.bottom - 32 - h - 4);
  // Reported back: the new drawing's size and resolution.
  EXPECT_EQ(static_cast<int32_t>(params_.Width), 1200);
  EXPECT_EQ(static_cast<int32_t>(params_.Height), 1200);
  EXPECT_EQ(static_cast<int32_t>(params_.Resolution), 600);
  // Nothing was saved in this session, so the caller's path buffer comes back empty.
  EXPECT_EQ(filePath_[0], 0);
  EXPECT_EQ(Main(), nullptr);
}

// Sends the commands one after another to a single drawing, so the object counts add up and the
// order of the ids has to match the order of the expected rows.
TEST_F(EditWndTest, CommandTableInsertsArrangesAndNudges) {
  // What the sheet looks like after one command: the object count, the last object's kind, how
  // many are selected, and the field type, or 0 when the last object is not a field.
  struct Seen {
    size_t count;
    int kind;
    int selected;
    int field;
  };
  std::vector<Seen> seen;
  auto look = [&] {
    const auto& objects = Editor()->Image.Sheet.Objects;
    // back() needs a non-empty list. This holds because look first runs after a command that has
    // already inserted an object.
    const CCPEObject& last = *objects.back();
    seen.push_back({objects.size(), last.Kind(), Editor()->Image.Sheet.SelectedCount(), last.Kind() == kObjField ? last.FieldType() : 0});
  };
  const int commands[] = {2815, 2816, 2817, 2819, 2805, 2814, 2840, 2841};
  std::vector<std::function<void()>> steps;
  for (int command : commands) {
    // The id is captured by value because the step runs long after this loop variable is gone.
    // Going through WM_COMMAND tests the window procedure too, where the step for unlisted ids
    // calls Execute directly.
    steps.push_back([=] { SendMessageW(Main(), WM_COMMAND, static_cast<WPARAM>(command), 0); });
    steps.push_back(look);
  }
  // Ids the table does not list change nothing.
  size_t before = 0;
  steps.push_back([&] {
    before = Editor()->Image.Sheet.Objects.size();
    for (int id : {2794, 2798, 2801, 2821, 2830, 9999}) Editor()->Execute(id);
    EXPECT_EQ(Editor()->Image.Sheet.Objects.size(), before);
  });
  EXPECT_EQ(RunNew(std::move(steps)), 1);
  // The first six commands add one object apiece and leave it as the sole selection. The seventh
  // adds four fields (6 to 10) and the eighth five (10 to 15), and the new group becomes the
  // selection, hence 4 and 5.
  const Seen expected[] = {
      {1, kObjLine, 1, 0},      {2, kObjRect, 1, 0},  {3, kObjEllipse, 1, 0}, {4, kObjText, 1, 0},
      {5, kObjField, 1, 3},     {6, kObjField, 1, 4}, {10, kObjField, 4, 3},  {15, kObjField, 5, 9},
  };
  // Fatal, because the loop below indexes seen, expected and commands with the same i: eight
  // commands, eight looks, eight rows.
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "command " << commands[i]);
    EXPECT_EQ(seen[i].count, expected[i].count);
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].selected, expected[i].selected);
    EXPECT_EQ(seen[i].field, expected[i].field);
  }
}

// Runs the same nudge in both reading directions. The setting is written to params_ before each
// run, and each run starts a new drawing, so Objects[0] is the rectangle just inserted.
TEST_F(EditWndTest, RightToLeftSwapsTheArrowNudges) {
  for (int rtl : {0, 1}) {
    SCOPED_TRACE(rtl);
    params_.RightToLeft = rtl;
    double startLeft = 0, afterLeft = 0;
    // 2816 inserts a rectangle and leaves it selected, which gives the arrow command in the next
    // step something to move.
    EXPECT_EQ(RunNew({[&] { Editor()->Execute(2816); },
                      [&] {
                        startLeft = Editor()->Image.Sheet.Objects[0]->Props.Frame.Left;
                        Editor()->Execute(1559);  // the Left arrow
                        afterLeft = Editor()->Image.Sheet.Objects[0]->Props.Frame.Left;
                      }}),
              1);
    if (rtl) {
      // In a right-to-left editor the Left arrow command raises Frame.Left, so the object moves
      // the other way.
      EXPECT_GT(afterLeft, startLeft);
    } else {
      EXPECT_LT(afterLeft, startLeft);
    }
  }
}

TEST_F(EditWndTest, MenuAndToolbarStatesFollowTheSelection) {
  params_.SaveProtected = 1;
  std::vector<std::pair<int, bool>> states;
  // Sends the message that precedes the opening of a popup, so the editor updates the items, then
  // notes whether each one is enabled. Separators report id 0 and submenus -1; neither is a
  // command, so both are skipped.
  auto record = [&](HMENU menu) {
    SendMessageW(Main(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      const UINT id = GetMenuItemID(menu, i);
      if (id == 0 || id == static_cast<UINT>(-1)) continue;
      states.push_back({static_cast<int>(id), !(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED)});
    }
  };
  // Each flag starts as the opposite of what is expected at the end, so a step that never ran
  // cannot pass.
  bool cutBefore = true, cutAfter = false, saveButton = true, propsButton = false, propsBefore = true;
  EXPECT_EQ(RunNew({[&] {
                      HMENU edit = GetSubMenu(GetMenu(Main()), 1);
                      record(edit);
                      // Read by command id without another message, since record has just brought
                      // this menu up to date with nothing selected.
                      cutBefore = (GetMenuState(edit, 2792, MF_BYCOMMAND) & MF_GRAYED) == 0;
                      propsBefore = Editor()->ToolBar.Button(2833)->Enabled != 0;
                      Editor()->Execute(2816);
                    },
                    [&] {
                      HMENU file = GetSubMenu(GetMenu(Main()), 0);
                      HMENU edit = GetSubMenu(GetMenu(Main()), 1);
                      record(file);
                      // The message is sent directly instead of through record, so the edit menu's
                      // states with a selection are not mixed into the list.
                      SendMessageW(Main(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 0);
                      cutAfter = (GetMenuState(edit, 2792, MF_BYCOMMAND) & MF_GRAYED) == 0;
                      saveButton = Editor()->ToolBar.Button(2787)->Enabled != 0;
                      // Asks the button's window itself, while the check before the insertion read
                      // the Enabled member; together they cover both the stored state and the
                      // visible one.
                      propsButton = IsWindowEnabled(Editor()->ToolBar.Button(2833)->Window) != 0;
                    }}),
            1);
  EXPECT_FALSE(cutBefore);
  EXPECT_TRUE(cutAfter);
  EXPECT_FALSE(propsBefore);
  EXPECT_TRUE(propsButton);
  // Save stays unavailable while the drawing is protected.
  EXPECT_FALSE(saveButton);
  bool sawSave = false;
  for (const auto& [id, enabled] : states) {
    if (id == 2787) {
      sawSave = true;
      EXPECT_FALSE(enabled);
    }
    if (id == 2791) {
      EXPECT_TRUE(enabled);
    }
  }
  // The loop checks 2787 only if it comes across it, so this makes sure the item was in the file
  // menu at all.
  EXPECT_TRUE(sawSave);
}

// The same key has a different effect depending on the window it is addressed to, so the test
// builds messages by hand and looks at what TranslateKey returns: true when the editor took the
// key, false when it is left to the control.
TEST_F(EditWndTest, EscEndsTextEditingFromTheEditorControl) {
  bool editing = false, ended = false, letterTaken = true, deleteTaken = true, escTaken = false;
  bool mainDeleteTaken = false;
  size_t objectsAfterDelete = 0;
  std::u16string typed;
  // After these three commands the sheet holds a rectangle and a text object, and the text is
  // being edited.
  EXPECT_EQ(RunNew({[&] { Editor()->Execute(2816); },
                    [&] { Editor()->Execute(2819); },
                    [&] { Editor()->Execute(2839); },
                    [&] {
                      CCPEditWnd* editor = Editor();
                      CCPESheetWnd& sheet = editor->Image.Sheet;
                      editing = sheet.EditingText != nullptr;
                      const HWND edit = sheet.FindTextEdit();
                      ASSERT_NE(edit, nullptr);
                      SetFocus(edit);
                      zv::ui::Type(u"Hi");
                      typed = zv::ui::Text(edit);
                      // Keys of the text editor other than Esc stay its own.
                      MSG letter{};
                      letter.hwnd = edit;
                      letter.message = WM_KEYDOWN;
                      letter.wParam = 'A';
                      letterTaken = editor->TranslateKey(&letter);
                      MSG del{};
                      del.hwnd = edit;
                      del.message = WM_KEYDOWN;
                      del.wParam = VK_DELETE;
                      deleteTaken = editor->TranslateKey(&del);
                      MSG esc{};
                      esc.hwnd = edit;
                      esc.message = WM_KEYDOWN;
                      esc.wParam = VK_ESCAPE;
                      // Esc is taken although it is addressed to the text control, and it clears
                      // EditingText at once, before any message is dispatched.
                      escTaken = editor->TranslateKey(&esc);
                      ended = sheet.EditingText == nullptr;
                      // The main window's own Delete is the editor's command.
                      sheet.Select(-1);
                      MSG mainDel{};
                      mainDel.hwnd = Main();
                      mainDel.message = WM_KEYDOWN;
                      mainDel.wParam = VK_DELETE;
                      mainDeleteTaken = editor->TranslateKey(&mainDel);
                      objectsAfterDelete = sheet.Objects.size();
                    }}),
            1);
  EXPECT_TRUE(editing);
  EXPECT_EQ(typed, u"Hi");
  EXPECT_FALSE(letterTaken);
  EXPECT_FALSE(deleteTaken);
  EXPECT_TRUE(escTaken);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(mainDeleteTaken);
  EXPECT_EQ(objectsAfterDelete, 0u);
  // Neither ending the text nor deleting both objects put up a message box.
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

TEST(EditWndHelpTest, HelpFileByLanguage) {
  // The whole language id decides, not its primary part: 2070 (0x0816) and 0x0C16 share the
  // primary language 0x16 but get 110 and 100. Ids without an entry fall back to 100 and 200, and
  // in these rows the popup file is the help file plus 100.
  const struct {
    int language;
    UINT help, popup;
  } rows[] = {
      {1031, 102, 202},  // German
      {1046, 109, 209},  // Brazilian Portuguese
      {2070, 110, 210},  // Portuguese
      {0x0C16, 100, 200},  // another Portuguese variant: English
      {192, 107, 207},   // Simplified Chinese
      {193, 108, 208},
      {1033, 100, 200},
      {0x7F, 100, 200},  // unknown
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.language);
    UINT help = 0, popup = 0;
    CCPEditWnd::HelpFiles(row.language, &help, &popup);
    EXPECT_EQ(help, row.help);
    EXPECT_EQ(popup, row.popup);
  }
}

TEST_F(EditWndTest, HelpShowsPopupTopicsAndTheDefaultTopic) {
  // German selects the WLCPGER1 help file. RunNew is also given a German caption here, where the
  // other runs rely on its default.
  params_.LanguageId = 1031;
  std::vector<zv::ui::LoggedCall> calls;
  EXPECT_EQ(RunNew({[&] {
    // Clearing the log first keeps calls made during start-up out of the count of three.
    zv::ui::ClearCallLog();
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.iCtrlId = 1028;
    info.hItemHandle = Editor()->ToolBar.Window;
    info.MousePos = POINT{10, 20};
    SendMessageW(Main(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    // The structure is reused with an id that has no popup topic; such a request opens the help
    // file itself instead.
    info.iCtrlId = 4242;
    SendMessageW(Main(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    Editor()->Execute(2831);
    for (const auto& call : zv::ui::ReadCallLog()) {
      if (call.name == "HtmlHelpA") calls.push_back(call);
    }
  }},
                   u"Blattgr\u00f6\u00dfe"),
            1);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_NE(calls[0].args.find("WLCPGER1.chm::/htpopups.txt"), std::string::npos) << calls[0].args;
  EXPECT_NE(calls[0].args.find("popup id 2010"), std::string::npos) << calls[0].args;
  // Calls 1 and 2 come from the unknown control id and from command 2831. Without "::/" no page
  // inside the file is named, and command 0x0 is HH_DISPLAY_TOPIC, so the default topic opens.
  for (int i : {1, 2}) {
    EXPECT_NE(calls[i].args.find("WLCPGER1.chm"), std::string::npos) << calls[i].args;
    EXPECT_EQ(calls[i].args.find("::/"), std::string::npos) << calls[i].args;
    EXPECT_NE(calls[i].args.find("command 0x0"), std::string::npos) << calls[i].args;
  }
}

TEST_F(EditWndTest, AboutBoxClosesWithOk) {
  bool shown = false;
  EXPECT_EQ(RunNew({[&] {
    // Set up inside the step, right before the command, because Execute does not return until the
    // script has closed the box with OK.
    DuringModal about([&] {
      const HWND box = zv::ui::FindByCaption(u"About");
      shown = box != nullptr;
      if (box) zv::ui::Click(GetDlgItem(box, IDOK));
    });
    Editor()->Execute(2832);
  }}),
            1);
  EXPECT_TRUE(shown);
}

TEST_F(EditWndTest, ContextMenuOpensAtThePoint) {
  size_t menus = 0;
  EXPECT_EQ(RunNew({[&] {
    DuringModal menu([&] {
      menus = zv::ui::OpenMenus().size();
      // Esc closes the menu; until then the SendMessageW call below stays inside the menu's own
      // loop.
      zv::ui::Press(VK_ESCAPE);
    });
    // The point of WM_CONTEXTMENU is in screen coordinates.
    SendMessageW(Main(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Main()), MAKELPARAM(300, 300));
  }}),
            1);
  EXPECT_EQ(menus, 1u);
}

// Draws a rectangle and an ellipse, then saves a picture of the main window while the run is still
// open.
TEST_F(EditWndTest, EditorSnapshot) {
  bool saved = false;
  EXPECT_EQ(RunNew({[&] { Editor()->Execute(2816); },
                    [&] { Editor()->Execute(2817); },
                    [&] { saved = imageedit_test::SaveSnapshot(Main(), "editor_new_drawing"); }}),
            1);
  EXPECT_TRUE(saved);
}

}  // namespace
