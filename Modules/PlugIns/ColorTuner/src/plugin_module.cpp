// The module descriptor's operations for the plug-in page.
#include "colortuner/plugin_module.h"

#include <cstring>

#include "colortuner/settings_dialog.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/winuser_images.h"
#include "platform/ximage.h"

namespace zv::ZV_COLOR_NS {

// Answers the host's questions about the plug-in (version, texts, pictures, private data id) and
// opens its settings dialog. Set stores the language that GetString later uses to pick the title
// and tip, so the language has to be set before those texts are asked for. ShowSettings brackets
// the dialog with BeginSettings and EndSettings, and first proves that a printer handle can be
// opened.
ZV_COLOR_DESCRIPTOR::ZV_COLOR_DESCRIPTOR(HINSTANCE hModule) : m_hModule(hModule) {}

ZV_COLOR_DESCRIPTOR::~ZV_COLOR_DESCRIPTOR() = default;

DWORD ZV_COLOR_DESCRIPTOR::GetSDKVersion() { return kPlugInSdkVersion; }

// The host releases the descriptor only through this routine (it never
// deletes it through slot 2 afterwards), so the routine deletes it: a
// routine that did nothing would leave every descriptor behind.
void ZV_COLOR_DESCRIPTOR::Free(CApiPlugInModule_110* pObject) { delete static_cast<ZV_COLOR_DESCRIPTOR*>(pObject); }

PFN_PLUGIN_FREE_MODULE ZV_COLOR_DESCRIPTOR::GetFreeRoutine() { return &ZV_COLOR_DESCRIPTOR::Free; }

// The buffer's size is not passed: it must hold kFeatureName, or kPlugInTextChars wide characters
// for title and tip. Title and tip return 0 on success as well as on failure; on failure the
// buffer is left untouched.
INT ZV_COLOR_DESCRIPTOR::GetString(DWORD dwKind, LPVOID pBuffer) {
  if (!pBuffer) return 0;
  if (dwKind == kPlugInStringName) {
    std::memcpy(pBuffer, kFeatureName, sizeof(kFeatureName));
    return static_cast<INT>(sizeof(kFeatureName));  // the length plus one
  }
  if (dwKind != kPlugInStringTitle && dwKind != kPlugInStringTip) return 0;
  WCHAR szPath[MAX_PATH] = {};
  const DWORD cchPath = GetModuleFileNameW(m_hModule, szPath, MAX_PATH);
  // A return equal to the buffer size means the path was cut off.
  if (cchPath == 0 || cchPath >= MAX_PATH) return 0;
  CResourceHandler strings(szPath, 1, m_wLanguage, 0);
  if (strings.IsNameRefused()) return 0;
  WCHAR szText[kResourceHandlerBufferChars] = {};
  const INT n = strings.GetString(dwKind == kPlugInStringTitle ? kStringDisplayName : kStringTip, szText,
                                  kResourceHandlerBufferChars, nullptr, 0);
  if (n < 0 && szText[0] == 0) return 0;
  szText[kPlugInTextChars - 1] = 0;
  auto* pOut = static_cast<WCHAR*>(pBuffer);
  size_t i = 0;
  for (; szText[i] && i + 1 < kPlugInTextChars; ++i) pOut[i] = szText[i];
  pOut[i] = 0;
  return 0;
}

HBITMAP ZV_COLOR_DESCRIPTOR::GetBitmap() {
  return static_cast<HBITMAP>(
      LoadImageW(m_hModule, MAKEINTRESOURCEW(kBitmapModule), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

void ZV_COLOR_DESCRIPTOR::Set(DWORD dwKind, LPVOID pValue) {
  if (dwKind == kPlugInSetPrinterData) {
    // The pointer itself is kept, not what it points to, and null is accepted.
    m_pHostValue = pValue;
  } else if (dwKind == kPlugInSetLanguage && pValue) {
    std::memcpy(&m_wLanguage, pValue, sizeof(m_wLanguage));
  }
}

void ZV_COLOR_DESCRIPTOR::ShowSettings(PlugInSettingsBlock* pHost, DWORD_PTR /*dwValue1*/,
                                       DWORD_PTR /*dwValue2*/) {
  if (!pHost) return;
  BeginSettings(pHost);
  HANDLE hPrinter = OpenPrinterHandle();
  if (!hPrinter) {
    MessageBoxW(m_hParent,
                u"Could not get printer handle.\nPlease set \"Manage Printers\" permission on the Print "
                u"Server.\nPlease contact your Network Administrator.",
                u"Access Denied", MB_OK);
    EndSettings();
    return;
  }
  // The handle was needed just to test access, so it is closed before the dialog opens.
  ClosePrinter(hPrinter);
  RunSettingsDialog(this);
  EndSettings();
}

// Writes the first four bytes of the id and leaves the rest as the caller set them.
bool ZV_COLOR_DESCRIPTOR::GetPrivateDataId(PlugInPrivateDataId* pId) {
  if (!pId) return false;
  const DWORD dwId = kPrivateDataSubId;
  std::memcpy(pId, &dwId, sizeof(dwId));
  return true;
}

// The PNG is decoded into a temporary image; the bitmap made from it passes to the caller.
HBITMAP ZV_COLOR_DESCRIPTOR::GetPicture() {
  HRSRC hRes = FindResourceW(m_hModule, MAKEINTRESOURCEW(kPictureModule), u"PNGS");
  if (!hRes) return nullptr;
  CxImage image;
  if (!image.LoadResource(hRes, CXIMAGE_FORMAT_PNG, m_hModule) || !image.IsValid()) return nullptr;
  return image.MakeBitmap(nullptr);
}

}  // namespace zv::ZV_COLOR_NS
