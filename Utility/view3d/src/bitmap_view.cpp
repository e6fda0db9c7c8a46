// The bitmap view: the picture drawn off-screen on request and handed out
// as the image of a 24-bit BMP file.
#include <GL/gl.h>

#include <cstring>

#include "platform/errors.h"
#include "rx3d.h"

namespace zv::rx3d {

namespace {

// Draws the loaded picture into a memory bitmap through OpenGL and copies the pixels behind a
// 54-byte header in the caller's buffer. The device context, bitmap and GL context live for one
// GetBitmapStream call, while the model, camera and colours stay in the object between calls.
// InitPixelFormat has to come first, since a pixel type other than 1 or 2 makes the request fail.
// Changes of alert or option only move the camera; drawing waits for the next request.
void Put(uint8_t* p, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

PIXELFORMATDESCRIPTOR PixelDescriptor(DWORD flags) {
  PIXELFORMATDESCRIPTOR p{};
  p.nSize = sizeof p;
  p.nVersion = 1;
  p.dwFlags = flags;
  p.iPixelType = PFD_TYPE_RGBA;
  p.cColorBits = 24;
  p.cDepthBits = 32;
  p.iLayerType = PFD_MAIN_PLANE;
  return p;
}

uint32_t CRX3DBmp::InitPixelFormat(uint32_t type) {
  pixelType = type;
  // 0x12 is kResetCamera | kInstant. SetOption below drops its flags, so they do not alter this.
  viewOptions = 0x12;
  return 0;
}

int32_t CRX3DBmp::SetPicture(uint16_t f, uint16_t m, uint32_t o, uint16_t colour) {
  // Clearing comes first, so a failed load leaves an empty scene and not the previous picture.
  ClearScene();
  family = f;
  model = m;
  options = o;
  if (!FindAndLoad(true)) {
    family = model = 0;
    options = 0;
    return 0;
  }
  Layout();
  colourBase = colour;
  ResetCamera();
  return 1;
}

void CRX3DBmp::SetOption(uint32_t) { ResetCamera(); }

int32_t CRX3DBmp::SetAlertTable(zv::view3d::AlertItem* items, int32_t count) {
  const int32_t n = CRX3D::SetAlertTable(items, count);
  if (n)
    CameraFromCurrentAlert();
  else
    ResetCamera();
  return n;
}

uint16_t CRX3DBmp::GoNextError() {
  const uint16_t tip = CRX3D::GoNextError();
  if (tip) CameraFromCurrentAlert();
  return tip;
}

uint16_t CRX3DBmp::GoPrevError() {
  const uint16_t tip = CRX3D::GoPrevError();
  if (tip) CameraFromCurrentAlert();
  return tip;
}

void CRX3DBmp::Render() {
  EnterDrawing();
  wglMakeCurrent(dc, rc);
  Project();
  glClearColor(colours[1][0], colours[1][1], colours[1][2], colours[1][3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawScene();
  glFinish();
  // The context is released before the lock is left, so GetBitmapStream deletes one that is no
  // longer current.
  wglMakeCurrent(nullptr, nullptr);
  LeaveDrawing();
}

uint32_t CRX3DBmp::GetBitmapStream(uint32_t w, uint32_t h, uint8_t* buffer, uint32_t* size) {
  if (w == 0 || h == 0) return 87;
  // Rows are padded to 4 bytes: w = 5 gives 15 + 3 = 18, masked to 16. With h = 2 the image has 32
  // bytes and the stream 86.
  const uint64_t row = (uint64_t{w} * 3 + 3) & ~uint64_t{3};
  const uint64_t image = row * h;
  const uint64_t stream = 54 + image;
  // A picture whose stream does not fit 32 bits, or that no bitmap of the
  // platform can hold, is refused before anything is written.
  if (stream > 0xFFFFFFFFull || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu || image > zv::gdi::DeviceBitmapLimit())
    return 87;
  if (!size) return 87;
  // A missing or short buffer gets the needed size back, so a caller can ask first and call again
  // with enough room.
  if (!buffer || *size < stream) {
    *size = static_cast<uint32_t>(stream);
    return 8;
  }
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  std::memset(buffer, 0, 54);
  buffer[0] = 'B';
  buffer[1] = 'M';
  Put(buffer + 2, static_cast<uint32_t>(stream), 4);
  Put(buffer + 10, 54, 4);
  Put(buffer + 14, 40, 4);
  Put(buffer + 18, w, 4);
  Put(buffer + 22, h, 4);
  Put(buffer + 26, 1, 2);
  Put(buffer + 28, 24, 2);
  Put(buffer + 34, static_cast<uint32_t>(image), 4);

  dc = CreateCompatibleDC(nullptr);
  if (!dc) return 1425;
  BITMAPINFO bmi{};
  // The bitmap is made from the header bytes just written, so its rows match the image size
  // computed above.
  std::memcpy(&bmi.bmiHeader, buffer + 14, sizeof(BITMAPINFOHEADER));
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    dc = nullptr;
    return 1;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  const auto undo = [&] {
    // The bitmap must be deselected before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    dc = nullptr;
  };
  if (pixelType != 1 && pixelType != 2) {
    undo();
    return 1;
  }
  const PIXELFORMATDESCRIPTOR pfd = PixelDescriptor(pixelType == 1 ? 0x78 : 0x38);
  const int format = ChoosePixelFormat(dc, &pfd);
  if (!format || !SetPixelFormat(dc, format, &pfd) || !(rc = wglCreateContext(dc))) {
    // Read before undo, whose calls could overwrite it.
    const DWORD error = GetLastError();
    undo();
    return error ? error : 1;
  }
  Render();
  GdiFlush();
  std::memcpy(buffer + 54, bits, static_cast<size_t>(image));
  wglDeleteContext(rc);
  rc = nullptr;
  undo();
  return 0;
}

void CRX3DBmp::CleanUp() {
  ClearScene();
  wglMakeCurrent(nullptr, nullptr);
  if (rc) wglDeleteContext(rc);
  rc = nullptr;
  if (palette) DeleteObject(palette);
  palette = nullptr;
}

}  // namespace zv::rx3d
