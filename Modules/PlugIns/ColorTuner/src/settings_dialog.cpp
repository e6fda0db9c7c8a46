// The settings dialog of the colour plug-in. The colour-tuner build edits
// three custom adjustments of up to ten colours each; the red-stamp build
// edits one colour (adjustment 1, slot 0, kind hue and saturation).
#include "colortuner/settings_dialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "colortuner/color_record.h"
#include "colortuner/color_table.h"
#include "colortuner/color_variation.h"
#include "framework/resource_handler.h"
#include "platform/commctrl.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_updown.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"

namespace zv::ZV_COLOR_NS {

namespace {

using colortuner::Rgb;

// Runs a modal dialog that edits the module's working colour record, then saves and applies it on
// OK or Apply. RunSettingsDialog owns the DialogState, and DialogProc keeps a pointer to it in the
// window and passes messages to the handlers. User edits go to the record, the list rows repeat
// the record, and Refresh copies one row back into the controls. Text set from code raises the
// same change notices as typing, so bCodeRestore is held while a handler must not react. kRedStamp
// picks the one-colour behaviour.
enum : int {
  kIdAdjustLabel = 1233, kIdAdjust = 1015, kIdDescLabel = 1225, kIdDesc = 1016, kIdProfileLabel = 1218,
  kIdProfile = 1019, kIdList = 9005, kIdSwatch = 1017, kIdCode = 1030, kIdCodeSpin = 1229, kIdRLabel = 1034,
  kIdGLabel = 1032, kIdBLabel = 1033, kIdRed = 1031, kIdGreen = 1035, kIdBlue = 1038, kIdRedSpin = 1230,
  kIdGreenSpin = 1231, kIdBlueSpin = 1232, kIdEyedropper = 1226, kIdPrinterIcon = 1227, kIdHelpIcon = 1228,
  kIdHue = 9006, kIdLightness = 9007, kIdSaturation = 9008, kIdReset = 9004, kIdAdd = 9003, kIdDelete = 9009,
  kIdOk = 1, kIdCancel = 1036, kIdApply = 1037,
};

constexpr WORD kBmpEyedropper = 183, kBmpEyedropperPicking = 184, kBmpPrinterPressed = 189, kBmpPrinter = 190,
               kBmpHelpPressed = 191, kBmpHelp = 192, kBmpPrinterDisabled = 193;
constexpr WORD kIconPicker = 131;
constexpr int kMaxColors = kColorAdjustColorsPerSet;

struct DialogState {
  ZV_COLOR_DESCRIPTOR* pModule = nullptr;
  HWND hDlg = nullptr;
  std::unique_ptr<CResourceHandler> strings;
  WORD wLanguage = 0;
  // Set by FillProfiles; Refresh replaces a stored profile at or above this count with 0.
  int nProfiles = 1;
  WORD wProfileBase = 1180;
  bool bPicking = false;
  // No pixel can equal -1, so the first move of a pick updates the boxes.
  Rgb lastPicked{-1, -1, -1};
  bool bPrinterPressed = false, bHelpPressed = false;
  // Affects drawing alone; OnButtonDown tests the conditions for a click itself.
  bool bPrinterEnabled = false;
  WORD wEyedropperBitmap = kBmpEyedropper;
  // While true, changes of the R, G and B boxes are ignored and a completed code is not stored in
  // the selected row.
  bool bCodeRestore = false;
  // Serves as the title of the instructions box and as the key by which that box is found again.
  std::u16string helpCaption;
};

// Dereferences the record unchecked; DialogProc calls the handlers that need it just when
// WorkingRecord is not null.
ColorAdjustData& Work(DialogState* s) { return *s->pModule->WorkingRecord(); }
// A stored number outside the range counts as adjustment 0, which Refresh shows with its editing
// controls disabled.
int Selected(DialogState* s) {
  const int a = Work(s).nSelected;
  return a >= 0 && a < kColorAdjustSets ? a : 0;
}

// The buffer starts zeroed, so a missing string table or a lookup that writes nothing gives an
// empty string.
std::u16string Str(DialogState* s, WORD id) {
  WCHAR buffer[kResourceHandlerBufferChars] = {};
  if (s->strings) s->strings->GetString(id, buffer, kResourceHandlerBufferChars, nullptr, 0);
  return std::u16string(buffer);
}

// Looks at the low byte alone, so regional variants get the same answer: 0x0401 and 0x0801 both
// give 1.
bool RightToLeft(WORD language) { return LOBYTE(language) == 1 || LOBYTE(language) == 13; }

// A non-empty text replaces the string of textId; callers use it when a placeholder has been
// filled in. The result is the button pressed.
int Box(DialogState* s, WORD textId, UINT type, const std::u16string& text = {}) {
  if (RightToLeft(s->wLanguage)) type |= MB_RTLREADING | MB_RIGHT;
  const std::u16string body = text.empty() ? Str(s, textId) : text;
  return MessageBoxW(s->hDlg, body.c_str(), Str(s, 200).c_str(), type);
}

HWND Item(DialogState* s, int id) { return GetDlgItem(s->hDlg, id); }
void Enable(DialogState* s, int id, bool on) { EnableWindow(Item(s, id), on ? TRUE : FALSE); }
bool Checked(DialogState* s, int id) { return SendMessageW(Item(s, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Check(DialogState* s, int id, bool on) {
  SendMessageW(Item(s, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::u16string GetText(DialogState* s, int id) {
  WCHAR buffer[64] = {};
  GetDlgItemTextW(s->hDlg, id, buffer, 64);
  return std::u16string(buffer);
}
void SetText(DialogState* s, int id, const std::u16string& text) { SetDlgItemTextW(s->hDlg, id, text.c_str()); }

// Reads leading digits and stops at the first other character, so an empty box gives 0 and "300"
// gives 255. The cap of 1000 inside the loop keeps long input from overflowing.
int BoxNumber(DialogState* s, int id) {
  const std::u16string t = GetText(s, id);
  int v = 0;
  for (char16_t c : t) {
    if (c < u'0' || c > u'9') break;
    v = std::min(v * 10 + (c - u'0'), 1000);
  }
  return std::clamp(v, 0, 255);
}

Rgb BoxColor(DialogState* s) { return Rgb{BoxNumber(s, kIdRed), BoxNumber(s, kIdGreen), BoxNumber(s, kIdBlue)}; }

std::u16string Number(int v) { return zv::Utf8ToUtf16(std::to_string(v)); }

void SetSpin(DialogState* s, int id, int pos) { SendMessageW(Item(s, id), UDM_SETPOS32, 0, pos); }

// Each SetText raises a change notice that drops the row selection, unless the caller holds
// bCodeRestore.
void SetBoxColor(DialogState* s, Rgb c) {
  SetText(s, kIdRed, Number(c.red));
  SetText(s, kIdGreen, Number(c.green));
  SetText(s, kIdBlue, Number(c.blue));
  SetSpin(s, kIdRedSpin, c.red);
  SetSpin(s, kIdGreenSpin, c.green);
  SetSpin(s, kIdBlueSpin, c.blue);
}

// The result is the kind ComputeVariation expects: 1 moves hue and luma, 2 hue and chroma, 3
// chroma and luma. Any number of ticks other than two gives 0, for which no cell is valid.
int KindFromChecks(DialogState* s) {
  if (kRedStamp) return kColorKindHueSaturation;
  const bool h = Checked(s, kIdHue), l = Checked(s, kIdLightness), sa = Checked(s, kIdSaturation);
  if (h && l && !sa) return 1;
  if (h && sa && !l) return 2;
  if (l && sa && !h) return 3;
  return 0;
}

int CheckedCount(DialogState* s) {
  return (Checked(s, kIdHue) ? 1 : 0) + (Checked(s, kIdLightness) ? 1 : 0) + (Checked(s, kIdSaturation) ? 1 : 0);
}

// ComputeVariation has no valid cell for these two, so adding and printing are refused beforehand.
// Other greys pass here and fail later.
bool WhiteOrBlack(Rgb c) { return c == Rgb{255, 255, 255} || c == Rgb{0, 0, 0}; }

int RowCount(DialogState* s) { return static_cast<int>(SendMessageW(Item(s, kIdList), LVM_GETITEMCOUNT, 0, 0)); }
// Starting from -1 searches the whole list; the result is -1 when no row is selected.
int SelectedRow(DialogState* s) {
  return static_cast<int>(SendMessageW(Item(s, kIdList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}
// Item -1 addresses all rows, so the old selection is cleared first. A negative row stops there
// and leaves nothing selected.
void SelectRow(DialogState* s, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  SendMessageW(Item(s, kIdList), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  if (row < 0) return;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(Item(s, kIdList), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The clamp keeps a stored step outside the code alphabet from producing a stray character: 7
// shows as '5'.
std::u16string SlotCode(const ColorAdjustData& d, size_t slot) {
  const std::string code = colortuner::VariationCode(std::clamp<INT>(d.anStep1[slot], -5, 5),
                                                     std::clamp<INT>(d.anStep2[slot], -5, 5));
  return std::u16string(code.begin(), code.end());
}

// Fills the code and level columns. The first column stays empty because OnNotify paints the
// target colour there.
void SetRowTexts(DialogState* s, int row) {
  const ColorAdjustData& d = Work(s);
  const size_t slot = ColorAdjustSlot(Selected(s), row);
  std::u16string code = SlotCode(d, slot);
  std::u16string levels = u"R:" + Number(d.anTargetRed[slot]) + u" G:" + Number(d.anTargetGreen[slot]) + u" B:" +
                          Number(d.anTargetBlue[slot]);
  LVITEMW item{};
  item.iSubItem = 1;
  item.pszText = code.data();
  SendMessageW(Item(s, kIdList), LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  item.iSubItem = 2;
  item.pszText = levels.data();
  SendMessageW(Item(s, kIdList), LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The record's slot must be filled before the call, since SetRowTexts reads it.
void InsertRow(DialogState* s, int row) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  std::u16string empty;
  item.pszText = empty.data();
  SendMessageW(Item(s, kIdList), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  SetRowTexts(s, row);
}

void RebuildRows(DialogState* s) {
  SendMessageW(Item(s, kIdList), LVM_DELETEALLITEMS, 0, 0);
  const int a = Selected(s);
  // The stored count is clamped so that a bad value cannot run past the adjustment's slots.
  const int count = std::clamp<INT>(Work(s).anCount[a], 0, kMaxColors);
  for (int i = 0; i < count; ++i) InsertRow(s, i);
}

// Invalidates the control and the dialog area beneath it. DrawIcon then reads the boxes again, so
// the boxes must be set before this call.
void RedrawSwatch(DialogState* s) {
  RECT r{};
  GetWindowRect(Item(s, kIdSwatch), &r);
  MapWindowPoints(nullptr, s->hDlg, reinterpret_cast<POINT*>(&r), 2);
  InvalidateRect(s->hDlg, &r, FALSE);
  InvalidateRect(Item(s, kIdSwatch), nullptr, TRUE);
}

void SetPrinterIcon(DialogState* s, bool enabled) {
  s->bPrinterEnabled = enabled;
  InvalidateRect(Item(s, kIdPrinterIcon), nullptr, TRUE);
}

// Reset is offered while the selected custom adjustment differs from an empty one. The test reads
// the controls, not the record, so call it after they have been updated.
void ResetRule(DialogState* s) {
  if (kRedStamp) return;
  const int a = Selected(s);
  if (a == 0) {
    Enable(s, kIdReset, false);
    return;
  }
  const bool empty = GetText(s, kIdDesc).empty() && GetText(s, kIdCode) == u"00" && BoxColor(s) == Rgb{0, 0, 0} &&
                     CheckedCount(s) == 0 && SendMessageW(Item(s, kIdProfile), CB_GETCURSEL, 0, 0) == 0 &&
                     RowCount(s) == 0;
  Enable(s, kIdReset, !empty);
}

// Derives what is allowed from the boxes, the ticks and the list, so the selection must be up to
// date first. Add also needs that no row is selected.
void IconAndAddRules(DialogState* s) {
  const Rgb c = BoxColor(s);
  if (kRedStamp) {
    SetPrinterIcon(s, !WhiteOrBlack(c));
    return;
  }
  const bool custom = Selected(s) != 0;
  const int kind = KindFromChecks(s);
  Enable(s, kIdAdd, custom && kind != 0 && !WhiteOrBlack(c) && RowCount(s) < kMaxColors && SelectedRow(s) < 0);
  SetPrinterIcon(s, custom && kind != 0 && !WhiteOrBlack(c));
  // With a full list the colour boxes are locked, because no further target could be added.
  const bool room = custom && RowCount(s) < kMaxColors;
  for (int id : {kIdRed, kIdGreen, kIdBlue, kIdRedSpin, kIdGreenSpin, kIdBlueSpin}) Enable(s, id, room);
}

// Kinds 1 to 3 tick two boxes and disable the third, so a third tick is impossible until one is
// removed. Any other kind clears and enables all three.
void SetKindChecks(DialogState* s, int kind) {
  static constexpr int kPairs[4][3] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
  const int* p = kPairs[kind >= 1 && kind <= 3 ? kind : 0];
  const int ids[3] = {kIdHue, kIdLightness, kIdSaturation};
  for (int i = 0; i < 3; ++i) {
    Check(s, ids[i], p[i] != 0);
    Enable(s, ids[i], kind == 0 || p[i] != 0);
  }
}

// The flag keeps the change notice from storing the code in the selected row. It is false on
// return even if the caller had set it, so a caller that needs it must call this last. The spin
// control holds the second step.
void SetCode(DialogState* s, const std::u16string& code, int step2) {
  s->bCodeRestore = true;
  SetText(s, kIdCode, code);
  SetSpin(s, kIdCodeSpin, step2);
  s->bCodeRestore = false;
}

// Shows one row of the selected adjustment in the controls. A row of -1, or one past the count,
// clears the colour and code in the colour-tuner build; the red-stamp build leaves them as they
// are.
void Refresh(DialogState* s, int row) {
  ColorAdjustData& d = Work(s);
  HWND hAdjust = Item(s, kIdAdjust);
  int a = Selected(s);
  if (!kRedStamp) {
    const int n = static_cast<int>(SendMessageW(hAdjust, CB_GETCOUNT, 0, 0));
    // Entries are matched by their item data, so the order in the combo box does not matter.
    int found = -1;
    for (int i = 0; i < n; ++i)
      if (static_cast<int>(SendMessageW(hAdjust, CB_GETITEMDATA, i, 0)) == a) found = i;
    if (found < 0) {
      found = 0;
      // The record is corrected as well, because the change notices raised below write to
      // whichever adjustment it names.
      d.nSelected = a = static_cast<int>(SendMessageW(hAdjust, CB_GETITEMDATA, 0, 0));
    }
    SendMessageW(hAdjust, CB_SETCURSEL, found, 0);
    SetText(s, kIdDesc, std::u16string(reinterpret_cast<const char16_t*>(d.aszDescription[a])));
    int profile = d.anProfile[a];
    if (profile < 0 || profile >= s->nProfiles) {
      profile = 0;
      // The fallback is written to the record too, so a later save stores the profile that is
      // shown.
      d.anProfile[a] = 0;
    }
    SendMessageW(Item(s, kIdProfile), CB_SETCURSEL, profile, 0);
  }
  if (row >= 0 && row < d.anCount[a]) {
    const size_t slot = ColorAdjustSlot(a, row);
    SetBoxColor(s, Rgb{d.anTargetRed[slot], d.anTargetGreen[slot], d.anTargetBlue[slot]});
    SetCode(s, SlotCode(d, slot), d.anStep2[slot]);
  } else if (!kRedStamp) {
    SetBoxColor(s, Rgb{0, 0, 0});
    SetCode(s, u"00", 0);
  }
  RedrawSwatch(s);
  if (kRedStamp) {
    IconAndAddRules(s);
    return;
  }
  // Adjustment 0 cannot be edited: everything but the adjustment choice and the closing buttons is
  // disabled.
  if (a == 0) {
    SetCode(s, u"00", 0);
    for (int id : {kIdDesc, kIdProfile, kIdCode, kIdCodeSpin, kIdRed, kIdGreen, kIdBlue, kIdRedSpin, kIdGreenSpin,
                   kIdBlueSpin, kIdList, kIdHue, kIdLightness, kIdSaturation, kIdAdd, kIdReset, kIdDelete})
      Enable(s, id, false);
    SetPrinterIcon(s, false);
    return;
  }
  for (int id : {kIdDesc, kIdProfile, kIdCode, kIdCodeSpin, kIdList}) Enable(s, id, true);
  Enable(s, kIdDelete, row >= 0);
  const int kind = row >= 0 && row < d.anCount[a] ? static_cast<int>(d.anKind[ColorAdjustSlot(a, row)]) : 0;
  SetKindChecks(s, kind);
  IconAndAddRules(s);
  ResetRule(s);
  // Filling the description above can turn Apply on through its change notice, so it is turned off
  // last. Callers that changed the record enable it again after Refresh.
  Enable(s, kIdApply, false);
}

// The cell of a code for a colour and kind.
colortuner::Variation CellOf(Rgb c, int kind, const std::u16string& code, int* pStep1, int* pStep2) {
  // A code of any length but two, or with a character outside 0-5 and A-E, yields no steps and
  // makes the cell invalid.
  const auto s1 = code.size() == 2 ? colortuner::CodeCharToStep(static_cast<char>(code[0])) : std::nullopt;
  const auto s2 = code.size() == 2 ? colortuner::CodeCharToStep(static_cast<char>(code[1])) : std::nullopt;
  *pStep1 = s1.value_or(0);
  *pStep2 = s2.value_or(0);
  if (!s1 || !s2) return colortuner::Variation{c, true};
  // Steps are turned back into grid position: "2C" is steps 2 and -3, thus column 2 and row 3.
  return colortuner::ComputeVariation(c, kind, *pStep2 + 5, 5 - *pStep1);
}

// Gives the row in the selected adjustment that holds this target, or -1. AddColor relies on it to
// keep a target from being stored twice.
int FindTarget(DialogState* s, Rgb c) {
  const ColorAdjustData& d = Work(s);
  const int a = Selected(s);
  for (int i = 0; i < std::clamp<INT>(d.anCount[a], 0, kMaxColors); ++i) {
    const size_t slot = ColorAdjustSlot(a, i);
    if (Rgb{d.anTargetRed[slot], d.anTargetGreen[slot], d.anTargetBlue[slot]} == c) return i;
  }
  return -1;
}

// Writes all nine values of row i in the selected adjustment. The count is left alone, so a caller
// that appends has to raise it.
void StoreSlot(DialogState* s, int i, Rgb target, const colortuner::Variation& v, int step1, int step2, int kind) {
  ColorAdjustData& d = Work(s);
  const size_t slot = ColorAdjustSlot(Selected(s), i);
  d.anTargetRed[slot] = target.red;
  d.anTargetGreen[slot] = target.green;
  d.anTargetBlue[slot] = target.blue;
  d.anReplaceRed[slot] = v.color.red;
  d.anReplaceGreen[slot] = v.color.green;
  d.anReplaceBlue[slot] = v.color.blue;
  d.anStep1[slot] = step1;
  d.anStep2[slot] = step2;
  d.anKind[slot] = kind;
}

void AddColor(DialogState* s) {
  const int kind = KindFromChecks(s);
  const Rgb c = BoxColor(s);
  const std::u16string code = GetText(s, kIdCode);
  int step1 = 0, step2 = 0;
  const colortuner::Variation v = CellOf(c, kind, code, &step1, &step2);
  ColorAdjustData& d = Work(s);
  const int a = Selected(s);
  const int existing = FindTarget(s, c);
  // A new target is appended and a known one is overwritten after a question. Both paths refuse an
  // invalid cell before the record is touched.
  if (existing < 0) {
    if (v.invalid) {
      Box(s, 510, MB_ICONWARNING | MB_OK);
      return;
    }
    if (d.anCount[a] >= kMaxColors) {
      std::u16string text = Str(s, 512);
      // The limit is put in place of the "%d" by hand; a text without the placeholder is shown as
      // it is.
      const size_t at = zv::Find(text, u"%d");
      if (at != std::u16string::npos) text.replace(at, 2, Number(kMaxColors));
      Box(s, 512, MB_ICONWARNING | MB_OK, text);
      return;
    }
    const int i = d.anCount[a];
    // The slot is written before the count grows and before InsertRow reads it for the row's
    // texts.
    StoreSlot(s, i, c, v, step1, step2, kind);
    d.anCount[a] = i + 1;
    InsertRow(s, i);
    SelectRow(s, i);
    Enable(s, kIdDelete, true);
    IconAndAddRules(s);
    return;
  }
  if (Box(s, 511, MB_ICONWARNING | MB_OKCANCEL) != IDOK) return;
  const size_t slot = ColorAdjustSlot(a, existing);
  if (v.invalid) {
    Box(s, 510, MB_ICONWARNING | MB_OK);
    // The refused code is replaced by the one stored for this target.
    SetCode(s, SlotCode(d, slot), d.anStep2[slot]);
    return;
  }
  StoreSlot(s, existing, c, v, step1, step2, kind);
  SetRowTexts(s, existing);
  SelectRow(s, existing);
}

// A kind change (bKind) or a completed code with a selected row.
void ChangeSlot(DialogState* s, bool bKind) {
  const Rgb c = BoxColor(s);
  const int i = kRedStamp ? 0 : SelectedRow(s);
  // Nothing is stored unless the boxes hold a target that is already in the adjustment.
  if (i < 0 || FindTarget(s, c) < 0) return;
  const int kind = KindFromChecks(s);
  int step1 = 0, step2 = 0;
  const colortuner::Variation v = CellOf(c, kind, GetText(s, kIdCode), &step1, &step2);
  ColorAdjustData& d = Work(s);
  const size_t slot = ColorAdjustSlot(Selected(s), i);
  if (v.invalid) {
    Box(s, 510, MB_ICONWARNING | MB_OK);
    // On an invalid cell just the control that was changed goes back to its stored value.
    if (bKind) {
      SetKindChecks(s, d.anKind[slot]);
    } else {
      SetCode(s, SlotCode(d, slot), d.anStep2[slot]);
    }
    return;
  }
  // The target stays; the replacement is computed anew because it depends on both kind and code.
  d.anReplaceRed[slot] = v.color.red;
  d.anReplaceGreen[slot] = v.color.green;
  d.anReplaceBlue[slot] = v.color.blue;
  if (bKind) {
    d.anKind[slot] = kind;
  } else {
    d.anStep1[slot] = step1;
    d.anStep2[slot] = step2;
    // For a kind change the caller enables Apply.
    Enable(s, kIdApply, true);
  }
  if (!kRedStamp) SetRowTexts(s, i);
}

// Runs on each change of the code box. Lower case is raised and anything else outside the code
// alphabet becomes '0', so "b2" turns into "B2" and "3g" into "30".
void NormaliseCode(DialogState* s) {
  std::u16string code = GetText(s, kIdCode);
  bool changed = false;
  size_t lastChanged = 0;
  for (size_t i = 0; i < code.size() && i < 2; ++i) {
    char16_t c = code[i];
    if ((c >= u'0' && c <= u'5') || (c >= u'A' && c <= u'E')) continue;
    if (c >= u'a' && c <= u'e') {
      c = static_cast<char16_t>(c - u'a' + u'A');
    } else {
      c = u'0';
    }
    code[i] = c;
    changed = true;
    lastChanged = i + 1;
  }
  if (changed) {
    // SetText re-enters this method through its change notice. The flag stops that inner call from
    // storing the code, and the outer call does so once below. The old value is put back because
    // SetCode may be holding the flag.
    const bool restore = s->bCodeRestore;
    s->bCodeRestore = true;
    SetText(s, kIdCode, code);
    s->bCodeRestore = restore;
    // Setting the text moves the caret, so it is placed after the last corrected character.
    SendMessageW(Item(s, kIdCode), EM_SETSEL, lastChanged, lastChanged);
  }
  // A complete code typed or stepped by the user is stored at once; one written by SetCode is not.
  if (code.size() == 2 && !s->bCodeRestore && (kRedStamp || SelectedRow(s) >= 0)) {
    if (kRedStamp) {
      // Checked at once only while the boxes hold the stored target.
      const ColorAdjustData& d = Work(s);
      const size_t slot = ColorAdjustSlot(1, 0);
      if (BoxColor(s) != Rgb{d.anTargetRed[slot], d.anTargetGreen[slot], d.anTargetBlue[slot]}) return;
    }
    ChangeSlot(s, false);
  }
}

// Walks the grid in reading order, row by row, and skips invalid cells. From "05" one step forward
// leads to "AE": the second step wraps from 5 to -5 and the first drops from 0 to -1.
void StepCode(DialogState* s, int delta) {
  const std::u16string code = GetText(s, kIdCode);
  int k1 = 0, k2 = 0;
  // An incomplete code starts from the centre, "00".
  if (code.size() == 2) {
    k1 = colortuner::CodeCharToStep(static_cast<char>(code[0])).value_or(0);
    k2 = colortuner::CodeCharToStep(static_cast<char>(code[1])).value_or(0);
  }
  const int kind = KindFromChecks(s);
  const Rgb c = BoxColor(s);
  // The sign of delta alone counts, so a larger delta still moves to the next valid cell.
  const int step = delta > 0 ? 1 : -1;
  for (;;) {
    if (step > 0 && k1 == -5 && k2 == 5) return;   // "E5", the last cell
    if (step < 0 && k1 == 5 && k2 == -5) return;   // "5E", the first cell
    k2 += step;
    if (k2 > 5) {
      k2 = -5;
      --k1;
    } else if (k2 < -5) {
      k2 = 5;
      ++k1;
    }
    const bool end = (k1 == -5 && k2 == 5) || (k1 == 5 && k2 == -5);
    // Without a kind no cell can be tested, so the neighbouring one is taken.
    if (kind == 0 || !colortuner::ComputeVariation(c, kind, k2 + 5, 5 - k1).invalid) break;
    if (end) return;  // an invalid end cell: the code stays
  }
  const std::string next = colortuner::VariationCode(k1, k2);
  // bCodeRestore is not set here on purpose of the flow: the change notice has NormaliseCode store
  // the new code in a selected row.
  SetText(s, kIdCode, std::u16string(next.begin(), next.end()));
  SetSpin(s, kIdCodeSpin, k2);
}

void DeleteRow(DialogState* s) {
  const int row = SelectedRow(s);
  if (row < 0) return;
  ColorAdjustData& d = Work(s);
  const int a = Selected(s);
  const int count = std::clamp<INT>(d.anCount[a], 0, kMaxColors);
  // Later rows move up by one in all nine arrays, which keeps the used slots contiguous from 0.
  // The freed last slot is then zeroed.
  for (int i = row; i + 1 < count; ++i) {
    const size_t to = ColorAdjustSlot(a, i), from = ColorAdjustSlot(a, i + 1);
    for (INT* arr : {d.anTargetRed, d.anTargetGreen, d.anTargetBlue, d.anReplaceRed, d.anReplaceGreen,
                     d.anReplaceBlue, d.anStep1, d.anStep2, d.anKind})
      arr[to] = arr[from];
  }
  const size_t last = ColorAdjustSlot(a, count - 1);
  for (INT* arr : {d.anTargetRed, d.anTargetGreen, d.anTargetBlue, d.anReplaceRed, d.anReplaceGreen, d.anReplaceBlue,
                   d.anStep1, d.anStep2, d.anKind})
    arr[last] = 0;
  d.anCount[a] = count - 1;
  RebuildRows(s);
  // The row that moved up is selected, or the previous one if the last was deleted. With three
  // rows, deleting row 1 or row 2 selects row 1; deleting a sole row gives -1.
  const int next = row < count - 1 ? row : row - 1;
  SelectRow(s, next);
  Refresh(s, next);
  // Must follow Refresh, which turns Apply off.
  Enable(s, kIdApply, true);
}

void ResetAdjustment(DialogState* s) {
  if (Box(s, 513, MB_ICONWARNING | MB_YESNO) == IDYES) {
    ColorAdjustData& d = Work(s);
    const int a = Selected(s);
    std::memset(d.aszDescription[a], 0, sizeof(d.aszDescription[a]));
    d.anProfile[a] = 0;
    d.anCount[a] = 0;
    // Clears all slots of the adjustment, not just those below the old count.
    for (int i = 0; i < kMaxColors; ++i) {
      const size_t slot = ColorAdjustSlot(a, i);
      for (INT* arr : {d.anTargetRed, d.anTargetGreen, d.anTargetBlue, d.anReplaceRed, d.anReplaceGreen,
                       d.anReplaceBlue, d.anStep1, d.anStep2, d.anKind})
        arr[slot] = 0;
    }
    RebuildRows(s);
    Refresh(s, -1);
  }
  ResetRule(s);
  Enable(s, kIdApply, true);
}

// The box has no owner, so the settings dialog stays usable while it is open. The search by
// caption keeps a second click from opening another.
void ShowInstructions(DialogState* s) {
  if (FindWindowW(nullptr, s->helpCaption.c_str())) return;
  std::u16string text;
  // The text is joined from consecutive strings, 520 to 523 for the red stamp and 520 to 528
  // otherwise.
  const WORD last = kRedStamp ? 523 : 528;
  for (WORD id = 520; id <= last; ++id) {
    std::u16string line = Str(s, id);
    const size_t at = zv::Find(line, u"%d");
    if (at != std::u16string::npos) line.replace(at, 2, Number(kMaxColors));
    text += line + u"\n\n";
  }
  UINT type = MB_ICONINFORMATION | MB_OK;
  if (RightToLeft(s->wLanguage)) type |= MB_RTLREADING | MB_RIGHT;
  MessageBoxW(nullptr, text.c_str(), s->helpCaption.c_str(), type);
}

// Called on each way out of the dialog, since the box has no owner that would close it. Nothing
// happens if it is not open.
void CloseInstructions(DialogState* s) {
  if (HWND h = FindWindowW(nullptr, s->helpCaption.c_str())) PostMessageW(h, WM_CLOSE, 0, 0);
}

// The profile list of the model: one entry, six named ones or seven
// automatic ones.
void FillProfiles(DialogState* s) {
  CApiPlugInUtil_123* pUtil = s->pModule->GetUtil();
  DWORD size[64] = {};
  std::vector<BYTE> header;
  // The size is asked for first. At least 214 bytes are needed because the last field read starts
  // at 210 and is four bytes long.
  if (pUtil && pUtil->GetData(1006, size) && size[0] >= 214 && size[0] <= 65536) {
    header.assign(size[0], 0);
    // A failed read leaves the header empty, both fields at 0 and therefore a list of one entry.
    if (!pUtil->GetData(1007, header.data())) header.clear();
  }
  DWORD classWord = 0, caps = 0;
  if (header.size() >= 214) {
    // Offsets 194 and 210 are not multiples of four, so the fields are copied out instead of read
    // through a pointer.
    std::memcpy(&classWord, header.data() + 194, sizeof(classWord));
    std::memcpy(&caps, header.data() + 210, sizeof(caps));
  }
  const DWORD colourClass = (classWord >> 26) & 0xF;
  if ((caps & (1u << 2)) || colourClass < 4) {
    s->wProfileBase = 1180;
    s->nProfiles = 1;
  } else if (caps & (1u << 21)) {
    s->wProfileBase = 1180;
    s->nProfiles = 6;
  } else {
    s->wProfileBase = 1160;
    s->nProfiles = 7;
  }
  HWND h = Item(s, kIdProfile);
  for (int i = 0; i < s->nProfiles; ++i) {
    const std::u16string name = Str(s, static_cast<WORD>(s->wProfileBase + i));
    const LRESULT at = SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageW(h, CB_SETITEMDATA, at, i);
  }
}

// Shifts a control sideways by dx and widens it by grow, keeping its top and height. The screen
// rectangle is mapped to dialog coordinates because MoveWindow expects those for a child.
void MoveBy(DialogState* s, int id, int dx, int grow) {
  HWND h = Item(s, id);
  RECT r{};
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, s->hDlg, reinterpret_cast<POINT*>(&r), 2);
  MoveWindow(h, r.left + dx, r.top, r.right - r.left + grow, r.bottom - r.top, TRUE);
}

bool InitDialog(DialogState* s) {
  ZV_COLOR_DESCRIPTOR* m = s->pModule;
  // The record has to be loaded before anything else, as the steps below read it. False makes
  // DialogProc end the dialog.
  if (!m->LoadColorData(s->hDlg)) return false;
  if (kRedStamp) {
    ColorAdjustData& d = Work(s);
    d.nSelected = 1;
  }
  SetWindowTextW(s->hDlg, Str(s, 200).c_str());
  static constexpr struct {
    int id;
    WORD text;
  } kTexts[] = {{kIdAdjustLabel, 202}, {kIdDescLabel, 203}, {kIdProfileLabel, 204}, {kIdRLabel, 220},
                {kIdGLabel, 221},      {kIdBLabel, 222},    {kIdHue, 504},          {kIdLightness, 505},
                {kIdSaturation, 506},  {kIdReset, 507},     {kIdAdd, 508},          {kIdDelete, 514},
                {kIdOk, 205},          {kIdCancel, 206},    {kIdApply, 207}};
  for (const auto& t : kTexts)
    if (HWND h = Item(s, t.id)) SetWindowTextW(h, Str(s, t.text).c_str());
  for (int id : {kIdEyedropper, kIdPrinterIcon, kIdHelpIcon}) {
    HWND h = Item(s, id);
    SetWindowLongPtrW(h, GWL_EXSTYLE, GetWindowLongPtrW(h, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
  }
  SendMessageW(Item(s, kIdCode), EM_LIMITTEXT, 2, 0);
  // The spin control covers the second step, -5 to 5; StepCode handles the carry into the first.
  SendMessageW(Item(s, kIdCodeSpin), UDM_SETRANGE32, static_cast<WPARAM>(-5), 5);
  SetSpin(s, kIdCodeSpin, 0);
  for (int id : {kIdRed, kIdGreen, kIdBlue}) SendMessageW(Item(s, id), EM_LIMITTEXT, 3, 0);
  for (int id : {kIdRedSpin, kIdGreenSpin, kIdBlueSpin}) {
    SendMessageW(Item(s, id), UDM_SETRANGE32, 0, 255);
    SetSpin(s, id, 0);
  }
  if (kRedStamp) {
    const ColorAdjustData& d = Work(s);
    const size_t slot = ColorAdjustSlot(1, 0);
    Rgb c{d.anTargetRed[slot], d.anTargetGreen[slot], d.anTargetBlue[slot]};
    // Black stands for a slot not yet filled and has no valid cell, so pure red is proposed. The
    // record itself changes on OK.
    if (c == Rgb{0, 0, 0}) c = Rgb{255, 0, 0};
    SetBoxColor(s, c);
    SetCode(s, SlotCode(d, slot), d.anStep2[slot]);
    IconAndAddRules(s);
    SetFocus(Item(s, kIdCode));
    return true;
  }
  HWND hAdjust = Item(s, kIdAdjust);
  for (int i = 0; i < 4; ++i) {
    const std::u16string name = Str(s, static_cast<WORD>(208 + i));
    const LRESULT at = SendMessageW(hAdjust, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The adjustment number is stored with the entry; Refresh and OnCommand look it up there.
    SendMessageW(hAdjust, CB_SETITEMDATA, at, i);
  }
  SendMessageW(Item(s, kIdDesc), EM_LIMITTEXT, kColorAdjustDescriptionChars - 1, 0);
  // Must run before Refresh: with nProfiles still at 1, Refresh would reset any stored profile
  // above 0.
  FillProfiles(s);
  if (LOBYTE(s->wLanguage) == 17) {
    MoveBy(s, kIdReset, -3, 20);
    MoveBy(s, kIdAdd, 13, 0);
    MoveBy(s, kIdDelete, 10, 0);
  } else if (LOBYTE(s->wLanguage) == 19) {
    MoveBy(s, kIdReset, -2, 16);
    MoveBy(s, kIdAdd, 10, 0);
    MoveBy(s, kIdDelete, 6, 0);
  }
  HWND hList = Item(s, kIdList);
  SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  static constexpr struct {
    WORD text;
    // The last two widths matter to OnNotify, which takes 177 off a row's width to stay inside the
    // first column: 70 + 105 plus a margin of 2.
    int width;
  } kColumns[] = {{501, 55}, {502, 70}, {503, 105}};
  for (int i = 0; i < 3; ++i) {
    std::u16string title = Str(s, kColumns[i].text);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.cx = kColumns[i].width;
    col.pszText = title.data();
    col.iSubItem = i;
    SendMessageW(hList, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
  }
  RebuildRows(s);
  Refresh(s, -1);
  // Filling the controls is not a user change, so Apply starts disabled, even when adjustment 0
  // made Refresh return early.
  Enable(s, kIdApply, false);
  SetFocus(hAdjust);
  return true;
}

void Save(DialogState* s) {
  s->pModule->SaveColorData();
  s->pModule->ApplyToDriverSettings(s->hDlg);
}

// False keeps the dialog open after an invalid code. Adjustment 1 is selected before StoreSlot,
// which writes to the selected one, and the count is fixed at one colour.
bool RedStampOk(DialogState* s) {
  const Rgb c = BoxColor(s);
  int step1 = 0, step2 = 0;
  const colortuner::Variation v = CellOf(c, kColorKindHueSaturation, GetText(s, kIdCode), &step1, &step2);
  if (v.invalid) {
    Box(s, 510, MB_ICONWARNING | MB_OK);
    return false;
  }
  ColorAdjustData& d = Work(s);
  d.nSelected = 1;
  StoreSlot(s, 0, c, v, step1, step2, kColorKindHueSaturation);
  d.anCount[1] = 1;
  Save(s);
  return true;
}

void OnCommand(DialogState* s, int id, int code) {
  switch (id) {
    case kIdAdjust:
      if (code == CBN_SELCHANGE) {
        const LRESULT sel = SendMessageW(Item(s, kIdAdjust), CB_GETCURSEL, 0, 0);
        // The new selection goes into the record first, because RebuildRows and Refresh read it
        // from there.
        Work(s).nSelected = static_cast<INT>(SendMessageW(Item(s, kIdAdjust), CB_GETITEMDATA, sel, 0));
        RebuildRows(s);
        const int row = RowCount(s) > 0 ? 0 : -1;
        SelectRow(s, row);
        Refresh(s, row);
        Enable(s, kIdApply, true);
      }
      return;
    case kIdDesc:
      if (code == EN_CHANGE) {
        const std::u16string text = GetText(s, kIdDesc).substr(0, kColorAdjustDescriptionChars - 1);
        ColorAdjustData& d = Work(s);
        const int a = Selected(s);
        // Clearing the whole field first supplies the terminator, as the copied text is at least
        // one character shorter than the field.
        std::memset(d.aszDescription[a], 0, sizeof(d.aszDescription[a]));
        std::memcpy(d.aszDescription[a], text.data(), text.size() * sizeof(char16_t));
        if (!text.empty()) Enable(s, kIdApply, true);
        ResetRule(s);
      }
      return;
    case kIdProfile:
      if (code == CBN_SELCHANGE) {
        // The profile is stored as the position in the list, and Refresh sets it back the same
        // way.
        Work(s).anProfile[Selected(s)] = static_cast<INT>(SendMessageW(Item(s, kIdProfile), CB_GETCURSEL, 0, 0));
        ResetRule(s);
        Enable(s, kIdApply, true);
      }
      return;
    case kIdCode:
      if (code == EN_CHANGE) {
        NormaliseCode(s);
        ResetRule(s);
      }
      return;
    case kIdRed:
    case kIdGreen:
    case kIdBlue:
      // Skipped while bCodeRestore is set, which covers the correction below and the eyedropper's
      // updates.
      if (code == EN_CHANGE && !s->bCodeRestore) {
        const std::u16string text = GetText(s, id);
        std::u16string digits;
        for (size_t i = 0; i < text.size() && i < 30; ++i)
          if (text[i] >= u'0' && text[i] <= u'9') digits.push_back(text[i]);
        int v = 0;
        for (char16_t c : digits) v = std::min(v * 10 + (c - u'0'), 1000);
        // An empty box stays empty so that a new number can be typed. "12a" becomes "12", "300"
        // becomes "255" and "007" becomes "7".
        const std::u16string clean = digits.empty() ? std::u16string() : Number(std::min(v, 255));
        if (clean != text) {
          // Replacing the text moves the caret, so its place is saved and then limited to the new
          // length.
          DWORD caret = 0;
          SendMessageW(Item(s, id), EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
          s->bCodeRestore = true;
          SetText(s, id, clean);
          s->bCodeRestore = false;
          const DWORD at = std::min<DWORD>(caret, static_cast<DWORD>(clean.size()));
          SendMessageW(Item(s, id), EM_SETSEL, at, at);
        }
        RedrawSwatch(s);
        ResetRule(s);
        if (!kRedStamp) {
          // An edited colour no longer stands for the selected row. The selection goes before
          // IconAndAddRules runs, since Add requires that no row is selected.
          SelectRow(s, -1);
          Enable(s, kIdDelete, false);
        }
        IconAndAddRules(s);
      } else if (code == EN_KILLFOCUS) {
        RedrawSwatch(s);
      }
      return;
    case kIdHue:
    case kIdLightness:
    case kIdSaturation:
      if (code == BN_CLICKED) {
        // The second tick completes a kind, so the unticked box is locked; with any other number
        // all three are open again.
        if (CheckedCount(s) == 2) {
          for (int b : {kIdHue, kIdLightness, kIdSaturation}) Enable(s, b, Checked(s, b));
          // A selected row takes on the new kind at once; ChangeSlot puts the ticks back if its
          // cell is invalid.
          if (SelectedRow(s) >= 0) {
            ChangeSlot(s, true);
            Enable(s, kIdApply, true);
          }
        } else {
          for (int b : {kIdHue, kIdLightness, kIdSaturation}) Enable(s, b, true);
        }
        ResetRule(s);
        IconAndAddRules(s);
      }
      return;
    case kIdAdd:
      AddColor(s);
      Enable(s, kIdApply, true);
      return;
    case kIdDelete:
      DeleteRow(s);
      return;
    case kIdReset:
      ResetAdjustment(s);
      return;
    case kIdApply:
      Save(s);
      SetFocus(Item(s, kIdApply));
      return;
    case kIdOk:
      if (kRedStamp) {
        // An invalid code leaves the dialog open and nothing saved.
        if (!RedStampOk(s)) return;
      } else {
        Save(s);
      }
      CloseInstructions(s);
      EndDialog(s->hDlg, IDOK);
      return;
    // IDCANCEL arrives from the Escape key, while the Cancel button has its own id.
    case IDCANCEL:
    case kIdCancel:
      CloseInstructions(s);
      EndDialog(s->hDlg, 0);
      return;
    default:
      return;
  }
}

RECT ChildRect(DialogState* s, int id) {
  RECT r{};
  GetWindowRect(Item(s, id), &r);
  MapWindowPoints(nullptr, s->hDlg, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The right and bottom edges are outside, as usual for a RECT. The point must be in the dialog's
// client coordinates.
bool Inside(DialogState* s, int id, POINT p) {
  const RECT r = ChildRect(s, id);
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The colour the user sees under the pointer: the pixel of the window
// there (the screen's own pixel where no window is).
Rgb ScreenPixel() {
  POINT p{};
  GetCursorPos(&p);
  HWND hWnd = WindowFromPoint(p);
  // The pixel is read from that window's own device context, so the point has to be in its client
  // coordinates.
  if (hWnd) ScreenToClient(hWnd, &p);
  HDC hdc = GetDC(hWnd);
  COLORREF c = hdc ? GetPixel(hdc, p.x, p.y) : CLR_INVALID;
  ReleaseDC(hWnd, hdc);
  // A point that cannot be read, such as one outside the window's client area, counts as black.
  if (c == CLR_INVALID) c = RGB(0, 0, 0);
  return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
}

void OnButtonDown(DialogState* s, POINT p) {
  // Adjustment 0 allows neither picking nor printing; help works for all.
  const bool custom = kRedStamp || Selected(s) != 0;
  if (Inside(s, kIdEyedropper, p) && custom) {
    s->bPicking = true;
    s->lastPicked = Rgb{-1, -1, -1};
    s->wEyedropperBitmap = kBmpEyedropperPicking;
    InvalidateRect(Item(s, kIdEyedropper), nullptr, TRUE);
    if (HANDLE hIcon = LoadImageW(s->pModule->GetModuleInstance(), MAKEINTRESOURCEW(kIconPicker), IMAGE_ICON, 0, 0, 0))
      SetCursor(static_cast<HCURSOR>(hIcon));
    // With the mouse captured, moves and the release reach the dialog even when the pointer is
    // over other windows.
    SetCapture(s->hDlg);
    return;
  }
  if (Inside(s, kIdHelpIcon, p)) {
    s->bHelpPressed = true;
    InvalidateRect(Item(s, kIdHelpIcon), nullptr, TRUE);
    SetCapture(s->hDlg);
    return;
  }
  // These are the same conditions under which IconAndAddRules shows the printer icon as enabled.
  const bool twoChecked = kRedStamp || CheckedCount(s) >= 2;
  if (Inside(s, kIdPrinterIcon, p) && custom && twoChecked && !WhiteOrBlack(BoxColor(s))) {
    s->bPrinterPressed = true;
    InvalidateRect(Item(s, kIdPrinterIcon), nullptr, TRUE);
    SetCapture(s->hDlg);
  }
}

// During a pick the boxes and the swatch follow the pointer. The spin positions, the code and the
// selection wait for the release in OnButtonUp.
void OnMouseMove(DialogState* s) {
  if (!s->bPicking) return;
  const Rgb c = ScreenPixel();
  // An unchanged colour is skipped, which spares the boxes a redraw on each move.
  if (c == s->lastPicked) return;
  s->lastPicked = c;
  s->bCodeRestore = true;
  SetText(s, kIdRed, Number(c.red));
  SetText(s, kIdGreen, Number(c.green));
  SetText(s, kIdBlue, Number(c.blue));
  s->bCodeRestore = false;
  RedrawSwatch(s);
}

void OnButtonUp(DialogState* s, POINT p) {
  if (s->bPicking) {
    const Rgb c = ScreenPixel();
    s->bPicking = false;
    s->wEyedropperBitmap = kBmpEyedropper;
    InvalidateRect(Item(s, kIdEyedropper), nullptr, TRUE);
    ReleaseCapture();
    // Keeps the three box changes from being handled one by one; the rules run once below with the
    // complete colour. SetCode clears the flag, so it comes after SetBoxColor.
    s->bCodeRestore = true;
    SetBoxColor(s, c);
    SetCode(s, u"00", 0);
    s->bCodeRestore = false;
    RedrawSwatch(s);
    if (!kRedStamp) {
      // The picked colour belongs to no row yet, so the selection is dropped before the Add rule
      // is evaluated.
      SelectRow(s, -1);
      Enable(s, kIdDelete, false);
    }
    IconAndAddRules(s);
    ResetRule(s);
    return;
  }
  // An icon acts when both press and release fall on it; dragging off it cancels.
  const bool help = s->bHelpPressed && Inside(s, kIdHelpIcon, p);
  const bool print = s->bPrinterPressed && Inside(s, kIdPrinterIcon, p);
  const bool wasPressed = s->bHelpPressed || s->bPrinterPressed;
  // The flags are cleared and the capture released before the actions, because ShowInstructions
  // runs a message loop in which further clicks can arrive.
  s->bHelpPressed = s->bPrinterPressed = false;
  if (wasPressed) {
    ReleaseCapture();
    InvalidateRect(Item(s, kIdHelpIcon), nullptr, TRUE);
    InvalidateRect(Item(s, kIdPrinterIcon), nullptr, TRUE);
  }
  if (help) ShowInstructions(s);
  if (print) {
    const ColorAdjustData& d = Work(s);
    // The table is printed for the colour and kind now in the controls, whether or not they have
    // been added to the list.
    PrintColorTable(s->pModule, BoxColor(s), KindFromChecks(s), d.anProfile[Selected(s)]);
  }
}

// An icon centred in its control, the bitmap's top-left colour left out.
void DrawIcon(DialogState* s, const DRAWITEMSTRUCT* pItem) {
  // The swatch needs no bitmap and is filled directly, so a half-typed number already shows.
  if (pItem->CtlID == static_cast<UINT>(kIdSwatch)) {
    // The swatch: the colour of the three boxes.
    const Rgb c = BoxColor(s);
    HBRUSH hBrush = CreateSolidBrush(RGB(c.red, c.green, c.blue));
    FillRect(pItem->hDC, &pItem->rcItem, hBrush);
    DeleteObject(hBrush);
    return;
  }
  WORD id = 0;
  switch (pItem->CtlID) {
    case kIdEyedropper: id = s->wEyedropperBitmap; break;
    case kIdPrinterIcon:
      id = !s->bPrinterEnabled ? kBmpPrinterDisabled : (s->bPrinterPressed ? kBmpPrinterPressed : kBmpPrinter);
      break;
    case kIdHelpIcon: id = s->bHelpPressed ? kBmpHelpPressed : kBmpHelp; break;
    default: return;
  }
  // A system brush belongs to the system and is not deleted, unlike the swatch's brush above.
  HBRUSH hFace = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(pItem->hDC, &pItem->rcItem, hFace);
  auto hBitmap = static_cast<HBITMAP>(
      LoadImageW(s->pModule->GetModuleInstance(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!hBitmap) return;
  BITMAP bm{};
  GetObjectW(hBitmap, sizeof(bm), &bm);
  HDC hMem = CreateCompatibleDC(pItem->hDC);
  HGDIOBJ hOld = SelectObject(hMem, hBitmap);
  const int w = pItem->rcItem.right - pItem->rcItem.left, h = pItem->rcItem.bottom - pItem->rcItem.top;
  // A 16-pixel bitmap in a 24-pixel control starts 4 pixels in. One too large starts at 1, and the
  // loops below cut it off a pixel before the far edge.
  const int x0 = pItem->rcItem.left + std::max(1, (w - bm.bmWidth) / 2);
  const int y0 = pItem->rcItem.top + std::max(1, (h - bm.bmHeight) / 2);
  const COLORREF transparent = GetPixel(hMem, 0, 0);
  for (int y = 0; y < bm.bmHeight && y0 + y < pItem->rcItem.bottom - 1; ++y)
    for (int x = 0; x < bm.bmWidth && x0 + x < pItem->rcItem.right - 1; ++x) {
      const COLORREF c = GetPixel(hMem, x, y);
      if (c != transparent) SetPixel(pItem->hDC, x0 + x, y0 + y, c);
    }
  // The bitmap must be out of the device context before it can be deleted.
  SelectObject(hMem, hOld);
  DeleteDC(hMem);
  DeleteObject(hBitmap);
}

// The result reaches the control through DWLP_MSGRESULT, so the values here are those the
// notification defines.
LRESULT OnNotify(DialogState* s, NMHDR* pHdr) {
  if (pHdr->idFrom == static_cast<UINT_PTR>(kIdList)) {
    if (pHdr->code == NM_CLICK) {
      const auto* p = reinterpret_cast<const NMITEMACTIVATE*>(pHdr);
      // A click beside the rows reports item -1 and changes nothing.
      if (p->iItem >= 0) {
        SelectRow(s, p->iItem);
        Refresh(s, p->iItem);
      }
      return 0;
    }
    if (pHdr->code == NM_CUSTOMDRAW) {
      auto* p = reinterpret_cast<NMLVCUSTOMDRAW*>(pHdr);
      // Painting is requested stage by stage: the list asks for each row, each row asks for a call
      // after it is drawn, and that call paints the colour over the first column.
      if (p->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (p->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        // Fixed colours keep the row's texts black on white.
        p->clrText = RGB(0, 0, 0);
        p->clrTextBk = RGB(255, 255, 255);
        return CDRF_NOTIFYPOSTPAINT;
      }
      if (p->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
        const int row = static_cast<int>(p->nmcd.dwItemSpec);
        const ColorAdjustData& d = Work(s);
        const size_t slot = ColorAdjustSlot(Selected(s), row);
        RECT r{};
        // On input, left says which part of the row is wanted; the call then overwrites it with
        // the coordinate.
        r.left = LVIR_BOUNDS;
        SendMessageW(Item(s, kIdList), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        r.top += 2;
        r.left += 2;
        r.bottom -= 2;
        // Removes the two text columns (70 + 105) and a margin of 2, leaving the colour column.
        r.right -= 177;
        if (r.right > r.left) {
          HBRUSH hBrush = CreateSolidBrush(RGB(d.anTargetRed[slot], d.anTargetGreen[slot], d.anTargetBlue[slot]));
          FillRect(p->nmcd.hdc, &r, hBrush);
          DeleteObject(hBrush);
        }
        return CDRF_DODEFAULT;
      }
      return CDRF_DODEFAULT;
    }
    return 0;
  }
  if (pHdr->code == UDN_DELTAPOS) {
    const auto* p = reinterpret_cast<const NMUPDOWN*>(pHdr);
    const int id = static_cast<int>(pHdr->idFrom);
    if (id == kIdCodeSpin) {
      StepCode(s, p->iDelta);
      // A non-zero result stops the control from moving by itself; StepCode has already set its
      // position.
      return 1;  // the position follows the code
    }
    const int box = id == kIdRedSpin ? kIdRed : id == kIdGreenSpin ? kIdGreen : id == kIdBlueSpin ? kIdBlue : 0;
    if (box) {
      // The new value is based on the box, not on the spin position, and stays within 0-255: 250
      // with a delta of 10 gives 255.
      SetText(s, box, Number(std::clamp(BoxNumber(s, box) + p->iDelta, 0, 255)));
      RedrawSwatch(s);
      return 0;
    }
  }
  return 0;
}

INT_PTR DialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer; earlier messages are possible, hence the
  // tests below.
  auto* s = reinterpret_cast<DialogState*>(GetWindowLongPtrW(hDlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<DialogState*>(lParam);
      s->hDlg = hDlg;
      // Stored before InitDialog, because setting texts there sends WM_COMMAND back to this
      // procedure.
      SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
      if (!InitDialog(s)) EndDialog(hDlg, 0);
      // InitDialog has set the focus itself; TRUE would let the system move it to the default
      // control.
      return FALSE;
    }
    case WM_COMMAND:
      if (s && s->pModule->WorkingRecord()) OnCommand(s, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      if (s && s->pModule->WorkingRecord()) {
        // A dialog procedure's own return value just says the message was handled, so the
        // control's answer is passed this way.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, OnNotify(s, reinterpret_cast<NMHDR*>(lParam)));
        return TRUE;
      }
      return FALSE;
    case WM_DRAWITEM:
      if (s) DrawIcon(s, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_LBUTTONDOWN:
      // The signed macros matter under capture, when the pointer can be left of or above the
      // dialog and the coordinates are negative.
      if (s && s->pModule->WorkingRecord()) OnButtonDown(s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return TRUE;
    case WM_MOUSEMOVE:
      if (s && s->pModule->WorkingRecord()) OnMouseMove(s);
      return TRUE;
    case WM_LBUTTONUP:
      if (s && s->pModule->WorkingRecord()) OnButtonUp(s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return TRUE;
    case WM_CLOSE:
      if (s) CloseInstructions(s);
      EndDialog(hDlg, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// The first case covers the same two languages as RightToLeft, so a change to one applies to the
// other.
WORD SettingsTemplate(WORD wLanguage) {
  const BYTE primary = LOBYTE(wLanguage);
  if (primary == 1 || primary == 13) return 9010;
  if (primary == 18) return 9011;
  return 9001;
}

// The state lives on this stack frame, which works because DialogBoxParamW returns after the
// dialog has closed. The result is IDOK after OK, 0 after a cancel or a failed load, and -1 if the
// dialog could not be created.
INT_PTR RunSettingsDialog(ZV_COLOR_DESCRIPTOR* pModule) {
  DialogState state;
  state.pModule = pModule;
  state.wLanguage = pModule->GetLanguage();
  WCHAR szPath[MAX_PATH] = {};
  const DWORD cch = GetModuleFileNameW(pModule->GetModuleInstance(), szPath, MAX_PATH);
  // Without a usable path there is no string table; Str then returns empty texts and the dialog
  // still opens.
  if (cch > 0 && cch < MAX_PATH) state.strings = std::make_unique<CResourceHandler>(szPath, 1, state.wLanguage, 0);
  state.helpCaption = Str(&state, 212);
  const INT_PTR result =
      DialogBoxParamW(pModule->GetModuleInstance(), MAKEINTRESOURCEW(SettingsTemplate(state.wLanguage)),
                      pModule->GetParentWindow(), &DialogProc, reinterpret_cast<LPARAM>(&state));
  pModule->EndSettings();
  return result;
}

}  // namespace zv::ZV_COLOR_NS
