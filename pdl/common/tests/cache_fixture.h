// A font object with a description the test sets, and a printer-stream
// writer whose font and pattern operations record what the caches ask.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "framework/drawing_objects_api.h"
#include "pdl/download_cache.h"

namespace cachetest {

class CFakeFont : public CApiObjFont {
 public:
  explicit CFakeFont(DWORD dwId, DWORD dwFlags = 0, BYTE bCharSet = 0) {
    desc.dwFontId = dwId;
    desc.dwFlags = dwFlags;
    desc.bCharSet = bCharSet;
    desc.pszFaceName = face.data();
  }
  HFONT GetHandle() override { return nullptr; }
  FontDescription* GetFontInfo() override { return &desc; }
  DWORD GetIndex() override { return 0; }
  void SetIndex(DWORD) override {}
  void CalculateXForm(LONG, FLOAT, bool, INT) override {}
  CApiFontManager* GetFontManager() override { return nullptr; }
  CApiObjTtf* GetTtfObject() override { return nullptr; }

  std::u16string face = u"Liberation Sans Narrow";
  FontDescription desc{};
};

// Fonts are the same when their ids are; patterns when hash and chunks are.
class CRecordingPrinter : public CBasePrinter {
 public:
  bool ComparePattern(CDownloadPattern* pCached, CDownloadPattern* pPending) override {
    return pCached->dwHash == pPending->dwHash && pCached->chunks == pPending->chunks &&
           pCached->extra == pPending->extra;
  }
  bool CompareFont(CDownloadFont* pEntry, DWORD dwHash, CApiObjFont* pFont) override {
    return pEntry->dwHash == dwHash && pEntry->dwFontId == pFont->GetFontInfo()->dwFontId;
  }
  void RemoveFont(CDownloadFont* pEntry) override { removed.push_back(pEntry->dwFontId); }
  DWORD HashFont(CApiObjFont* pFont) override { return pFont->GetFontInfo()->dwFontId * 2654435761u; }
  DWORD HashPattern(CDownloadPattern* pPending) override {
    DWORD h = 0;
    for (const auto& chunk : pPending->chunks)
      for (BYTE b : chunk) h = h * 31 + b;
    return h;
  }
  bool DownloadPattern(CDownloadPattern* pPending) override {
    downloaded.push_back(pPending->wDownloadId);
    return true;
  }

  std::vector<DWORD> removed;     // font ids, in order
  std::vector<WORD> downloaded;   // download ids, in order
};

// Puts a whole pattern with one chunk of the given bytes.
inline INT PutPattern(CBasePrinter& printer, WORD wPatternId, const std::vector<BYTE>& data) {
  BYTE header[14] = {};
  std::memcpy(header, &wPatternId, 2);
  BYTE chunk[12] = {};
  const DWORD cb = static_cast<DWORD>(data.size());
  std::memcpy(chunk + 8, &cb, 4);
  printer.BeginPattern(header);
  printer.AddPatternData(chunk, data.data());
  return printer.EndPattern();
}

}  // namespace cachetest
