// The Quick Print page's tile painters, dots, cursor tests, titles and lock
// picture.
#include "uifeat/quick_print_tab.h"

void CControlSetQuickPrint::PaintOrientationTile(PAINTSTRUCT*) {}
void CControlSetQuickPrint::PaintQualityTile(PAINTSTRUCT*) {}
void CControlSetQuickPrint::PaintCollateTile(PAINTSTRUCT*) {}
void CControlSetQuickPrint::PaintDuplexTile(PAINTSTRUCT*) {}
void CControlSetQuickPrint::PaintNupTile(PAINTSTRUCT*) {}
void CControlSetQuickPrint::PaintLeanPrintTile(PAINTSTRUCT*) {}
void CControlSetQuickPrint::PaintStapleTile(PAINTSTRUCT*) {}
void CControlSetQuickPrint::PaintPunchTile(PAINTSTRUCT*) {}

INT CControlSetQuickPrint::GetOrientationDots(PAINTSTRUCT*) { return -1; }
INT CControlSetQuickPrint::GetQualityDots(PAINTSTRUCT*) { return -1; }
INT CControlSetQuickPrint::GetCollateDots(PAINTSTRUCT*) { return -1; }
INT CControlSetQuickPrint::GetDuplexDots(PAINTSTRUCT*) { return -1; }
INT CControlSetQuickPrint::GetNupDots(PAINTSTRUCT*) { return -1; }
INT CControlSetQuickPrint::GetLeanPrintDots(PAINTSTRUCT*) { return -1; }
INT CControlSetQuickPrint::GetStapleDots(PAINTSTRUCT*) { return -1; }
INT CControlSetQuickPrint::GetPunchDots(PAINTSTRUCT*) { return -1; }

bool CControlSetQuickPrint::IsLeanPrintTileClickable(HWND, HWND) { return false; }
bool CControlSetQuickPrint::IsNupTileClickable(HWND, HWND) { return false; }
bool CControlSetQuickPrint::IsDuplexTileClickable(HWND, HWND) { return false; }
bool CControlSetQuickPrint::IsStapleTileClickable(HWND, HWND) { return false; }
bool CControlSetQuickPrint::IsPunchTileClickable(HWND, HWND) { return false; }

void CControlSetQuickPrint::PaintTileTitle(INT, HWND, PAINTSTRUCT*) {}

void CControlSetQuickPrint::PaintLockButtonPicture(PAINTSTRUCT*) {}

bool CControlSetQuickPrint::DrawTileItems(PAINTSTRUCT*, INT, const INT*, const INT*, INT, const BYTE*) {
  return false;
}

INT CControlSetQuickPrint::DrawTileText(HWND, INT, PAINTSTRUCT*, UINT, INT) { return 0; }

INT CControlSetQuickPrint::DrawTilePicture(HWND, INT, PAINTSTRUCT*, UINT, INT, BOOL, BOOL) { return 0; }
