/*
 * Binds the view library's exports at run time and gives the tests their picture helpers. Lib()
 * supplies the function pointers, and Fetch() calls through them to get a bitmap stream, which
 * At() decodes pixel by pixel for Count() and Keep(). A data path and picture have to be set
 * through Lib() before Fetch() has a device to show; InstallDemo() writes the files for that.
 */
#include "view3d_library.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "model_fixture.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"

namespace view3dtest {

Library& Lib() {
  // Initialised on the first call only and never deleted, so the pointers stay valid until the
  // process ends. If loading fails, every pointer stays null and bound stays 0, which the window
  // tests catch by expecting 23.
  static Library* lib = [] {
    auto* l = new Library;
    l->module = LoadLibraryA(ZV_VIEW3D_PATH);
    if (!l->module) return l;
    const auto bind = [&](auto& slot, const char* name) {
      // The cast takes the slot's declared type and nothing checks it against the export, so a
      // changed signature must be changed in the struct too.
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(GetProcAddress(l->module, name));
      if (slot) ++l->bound;
    };
    bind(l->CheckDisplayDriver, "RX3Da_CheckDisplayDriver");
    bind(l->Create, "RX3Da_Create");
    bind(l->CreateBmp, "RX3Da_CreateBmp");
    bind(l->GetBitmapStream, "RX3Da_GetBitmapStream");
    bind(l->SetPicture, "RX3Da_SetPicture");
    bind(l->SetDataPath, "RX3Da_SetDataPath");
    bind(l->SetAlertTable, "RX3Da_SetAlertTable");
    bind(l->GetTroubleTipID, "RX3Da_GetTroubleTipID");
    bind(l->GoNextError, "RX3Da_GoNextError");
    bind(l->GoPrevError, "RX3Da_GoPrevError");
    bind(l->SetAlert, "RX3Da_SetAlert");
    bind(l->SetColor, "RX3Da_SetColor");
    bind(l->SetHighlight, "RX3Da_SetHighlight");
    bind(l->SetObjectColor, "RX3Da_SetObjectColor");
    bind(l->SetOption, "RX3Da_SetOption");
    bind(l->SetCamera, "RX3Da_SetCamera");
    bind(l->SetDistance, "RX3Da_SetDistance");
    bind(l->ShowLeftSide, "RX3Da_ShowLeftSide");
    bind(l->SetMotionID, "RX3Da_SetMotionID");
    bind(l->SetMotionIDS, "RX3Da_SetMotionIDS");
    bind(l->GetMotionID, "RX3Da_GetMotionID");
    bind(l->SetCameraID, "RX3Da_SetCameraID");
    bind(l->GetCameraID, "RX3Da_GetCameraID");
    return l;
  }();
  return *lib;
}

std::string InstallDemo(const std::string& folder, uint32_t version) {
  // Widens char by char, which is right for ASCII folder names only.
  std::u16string wide(folder.begin(), folder.end());
  WriteFile(wide + u"\\VQ310510.dat", DemoModel().File(version));
  WriteFile(wide + u"\\Jt3DEX.dat", MarkerFile());
  return folder + "\\";
}

uint32_t Picture::At(int x, int y) const {
  // Rows are padded to a multiple of 4 bytes: width 3 needs 9 bytes and takes 12.
  const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  // With height 2, y = 0 reads stored row 1, the last one. x and y must lie inside the picture.
  const uint8_t* p = stream.data() + 54 + row * static_cast<size_t>(height - 1 - y) + 3 * static_cast<size_t>(x);
  return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

int Picture::Count(uint32_t rgb, int tolerance) const {
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = At(x, y);
      bool near = true;
      for (int s = 0; s < 24; s += 8)
        near = near && std::abs(static_cast<int>((c >> s) & 0xFF) - static_cast<int>((rgb >> s) & 0xFF)) <= tolerance;
      n += near;
    }
  return n;
}

Picture Fetch(int width, int height) {
  Picture p;
  DWORD size = 0;
  // The call without a buffer must answer 8 and give the size to allocate.
  if (Lib().GetBitmapStream(static_cast<DWORD>(width), static_cast<DWORD>(height), nullptr, &size) != 8) return p;
  p.stream.assign(size, 0);
  if (Lib().GetBitmapStream(static_cast<DWORD>(width), static_cast<DWORD>(height), p.stream.data(), &size) != 0) {
    p.stream.clear();
    return p;
  }
  // Set only on success, so a failed picture has no pixels to loop over and Count() gives 0.
  p.width = width;
  p.height = height;
  return p;
}

void Keep(const Picture& p, const std::string& name) {
  std::vector<uint8_t> top(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = p.At(x, y);
      uint8_t* d = top.data() + (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
      d[0] = static_cast<uint8_t>(c);
      d[1] = static_cast<uint8_t>(c >> 8);
      d[2] = static_cast<uint8_t>(c >> 16);
      // The stream has no alpha, so each pixel is made opaque.
      d[3] = 0xFF;
    }
  zv::ui::SurfaceView view{p.width, p.height, p.width * 4, top.data()};
  std::string error;
  EXPECT_TRUE(zv::ui::WriteSnapshotPng(zv::ui::DefaultSnapshotPaths().outputDir / "view3d" / (name + ".png"), view,
                                       &error))
      << error;
}

}  // namespace view3dtest
