// mie_render: measures a ".mie" drawing and draws it into a PNG through the
// editor library's VQIEProcess, as the security module does for its
// previews (command 2 to measure, command 3 to draw into a memory DC).
//
//   mie_render <VQIEDIT.dll> <drawing.mie> <out.png> [width height]
//
// Without a size the picture has one pixel per dot; with one the drawing is
// fitted into it from the top-left corner.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/image_editor_api.h"
#include "platform/loader.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: mie_render <VQIEDIT.dll> <drawing.mie> <out.png> [width height]\n");
    return 2;
  }
  // The loader takes absolute paths; the drawing is opened as a host path.
  const std::string library = std::filesystem::absolute(argv[1]).string();
  const std::string drawing = std::filesystem::absolute(argv[2]).string();
  HMODULE editor = LoadLibraryA(library.c_str());
  auto process = editor ? reinterpret_cast<PFN_VQIEPROCESS>(GetProcAddress(editor, kImageEditorProcessExport))
                        : nullptr;
  if (!process) {
    std::fprintf(stderr, "mie_render: cannot bind VQIEProcess in %s\n", argv[1]);
    return 1;
  }
  MieCommandBlock block{};
  block.Command = kMieCommandMeasure;
  std::strncpy(block.FilePath, drawing.c_str(), sizeof(block.FilePath) - 1);
  if (!process(&block)) {
    std::fprintf(stderr, "mie_render: cannot measure %s (result %d)\n", argv[2], block.Result);
    return 1;
  }
  const int dotsWide = block.Width, dotsHigh = block.Height, resolution = block.Resolution;
  const int width = argc == 6 ? std::atoi(argv[4]) : dotsWide;
  const int height = argc == 6 ? std::atoi(argv[5]) : dotsHigh;
  if (width <= 0 || height <= 0 || width > 20000 || height > 20000) {
    std::fprintf(stderr, "mie_render: picture size %d x %d out of range\n", width, height);
    return 1;
  }
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!dc || !bitmap) {
    std::fprintf(stderr, "mie_render: no %d x %d bitmap\n", width, height);
    return 1;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::memset(&block, 0, sizeof(block));
  block.Command = kMieCommandDraw;
  std::strncpy(block.FilePath, drawing.c_str(), sizeof(block.FilePath) - 1);
  block.TargetDC = dc;
  block.Width = width;
  block.Height = height;
  const int drawn = process(&block);
  std::string error;
  const zv::ui::SurfaceView view{width, height, static_cast<ptrdiff_t>(width) * 4, static_cast<const uint8_t*>(bits)};
  const bool written = drawn && zv::ui::WriteSnapshotPng(argv[3], view, &error);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  FreeLibrary(editor);
  if (!drawn) {
    std::fprintf(stderr, "mie_render: cannot draw %s (result %d)\n", argv[2], block.Result);
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "mie_render: cannot write %s: %s\n", argv[3], error.c_str());
    return 1;
  }
  std::printf("%s: %d x %d dots at %d dpi, drawn into %s (%d x %d pixels)\n", argv[2], dotsWide, dotsHigh, resolution,
              argv[3], width, height);
  return 0;
}
