#include "imageedit/res_lib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/loader.h"
#include "platform/locale.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_menu.h"

namespace {

struct SharedState {
  int holders = 0;
  HMODULE module = nullptr;
  bool loaded = false;
  std::vector<int> languages;
  int language = 0;
  HMODULE own = nullptr;
};

SharedState& State() {
  static SharedState state;
  return state;
}

BOOL AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  auto* list = reinterpret_cast<std::vector<int>*>(param);
  if (std::find(list->begin(), list->end(), language) == list->end()) list->push_back(language);
  return TRUE;
}

BOOL AddStringTableLanguages(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
  EnumResourceLanguagesW(module, type, name, AddLanguage, param);
  return TRUE;
}

BOOL FindLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  auto* want = reinterpret_cast<std::pair<WORD, bool>*>(param);
  if (language == want->first) {
    want->second = true;
    return FALSE;
  }
  return TRUE;
}

// The ANSI code page the system gives for the language.
UINT CodePageOf(int language) {
  char text[8] = {};
  if (GetLocaleInfoA(static_cast<LCID>(language), LOCALE_IDEFAULTANSICODEPAGE, text, sizeof text) <= 0)
    return CP_ACP;
  return static_cast<UINT>(std::strtoul(text, nullptr, 10));
}

}  // namespace

CCPEResLib::CCPEResLib() {
  SharedState& s = State();
  if (s.holders++ != 0) return;
  s.module = LoadLibraryA("VQIEDITRES.DLL");
  s.loaded = s.module != nullptr;
  if (!s.module) s.module = s.own;
  s.languages.clear();
  if (s.module) EnumResourceNamesW(s.module, RT_STRING, AddStringTableLanguages, reinterpret_cast<LONG_PTR>(&s.languages));
  s.language = static_cast<int>(GetSystemDefaultLCID());
}

CCPEResLib::~CCPEResLib() {
  SharedState& s = State();
  if (--s.holders != 0) return;
  if (s.loaded) FreeLibrary(s.module);
  s.module = nullptr;
  s.loaded = false;
  s.languages.clear();
}

void CCPEResLib::SetOwnModule(HMODULE module) { State().own = module; }
HMODULE CCPEResLib::OwnModule() { return State().own; }
int CCPEResLib::HolderCount() { return State().holders; }
HMODULE CCPEResLib::ResourceModule() { return State().module; }
bool CCPEResLib::ResourceModuleLoaded() { return State().loaded; }
int CCPEResLib::CurrentLanguage() { return State().language; }
const std::vector<int>& CCPEResLib::Languages() { return State().languages; }

void CCPEResLib::SelectLanguage(int requested) {
  SharedState& s = State();
  if (requested == 192) requested = 2052;
  if (requested == 193) requested = 1028;
  if (std::find(s.languages.begin(), s.languages.end(), requested) != s.languages.end()) {
    s.language = requested;
    return;
  }
  for (int language : s.languages) {
    if ((language & 0x3FF) == (requested & 0x3FF)) {
      s.language = language;
      return;
    }
  }
  s.language = 1033;
}

const BYTE* CCPEResLib::FindData(LPCWSTR type, UINT id, DWORD* size) {
  SharedState& s = State();
  *size = 0;
  if (!s.module) return nullptr;
  const WORD language = static_cast<WORD>(s.language & 0xFFFF);
  std::pair<WORD, bool> want{language, false};
  EnumResourceLanguagesW(s.module, type, MAKEINTRESOURCEW(id), FindLanguage,
                         reinterpret_cast<LONG_PTR>(&want));
  if (!want.second) return nullptr;
  HRSRC info = FindResourceExW(s.module, type, MAKEINTRESOURCEW(id), language);
  if (!info) return nullptr;
  HGLOBAL data = LoadResource(s.module, info);
  if (!data) return nullptr;
  *size = SizeofResource(s.module, info);
  return static_cast<const BYTE*>(LockResource(data));
}

int CCPEResLib::LoadString(UINT id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  DWORD bytes = 0;
  const BYTE* block = FindData(RT_STRING, id / 16 + 1, &bytes);
  if (!block) return 0;
  // Walk the block's counted strings up to the index, within the data.
  DWORD at = 0;
  uint16_t length = 0;
  for (UINT i = 0; i <= id % 16; ++i) {
    if (bytes - at < 2) return 0;
    std::memcpy(&length, block + at, 2);
    at += 2;
    if (i == id % 16) break;
    if ((bytes - at) / 2 < length) return 0;
    at += length * 2u;
  }
  if (length == 0 || (bytes - at) / 2 < length) return 0;
  std::u16string text(length, u'\0');
  std::memcpy(text.data(), block + at, length * 2u);
  // The length cap counts the text's bytes as UTF-8.
  const int utf8 = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  const int cap = std::min(utf8, size - 1);
  const UINT codePage = CodePageOf(State().language);
  const int full = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(std::max(full, 0)), '\0');
  if (full > 0) WideCharToMultiByte(codePage, 0, text.data(), length, ansi.data(), full, nullptr, nullptr);
  // Cut to the cap, without leaving the first byte of a double-byte
  // character at the end.
  int n = std::min(cap, static_cast<int>(ansi.size()));
  if (n < static_cast<int>(ansi.size())) {
    int i = 0;
    while (i < n) {
      const bool lead = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(ansi[i])) != FALSE;
      if (lead && i + 1 >= n) break;
      i += lead ? 2 : 1;
    }
    n = i;
  }
  std::memcpy(buffer, ansi.data(), static_cast<size_t>(n));
  std::memset(buffer + n, 0, static_cast<size_t>(size - n));
  return n;
}

HMENU CCPEResLib::LoadMenu(UINT id) {
  DWORD size = 0;
  const BYTE* data = FindData(RT_MENU, id, &size);
  return data ? LoadMenuIndirectW(data) : nullptr;
}

HBITMAP CCPEResLib::LoadBitmap(UINT id) {
  DWORD size = 0;
  const BYTE* data = FindData(RT_BITMAP, id, &size);
  if (!data || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  if (header.biSize < sizeof header || header.biSize > size || header.biWidth <= 0 || header.biHeight == 0 ||
      header.biWidth > 32768 || header.biHeight > 32768 || header.biHeight < -32768)
    return nullptr;
  // The colour table: 2, 16 or 256 entries by the depth, none otherwise.
  DWORD colours = 0;
  if (header.biBitCount == 1) colours = 2;
  if (header.biBitCount == 4) colours = 16;
  if (header.biBitCount == 8) colours = 256;
  const uint64_t table = uint64_t{header.biSize} + colours * 4u;
  const uint64_t height = static_cast<uint64_t>(header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight)
                                                                    : header.biHeight);
  const uint64_t stride = ((uint64_t{static_cast<uint32_t>(header.biWidth)} * header.biBitCount + 31) / 32) * 4;
  if (header.biCompression != BI_RGB || table + stride * height > size) return nullptr;
  // The header and table as one block, as the conversion wants them.
  std::vector<BYTE> info(static_cast<size_t>(table) + sizeof(RGBQUAD));
  std::memcpy(info.data(), data, static_cast<size_t>(table));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader.biClrUsed = colours;
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  HBITMAP bitmap = CreateCompatibleBitmap(screen, header.biWidth, static_cast<int>(height));
  if (bitmap && SetDIBits(screen, bitmap, 0, static_cast<UINT>(height), data + table, bmi, DIB_RGB_COLORS) == 0) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  ReleaseDC(nullptr, screen);
  return bitmap;
}

HWND CCPEResLib::CreateDialog(UINT id, HWND parent, DLGPROC proc, LPARAM param) {
  DWORD size = 0;
  const BYTE* data = FindData(RT_DIALOG, id, &size);
  if (!data) return nullptr;
  return CreateDialogIndirectParamSizedW(reinterpret_cast<HINSTANCE>(State().module), data, size, parent, proc,
                                         param);
}

INT_PTR CCPEResLib::DialogBox(UINT id, HWND parent, DLGPROC proc, LPARAM param) {
  DWORD size = 0;
  const BYTE* data = FindData(RT_DIALOG, id, &size);
  if (!data) return 0;
  return DialogBoxIndirectParamSizedW(reinterpret_cast<HINSTANCE>(State().module), data, size, parent, proc, param);
}

void CCPEResLib::ShowRangeMessage(HWND owner, int low, int high, const char* caption) {
  char format[256] = {};
  LoadString(181, format, sizeof format);
  std::string message;
  const int bounds[2] = {low, high};
  int used = 0;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 'd' && used < 2) {
      message += std::to_string(bounds[used++]);
      ++p;
    } else {
      message += *p;
    }
  }
  MessageBoxA(owner, message.c_str(), caption, MB_OK);
}
