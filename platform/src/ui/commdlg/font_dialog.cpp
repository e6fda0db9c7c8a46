// The platform's own font chooser: the installed faces, the style and the
// size in points.
#include <algorithm>
#include <string>

#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "ui/commdlg/plain_dialogs.h"

namespace zv::cdlg {
namespace {

// Runs a modal dialog that picks a font face, a style and a size, and turns them into the values a
// caller needs to create the font. Init fills three lists and the size edit from the setup, Proc
// copies a clicked size into the edit, and Ok checks the input and writes the answer. Until Ok
// accepts, the controls alone hold the choice; the state's answer is written just before the
// dialog closes.
constexpr int kFaces = 0x470;
constexpr int kStyles = 0x471;
constexpr int kSize = 0x472;
constexpr int kSizes = 0x473;
// The order carries meaning: the row number is 2 for bold plus 1 for italic, so Bold Italic is row
// 3. Init and Ok both count on it.
constexpr const char16_t* kStyleNames[] = {u"Regular", u"Italic", u"Bold", u"Bold Italic"};
constexpr int kSizeList[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct FontState {
  const FontSetup* setup = nullptr;
  zv::ui::FontAnswer answer;
};

// A face can be reported once for each character set, hence the search for duplicates. The LPARAM
// is the address of Init's vector.
int ListFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM l) {
  auto* faces = reinterpret_cast<std::vector<std::u16string>*>(l);
  std::u16string face(reinterpret_cast<const char16_t*>(lf->lfFaceName));
  // Vertical-writing forms are not offered.
  if (!face.empty() && face[0] != u'@' && std::find(faces->begin(), faces->end(), face) == faces->end())
    faces->push_back(face);
  // Zero would end the enumeration early.
  return 1;
}

// The bounds count only when CF_LIMITSIZE is set, and both ends are allowed.
bool SizeAllowed(const FontSetup& f, int points) {
  if (points <= 0) return false;
  return !(f.flags & CF_LIMITSIZE) || (points >= f.sizeMin && points <= f.sizeMax);
}

void Select(HWND list, const std::u16string& text) {
  // Starting at -1 searches the list from its top. When nothing matches, the first row is
  // selected.
  const LRESULT i = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i >= 0 ? i : 0), 0);
}

void Init(HWND dlg, const FontSetup& f) {
  HDC dc = GetDC(nullptr);
  LOGFONTW all{};
  // With this character set and an empty face name, the enumeration covers the fonts of every
  // character set.
  all.lfCharSet = DEFAULT_CHARSET;
  std::vector<std::u16string> faces;
  EnumFontFamiliesExW(dc, &all, ListFace, reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, dc);
  HWND faceList = GetDlgItem(dlg, kFaces);
  for (const auto& face : faces) AddListString(faceList, face);
  // Looked up by text because the list box sorts its rows, so a position in the vector says
  // nothing about the row.
  Select(faceList, f.face);
  HWND styles = GetDlgItem(dlg, kStyles);
  for (const char16_t* name : kStyleNames) AddListString(styles, name);
  SendMessageW(styles, LB_SETCURSEL, (f.bold ? 2 : 0) + (f.italic ? 1 : 0), 0);
  HWND sizes = GetDlgItem(dlg, kSizes);
  for (int points : kSizeList)
    if (SizeAllowed(f, points)) AddListString(sizes, zv::Utf8ToUtf16(std::to_string(points)));
  // Four digits are enough for 1638, the largest size Ok takes.
  SendDlgItemMessageW(dlg, kSize, EM_LIMITTEXT, 4, 0);
  // Raised to at least 1, as a negative number would turn into a huge unsigned one.
  SetDlgItemInt(dlg, kSize, static_cast<UINT>(std::max(f.points, 1)), FALSE);
  // A size missing from the list, such as 13, stays in the edit. Ok reads the edit alone, so the
  // row highlighted here does not decide the size.
  Select(sizes, ItemText(dlg, kSize));
}

void Warn(HWND dlg, const char16_t* text) { MessageBoxW(dlg, text, u"Font", MB_OK | MB_ICONWARNING); }

void Ok(HWND dlg, FontState& s) {
  const FontSetup& f = *s.setup;
  HWND faces = GetDlgItem(dlg, kFaces);
  const LRESULT face = SendMessageW(faces, LB_GETCURSEL, 0, 0);
  if (face < 0) {
    Warn(dlg, u"There is no font with that name.\r\nChoose a font from the list of fonts.");
    return;
  }
  BOOL number = FALSE;
  const int points = static_cast<int>(GetDlgItemInt(dlg, kSize, &number, FALSE));
  // The flag is false for an empty edit or text that is not a number. This range holds even
  // without CF_LIMITSIZE.
  if (!number || points <= 0 || points > 1638) {
    Warn(dlg, u"Size must be a number.");
    return;
  }
  if (!SizeAllowed(f, points)) {
    const std::string text =
        "Size must be between " + std::to_string(f.sizeMin) + " and " + std::to_string(f.sizeMax) + " points.";
    Warn(dlg, zv::Utf8ToUtf16(text).c_str());
    return;
  }
  // No selected style gives -1, which is raised to 0 and so means Regular.
  const LRESULT style = std::max<LRESULT>(SendDlgItemMessageW(dlg, kStyles, LB_GETCURSEL, 0, 0), 0);
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  s.answer.ok = true;
  s.answer.face = ListString(faces, static_cast<int>(face));
  s.answer.pointSize = points * 10;
  // Negative asks for character height rather than cell height. At 96 dots per inch, 12 points
  // give -16, while pointSize holds 120, in tenths.
  s.answer.height = -MulDiv(points, dpi, 72);
  // Rows 2 and 3 are bold, and the low bit, set in rows 1 and 3, is italic.
  s.answer.weight = style >= 2 ? 700 : 400;
  s.answer.italic = (style & 1) != 0;
  EndDialog(dlg, IDOK);
}

INT_PTR Proc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (TakeState(dlg, msg, l)) {
    Init(dlg, *StateOf<FontState>(dlg)->setup);
    return TRUE;
  }
  FontState* s = StateOf<FontState>(dlg);
  if (!s || msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(w), code = HIWORD(w);
  if (id == kSizes && code == LBN_SELCHANGE) {
    const LRESULT i = SendDlgItemMessageW(dlg, kSizes, LB_GETCURSEL, 0, 0);
    if (i >= 0) SetDlgItemTextW(dlg, kSize, ListString(GetDlgItem(dlg, kSizes), static_cast<int>(i)).c_str());
  } else if ((id == IDOK && code == BN_CLICKED) || ((id == kFaces || id == kStyles) && code == LBN_DBLCLK)) {
    // A double click on a face or a style goes through the same checks as the button.
    Ok(dlg, *s);
  } else if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool AskFont(const FontSetup& setup, zv::ui::FontAnswer* answer) {
  zv::ui::DialogTemplate t = PlainTemplate(u"Font", 250, 150);
  AddItem(&t, u"Static", -1, SS_LEFT, 7, 7, 110, 8, u"&Font:");
  AddList(&t, kFaces, LBS_SORT, 7, 17, 110, 100);
  AddItem(&t, u"Static", -1, SS_LEFT, 123, 7, 70, 8, u"Font st&yle:");
  // Not sorted, unlike the faces, since the row number is decoded as the style.
  AddList(&t, kStyles, 0, 123, 17, 70, 100);
  AddItem(&t, u"Static", -1, SS_LEFT, 199, 7, 44, 8, u"&Size:");
  AddItem(&t, u"Edit", kSize, ES_NUMBER | WS_BORDER | WS_TABSTOP, 199, 17, 44, 12);
  AddList(&t, kSizes, 0, 199, 31, 44, 86);
  AddOkCancel(&t, 139, 127);
  FontState s;
  s.setup = &setup;
  // The caller's answer is replaced as a whole on OK and not touched otherwise.
  if (!RunPlainDialog(setup.owner, t, Proc, &s)) return false;
  *answer = s.answer;
  return true;
}

}  // namespace zv::cdlg
