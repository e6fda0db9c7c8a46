// The pictures the dialog and tab bases draw into their controls: each
// drawing call notes the window, the control and the picture id, and
// whether it drew. Tests read the log to see what a page painted without
// comparing its pixels. Safe from any thread; notes keep their order.
#pragma once

#include <vector>

#include "platform/types.h"

namespace zv::ui {

struct PictureDrawNote {
  HWND hWnd;
  INT nCtrlId;     // 0: drawn into the window itself
  UINT nPictureId;
  bool bDrawn;
  bool operator==(const PictureDrawNote&) const = default;
};

void NotePictureDraw(HWND hWnd, INT nCtrlId, UINT nPictureId, bool bDrawn);
// The notes since the last ClearPictureDrawLog.
std::vector<PictureDrawNote> ReadPictureDrawLog();
void ClearPictureDrawLog();

}  // namespace zv::ui
