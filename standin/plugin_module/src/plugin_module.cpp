// A stand-in plug-in module: answers "CApiPlugInModule" with a descriptor
// of the variant's name and interface level, draws a small picture (as a
// bitmap for the levels that hand one, else as the sized picture) and has
// its own settings dialog only: ShowSettings keeps a copy of the block it
// was given, which the export StandinLastSettings hands to tests, and sets
// "Zv_IsPluginChanged" to 1 as plug-ins do when they apply a change.
#include <cstring>
#include <new>

#include "framework/module_exports.h"
#include "framework/plugin_api.h"
#include "framework/printer_data_api.h"
#include "platform/loader.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace {

PlugInSettingsBlock g_last{};
int g_shown = 0;

class StandinPlugIn final : public CApiPlugInModule_110 {
 public:
  DWORD GetSDKVersion() override { return ZV_STANDIN_PLUGIN_LEVEL; }
  PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return &Free; }
  INT GetString(DWORD dwKind, LPVOID pBuffer) override {
    if (!pBuffer) return 0;
    if (dwKind == kPlugInStringName) {
      std::strcpy(static_cast<char*>(pBuffer), ZV_STANDIN_PLUGIN_NAME);
      return static_cast<INT>(std::strlen(ZV_STANDIN_PLUGIN_NAME)) + 1;
    }
    if (dwKind == kPlugInStringTitle || dwKind == kPlugInStringTip) {
      auto* p = static_cast<char16_t*>(pBuffer);
      const char* s = ZV_STANDIN_PLUGIN_NAME;
      size_t i = 0;
      for (; s[i] && i + 1 < kPlugInTextChars; ++i) p[i] = static_cast<char16_t>(s[i]);
      p[i] = 0;
    }
    return 0;
  }
  HBITMAP GetBitmap() override { return Picture(RGB(200, 40, 40)); }
  void Set(DWORD dwKind, LPVOID pValue) override {
    if (dwKind == kPlugInSetPrinterData && pValue) m_pData = *static_cast<CApiPrinterData**>(pValue);
  }
  void ShowSettings(PlugInSettingsBlock* pHost, DWORD_PTR, DWORD_PTR) override {
    if (pHost) g_last = *pHost;
    ++g_shown;
    const DWORD one = 1;
    if (m_pData) m_pData->SetUserReg("Zv_IsPluginChanged", &one, REG_DWORD, sizeof one);
  }
  bool GetPrivateDataId(PlugInPrivateDataId*) override { return false; }
  HBITMAP GetPicture() override { return Picture(RGB(40, 120, 200)); }

 private:
  static void Free(CApiPlugInModule_110* p) { delete static_cast<StandinPlugIn*>(p); }
  // A 26 x 31 picture: a square of the colour on a magenta ground.
  static HBITMAP Picture(COLORREF colour) {
    HDC hdc = CreateCompatibleDC(nullptr);
    if (!hdc) return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 26;
    bi.bmiHeader.biHeight = -31;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (h) {
      HGDIOBJ old = SelectObject(hdc, h);
      RECT all{0, 0, 26, 31}, inner{4, 5, 22, 26};
      HBRUSH ground = CreateSolidBrush(RGB(255, 0, 255)), ink = CreateSolidBrush(colour);
      FillRect(hdc, &all, ground);
      FillRect(hdc, &inner, ink);
      DeleteObject(ground);
      DeleteObject(ink);
      SelectObject(hdc, old);
    }
    DeleteDC(hdc);
    return h;
  }
  CApiPrinterData* m_pData = nullptr;
};

}  // namespace

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD) {
  if (pszClassName && std::strcmp(pszClassName, kPlugInModuleClass) == 0)
    return static_cast<CApiPlugInModule_110*>(new (std::nothrow) StandinPlugIn());
  return nullptr;
}

// The block of the last ShowSettings and how often it ran.
ZV_EXPORT int StandinLastSettings(PlugInSettingsBlock* pOut) {
  if (pOut) *pOut = g_last;
  return g_shown;
}
