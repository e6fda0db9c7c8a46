// The drag image of a list view's selected rows, as the profile lists of
// the Quick Print tab and the Profile page drag them.
#pragma once

#include "platform/commctrl_imagelist.h"
#include "platform/types.h"

namespace zv::ui {

// Each selected row's drag image (LVM_CREATEDRAGIMAGE), in list order, put
// below the images before it, as one image list the caller destroys; null
// when no row gave an image.
HIMAGELIST MakeSelectedRowsDragImage(HWND hList);

}  // namespace zv::ui
