// The character fill of labels: CF, and the fill type of the current PCL
// pattern, so that HP-GL/2 labels print in the pattern PCL text would.
#include "pdl/pcl5e/pcl5e_printer.h"

using namespace pcl5;

INT CPcl5ePrinter::SetCharacterFill(SHORT nMode, SHORT nPen) {
  bool bChanged = m_nCharFillMode != nMode;
  m_nCharFillMode = nMode;
  bChanged = m_nCharFillPen != nPen || bChanged;
  m_nCharFillPen = nPen;
  if (!bChanged) return 1;
  constexpr WORD kCF = Mnemonic('C', 'F');
  if (nPen != 0 && nMode != 2) {
    SendHpgl2S(kCF, nMode, nPen);
  } else if (nPen == 0 && nMode == 0) {
    BeginHpglCommand(kCF);
  } else {
    SendHpglU(kCF, static_cast<WORD>(nMode));
  }
  return 1;
}

INT CPcl5ePrinter::SetCharacterFillFromPattern() {
  const WORD wId = m_nLastPatternId == kUnset ? 0 : static_cast<WORD>(m_nLastPatternId & 0xFFFF);
  switch (m_nPatternType) {
    case 2:  // shading: the level
      SetFillType(10, wId, 0);
      break;
    case 3:  // cross-hatch: the id is the printer's hatch number already
      SetFillType(21, wId >= 1 && wId <= 6 ? wId : 0, 0);
      break;
    case 4:
      // The fill type takes the pattern number and finds the printer's id.
      SetFillType(22, m_nPatternNumber == kUnset ? wId : static_cast<WORD>(m_nPatternNumber & 0xFFFF), 0);
      break;
    default:
      SetFillType(1, 0, 0);
      break;
  }
  return SetCharacterFill(2, 0);
}
