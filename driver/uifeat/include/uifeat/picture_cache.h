// The cache of a 3-D picture of the preview panel: a bitmap file in the
// driver folder named by the model word of the driver name, and per-user
// values with its name, option bits, size and highlight. The media-source
// picture and the output-device picture each keep one, with their own
// value names.
#pragma once

#include <memory>
#include <string>

#include "platform/types.h"

class CPrinterData;

namespace zv::uifeat {

class CView3DBinding;

struct PictureCacheValues {
  const char* pszName;       // the cache file's name (REG_SZ)
  const char* pszOptions;    // the picture's option bits
  const char* pszSize;       // the picture's size in bytes
  const char* pszHighlight;  // what the picture highlights
  const char* pszFileWord;   // "<word><file word><n>.bmp"
  // The media picture tries only number 1 and keeps that name, not
  // storing it, when the file exists; the output picture takes the first
  // free number.
  bool bFirstFreeNumber;
  // The highlight lives in the printer data (a client reads its own value
  // first); the values of a failed save go from the printer data on a
  // non-client. Otherwise everything is per user.
  bool bPrinterHighlight;
};

inline constexpr PictureCacheValues kMediaPictureCache{"Media3DBmpName", "Media3DOptions",
                                                       "Media3DBmpSize", "Media3DHighLight", "Media", false, false};
inline constexpr PictureCacheValues kOutputPictureCache{"Output3DBmpName", "Output3DOptions", "Output3DBmpSize",
                                                        "Output3DHighLight", "Output", true, true};

// The cache file name of a picture: "<folder>\\<word><file word><n>.bmp";
// empty when it would not be a plain name in the folder or would be longer
// than 128 characters.
std::string PictureCacheName(const std::string& folder, const std::string& word, const char* pszFileWord,
                             unsigned n);

class CPictureCache {
 public:
  static constexpr unsigned kMaxNumber = 9999;

  explicit CPictureCache(const PictureCacheValues& values) : m_v(values) {}
  // The printer data, the binding whose driver folder holds the file and
  // whether this is a client.
  void Attach(CPrinterData* pData, const CView3DBinding* pBinding, bool bClient);

  // Reads the values into *pdwOptions, *pcbSize and *pdwHighlight (the
  // highlight becomes dwNoHighlight where the values say nothing of it).
  void Read(DWORD* pdwOptions, DWORD* pcbSize, DWORD* pdwHighlight, DWORD dwNoHighlight);
  void NewName();
  // Writes the values that differ from the stored ones, then the picture
  // (when there is one) through a replacing write.
  void Save(DWORD dwOptions, DWORD cbSize, DWORD dwHighlight, const BYTE* pPicture);
  // The cache file's picture: exactly cbSize bytes (at most 64 MB) of a
  // stream drawable within lMaxWidth x lMaxHeight; null otherwise.
  std::unique_ptr<BYTE[]> ReadFile(DWORD cbSize, LONG lMaxWidth, LONG lMaxHeight) const;

  const char* FileName() const { return m_szFile; }
  bool Disabled() const { return m_bDisabled; }
  bool Stale() const { return m_bStale; }
  void SetStale(bool b) { m_bStale = b; }

 private:
  std::string Folder() const;
  bool ReadDword(const char* pszName, DWORD* pdw, bool bPrinterData);
  bool WriteDword(const char* pszName, DWORD dw, bool bPrinterData);
  bool StoreName();

  PictureCacheValues m_v;
  CPrinterData* m_pData = nullptr;
  const CView3DBinding* m_pBinding = nullptr;
  bool m_bClient = false;
  char m_szFile[130] = {};
  bool m_bDisabled = false, m_bStale = false;
  DWORD m_dwStoredOptions = 0, m_dwStoredSize = 0, m_dwStoredHighlight = 0;
};

}  // namespace zv::uifeat
