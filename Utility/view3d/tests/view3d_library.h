// The library as the hosts see it: loaded by file name, its exports bound by
// name, and helpers to install the demo device's files and fetch pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/view3d_api.h"
#include "platform/loader.h"
#include "platform/types.h"

namespace view3dtest {

struct Library {
  HMODULE module = nullptr;
  DWORD (*CheckDisplayDriver)() = nullptr;
  HWND (*Create)(HINSTANCE, HWND, int32_t, int32_t, int32_t, int32_t, int32_t, DWORD) = nullptr;
  int32_t (*CreateBmp)(DWORD) = nullptr;
  DWORD (*GetBitmapStream)(DWORD, DWORD, BYTE*, DWORD*) = nullptr;
  int32_t (*SetPicture)(void*, DWORD, DWORD, DWORD, DWORD) = nullptr;
  int32_t (*SetDataPath)(void*, const char*) = nullptr;
  int32_t (*SetAlertTable)(void*, zv::view3d::AlertItem*, int32_t) = nullptr;
  DWORD (*GetTroubleTipID)(void*) = nullptr;
  DWORD (*GoNextError)(void*) = nullptr;
  DWORD (*GoPrevError)(void*) = nullptr;
  int32_t (*SetAlert)(void*, DWORD) = nullptr;
  void (*SetColor)(void*, DWORD, DWORD) = nullptr;
  void (*SetHighlight)(void*, DWORD, DWORD) = nullptr;
  void (*SetObjectColor)(void*, DWORD, DWORD, DWORD) = nullptr;
  void (*SetOption)(void*, DWORD) = nullptr;
  void (*SetCamera)(void*, float, float, float) = nullptr;
  void (*SetDistance)(void*, float) = nullptr;
  void (*ShowLeftSide)(void*) = nullptr;
  DWORD (*SetMotionID)(void*, DWORD) = nullptr;
  DWORD (*SetMotionIDS)(void*, const WORD*, int32_t) = nullptr;
  DWORD (*GetMotionID)(void*) = nullptr;
  DWORD (*SetCameraID)(void*, DWORD) = nullptr;
  DWORD (*GetCameraID)(void*) = nullptr;
  int bound = 0;  // exports found
};

// The library of this process, loaded once.
Library& Lib();

// The demo device's model file (of the version) and "Jt3DEX.dat" in a
// folder of the state; its path with a trailing backslash.
std::string InstallDemo(const std::string& folder = "C:\\Drivers\\View3D", uint32_t version = 0x00040100);

// A picture of the bitmap view as the hosts fetch it (the stream's pixel
// rows, bottom first, BGR); empty on failure.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> stream;
  // 0x00RRGGBB of the pixel at (x, y), y counted from the top.
  uint32_t At(int x, int y) const;
  // How many pixels are near (each channel within tolerance) the colour.
  int Count(uint32_t rgb, int tolerance) const;
};
Picture Fetch(int width, int height);
// Writes the picture as build/<preset>/snapshots/view3d/<name>.png.
void Keep(const Picture& p, const std::string& name);

}  // namespace view3dtest
