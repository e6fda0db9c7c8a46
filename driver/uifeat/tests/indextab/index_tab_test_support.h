// What the index-tab dialog tests share: the review snapshot of a dialog,
// a control's text, typing into a text box as a person does, choosing a
// combo entry by its item data, and leaving a text box.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"

namespace indextabtest {

inline void Snapshot(HWND dlg, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("indextab", name, view).empty()) << name;
}

inline std::u16string TextOf(HWND h, INT id) { return zv::ui::Text(GetDlgItem(h, id)); }

// Clicks into the box, deletes its text and types.
inline void TypeInto(HWND edit, const std::u16string& text) {
  zv::ui::Click(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  zv::ui::Press(VK_DELETE);
  zv::ui::Type(text);
}
inline void TypeInto(HWND h, INT id, const std::u16string& text) { TypeInto(GetDlgItem(h, id), text); }

inline void ChooseData(HWND h, INT id, LPARAM data) {
  HWND combo = GetDlgItem(h, id);
  const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data)
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

inline void LeaveBox(HWND h, INT id) {
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
}

}  // namespace indextabtest
