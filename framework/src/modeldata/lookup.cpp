// Record lookup with the paper-size locale variants.
#include "framework/modeldata/lookup.h"

namespace {

// The section is tested first because offset 12 holds this id in media-size records only.
bool IsMediaVariant(const ModelDataRecord* r) {
  return r->wSection == MD_SECTION_MEDIA_SIZE && ReadMDField<WORD>(r, 12) == MD_MEDIA_VARIANT_ID;
}

}  // namespace

// Several locales share one variant, such as 12298 and 8202 with 288. Zero means that the locale
// has no variant of its own.
WORD GetMediaVariantForLocale(DWORD localeId) {
  switch (localeId) {
    case 2058: return 289;  // Spanish (Mexico)
    case 12298:             // Spanish (Ecuador)
    case 8202: return 288;  // Spanish (Venezuela)
    case 11274:             // Spanish (Argentina)
    case 4106:              // Spanish (Guatemala)
    case 1046: return 290;  // Portuguese (Brazil)
    default: return 0;
  }
}

// The pointer is kept, so the image must outlive its use here. The reset drops cached record
// pointers into the previous image.
void CModelDataLookup::SetImage(const CModelDataImage* pImage) {
  m_pImage = pImage;
  Reset();
}

// Variants are compared, not locales: going from 12298 to 8202 keeps 288, and with it the cursor
// and the counts.
void CModelDataLookup::SetLocale(DWORD localeId) {
  WORD variant = GetMediaVariantForLocale(localeId);
  if (variant != m_wLocaleVariant) {
    m_wLocaleVariant = variant;
    Reset();
  }
}

// Generation 0 matches no loaded image, so the next call of Image learns everything afresh. The
// counts themselves are refilled there, once m_bCountsKnown is false.
void CModelDataLookup::Reset() {
  m_qwGeneration = 0;
  m_pCursor = nullptr;
  m_bCountsKnown = false;
  m_bVariantsKnown = false;
  m_nFirstVariant = -1;
  m_nVariantCount = 0;
  m_bOffersVariant = false;
  m_pFirstVariant = nullptr;
  m_pAfterVariants = nullptr;
}

// The lookups fetch their image here, so that loading on demand and the generation test come
// before any cached pointer is used. The image is tested again after the loader ran, since a
// loader that reports success need not have filled it.
const CModelDataImage* CModelDataLookup::Image() {
  if ((!m_pImage || !m_pImage->IsLoaded()) && m_loader && !m_loader()) return nullptr;
  if (!m_pImage || !m_pImage->IsLoaded()) return nullptr;
  if (m_pImage->GetGeneration() != m_qwGeneration) {
    Reset();
    m_qwGeneration = m_pImage->GetGeneration();
  }
  if (!m_bCountsKnown) {
    // Minus one marks a section not yet counted, because 0 is a valid count.
    for (INT& n : m_anCounts) n = -1;
    m_bCountsKnown = true;
  }
  return m_pImage;
}

// Learns in one pass where the variants lie, how many there are, and which ordinary size follows
// them. For two ordinary sizes, two variants and one more ordinary size, the first variant is at
// position 2, the count is 2, and the last record comes after the variants.
void CModelDataLookup::LearnVariants(const CModelDataImage& image) {
  if (m_bVariantsKnown) return;
  m_bVariantsKnown = true;
  m_nFirstVariant = -1;
  m_nVariantCount = 0;
  m_pFirstVariant = nullptr;
  m_pAfterVariants = nullptr;
  bool present = false;
  INT position = 0;
  for (const ModelDataRecord* r = image.GetFirst(MD_SECTION_MEDIA_SIZE); r && r->wSection == MD_SECTION_MEDIA_SIZE;
       r = image.Next(r), ++position) {
    if (IsMediaVariant(r)) {
      if (m_nFirstVariant < 0) {
        m_nFirstVariant = position;
        m_pFirstVariant = r;
      }
      ++m_nVariantCount;
      if (m_wLocaleVariant && ReadMDField<WORD>(r, 16) == m_wLocaleVariant) present = true;
    } else if (m_nVariantCount > 0 && !m_pAfterVariants) {
      m_pAfterVariants = r;
    }
  }
  if (m_nFirstVariant < 0) m_nFirstVariant = position;
  // A locale whose variant the model lacks is offered none, so that the
  // count and the lookup agree.
  m_bOffersVariant = present;
}

const ModelDataRecord* CModelDataLookup::FindFrom(const CModelDataImage& image, const ModelDataRecord* pStart,
                                                  WORD section, WORD index) {
  for (const ModelDataRecord* r = pStart; r; r = image.Next(r))
    if (r->wSection == section && r->wIndex == index) return SetCursor(r);
  // A miss clears the cursor, so the next search starts again at the beginning of the section.
  return SetCursor(nullptr);
}

const ModelDataRecord* CModelDataLookup::GetMDRecord(WORD section, WORD index) {
  const CModelDataImage* image = Image();
  if (!image) return nullptr;
  if (section == MD_SECTION_MEDIA_SIZE) return FindMediaSize(*image, index);

  const ModelDataRecord* start;
  // Rising indexes let the search go on from the last hit instead of restarting. This relies on
  // the indexes within a section growing in image order.
  if (m_pCursor && m_pCursor->wSection == section && m_pCursor->wIndex <= index)
    start = m_pCursor;
  else
    start = section < MD_SECTION_TABLE_SIZE ? image->GetFirst(section) : image->GetHead();
  return FindFrom(*image, start, section, index);
}

// Makes the variants look like one size at most. With records 0 to 4 and variants at 2 and 3, a
// locale with a variant gets it for index 2, and index 3 becomes 3 + 2 - 1 = 4. For other locales
// index 2 becomes 2 + 2 = 4.
const ModelDataRecord* CModelDataLookup::FindMediaSize(const CModelDataImage& image, WORD index) {
  LearnVariants(image);
  // This is a position in the section but is compared with record indexes, so the sizes must be
  // numbered 0, 1, 2 and so on in order.
  const UINT first = static_cast<UINT>(m_nFirstVariant);
  UINT wanted = index;
  if (m_nVariantCount > 0 && index >= first) {
    if (index == first && m_bOffersVariant) {
      // The locale's own variant takes the place of the first variant.
      for (const ModelDataRecord* r = m_pFirstVariant; r; r = image.Next(r))
        if (r->wIndex >= index && IsMediaVariant(r) && ReadMDField<WORD>(r, 16) == m_wLocaleVariant)
          return SetCursor(r);
      return SetCursor(nullptr);
    }
    // Sizes behind the variants move up by the number of hidden variants.
    wanted = index + static_cast<UINT>(m_nVariantCount) - (m_bOffersVariant ? 1u : 0u);
    for (const ModelDataRecord* r = m_pAfterVariants; r; r = image.Next(r))
      if (r->wSection == MD_SECTION_MEDIA_SIZE && r->wIndex >= wanted) return SetCursor(r);
    return SetCursor(nullptr);
  }
  const ModelDataRecord* start = image.GetFirst(MD_SECTION_MEDIA_SIZE);
  if (m_pCursor && m_pCursor->wSection == MD_SECTION_MEDIA_SIZE && m_pCursor->wIndex <= wanted) start = m_pCursor;
  return FindFrom(image, start, MD_SECTION_MEDIA_SIZE, static_cast<WORD>(wanted));
}

// Counts are cached for sections in the table; others are counted on each call.
INT CModelDataLookup::GetMDRecordCount(WORD section) {
  const CModelDataImage* image = Image();
  if (!image) return 0;
  if (section < MD_SECTION_TABLE_SIZE && m_anCounts[section] >= 0) return m_anCounts[section];

  INT count = image->Count(section);
  if (section < MD_SECTION_TABLE_SIZE) SetCursor(image->GetFirst(section));
  if (section == MD_SECTION_MEDIA_SIZE) {
    LearnVariants(*image);
    // The count must match what FindMediaSize can reach: five records with two variants count as 4
    // if the locale has its variant, otherwise as 3.
    if (m_nVariantCount > 0) count -= m_bOffersVariant ? m_nVariantCount - 1 : m_nVariantCount;
  }
  if (section < MD_SECTION_TABLE_SIZE) m_anCounts[section] = count;
  return count;
}

WORD CModelDataLookup::GetDefaultMemoryValue() {
  const CModelDataImage* image = Image();
  if (!image) return 0;
  return ReadMDField<WORD>(image->GetFirst(MD_SECTION_MEMORY), 14);
}
