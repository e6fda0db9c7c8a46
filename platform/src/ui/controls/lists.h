// What the list box and the combo box share: the list of a combo box
// ("ComboLBox") tells its combo box what the user did in it.
#pragma once

#include "platform/winuser.h"

namespace zv::controls {

// The creation data of a combo box's list (lpCreateParams).
struct ComboListParams {
  HWND combo;
};

enum class ComboListEvent {
  kChosen,     // a click chose an item of the dropped list
  kCancelled,  // a click outside the dropped list
};
// Called by the list (combobox.cpp).
void OnComboListEvent(HWND combo, ComboListEvent event, int index);

// Whether a message a list box or combo box takes carries a string for a
// window of that class (not for owner-drawn ones without strings).
bool ListCarriesStrings(HWND h);
bool ComboCarriesStrings(HWND h);

}  // namespace zv::controls
