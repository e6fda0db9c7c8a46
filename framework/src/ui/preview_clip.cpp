// The preview pictures' clip (framework/ui/preview_clip.h).
#include "framework/ui/preview_clip.h"

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace zv::ui {

bool SetClipRect(HDC hdc, const RECT* pRect) {
  if (!hdc) return false;
  if (!pRect) return SelectClipRgn(hdc, nullptr) != 0;
  HRGN hRegion = CreateRectRgnIndirect(pRect);
  if (!hRegion) return false;
  const bool bSelected = SelectClipRgn(hdc, hRegion) != 0;
  DeleteObject(hRegion);
  return bSelected;
}

}  // namespace zv::ui
