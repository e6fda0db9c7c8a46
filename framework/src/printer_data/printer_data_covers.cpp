// The cover rule the page order and the settings share.
#include "framework/byte_fields.h"
#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/record_fields.h"

bool CPrinterData::CoversNeedSecondFace(const PrivateBlockHeader* pMain) {
  if (!pMain || pMain->dwSize < 128) return false;
  if (!(MainFields(pMain)->Cover.dwFlags & 1)) return false;
  const DWORD dwPrinting = MainFields(pMain)->Cover.dwPrintSides;
  constexpr DWORD kFrontOutside = 1u << 2, kFrontInside = 1u << 3, kBackOutside = 1u << 4, kBackInside = 1u << 5;
  if (MainFields(pMain)->Booklet.wFlags & 1) return (dwPrinting & (kFrontInside | kBackInside | kFrontOutside)) != 0;
  return (dwPrinting & (kFrontInside | kBackOutside)) != 0;
}

bool CPrinterData::IsBookletMakerBin(const PrivateBlockHeader* pMain, const ModelDataRecord* pModelHeader,
                                     const ModelDataRecord* pOutputBin) {
  if (!pMain || pMain->dwSize < kPdMainSize) return false;
  const auto* pd = reinterpret_cast<const PDMAIN*>(pMain);
  if (!ModelHeaderWords(pModelHeader).HasBookletMaker() || !(pd->Booklet.wFlags & 1)) return false;
  constexpr WORD kBookletMakerBinId = 69;
  if (!pOutputBin || ReadMDField<WORD>(pOutputBin, 14) != kBookletMakerBinId) return false;
  const bool bStapleFold = (pd->Staple.wStaple & (1u << 9)) && (pd->Staple.wStaple & 0xFFu) == 1;
  const bool bFoldMode2 = ((pd->Booklet.wFlags >> 12) & 3u) == 2;
  return bStapleFold || bFoldMode2;
}
