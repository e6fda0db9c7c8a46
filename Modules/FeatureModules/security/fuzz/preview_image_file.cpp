// Arbitrary bytes as the ".bmp" picture of an image watermark: the file is
// loaded as the preview's image layer loads it and laid in brick bond over
// a small preview; a file that cannot be used gives the plain ground.
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/security_package_settings.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "security/security_dialogs.h"

namespace {
std::u16string PicturePath() {
  WCHAR folder[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  return std::u16string(folder, n) + u"\\fuzz_preview.bmp";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::u16string path = PicturePath();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  const bool ok = size == 0 || WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(h);
  if (!ok) return 0;
  CSPKGSettings s(kSPKGKindWatermark);
  s.GetWatermark()->nType = 2;
  s.GetWatermark()->nPattern = 20;
  s.SetProperty(kSPKGImagePath, path.c_str());
  HDC screen = GetDC(nullptr);
  HDC hdc = CreateCompatibleDC(screen);
  // As the page's painting does, the DC gets its own bitmap back before the
  // preview goes, which then deletes its picture: nothing stays behind.
  const HGDIOBJ original = GetCurrentObject(hdc, OBJ_BITMAP);
  {
    CDrawPreview preview(nullptr, nullptr, nullptr, nullptr, nullptr, &s, 1);
    preview.DrawPage(hdc, screen, 61, 47);
    SelectObject(hdc, original);
  }
  DeleteDC(hdc);
  ReleaseDC(nullptr, screen);
  return 0;
}
