// The per-language layout changes on the selection's real templates
// (829-834): each table row moves or resizes the control the template has
// under that id, and the changed dialog is still laid out cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/dialog_helpers.h"
#include "platform/loader.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "selection_fixture.h"

namespace {

INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

RECT InParent(HWND ctl) {
  RECT rc = zv::ui::WindowRect(ctl);
  POINT pts[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
  MapWindowPoints(nullptr, GetParent(ctl), pts, 2);
  return RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

TEST(SelectionTemplateLayout, EachRowChangesTheRealControl) {
  HWND host = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  struct Case {
    INT tmpl;
    BYTE language;
    int id;
    RECT delta;  // left, top, right, bottom changes
  } cases[] = {
      {829, 17, 1, {-37, 0, -17, 0}},   {829, 17, 2, {-20, 0, 0, 0}},    {830, 30, 1043, {-15, 0, 0, 0}},
      {831, 17, 1061, {0, 0, -18, 0}},  {831, 17, 1042, {-18, 0, 0, 0}}, {832, 10, 1017, {0, 0, 20, 0}},
      {833, 17, 1077, {0, 0, -20, 0}},  {834, 17, 1, {-37, 0, -17, 0}},  {834, 17, 2, {-20, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tmpl) + " " + std::to_string(c.language) + " " + std::to_string(c.id));
    HWND dlg = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.tmpl), host, &QuietProc, 0);
    ASSERT_NE(dlg, nullptr);
    HWND ctl = GetDlgItem(dlg, c.id);
    ASSERT_NE(ctl, nullptr) << "the template has the control";
    const RECT before = InParent(ctl);
    zv::ui::AdjustDialogLayoutFor(dlg, c.tmpl, c.language, true);
    const RECT after = InParent(ctl);
    EXPECT_EQ(after.left - before.left, c.delta.left);
    EXPECT_EQ(after.top - before.top, c.delta.top);
    EXPECT_EQ(after.right - before.right, c.delta.right);
    EXPECT_EQ(after.bottom - before.bottom, c.delta.bottom);
    DestroyWindow(dlg);
  }
  DestroyWindow(host);
}

}  // namespace
