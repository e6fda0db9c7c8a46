// A note of each picture the dialog and tab bases draw into a control: the
// window, the control and the picture id, in drawing order. Tests read it to
// see which picture a page or dialog showed; the drawing itself does not
// depend on it.
#pragma once

#include <vector>

#include "platform/types.h"

namespace zv::ui {

struct DrawNote {
  HWND hWnd;
  INT nCtrlId;
  UINT uPictureId;
  bool operator==(const DrawNote&) const = default;
};

void NoteDraw(HWND hWnd, INT nCtrlId, UINT uPictureId);
// The notes since the last ClearDrawLog, oldest first (at most the last
// 10000 are kept).
std::vector<DrawNote> ReadDrawLog();
void ClearDrawLog();

}  // namespace zv::ui
