// The entry points of the 3-D device view library, bound by name at run
// time by every picture that draws through it. The view handle passed first
// is never a view the library made itself, so every call acts on the
// library's process-wide bitmap view (made by RX3Da_CreateBmp).
#pragma once

#include "platform/loader.h"
#include "platform/types.h"

namespace zv::view3d {

using PfnCheckDisplayDriver = DWORD (*)(LPCWSTR pszDriverFolder);  // 1: display driver listed as critical
using PfnCreate = void* (*)(void* hParent);
using PfnCreateBmp = DWORD (*)(DWORD dwRenderer);  // 1 safe renderer, 2 normal
using PfnSetDataPath = DWORD (*)(void* hView, const char* pszFolder);
using PfnSetPicture = DWORD (*)(void* hView, WORD wDeviceClass, WORD wModelFamily, DWORD dwOptions, WORD wVariant);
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
