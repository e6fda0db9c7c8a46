// The Quick Print page's custom paper sizes and fit-to-page scale.
#include "uifeat/quick_print_tab.h"

bool CControlSetQuickPrint::LoadCustomPaperSizes() { return false; }

void CControlSetQuickPrint::FreeCustomPaperSizes() {}

CPSNode* CControlSetQuickPrint::FindCustomPaperSize(DWORD) { return nullptr; }

CPSNodeW* CControlSetQuickPrint::FindCustomPaperSizeW(DWORD) { return nullptr; }

CPSNode* CControlSetQuickPrint::AppendCustomPaperSize(const char*, INT, INT, INT, INT) { return nullptr; }

CPSNodeW* CControlSetQuickPrint::AppendCustomPaperSizeW(const char16_t*, INT, INT, INT, INT) { return nullptr; }

DWORD CControlSetQuickPrint::ComputeFitScale(WORD, DWORD*, DWORD*, bool) { return 0; }

void CControlSetQuickPrint::UpdateFitScale() {}

void CControlSetQuickPrint::StoreScale(DWORD) {}
