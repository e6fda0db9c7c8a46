// What the index-tab settings dialog reads of a tab entry: its 50 page
// numbers (stored unaligned in the entry, read and written by copying), its
// text lines (bounded by the line's field: a line from a DEVMODE may lack its
// terminator), and the width box of document-on-tab mode.
#pragma once

#include <string>

#include "framework/tab_print.h"
#include "indextab/tab_page_list.h"
#include "uifeat/index_tab_measure_box.h"

namespace zv::indextab {

void GetPages(const TabEntry& e, WORD (&pages)[kTabPageSlots]);
void SetPages(TabEntry* e, const WORD (&pages)[kTabPageSlots]);
// The pages before the first 0.
INT PageCount(const TabEntry& e);
std::u16string JoinPages(const TabEntry& e, const char16_t* pszSeparator);
INT LineLength(const TabEntry& e, INT nLine);
std::u16string Line(const TabEntry& e, INT nLine);

// The width of document-on-tab mode: 0 to 30.0 mm, or 0 to 1.2 of the
// dialogs' inch.
MeasureBoxSpec WidthBoxSpec();

}  // namespace zv::indextab
