// The Imaging page's run-time layout: the check boxes of the lower half and
// the colour-mode pictures move so that the rows a model, PDL class, colour
// mode or UI language does not use leave no gaps. Distances are pixels of the
// page's client area; every move keeps the control's size. The rules of the
// colour modes move the option rows by how far they stand from each other:
// each entry of the page starts them from the places the initialisation left
// them at, so that where they end follows the settings entered with alone,
// never the modes the page showed before.
#include <cstdlib>

#include "framework/model_header.h"
#include "imaging/imaging_tab.h"

using namespace imaging;

namespace {

// The models whose option rows were measured: device class 2 with the
// families of the first list, device class 3 with those of the second.
bool IsMeasuredModel(DWORD dwDeviceClass, DWORD dwFamily, bool bOverprintList) {
  // The overprint list is the narrower one: it drops family 92 in device class 2, and 36, 54 and
  // 59 in class 3. PlaceOverprintBox asks with it, AdjustOptionRowsForMode without it.
  if (dwDeviceClass == 2) {
    if (bOverprintList) return dwFamily == 94 || dwFamily == 95;
    return dwFamily == 92 || dwFamily == 94 || dwFamily == 95;
  }
  if (dwDeviceClass != 3) return false;
  switch (dwFamily) {
    case 34: case 51: case 52: case 61: case 62: case 63: case 64: case 65: return true;
    case 36: case 54: case 59: return !bOverprintList;
    default: return false;
  }
}

}  // namespace

// A control that is not on the page gives a box with bExists false and zeros, so callers must test
// bExists before they use the distances.
CControlSetImagingv2::ItemBox CControlSetImagingv2::BoxOf(INT nId) {
  ItemBox b{};
  RECT r{};
  if (GetDlgItemClientRect(nId, &r, GetPageWindow())) b = {true, r.left, r.top, r.bottom - r.top, r.bottom};
  return b;
}

void CControlSetImagingv2::MoveItems(std::initializer_list<INT> ids, INT dx, INT dy) {
  HWND h = GetPageWindow();
  for (INT id : ids) MoveDlgItem(h, id, dx, dy);
}

// Takes the control first and the anchor second, the reverse of AttachControl.
void CControlSetImagingv2::AttachBelow(INT nCtrlId, INT nAnchorId) {
  AttachControl(nAnchorId, nCtrlId, AttachSide::kBelow);
}

// The controls are disabled as well as hidden, because a hidden control that is still enabled can
// answer its keyboard mnemonic.
void CControlSetImagingv2::HideColorOnlyControls() {
  HWND h = GetPageWindow();
  if (!h) return;
  for (INT id : {kColorReproLabel, kColorReproList, kGlossCheck, kOption1711Check, kOption1710Check}) HideDlgItem(h, id);
  for (INT id : {kGlossCheck, kOption1711Check, kOption1710Check, kColorReproList}) DisableDlgItem(h, id);
}

// Moves the colour settings list to where the black and white picture stood, then that picture to
// the place of the hidden colour picture. The order matters: the list is placed from the picture's
// old position, so a second call would bring the list to the new one.
void CControlSetImagingv2::ArrangeMonochromePage() {
  HWND h = GetPageWindow();
  if (!h) return;
  HideColorOnlyControls();
  HideDlgItem(h, kColorSettingsLabel);
  const ItemBox mono = BoxOf(kPicMono), list = BoxOf(kColorSettingsList);
  if (mono.bExists && list.bExists) {
    INT dx = mono.left - list.left;
    if (IsRTLLanguage()) dx = -dx;
    // Lines up the middles, not the tops: a picture at top 100 with height 40 has its middle at
    // 120, a list at 60 with height 20 at 70, so the list moves down 50.
    const INT dy = (mono.top + mono.height / 2) - (list.top + list.height / 2);
    MoveDlgItem(h, kColorSettingsList, dx, dy);
  }
  HideDlgItem(h, kPicAutoColor);
  HideDlgItem(h, kPicColor);
  const ItemBox colour = BoxOf(kPicColor), mono2 = BoxOf(kPicMono);
  if (colour.bExists && mono2.bExists) MoveDlgItem(h, kPicMono, colour.left - mono2.left, 0);
}

// The overprint box is placed first because the super resolution box may hang below it. Otherwise
// super resolution goes below nElse.
void CControlSetImagingv2::AttachOverprintAndSuperResolution(INT nOverprintAnchor, bool bOverprint, INT nElse) {
  if (bOverprint) AttachBelow(kOverprintCheck, nOverprintAnchor);
  const bool bSuperBelowOverprint =
      HeaderHas(model_header::kSuperResolution) && PdlClass() == 3 && HeaderHas(model_header::kColorDevice);
  AttachBelow(kSuperResolutionCheck, bSuperBelowOverprint ? kOverprintCheck : nElse);
}

void CControlSetImagingv2::HideImageOption2() {
  HWND h = GetPageWindow();
  if (!h || !m_pModelHeader) return;
  HideDlgItem(h, kImageOption2Check);
  DisableDlgItem(h, kImageOption2Check);
  const ItemBox opt2 = BoxOf(kImageOption2Check), o1711 = BoxOf(kOption1711Check);
  const bool bClass2 = Header().ImagingModelClass() == 2;
  // With option 2 at 200, height 16, and option 1711 at 220, d is -20 and the row moves up into
  // the freed place. On a second call d is 0, so these moves are not repeated.
  const INT d = opt2.top - o1711.top;
  if (opt2.bExists && o1711.bExists && std::abs(d) > opt2.height) {
    MoveDlgItem(h, kOption1711Check, 0, d);
    // On class 2 option 1710 goes along, while overprint and super resolution move down by the
    // same distance.
    if (bClass2) {
      MoveDlgItem(h, kOption1710Check, 0, d);
      MoveItems({kOverprintCheck, kSuperResolutionCheck}, 0, std::abs(d));
    }
  }
  const bool bOverprint =
      HeaderHas(model_header::kNoOption1711) && (HeaderHas(model_header::kDualColor) || !bClass2);
  AttachOverprintAndSuperResolution(kPrintGraysCheck, bOverprint, kPrintGraysCheck);
}

void CControlSetImagingv2::ShowImageOption2() {
  HWND h = GetPageWindow();
  if (!h || !m_pModelHeader) return;
  ShowDlgItem(h, kImageOption2Check);
  EnableDlgItem(h, kImageOption2Check);
  const ItemBox opt2 = BoxOf(kImageOption2Check), o1711 = BoxOf(kOption1711Check);
  const bool bClass2 = Header().ImagingModelClass() == 2;
  const INT d = opt2.top - o1711.top;
  // A distance below one row height means that option 1711 still stands in option 2's place, as
  // HideImageOption2 leaves it. With height 16 it moves down 20, and on class 2 overprint moves up
  // 21 and super resolution up 22.
  if (opt2.bExists && o1711.bExists && std::abs(d) < opt2.height) {
    const INT hgt = opt2.height;
    MoveDlgItem(h, kOption1711Check, 0, hgt + 4);
    if (bClass2) {
      MoveDlgItem(h, kOption1710Check, 0, hgt + 4);
      MoveDlgItem(h, kOverprintCheck, 0, -(hgt + 5));
      MoveDlgItem(h, kSuperResolutionCheck, 0, -(hgt + 6));
    }
  }
  const bool bOverprint = HeaderHas(model_header::kDualColor) || !bClass2;
  AttachOverprintAndSuperResolution(kImageOption2Check, bOverprint, kImageOption2Check);
}

void CControlSetImagingv2::HidePrintGrays() {
  HWND h = GetPageWindow();
  if (!h) return;
  HideDlgItem(h, kPrintGraysCheck);
  DisableDlgItem(h, kPrintGraysCheck);
  // Once the rows below took its place the distance is 0: a second call
  // moves nothing.
  const ItemBox grays = BoxOf(kPrintGraysCheck), opt2 = BoxOf(kImageOption2Check);
  // With print grays at 180 and option 2 at 200, d is -20, and the five rows move up together,
  // keeping their distances to each other.
  const INT d = grays.top - opt2.top;
  if (grays.bExists && opt2.bExists && std::abs(d) > grays.height) {
    MoveItems({kImageOption2Check, kOption1711Check, kOption1710Check, kOverprintCheck, kSuperResolutionCheck}, 0, d);
  }
}

// Shifts the overprint box by the distance between two other rows, which it does not move, so
// another call would shift it again.
void CControlSetImagingv2::PlaceOverprintBox() {
  if (!m_pModelHeader) return;
  const ItemBox opt2 = BoxOf(kImageOption2Check), o1710 = BoxOf(kOption1710Check);
  if (!opt2.bExists || !o1710.bExists) return;
  INT c = opt2.top - o1710.top;
  if (std::abs(c) <= opt2.height) return;
  // Models outside the measured list take one and a half times the distance: -40 becomes -60. The
  // multiplication comes first, so the division loses at most half a pixel.
  if (!IsMeasuredModel(Header().DeviceClassNibble(), Header().ModelFamily(), true)) c = c * 3 / 2;
  MoveDlgItem(GetPageWindow(), kOverprintCheck, 0, c);
}

void CControlSetImagingv2::AdjustOptionRowsForMode(WORD wMode) {
  if (!m_pModelHeader) return;
  HWND h = GetPageWindow();
  if (!h) return;
  if (IsMeasuredModel(Header().DeviceClassNibble(), Header().ModelFamily(), false)) {
    if (PdlClass() != 3) return;
    const ItemBox grays = BoxOf(kPrintGraysCheck), opt2 = BoxOf(kImageOption2Check), over = BoxOf(kOverprintCheck);
    if (!grays.bExists || !opt2.bExists || !over.bExists) return;
    // e is the distance from print grays to option 2; g tells how far overprint is from lying at
    // that distance too. With the rows at 180, 200 and 220, e is 20 and g is 20. Full colour then
    // hides option 2 and moves overprint up to 200; g is now 0, so a repeat moves nothing.
    const INT e = std::abs(grays.top - opt2.top);
    const INT g = std::abs(e - std::abs(grays.top - over.top));
    // Option 2 has already taken the place of print grays, so there is no gap to close.
    if (e <= grays.height) return;
    if (wMode == kFullColor && g >= 6 && g <= 23) {
      DisableDlgItem(h, kImageOption2Check);
      HideDlgItem(h, kImageOption2Check);
      MoveItems({kOverprintCheck, kSuperResolutionCheck}, 0, -e);
    } else if (wMode == kBlackAndWhite && ((g >= 5 && g <= 19) || g == 1)) {
      AttachBelow(kOverprintCheck, kImageOption2Check);
      AttachBelow(kSuperResolutionCheck, kOverprintCheck);
    } else if (wMode == kAutoColor && g >= 6 && g <= 23) {
      MoveItems({kOverprintCheck, kSuperResolutionCheck}, 0, -e);
    }
    return;
  }
  if (Header().ImagingModelClass() == 2) return;
  // Black and white hangs overprint below option 2; other modes hang it below option 1711, or
  // below print grays on models without that option. Super resolution is attached last because it
  // follows overprint.
  if (wMode == kBlackAndWhite) AttachBelow(kOverprintCheck, kImageOption2Check);
  else AttachBelow(kOverprintCheck, HeaderHas(model_header::kNoOption1711) ? kPrintGraysCheck : kOption1711Check);
  AttachBelow(kSuperResolutionCheck, kOverprintCheck);
}

void CControlSetImagingv2::PlaceOptionBoxes() {
  HWND h = GetPageWindow();
  if (!h || !m_pModelHeader) return;
  // The anchor is the lowest thing above the option boxes: the black and white picture on a
  // monochrome page, a label on a colour page. A model with both CMYK processing and dual colour
  // keeps its layout, except in PDL class 11.
  INT anchor = kPicMono;
  if (m_bColorCapable) {
    anchor = kCmykLabel;
    if (HeaderHas(model_header::kCmykProcessing) && PdlClass() != 11) {
      if (HeaderHas(model_header::kDualColor)) return;
      anchor = kPlaneLabel;
    }
  } else {
    HideDlgItem(h, kOptionFrame);
  }
  const ItemBox a = BoxOf(anchor), frame = BoxOf(kOptionBoxFrame);
  if (!a.bExists || !frame.bExists) return;
  // Brings the top of the frame to the bottom of the anchor, and the boxes along with it: bottom
  // 150 and top 190 give a move of -40. Once they meet, the distance is 0 and another call moves
  // nothing.
  MoveItems({kOptionBoxFrame, kTextAsBlackCheck, kPrintGraysCheck, kImageOption2Check, kOption1711Check, kOption1710Check},
            0, a.bottom - frame.top);
}

// Records the places PutOptionRowsInPlace returns to, so it has to run before the mode rules shift
// the rows; a later call would make the shifted places the starting point.
void CControlSetImagingv2::KeepOptionRowPlaces() {
  for (RowPlace& p : m_rowPlaces) {
    const ItemBox b = BoxOf(p.nCtrlId);
    p = {p.nCtrlId, b.bExists, b.left, b.top};
  }
}

void CControlSetImagingv2::PutOptionRowsInPlace() {
  HWND h = GetPageWindow();
  if (!h) return;
  for (const RowPlace& p : m_rowPlaces) {
    // A row that was not on the page when the places were kept gets an empty box here, whose
    // bExists is false, and is passed over.
    const ItemBox b = p.bKept ? BoxOf(p.nCtrlId) : ItemBox{};
    // The move is the difference between the kept place and the present one, so it undoes any
    // number of earlier shifts at once, and a row already in place is not touched.
    if (b.bExists && (b.left != p.left || b.top != p.top)) MoveDlgItem(h, p.nCtrlId, p.left - b.left, p.top - b.top);
  }
}
