// The device page's 3-D pictures of the preview panel: the media-source
// picture (the device with the selected paper source highlighted), drawn by
// the 3-D device view library into a bitmap-file image in memory, its cache
// file and per-user cache values, the camera distance and highlight tables,
// the paint of the device page and the picture shown without 3-D.
//
// The panel window owns one CPanel3D; it hands it the picture page window
// and the picture area (control 2032 in the page's client coordinates).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "framework/view3d_api.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "uifeat/picture_cache.h"
#include "uifeat/view3d_binding.h"

class CPrinterData;
struct ModelDataRecord;
class CPrinterCommonData;
struct PRINTER_SETUP;

namespace zv::uifeat {

// A bitmap-file image checked to be drawable: its header and bits lie in
// the buffer, width and height are positive and within the limits, 24 or
// 32 bits a pixel, uncompressed.
struct BitmapStreamView {
  BITMAPINFOHEADER header{};  // a copy of the info header that follows the file header
  const BYTE* pBits = nullptr;
  LONG lWidth = 0, lHeight = 0;
};
inline constexpr size_t kMaxBitmapStream = 64u * 1024u * 1024u;
// False for a stream that may not be drawn (also one above 64 MB).
bool CheckBitmapStream(const BYTE* pStream, size_t cbStream, LONG lMaxWidth, LONG lMaxHeight,
                       BitmapStreamView* pView);

// The camera distance of a model (false: none); *pbLeft when the view is
// first turned to the left side.
bool ViewDistanceFor(DWORD dwClass, DWORD dwFamily, float* pfDistance, bool* pbLeft);

// The highlight mask of a paper-source code. kUnknown: the code is not a
// paper source; kNone: nothing is highlighted for it (no call).
enum class HighlightResult { kUnknown, kNone, kMask };
HighlightResult HighlightMaskFor(WORD wCode, DWORD dwClass, DWORD dwFamily, bool bVariant, DWORD dwInstalled,
                                 DWORD* pdwMask);

// The model word of a driver name: the second word; the only word; the
// first when the second is "ZV"; after "Quel" the third, or "VQ-".
std::string ModelWordOf(const char* pszDriverName);

// The picture variant the device picture is drawn in: the colour variant
// flag of the model (header +190 bit 27, not for the kinds 3, 7 and 8 of
// +194 nor with +206 bit 27), or the model's own variant word (+278).
WORD PictureVariantOf(const ModelDataRecord* pHeader);

// Whether a cache file path is a plain file name directly in the driver
// folder (the only files the pictures' caches read or write).
bool IsCacheFileInFolder(const char* pszPath, const std::string& folder);

// The picture tab's items by their data: the picture page they select (2
// and 0 as given, any other value 1) and the "PNGS" picture they show.
inline INT PicturePageForTabData(LPARAM lData) { return lData == 2 ? 2 : lData == 0 ? 0 : 1; }
inline UINT TabPictureForData(LPARAM lData) { return lData == 0 ? 50280 : lData == 2 ? 50282 : 50281; }

// The rectangle an output-device picture is fitted to in the picture area:
// with t = 19/20 of the area's height, a narrower area is cut to height t
// and a wider one to width t.
RECT FitOutputPicture(const RECT& rcArea);

class CPanel3D {
 public:
  static constexpr INT kPictureId = 2032;
  static constexpr COLORREF kSecondColour = 0xB4E119;

  explicit CPanel3D(CPrinterData* pData, COLORREF crBackground = RGB(255, 255, 255));
  ~CPanel3D();
  CPanel3D(const CPanel3D&) = delete;
  CPanel3D& operator=(const CPanel3D&) = delete;

  // 0 without a page window, else 1.
  INT InitPicturePage(HWND hPage, const RECT& rcPictureArea);
  // 0 unless the device page (page 0) is shown in a page window, else 1.
  INT PaintDevicePage(HDC hdc);
  void DrawNo3DPicture(HDC hdc);
  void UpdateMediaSource3D();
  void UpdatePaperSource3D();
  // Shows the media-source picture again in place of an output-device
  // picture fitted to rcOutput (which this build does not make); repaints
  // the device page with erasing.
  void ShowMediaPicture(const RECT& rcOutput);
  // Shows a picture of another owner (the output-device picture, kept by
  // its owner while shown; null shows none) and repaints the device page.
  void ShowPicture(const BYTE* pPicture, DWORD cbPicture);
  // The environment picture: when "<folder><model>EnvMode.bmp" does not
  // exist and the picture can be set up, renders a 200 x 200 picture with
  // the model's alert, stores its name as "EnvMode3DBmpName" and writes the
  // file (the value is removed again when the file cannot be written).
  bool PrepareEnvironmentPicture();
  std::string EnvironmentFileName();
  void SetPicturePage(INT nPage) { m_nPicturePage = nPage; }

  DWORD GetMedia3DOptions();
  bool SetupMediaPicture();
  void RenderMediaPicture();
  void ReadMedia3DCache();
  void SaveMedia3DCache();
  void NewMedia3DBmpName();
  bool Set3DViewDistance();
  bool Highlight3DPaperSource(WORD wCode);

  // The paper source of the DEVMODE (reassigned when setup bit 8 is set).
  WORD CurrentPaperSource();

  // State, for the panel and tests.
  DWORD Mode() const { return m_binding.Mode(); }
  const BYTE* MediaPicture() const { return m_pMedia.get(); }
  DWORD MediaPictureSize() const { return m_cbMedia; }
  const BYTE* ShownPicture() const { return m_pShown; }
  const char* CacheFileName() const { return m_cache.FileName(); }
  bool CacheDisabled() const { return m_cache.Disabled(); }
  bool CacheStale() const { return m_cache.Stale(); }
  bool PictureReady() const { return m_bPictureReady; }
  DWORD LastHighlight() const { return m_dwLastHighlight; }
  DWORD FinisherClass() const { return m_wFinisherClass; }
  CView3DBinding& Binding() { return m_binding; }

 private:
  struct Entry {
    FARPROC Create = nullptr, SetPicture = nullptr, SetHighlight = nullptr, SetColor = nullptr,
            SetOption = nullptr, ShowLeftSide = nullptr, SetDistance = nullptr, GetBitmapStream = nullptr,
            CreateBmp = nullptr, SetDataPath = nullptr, SetAlert = nullptr;
  };
  template <typename Pfn>
  Pfn Fn(FARPROC p) const { return view3d::As<Pfn>(p); }
  void RenderSized(DWORD w, DWORD h);

  CPrinterData* m_pData;
  PRINTER_SETUP* m_pSetup = nullptr;
  COLORREF m_crBackground;
  Entry m_e;
  view3d::EntryPoint m_list[11];
  CView3DBinding m_binding;
  std::unique_ptr<CPrinterCommonData> m_pCommon;
  void* m_pView = nullptr;  // stays null: the library's bitmap view
  HWND m_hPage = nullptr;
  RECT m_rcArea{};
  INT m_nPicturePage = 0;
  WORD m_wFinisherClass = 0;
  DWORD m_dwMediaOptions = 0;
  std::unique_ptr<BYTE[]> m_pMedia;
  DWORD m_cbMedia = 0;
  DWORD m_dwHighlightSource = 0;
  const BYTE* m_pShown = nullptr;
  DWORD m_cbShown = 0;  // the size of a shown picture of another owner
  bool m_bPictureReady = false, m_bPageInitialised = false, m_bCacheSaved = false;
  CPictureCache m_cache{kMediaPictureCache};
  DWORD m_dwLastHighlight = 0;
  HBITMAP m_hNo3DBitmap = nullptr;
  bool m_bNo3DBitmapOfWindow = false;  // made for a window's paint
};

}  // namespace zv::uifeat
