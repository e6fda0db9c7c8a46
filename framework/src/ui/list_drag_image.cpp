// The drag image of a list view's selected rows (list_drag_image.h).
#include "framework/ui/list_drag_image.h"

#include "platform/commctrl_listview.h"
#include "platform/winuser.h"

namespace zv::ui {

HIMAGELIST MakeSelectedRowsDragImage(HWND hList) {
  if (!hList) return nullptr;
  HIMAGELIST hDrag = nullptr;
  for (LRESULT i = SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); i >= 0;
       i = SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)) {
    POINT origin{};
    auto hImage = reinterpret_cast<HIMAGELIST>(
        SendMessageW(hList, LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&origin)));
    if (!hImage) continue;
    if (!hDrag) {
      hDrag = hImage;
      continue;
    }
    // Each further row's image goes below the images so far.
    IMAGEINFO info{};
    ImageList_GetImageInfo(hDrag, 0, &info);
    HIMAGELIST hMerged = ImageList_Merge(hDrag, 0, hImage, 0, 0, info.rcImage.bottom);
    ImageList_Destroy(hDrag);
    ImageList_Destroy(hImage);
    hDrag = hMerged;
  }
  return hDrag;
}

}  // namespace zv::ui
