// CObjBitmap: one device-independent bitmap of a print job. So far the
// object carries the description of the bitmap (header and colour table,
// which form a BITMAPINFO), its owning job and its id; the job's page surface
// has id -1 and the page-surface flag.
#pragma once

#include <memory>

#include "platform/types.h"
#include "platform/wingdi.h"

class CApiPrintJob;

inline constexpr DWORD kBitmapFlagJpegBits = 0x1000;
inline constexpr DWORD kBitmapFlagPageSurface = 0x4000;
inline constexpr LONG kBitmapIdPageSurface = -1;

struct BitmapInfoBlock {
  CApiPrintJob* pJob;
  LONG lId;
  DWORD dwColorUsage;
  DWORD dwFlags;
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];  // right behind the header
};

class CObjBitmap {
 public:
  CObjBitmap();
  ~CObjBitmap();
  CObjBitmap(const CObjBitmap&) = delete;
  CObjBitmap& operator=(const CObjBitmap&) = delete;

  void AttachJob(CApiPrintJob* pJob, LONG lId);
  BitmapInfoBlock* InfoBlock() { return m_pBlock.get(); }

  bool IsValid() const;
  DWORD GetStride() const;  // ((width x bit count + 31) / 32) x 4
  BITMAPINFOHEADER* GetBitmapInfo() { return m_pBlock ? &m_pBlock->header : nullptr; }
  RGBQUAD* GetColorTable() { return m_pBlock ? m_pBlock->colors : nullptr; }
  DWORD GetColorUsage() const { return m_pBlock ? m_pBlock->dwColorUsage : 0; }
  bool IsPageSurface() const { return m_pBlock && (m_pBlock->dwFlags & kBitmapFlagPageSurface); }
  CApiPrintJob* GetJob() const { return m_pBlock ? m_pBlock->pJob : nullptr; }
  LONG GetId() const { return m_pBlock ? m_pBlock->lId : 0; }

 private:
  std::unique_ptr<BitmapInfoBlock> m_pBlock;
};
