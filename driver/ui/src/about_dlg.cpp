// The printer selection's About box.
#include "ui/about_dlg.h"

#include <cstring>

#include "framework/context_help.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/msgbox.h"
#include "platform/memory.h"
#include "platform/profile_ansi.h"
#include "platform/strings.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"
#include "selection_support.h"

namespace zv::selection {

namespace {

constexpr COLORREF kTextColour = RGB(40, 40, 40);
constexpr COLORREF kLabelColour = RGB(255, 0, 0);
constexpr char kSharedFilesKey[] = "SOFTWARE\\Morvade Quel\\Shared Files";
constexpr char kVersionFile[] = "JtRX3D.ini";
constexpr char kVersionSection[] = "Version Number";
// Bit 18 of the model header's word at 206: the model's own label.
using model_header::kOwnAboutLabel;

// The cast drops the fraction: At(0.445, 250) is 111.25 and gives 111.
int At(double fraction, int size) { return static_cast<int>(fraction * size); }

// Works per UTF-16 unit, so a character outside the basic plane becomes two question marks. The
// length stays that of the input, which the four-character name comparison in ReadFacts relies on.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

// The box owns both handles. The font's address is handed out in OnInitDialog and the picture is
// loaded by LoadPicture; either may still be null if the dialog never got that far.
CUPDAboutDlg::~CUPDAboutDlg() {
  if (m_hPicture) DeleteObject(m_hPicture);
  if (m_hFont) DeleteObject(m_hFont);
}

// The OEM number counts only when bOem is set; an OEM number without a case of its own gets
// picture 149.
UINT CUPDAboutDlg::PictureId(bool bOem, WORD wOemNumber) {
  if (!bOem) return 2587;
  switch (wOemNumber) {
    case 1: return 148;
    case 2: return 152;
    case 3: return 144;
    case 26: return 153;
    default: return 149;
  }
}

// Pure calculation from the facts and the picture area's size, with no window or device context,
// so OnPaint can repeat it on each paint. Positions are pixels within the area; a text with
// uString 0 carries its words in text, the others are loaded by id.
std::vector<AboutText> CUPDAboutDlg::Layout(const AboutFacts& f, int W, int H) {
  std::vector<AboutText> texts;
  AboutText version;
  version.uString = f.bPreRelease && f.side.empty() && f.customer.empty() ? 2000 : 2001;
  version.x = At(0.035, W);
  version.y = At(0.68, H);
  version.colour = kTextColour;
  texts.push_back(version);
  // Copying the version entry keeps its x and colour; only the source of the words and the height
  // change. The line is added even when the customer text is empty.
  if (f.bPreRelease && f.bNameMatches) {
    AboutText customer = version;
    customer.uString = 0;
    customer.text = f.customer;
    customer.y = At(0.73, H);
    texts.push_back(customer);
  }
  // The special label wins over the pre-release one: with both flags set the string is 2003, and a
  // single label is added.
  if (f.bPreRelease || f.bSpecialLabel) {
    AboutText label;
    label.uString = f.bSpecialLabel ? 2003 : 2002;
    label.colour = kLabelColour;
    label.nPoints = 12;
    label.nWeight = 600;
    label.y = At(0.445, H);
    // Kept as a double so that the pixel offsets are added before truncation. With W = 410 it is
    // 176.3: x becomes 178 without an OEM, 111 for OEM number 5 and 59 for the default case.
    const double w43 = 0.43 * W;
    if (!f.bOem) {
      if (f.bSpecialLabel) {
        label.x = At(0.25, W);
        label.y = At(0.58, H);
      } else {
        label.x = static_cast<int>(w43 + 2);
      }
    } else {
      switch (f.wOemNumber) {
        case 1: case 3: case 7:
          label.x = static_cast<int>(w43 + 7);
          label.y = static_cast<int>(0.445 * H + 15);
          break;
        case 4: label.x = static_cast<int>(0.46 * W + 4); break;
        case 5: label.x = static_cast<int>(w43 + 2 - 67); break;
        case 6: label.x = static_cast<int>(w43 - 30); break;
        default: label.x = static_cast<int>(w43 + 2 - 119); break;
      }
    }
    texts.push_back(label);
  }
  // The start scales with the height but the line distances are fixed pixels. With H = 260 the
  // base is 150, so the lines sit at 221, 240 and 252, or 258 for the last one on a high-DPI
  // screen.
  const int base = static_cast<int>(0.58 * H);
  const std::pair<UINT, int> lines[] = {{2012, 71}, {2010, 90}, {2011, f.bHighDpi ? 108 : 102}};
  for (const auto& [id, dy] : lines) {
    AboutText t;
    t.uString = id;
    t.x = At(0.035, W);
    t.y = base + dy;
    t.colour = kTextColour;
    t.pszFace = u"Tahoma";
    texts.push_back(t);
  }
  return texts;
}

// Either source is enough to mark a pre-release: the registry value or the version file in the
// driver's directory. The side, customer and name match are read only for a pre-release that has
// such a file path.
AboutFacts CUPDAboutDlg::ReadFacts(CApiPrinterData* pData) {
  AboutFacts f;
  // cb goes in as the buffer size and comes back as the size read, so a value that isn't four
  // bytes long is not accepted.
  DWORD dw = 0, cb = sizeof dw;
  const bool bRegistry =
      zv::ui::ReadHKLMValueA(kSharedFilesKey, "IsPreRelease", reinterpret_cast<BYTE*>(&dw), &cb) && cb == 4 && dw == 1;
  std::string ini;
  if (pData && pData->GetDriverDirectory()) {
    std::u16string folder = pData->GetDriverDirectory();
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    ini = zv::Utf16ToUtf8(folder) + kVersionFile;
  }
  const bool bIni = !ini.empty() && GetPrivateProfileIntA(kVersionSection, "IsPreRelease", 0, ini.c_str()) == 1;
  f.bPreRelease = bRegistry || bIni;
  // A non-empty ini also proves pData non-null, since the path is built only from it; the
  // GetDriverInfoW call below depends on that.
  if (f.bPreRelease && !ini.empty()) {
    // Each size includes the terminator, and longer values are cut. szName thus holds at most four
    // characters, the same number taken from the configuration file's name.
    CHAR szName[5] = {}, szSide[21] = {}, szCustomer[31] = {};
    GetPrivateProfileStringA(kVersionSection, "DLLname", "", szName, sizeof szName, ini.c_str());
    GetPrivateProfileStringA(kVersionSection, "DLLside", "", szSide, sizeof szSide, ini.c_str());
    GetPrivateProfileStringA(kVersionSection, "DLLcustname", "", szCustomer, sizeof szCustomer, ini.c_str());
    f.side = zv::Utf8ToUtf16(szSide);
    f.customer = zv::Utf8ToUtf16(szCustomer);
    // Characters 5 to 8 of the configuration file's name (no folder, no
    // extension) name the driver the version file is for.
    if (const auto* pInfo = reinterpret_cast<const DRIVER_INFO_2W*>(pData->GetDriverInfoW(2))) {
      std::u16string file = pInfo->pConfigFile ? pInfo->pConfigFile : u"";
      const size_t slash = file.find_last_of(u"\\/");
      if (slash != std::u16string::npos) file = file.substr(slash + 1);
      const size_t dot = file.find_last_of(u'.');
      if (dot != std::u16string::npos) file = file.substr(0, dot);
      // For "abcdwxyz.dll" the part compared is "wxyz". The size test comes first because substr
      // throws when its start lies beyond the end, and shorter names can't supply four characters.
      // The comparison is case-sensitive.
      f.bNameMatches = szName[0] && file.size() >= 8 && Narrow(file.substr(4, 4)) == szName;
    }
  }
  if (pData) {
    const ::ModelHeader header(pData->GetModelHeader());
    f.bOem = header.Has(model_header::kSecondHelpSeries);
    f.wOemNumber = header.OemNumber();
    f.bSpecialLabel = header.Has(kOwnAboutLabel);
    f.bHighDpi = pData->IsHighDpiScreen();
  }
  return f;
}

// Without printer data the zeroed buffer yields an empty string. The length search is bounded by
// the buffer, so it doesn't depend on a terminator.
std::u16string CUPDAboutDlg::String(UINT id) const {
  WCHAR sz[400] = {};
  if (m_pData) m_pData->GetString(id, sz, 400, nullptr, 0);
  return std::u16string(sz, zv::StrLenN(sz, 400));
}

// The members must be set before the dialog is created, because WM_INITDIALOG runs inside
// DialogBoxParamW and already uses them. The call is modal, so this object has to live until it
// returns.
INT_PTR CUPDAboutDlg::Run(HWND hOwner, HINSTANCE hModule, CApiPrinterData* pData) {
  m_hOwner = hOwner;
  m_hModule = hModule;
  m_pData = pData;
  m_wLanguage = SelectionLanguage(pData);
  m_facts = ReadFacts(pData);
  return DialogBoxParamW(hModule, MAKEINTRESOURCEW(kAboutTemplate), hOwner, &CUPDAboutDlg::DlgProc,
                         reinterpret_cast<LPARAM>(this));
}

// The object arrives as the WM_INITDIALOG parameter and is kept in DWLP_USER for later messages.
// Messages sent before that, such as WM_SETFONT, find a null pointer and get the default handling.
INT_PTR CUPDAboutDlg::DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CUPDAboutDlg*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    self->m_hWnd = hWnd;
    self->OnInitDialog();
    // FALSE keeps the focus that OnInitDialog set; TRUE would let the dialog manager choose the
    // control.
    return FALSE;
  }
  auto* self = reinterpret_cast<CUPDAboutDlg*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_COMMAND:
      if (self->m_bInitialised && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndDialog(hWnd, 1);
      return TRUE;
    case WM_PAINT:
      self->OnPaint();
      return TRUE;
    case WM_HELP: {
      const auto* pInfo = reinterpret_cast<const HELPINFO*>(lParam);
      int nId = pInfo ? pInfo->iCtrlId : 0;
      if (nId == IDOK || nId == IDCANCEL) nId = 0;
      CContextHelp help(self->m_pData, self->m_bOem, self->m_wLanguage);
      help.ShowHelp(hWnd, nId, HelpKindAbout);
      return TRUE;
    }
    case WM_DESTROY:
      // Messages that still arrive after this find no object and are left to the default handling.
      SetWindowLongPtrW(hWnd, DWLP_USER, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void CUPDAboutDlg::OnInitDialog() {
  static constexpr zv::ui::DlgControlString kTexts[] = {{IDOK, 915}};
  zv::ui::HelperStringsFont font;
  font.wLanguage = m_wLanguage;
  font.bVista = zv::ui::IsWinVistaOrLater();
  font.phFont = &m_hFont;
  zv::ui::LoadDlgStrings(m_hWnd, m_pData, kTexts, 1, nullptr, 0, font);
  SetWindowTextW(m_hWnd, String(19).c_str());
  m_bOem = m_facts.bOem;
  if (m_hOwner) {
    RECT rcOver{}, rcSelf{};
    GetWindowRect(m_hOwner, &rcOver);
    GetWindowRect(m_hWnd, &rcSelf);
    const int w = rcSelf.right - rcSelf.left, h = rcSelf.bottom - rcSelf.top;
    // Centres the box over its owner, 10 pixels lower. An owner from 100 to 700 and a box 200 wide
    // give a left edge of 300. The zero width and height are ignored because of SWP_NOSIZE.
    SetWindowPos(m_hWnd, nullptr, rcOver.left + ((rcOver.right - rcOver.left) - w) / 2,
                 rcOver.top + ((rcOver.bottom - rcOver.top) - h) / 2 + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  SetFocus(GetDlgItem(m_hWnd, IDOK));
  // Set last, so that commands sent while the controls are being filled can't close the box.
  m_bInitialised = true;
}

// Loads on the first paint and remembers a failure too, so a missing picture is reported once and
// not looked for again at each repaint.
bool CUPDAboutDlg::LoadPicture() {
  if (!m_bPictureTried) {
    m_bPictureTried = true;
    m_hPicture = zv::ui::LoadPngAsBitmap(m_hModule, PictureId(m_facts.bOem, m_facts.wOemNumber));
    if (!m_hPicture) DebugPrint("CUPDAboutDlg: the picture is missing\n");
  }
  return m_hPicture != nullptr;
}

// Picture and texts are composed in a memory bitmap and copied to the screen in one step, which
// avoids flicker. If the picture or the area is not available, nothing is drawn.
void CUPDAboutDlg::OnPaint() {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(m_hWnd, &ps);
  RECT area{};
  if (hdc && LoadPicture() && zv::ui::GetDlgItemClientRect(m_hWnd, kIdAboutArea, &area)) {
    const int W = area.right - area.left, H = area.bottom - area.top;
    BITMAP bm{};
    GetObjectW(m_hPicture, sizeof bm, &bm);
    HDC hMem = CreateCompatibleDC(hdc);
    // Made from the window's context: a new memory context holds a monochrome bitmap, and a canvas
    // compatible with it would lose the colours.
    HBITMAP hCanvas = CreateCompatibleBitmap(hdc, W, H);
    HDC hPic = CreateCompatibleDC(hdc);
    if (hMem && hCanvas && hPic) {
      HGDIOBJ oldCanvas = SelectObject(hMem, hCanvas);
      HGDIOBJ oldPic = SelectObject(hPic, m_hPicture);
      StretchBlt(hMem, 0, 0, W, H, hPic, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
      SetBkMode(hMem, TRANSPARENT);
      // The menu font of the system, with the box's own face and sizes.
      NONCLIENTMETRICSW metrics{};
      metrics.cbSize = sizeof metrics;
      LOGFONTW base{};
      if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        base = metrics.lfMenuFont;
      else
        base.lfCharSet = DEFAULT_CHARSET;
      const int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
      for (const AboutText& t : Layout(m_facts, W, H)) {
        LOGFONTW lf = base;
        zv::StrCopy(lf.lfFaceName, LF_FACESIZE, std::u16string_view(t.pszFace));
        // A negative height asks for the character height without internal leading; 12 points at
        // 96 dpi give -16.
        lf.lfHeight = -MulDiv(t.nPoints, dpi, 72);
        lf.lfWeight = t.nWeight;
        HFONT hFont = CreateFontIndirectW(&lf);
        HGDIOBJ oldFont = hFont ? SelectObject(hMem, hFont) : nullptr;
        SetTextColor(hMem, t.colour);
        const std::u16string text = t.uString ? String(t.uString) : t.text;
        TextOutW(hMem, t.x, t.y, text.c_str(), static_cast<int>(text.size()));
        // The font must be out of the context before it is deleted.
        if (oldFont) SelectObject(hMem, oldFont);
        if (hFont) DeleteObject(hFont);
      }
      BitBlt(hdc, area.left, area.top, W, H, hMem, 0, 0, SRCCOPY);
      // Both bitmaps are deselected before their contexts go: the canvas is deleted below, and
      // m_hPicture is selected again at the next paint.
      SelectObject(hPic, oldPic);
      SelectObject(hMem, oldCanvas);
    }
    // Outside the drawing block, so that whatever was created is released even if one of the three
    // creations failed.
    if (hPic) DeleteDC(hPic);
    if (hCanvas) DeleteObject(hCanvas);
    if (hMem) DeleteDC(hMem);
  }
  // Runs on each path, since BeginPaint must be paired with EndPaint even when nothing was drawn.
  EndPaint(m_hWnd, &ps);
}

}  // namespace zv::selection
