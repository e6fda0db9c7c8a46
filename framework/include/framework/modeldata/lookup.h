// Record lookup over a model-data image, as the printer-data object serves
// it: the record of a section with an index, and the number of records a
// section offers.
//
// The paper-size section (3) may carry locale variants of one size: records
// whose u16 at offset 12 is 1995, with a variant code (u16 at 16) of 288,
// 289 or 290. Only the variant for the UI locale is offered, in the place of
// the first variant; the other variants are hidden and the sizes behind them
// move up.
//
//   locale id                 variant offered
//   2058                      289
//   12298, 8202               288
//   11274, 4106, 1046         290
//
// A lookup remembers the record it found last (the cursor), so that an
// enumeration with index 0, 1, 2 ... walks a section once.
#pragma once

#include <functional>

#include "framework/modeldata/image.h"
#include "platform/types.h"

inline constexpr WORD MD_MEDIA_VARIANT_ID = 1995;

// The variant code offered to a UI locale id; 0 when the locale has none.
WORD GetMediaVariantForLocale(DWORD localeId);

class CModelDataLookup {
 public:
  CModelDataLookup() = default;
  explicit CModelDataLookup(const CModelDataImage* pImage) { SetImage(pImage); }

  // The image to serve; the lookup does not own it.
  void SetImage(const CModelDataImage* pImage);
  // Called when the image is missing or not loaded; it loads the image
  // given to SetImage (or calls SetImage) and returns whether that worked.
  void SetLoader(std::function<bool()> loader) { m_loader = std::move(loader); }
  // The UI language id that chooses the offered paper-size variant.
  void SetLocale(DWORD localeId);
  // Forgets the cursor and everything learnt about the image. Not needed
  // after a reload: the lookup notices a newly attached block by itself.
  void Reset();

  // The record of a section with an index (for section 3, the index among
  // the sizes offered to the locale); null when there is none.
  const ModelDataRecord* GetMDRecord(WORD section, WORD index);
  // The number of records a section offers; 0 when it has none.
  INT GetMDRecordCount(WORD section);
  // The u16 at offset 14 of the first memory record (section 15, index 0),
  // its first memory size; 0 when there is none.
  WORD GetDefaultMemoryValue();

 private:
  const CModelDataImage* Image();
  void LearnVariants(const CModelDataImage& image);
  const ModelDataRecord* FindFrom(const CModelDataImage& image, const ModelDataRecord* pStart, WORD section, WORD index);
  const ModelDataRecord* FindMediaSize(const CModelDataImage& image, WORD index);
  const ModelDataRecord* SetCursor(const ModelDataRecord* pRecord) { return m_pCursor = pRecord; }

  const CModelDataImage* m_pImage = nullptr;
  std::function<bool()> m_loader;
  // The image generation that the learnt state below belongs to.
  ULONGLONG m_qwGeneration = 0;

  const ModelDataRecord* m_pCursor = nullptr;
  INT m_anCounts[MD_SECTION_TABLE_SIZE] = {};  // -1 until counted
  bool m_bCountsKnown = false;

  WORD m_wLocaleVariant = 0;   // variant code of the locale, 0 for none
  bool m_bVariantsKnown = false;
  INT m_nFirstVariant = -1;    // paper-size records before the first variant
  INT m_nVariantCount = 0;
  bool m_bOffersVariant = false;  // the locale's variant is in the image
  const ModelDataRecord* m_pFirstVariant = nullptr;
  const ModelDataRecord* m_pAfterVariants = nullptr;  // first size behind the variants
};
