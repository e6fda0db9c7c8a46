// The Basic page's long-paper rules, the media types forced for envelopes
// and postcards, and the items of the paper-size list.
#include "uifeat/basic_tab.h"

void CControlSetBasic2::ApplyLongPaperRules() {}
void CControlSetBasic2::ApplyMediaTypeForPaperSize(DWORD, WORD) {}
INT CControlSetBasic2::AddPaperSizeItem(const CommonRecordEntry*, INT) { return 0; }
void CControlSetBasic2::SelectCurrentPaperSize() {}
bool CControlSetBasic2::AddPreferredPaperSizes(const std::map<WORD, INT>&) { return true; }
bool CControlSetBasic2::HasDeviceOption45() { return false; }
