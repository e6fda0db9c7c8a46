// The entry points of the 3-D device view library, bound by name at run
// time by every picture that draws through it. The view handle passed first
// is never a view the library made itself, so every call acts on the
// library's process-wide bitmap view (made by RX3Da_CreateBmp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/loader.h"
#include "platform/types.h"

namespace zv::view3d {

using PfnCheckDisplayDriver = DWORD (*)(LPCWSTR pszDriverFolder);  // 1: display driver listed as critical
// Window views: (module instance, parent, x, y, width, height, show command,
// pixel-format type) -> the view's window, null on failure.
using PfnCreate = void* (*)(void* hInstance, void* hParent, int32_t x, int32_t y, int32_t cx, int32_t cy,
                            int32_t nShow, DWORD dwPixelType);
using PfnCreateBmp = DWORD (*)(DWORD dwRenderer);  // 1 safe renderer, 2 normal
using PfnSetDataPath = DWORD (*)(void* hView, const char* pszFolder);
using PfnSetPicture = DWORD (*)(void* hView, WORD wFamily, WORD wModel, DWORD dwOptions, WORD wColourBase);
using PfnSetColor = void (*)(void* hView, DWORD dwIndex, DWORD crColour);
using PfnSetOption = void (*)(void* hView, DWORD dwOption);
using PfnSetDistance = void (*)(void* hView, float fDistance);
using PfnShowLeftSide = void (*)(void* hView);
using PfnSetCamera = void (*)(void* hView, float f1, float f2, float f3);
using PfnSetHighlight = void (*)(void* hView, DWORD dwPrevious, DWORD dwMask);
using PfnSetAlert = DWORD (*)(void* hView, WORD wAlert);
// Null buffer: *pcb receives the image size; else the image (bitmap file:
// file header, info header, bits) is written into the *pcb bytes given.
using PfnGetBitmapStream = DWORD (*)(DWORD dwWidth, DWORD dwHeight, BYTE* pBuffer, DWORD* pcb);
using PfnSetId = DWORD (*)(void* hView, WORD wId);
using PfnGetId = DWORD (*)(void* hView);

// One item of a device's alert table (RX3Da_SetAlertTable); the library
// rewrites the number of each item in place.
#pragma pack(push, 1)
struct AlertItem {
  DWORD dwUnused;
  DWORD dwCategory;
  DWORD dwType;
  int32_t nNumber;
  int32_t nSubNumber;
};
#pragma pack(pop)
static_assert(sizeof(AlertItem) == 20 && offsetof(AlertItem, nNumber) == 12);

using PfnSetAlertTable = int32_t (*)(void* hView, AlertItem* pItems, int32_t nCount);
using PfnSetObjectColor = void (*)(void* hView, DWORD dwClear, DWORD dwMask, WORD wColour);
using PfnGetTroubleTipID = WORD (*)(void* hView);
using PfnGoNextError = WORD (*)(void* hView);
using PfnGoPrevError = WORD (*)(void* hView);
using PfnSetMotionIDS = WORD (*)(void* hView, const WORD* pIds, int32_t nCount);

// One entry of an owner's list of entry points to bind: the export's name
// and the owner's slot that receives its address (cast to the entry
// point's type when called; null while not bound).
struct EntryPoint {
  const char* pszName;
  FARPROC* ppfn;
};

// The entry point in a slot as its type.
template <typename Pfn>
Pfn As(FARPROC pfn) {
  return reinterpret_cast<Pfn>(pfn);
}

}  // namespace zv::view3d
