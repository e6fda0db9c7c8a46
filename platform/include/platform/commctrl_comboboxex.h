// The ComboBoxEx control ("ComboBoxEx32"): a combo box whose items carry an
// image from an image list, an indent and a value.
#pragma once

#include <cstddef>

#include "platform/commctrl_common.h"
#include "platform/types.h"
#include "platform/winuser.h"

// Declares the item records and message numbers of a combo box with images. A caller fills the
// wide or narrow record, marks the fields that count in its mask, and passes its address with the
// CBEM_ message of the same width. The image list is only forward-declared, which is enough to
// pass its handle around.
struct ZvImageList;
using HIMAGELIST = ZvImageList*;

#define CBEIF_TEXT 0x00000001u
#define CBEIF_IMAGE 0x00000002u
#define CBEIF_SELECTEDIMAGE 0x00000004u
#define CBEIF_OVERLAY 0x00000008u
#define CBEIF_INDENT 0x00000010u
#define CBEIF_LPARAM 0x00000020u

struct COMBOBOXEXITEMW {
  UINT mask;
  INT_PTR iItem;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;
  int iIndent;
  LPARAM lParam;
};
using PCOMBOBOXEXITEMW = COMBOBOXEXITEMW*;
using PCCOMBOEXITEMW = const COMBOBOXEXITEMW*;
// Two gaps come from 8-byte alignment: 4 bytes after mask, and 4 after iIndent, which ends at 44
// while lParam starts at 48.
static_assert(sizeof(COMBOBOXEXITEMW) == 56 && offsetof(COMBOBOXEXITEMW, iItem) == 8 &&
              offsetof(COMBOBOXEXITEMW, pszText) == 16 && offsetof(COMBOBOXEXITEMW, cchTextMax) == 24 &&
              offsetof(COMBOBOXEXITEMW, iImage) == 28 && offsetof(COMBOBOXEXITEMW, iIndent) == 40 &&
              offsetof(COMBOBOXEXITEMW, lParam) == 48);

struct COMBOBOXEXITEMA {
  UINT mask;
  INT_PTR iItem;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;
  int iIndent;
  LPARAM lParam;
};
static_assert(sizeof(COMBOBOXEXITEMA) == 56 && offsetof(COMBOBOXEXITEMA, lParam) == 48);

#define CBEM_INSERTITEMA (WM_USER + 1)
#define CBEM_SETIMAGELIST (WM_USER + 2)
#define CBEM_GETIMAGELIST (WM_USER + 3)
#define CBEM_GETITEMA (WM_USER + 4)
#define CBEM_SETITEMA (WM_USER + 5)
#define CBEM_DELETEITEM CB_DELETESTRING
#define CBEM_GETCOMBOCONTROL (WM_USER + 6)
#define CBEM_GETEDITCONTROL (WM_USER + 7)
// The wide numbers have no fixed distance from the narrow ones: insert is +1 and +11, set +5 and
// +12, get +4 and +13.
#define CBEM_INSERTITEMW (WM_USER + 11)
#define CBEM_SETITEMW (WM_USER + 12)
#define CBEM_GETITEMW (WM_USER + 13)
