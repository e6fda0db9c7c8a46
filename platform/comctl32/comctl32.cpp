// The common controls library of the system folder. The classes live in the
// platform (they are registered from its start); this module answers its
// version (the platform setting of platform/comctl_version.h) and exports the flat functions under their own names, each
// passing to the platform's function of that name.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/comctl_version.h"
#include "platform/commctrl.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/settings.h"

namespace {

// DLLVERSIONINFO2 adds flags and a packed 64-bit version.
constexpr DWORD kInfo2Size = 32;

// The defaults double as the answer for a missing or malformed setting: Current returns an
// untouched Version in those cases.
struct Version {
  DWORD major = 6, minor = 16, build = 19041;
};

// A decimal number of at most nine digits.
bool Number(std::string_view text, DWORD* pValue) {
  // Nine digits reach at most 999999999, which fits a DWORD, so the sum below cannot overflow. An
  // empty text is refused too, which rejects settings such as "6." or ".5".
  if (text.empty() || text.size() > 9) return false;
  DWORD v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<DWORD>(c - '0');
  }
  *pValue = v;
  // The target is written only on success; a failed parse leaves the caller's value as it was.
  return true;
}

// The version setting (platform/comctl_version.h); the default when it is
// missing or not "major.minor[.build]".
Version Current() {
  const std::optional<std::string> text = zv::settings::Get(zv::comctl::kVersionSetting);
  if (!text) return {};
  const std::string_view all(*text);
  const size_t dot1 = all.find('.');
  if (dot1 == std::string_view::npos) return {};
  const size_t dot2 = all.find('.', dot1 + 1);
  Version v;
  const std::string_view build = dot2 == std::string_view::npos ? std::string_view() : all.substr(dot2 + 1);
  // With "6.10.2900" the dots are at 1 and 4, so the minor part starts at 2 and has 4 - 1 - 1 = 2
  // characters, "10". Without a second dot it runs to the end of the text.
  if (!Number(all.substr(0, dot1), &v.major) ||
      !Number(all.substr(dot1 + 1, dot2 == std::string_view::npos ? std::string_view::npos : dot2 - dot1 - 1),
              &v.minor))
    return {};
  // A setting without a build means build 0, not the default one: "5.82" gives 5.82.0.
  v.build = 0;
  if (dot2 != std::string_view::npos && !Number(build, &v.build)) return {};
  // The packed form holds 16 bits of each.
  if (v.major > 0xFFFF || v.minor > 0xFFFF || v.build > 0xFFFF) return {};
  return v;
}

}  // namespace

// Sets the symbol name of a function independently of its C++ name, so a wrapper can be called
// Zv_X in the source and X in the export table. The label has to stand on a declaration ahead of
// the definition, since a function definition cannot carry one; hence the pairs below.
#define ZV_FLAT(name) __asm__(#name)

ZV_EXPORT HRESULT Zv_DllGetVersion(DLLVERSIONINFO* pdvi) ZV_FLAT(DllGetVersion);
HRESULT Zv_DllGetVersion(DLLVERSIONINFO* pdvi) {
  if (!pdvi) return E_POINTER;
  // cbSize is the caller's statement of which structure it passed; any other size is refused
  // before a field is written.
  if (pdvi->cbSize != sizeof(DLLVERSIONINFO) && pdvi->cbSize != kInfo2Size) return E_INVALIDARG;
  const Version v = Current();
  pdvi->dwMajorVersion = v.major;
  pdvi->dwMinorVersion = v.minor;
  pdvi->dwBuildNumber = v.build;
  pdvi->dwPlatformID = DLLVER_PLATFORM_NT;
  // The longer structure starts with the five DWORDs of the short one, 20 bytes. The flags follow
  // at offset 20 and the 64-bit version at 24, which ends at 32. They are copied by offset because
  // pdvi has the short type.
  if (pdvi->cbSize == kInfo2Size) {
    auto* bytes = reinterpret_cast<BYTE*>(pdvi);
    const DWORD flags = 0;
    // Sixteen bits each for major, minor and build, with the lowest sixteen left zero: 6.16.19041
    // packs to 0x000600104A610000. Current has already limited each part to 0xFFFF, so none spills
    // into its neighbour.
    const uint64_t version = (uint64_t{v.major} << 48) | (uint64_t{v.minor} << 32) | (uint64_t{v.build} << 16);
    std::memcpy(bytes + 20, &flags, 4);
    std::memcpy(bytes + 24, &version, 8);
  }
  return S_OK;
}

ZV_EXPORT BOOL Zv_InitCommonControlsEx(const INITCOMMONCONTROLSEX* p) ZV_FLAT(InitCommonControlsEx);
BOOL Zv_InitCommonControlsEx(const INITCOMMONCONTROLSEX* p) { return ::InitCommonControlsEx(p); }
ZV_EXPORT void Zv_InitCommonControls() ZV_FLAT(InitCommonControls);
void Zv_InitCommonControls() { ::InitCommonControls(); }

// Each image list function under its own name, passed on unchanged.
#define ZV_FORWARD(ret, name, params, args) \
  ZV_EXPORT ret Zv_##name params ZV_FLAT(name); \
  ret Zv_##name params { return ::name args; }

// In each entry the last list repeats the parameter names in the order of the declaration.
// Arguments of the same type that are swapped there would still compile.
ZV_FORWARD(HIMAGELIST, ImageList_Create, (int cx, int cy, UINT flags, int n, int grow), (cx, cy, flags, n, grow))
ZV_FORWARD(BOOL, ImageList_Destroy, (HIMAGELIST h), (h))
ZV_FORWARD(int, ImageList_Add, (HIMAGELIST h, HBITMAP i, HBITMAP m), (h, i, m))
ZV_FORWARD(int, ImageList_AddMasked, (HIMAGELIST h, HBITMAP i, COLORREF c), (h, i, c))
ZV_FORWARD(int, ImageList_ReplaceIcon, (HIMAGELIST h, int i, HICON icon), (h, i, icon))
ZV_FORWARD(BOOL, ImageList_Replace, (HIMAGELIST h, int i, HBITMAP b, HBITMAP m), (h, i, b, m))
ZV_FORWARD(BOOL, ImageList_Remove, (HIMAGELIST h, int i), (h, i))
ZV_FORWARD(int, ImageList_GetImageCount, (HIMAGELIST h), (h))
ZV_FORWARD(BOOL, ImageList_SetImageCount, (HIMAGELIST h, UINT n), (h, n))
ZV_FORWARD(BOOL, ImageList_GetIconSize, (HIMAGELIST h, int* cx, int* cy), (h, cx, cy))
ZV_FORWARD(BOOL, ImageList_SetIconSize, (HIMAGELIST h, int cx, int cy), (h, cx, cy))
ZV_FORWARD(COLORREF, ImageList_SetBkColor, (HIMAGELIST h, COLORREF c), (h, c))
ZV_FORWARD(COLORREF, ImageList_GetBkColor, (HIMAGELIST h), (h))
ZV_FORWARD(BOOL, ImageList_GetImageInfo, (HIMAGELIST h, int i, IMAGEINFO* p), (h, i, p))
ZV_FORWARD(BOOL, ImageList_SetOverlayImage, (HIMAGELIST h, int i, int o), (h, i, o))
ZV_FORWARD(BOOL, ImageList_Draw, (HIMAGELIST h, int i, HDC dc, int x, int y, UINT f), (h, i, dc, x, y, f))
ZV_FORWARD(BOOL, ImageList_DrawEx,
           (HIMAGELIST h, int i, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg, UINT f),
           (h, i, dc, x, y, dx, dy, bk, fg, f))
ZV_FORWARD(HICON, ImageList_GetIcon, (HIMAGELIST h, int i, UINT f), (h, i, f))
ZV_FORWARD(HIMAGELIST, ImageList_Merge, (HIMAGELIST a, int i, HIMAGELIST b, int j, int dx, int dy),
           (a, i, b, j, dx, dy))
ZV_FORWARD(HIMAGELIST, ImageList_Duplicate, (HIMAGELIST h), (h))
ZV_FORWARD(HIMAGELIST, ImageList_LoadImageW,
           (HINSTANCE hi, LPCWSTR n, int cx, int grow, COLORREF mask, UINT type, UINT flags),
           (hi, n, cx, grow, mask, type, flags))
ZV_FORWARD(HIMAGELIST, ImageList_LoadImageA,
           (HINSTANCE hi, LPCSTR n, int cx, int grow, COLORREF mask, UINT type, UINT flags),
           (hi, n, cx, grow, mask, type, flags))
ZV_FORWARD(BOOL, ImageList_BeginDrag, (HIMAGELIST h, int i, int dx, int dy), (h, i, dx, dy))
ZV_FORWARD(BOOL, ImageList_DragEnter, (HWND w, int x, int y), (w, x, y))
ZV_FORWARD(BOOL, ImageList_DragMove, (int x, int y), (x, y))
ZV_FORWARD(BOOL, ImageList_DragShowNolock, (BOOL f), (f))
ZV_FORWARD(BOOL, ImageList_DragLeave, (HWND w), (w))
ZV_FORWARD(HIMAGELIST, ImageList_GetDragImage, (POINT * p, POINT* hot), (p, hot))

ZV_EXPORT void Zv_ImageList_EndDrag() ZV_FLAT(ImageList_EndDrag);
void Zv_ImageList_EndDrag() { ::ImageList_EndDrag(); }
ZV_EXPORT int Zv_ImageList_AddIcon(HIMAGELIST h, HICON icon) ZV_FLAT(ImageList_AddIcon);
// There is no separate platform call behind this one: index -1 makes ImageList_ReplaceIcon append
// the icon and return its new index.
int Zv_ImageList_AddIcon(HIMAGELIST h, HICON icon) { return ::ImageList_ReplaceIcon(h, -1, icon); }
