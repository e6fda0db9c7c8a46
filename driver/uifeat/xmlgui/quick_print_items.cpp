// The Quick Print tab's item controls: tree, availability, order, windows,
// control ids, subclassing, five-column layout, label fitting and hover.
#include "uifeat/quick_print_items.h"


#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/debug.h"
#include "framework/modeldata/xml_model_header.h"
#include "framework/printer_setup.h"
#include "framework/ui/ui_language.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/tab_base.h"


// Pictures and labels by item, then the dots pictures, then the titles.
const QuickPrintName kQuickPrintNameTable[32] = {
    {u"IDC_BITMAP_ORIENTATION", 1944},        {u"IDC_LABEL_ORIENTATION", 1457},
    {u"IDC_BITMAP_QUALITY", 1986},            {u"IDC_LABEL_QUALITY", 5115},
    {u"IDC_BITMAP_COLLATE", 1008},            {u"IDC_LABEL_COLLATE", 5116},
    {u"IDC_BITMAP_DUPLEX", 1946},             {u"IDC_LABEL_DUPLEX", 5117},
    {u"IDC_BITMAP_NUP", 1963},                {u"IDC_LABEL_NUP", 5118},
    {u"IDC_BITMAP_LEANPRINT", 50000},         {u"IDC_LABEL_LEANPRINT", 50001},
    {u"IDC_BITMAP_STAPLE", 1972},             {u"IDC_LABEL_STAPLE", 50002},
    {u"IDC_BITMAP_PUNCH", 1973},              {u"IDC_LABEL_PUNCH", 50003},
    {u"IDC_BITMAP_ORIENTATION_DOTS", 50004},  {u"IDC_BITMAP_QUALITY_DOTS", 50005},
    {u"IDC_BITMAP_COLLATE_DOTS", 50006},      {u"IDC_BITMAP_DUPLEX_DOTS", 50007},
    {u"IDC_BITMAP_NUP_DOTS", 50008},          {u"IDC_BITMAP_LEANPRINT_DOTS", 50009},
    {u"IDC_BITMAP_STAPLE_DOTS", 50010},       {u"IDC_BITMAP_PUNCH_DOTS", 50011},
    {u"IDC_BITMAP_ORIENTATION_TITLE", 5235},  {u"IDC_BITMAP_QUALITY_TITLE", 5236},
    {u"IDC_BITMAP_COLLATE_TITLE", 5237},      {u"IDC_BITMAP_DUPLEX_TITLE", 5238},
    {u"IDC_BITMAP_NUP_TITLE", 5239},          {u"IDC_BITMAP_LEANPRINT_TITLE", 5240},
    {u"IDC_BITMAP_STAPLE_TITLE", 5241},       {u"IDC_BITMAP_PUNCH_TITLE", 5242},
};

namespace {

// The items, in slot order, by their item name and the stem of their
// control names.
constexpr std::u16string_view kItemNames[8] = {u"Orientation", u"Colormode", u"Collate",   u"Duplex",
                                               u"NUp",         u"Leanprint", u"Staple",    u"Punch"};

// The match is exact, letter case included. Callers pass an item's own name with its picture and
// label names, so one rule decides all three.
bool Is(const WCHAR* name, std::u16string_view a, std::u16string_view b, std::u16string_view c) {
  std::u16string_view n(name);
  return n == a || n == b || n == c;
}

// n must be 0 to 31, the width of a DWORD; Bit(8) is 0x100.
constexpr DWORD Bit(int n) { return 1u << n; }

// Case-insensitive comparison of ASCII names.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Folding changes just a to z: 'd' (100) becomes 'D' (68). Other characters must match as they
    // are.
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The result is in hParent's client coordinates, which is what moving a child window needs. A null
// or vanished window gives an empty rectangle at 0, 0.
RECT WindowRectIn(HWND hWnd, HWND hParent) {
  RECT rc = {0, 0, 0, 0};
  if (hWnd && GetWindowRect(hWnd, &rc)) MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// The cast is unchecked, so the kind tests must agree with CreateItemWindow, which makes a
// CDynamicGUIStatic for these two kinds. Null means another kind or an item without a window.
CDynamicGUIStatic* AsStatic(DynamicGUIItem* pItem) {
  if (!pItem || !pItem->pControl) return nullptr;
  if (pItem->uKind != kGuiStatic && pItem->uKind != kGuiText) return nullptr;
  return static_cast<CDynamicGUIStatic*>(pItem->pControl.get());
}

}  // namespace

// Fills in what the model header and printer setup tell. The staple, punch and tray members keep
// their initial values here, so a caller that needs them sets them before Bind.
QuickPrintDevice QuickPrintDevice::FromPrinterData(CApiPrinterData* pPrinterData) {
  QuickPrintDevice d;
  if (!pPrinterData) return d;
  const auto* pHeader = reinterpret_cast<const MDModelHeaderRecord*>(pPrinterData->GetModelHeader());
  if (pHeader) {
    d.dwModelFlags190 = pHeader->dwFlags[MDHFlagIndex(MDH_WORD_190)];
    d.dwModelFlags198 = pHeader->dwFlags[MDHFlagIndex(MDH_WORD_198)];
    d.dwModelFlags202 = pHeader->dwFlags[MDHFlagIndex(MDH_WORD_202)];
    d.bColourUsable = (d.dwModelFlags190 & Bit(0)) != 0;
  }
  if (const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup()) d.dwSetupOptions = pSetup->dwOptionFlags;
  return d;
}

CQuickPrintItemControls::~CQuickPrintItemControls() {
  // Items and their windows first, then the parser (it holds the Window
  // element of the loader's document), then the loader, then the font.
  DestroyItemWindows(&m_items);
  m_pParser.reset();
  m_pLoader.reset();
  if (m_hFont) DeleteObject(m_hFont);
}

// Must come before Build: ArrangeItems does nothing without pMain, and the windows are made as
// children of hTab. The window, printer data and pdMain stay the caller's; the destructor does not
// release them.
void CQuickPrintItemControls::Bind(HWND hTab, HINSTANCE hInstance, CApiPrinterData* pPrinterData, PDMAIN* pMain,
                                   WORD wLangId, const QuickPrintDevice& device) {
  m_hTab = hTab;
  m_hInstance = hInstance;
  m_pPrinterData = pPrinterData;
  m_pMain = pMain;
  m_wLangID = wLangId;
  m_device = device;
}

// Set this before the tree is loaded, because LoadTree receives the table then. The pointer is
// kept without a copy, so the table must still exist at a later LoadItems.
void CQuickPrintItemControls::SetProcedures(const DynamicGUIProcedure* pProcs, size_t nProcs) {
  m_pProcs = pProcs;
  m_nProcs = nProcs;
}

// The first call decides: once a loader is held, later calls return S_OK without looking at the
// source.
HRESULT CQuickPrintItemControls::Build(const XmlGuiSource& source) {
  if (m_pLoader) return S_OK;
  auto loader = std::make_unique<CXMLGUIHandler>();
  const HRESULT hr = LoadGuiDescription(*loader, source);
  // A description that did not load leaves a page without items.
  BuildWith(std::move(loader));
  return hr;
}

void CQuickPrintItemControls::BuildWith(std::unique_ptr<CXMLGUIHandler> pLoader) {
  if (m_pLoader || !pLoader) return;
  m_pLoader = std::move(pLoader);
  m_pParser = std::make_unique<CXMLGUIParser>();
  // The tree must exist before ArrangeItems can judge and order it. m_pLoader is set first because
  // it must live as long as the parser that reads from it.
  LoadItems(m_pLoader.get(), &m_items, nullptr);
  ArrangeItems();
}

void CQuickPrintItemControls::LoadItems(CXMLGUIHandler* pLoader, DynamicGUIItemList* pList, IXMLDOMElement* pElement,
                                        int depth) {
  if (!pLoader || !pList) return;
  if (!m_pParser) m_pParser = std::make_unique<CXMLGUIParser>();
  // Loading into a filled list first destroys the old windows and items, so the new tree does not
  // stand beside the old one.
  if (!pList->empty()) DestroyItemWindows(pList);
  m_pParser->LoadTree(pLoader, pList, pElement, m_pProcs, m_nProcs, depth);
}

// ---- Availability and order -------------------------------------------------

void CQuickPrintItemControls::UpdateItemAvailability(DynamicGUIItem* pItem) {
  if (!pItem) return;
  const WCHAR* name = pItem->szName;
  // Names that match no rule below, such as Orientation, Collate and NUp, stay available and
  // enabled.
  bool available = true;
  bool enabled = true;
  if (Is(name, u"Colormode", u"IDC_BITMAP_QUALITY", u"IDC_LABEL_QUALITY")) {
    available = enabled = m_device.bColourUsable;
  } else if (Is(name, u"Leanprint", u"IDC_BITMAP_LEANPRINT", u"IDC_LABEL_LEANPRINT")) {
    // This bit works in reverse: dwModelFlags202 with 0x8000 set removes the item, and clear keeps
    // it.
    available = enabled = (m_device.dwModelFlags202 & Bit(15)) == 0;
  } else if (Is(name, u"Staple", u"IDC_BITMAP_STAPLE", u"IDC_LABEL_STAPLE")) {
    // Availability and enabling are separate here: with the first flag set and the second clear,
    // the item keeps its place on the page but is disabled.
    available = m_device.bAnyTrayStaples;
    enabled = m_device.bInstalledTrayStaples;
  } else if (Is(name, u"Punch", u"IDC_BITMAP_PUNCH", u"IDC_LABEL_PUNCH")) {
    available = m_device.bPunchModel;
    enabled = m_device.bInstalledTrayPunches;
  } else if (Is(name, u"Duplex", u"IDC_BITMAP_DUPLEX", u"IDC_LABEL_DUPLEX")) {
    const bool option = (m_device.dwModelFlags190 & Bit(8)) != 0;
    const bool alternative = (m_device.dwModelFlags198 & Bit(9)) != 0;
    // Bit 8 takes precedence. With flags190 = 0x100 and setup options 0 the item is available but
    // disabled; setup options 1 enable it. With flags190 = 0 and flags198 = 0x200 it is both
    // available and enabled.
    available = option || alternative;
    if (option)
      enabled = (m_device.dwModelFlags190 & Bit(16)) != 0 || (m_device.dwSetupOptions & Bit(0)) != 0;
    else
      enabled = alternative;
  }
  pItem->bAvailable = available ? 1 : 0;
  pItem->bEnabled = enabled ? 1 : 0;
  // bShown is cleared here but not set, so an item that the description hides stays hidden even
  // when the device offers it.
  if (!available) pItem->bShown = 0;
  // Children are judged by their own names and do not inherit the parent's result, which is why
  // the rules also list the picture and label names.
  for (auto& child : pItem->children) UpdateItemAvailability(child.get());
}

// Works in two passes: the description's order gives default positions, then the ids stored in
// pdMain, if there are some, replace the choice and the order. Does nothing before Bind has
// supplied pdMain.
void CQuickPrintItemControls::ArrangeItems() {
  if (m_items.empty() || !m_pMain) return;
  int k = 0;
  for (auto& item : m_items) {
    if (!item) continue;
    UpdateItemAvailability(item.get());
    // k advances for placed items alone, so a hidden item leaves no gap. With three items and the
    // second hidden, the positions are 0, -1 and 1.
    if (item->bAvailable && item->bShown && k < kMaxShown) {
      item->nPosition = item->nDefaultPosition = k++;
    } else {
      item->nPosition = item->nDefaultPosition = -1;
    }
  }
  const SHORT* ids = m_pMain->QuickPrintControlIds;
  // Only 0 in the first slot means that nothing is stored. An order that starts with -1 is a
  // stored one, and if all its slots are empty the page shows no item.
  if (ids[0] == 0) {
    // No stored choice: the description's order, hidden items behind.
    std::stable_partition(m_items.begin(), m_items.end(),
                          [](const std::unique_ptr<DynamicGUIItem>& p) { return !p || p->nPosition != -1; });
    return;
  }
  for (auto& item : m_items) {
    if (!item) continue;
    // The stored order replaces the description's choice completely: an item not named in it stays
    // hidden. nDefaultPosition keeps the value from the first pass.
    item->bShown = 0;
    item->nPosition = -1;
  }
  for (int l = 0; l < kStoredIds; ++l) {
    const SHORT id = ids[l];
    // 0 and -1 are empty slots; an id no item has is ignored.
    if (id == 0 || id == -1) continue;
    size_t found = m_items.size();
    for (size_t i = 0; i < m_items.size(); ++i) {
      // Stored ids are signed, so both sides are cut to 16 bits unsigned. An id of 50000 is stored
      // as -15536 and still matches.
      if (m_items[i] && static_cast<WORD>(m_items[i]->uId) == static_cast<WORD>(id)) {
        found = i;
        break;
      }
    }
    // A stored item that this device lacks is skipped, and later items keep their own slot numbers
    // as positions.
    if (found == m_items.size() || !m_items[found]->bAvailable) continue;
    m_items[found]->bShown = 1;
    m_items[found]->nPosition = l;
    const size_t at = static_cast<size_t>(l);
    if (found == at) continue;
    // The list may be shorter than the stored order: an item whose place
    // lies beyond the end goes to the end, in stored order.
    if (at < m_items.size()) {
      // The item displaced goes to the place just vacated. With A B C D and stored order C, A:
      // slot 0 gives C B A D, then slot 1 gives C A B D.
      std::swap(m_items[found], m_items[at]);
    } else {
      // Ownership is taken out before the erase, which would otherwise destroy the item along with
      // its list entry.
      auto moved = std::move(m_items[found]);
      m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(found));
      m_items.push_back(std::move(moved));
    }
  }
}

// Each byte stands for a fixed place in kItemNames, not for the position on the page: a shown
// Duplex sets pShown[3] wherever it stands. Items beyond cb are left out, and children are not
// looked at.
void CQuickPrintItemControls::GetShownItems(BYTE* pShown, size_t cb) const {
  if (!pShown) return;
  std::memset(pShown, 0, cb);
  for (const auto& item : m_items) {
    if (!item) break;
    if (!item->bShown) continue;
    for (size_t i = 0; i < 8; ++i)
      if (SameNameIgnoringCase(item->szName, kItemNames[i]) && i < cb) pShown[i] = 1;
  }
}

// An empty list also answers TRUE, as after a description that did not load.
BOOL CQuickPrintItemControls::NoItemShown() const {
  for (const auto& item : m_items) {
    if (!item || item->bShown) return FALSE;
  }
  return TRUE;
}

// ---- Names and slots ----------------------------------------------------------

UINT CQuickPrintItemControls::FindControlId(const WCHAR* pszName) {
  if (!pszName) return 0;
  // The search is exact. The 0 returned for an unknown name tells AssignControlId to leave the
  // window's id alone.
  for (const QuickPrintName& row : kQuickPrintNameTable)
    if (std::u16string_view(row.pszName) == pszName) return row.uId;
  return 0;
}

// Slots 0 to 7 are pictures, 8 to 15 dots pictures and 16 to 23 titles; labels have none. This
// rests on the row order of kQuickPrintNameTable: IDC_BITMAP_DUPLEX in row 6 gives slot 3, its
// dots in row 19 slot 11 and its title in row 27 slot 19.
int CQuickPrintItemControls::SubclassSlotOf(const WCHAR* pszName) {
  if (!pszName) return -1;
  for (int i = 0; i < 8; ++i) {
    if (std::u16string_view(kQuickPrintNameTable[2 * i].pszName) == pszName) return i;
    if (std::u16string_view(kQuickPrintNameTable[16 + i].pszName) == pszName) return 8 + i;
    if (std::u16string_view(kQuickPrintNameTable[24 + i].pszName) == pszName) return 16 + i;
  }
  return -1;
}

int CQuickPrintItemControls::RectSlotOf(const WCHAR* pszName) {
  const int slot = SubclassSlotOf(pszName);
  // Titles can be subclassed but have no stored rectangle, so their slots become -1 here.
  return slot >= 16 ? -1 : slot;
}

// ---- Language rules -------------------------------------------------------------

int CQuickPrintItemControls::GetTextTopOffset() const {
  const BYTE low = static_cast<BYTE>(m_wLangID & 0xFF);
  // The same four languages get a 9-point font in ChooseItemFont. The offset is in dialog units,
  // as it is added to y before the mapping to pixels.
  return (low == 17 || low == 18 || low == 0xC0 || low == 0xC1) ? 3 : 0;
}

// Unlike the top offset this is in pixels, since FitLabel adds it to a measured text height.
int CQuickPrintItemControls::GetLabelExtraHeight() const { return (m_wLangID & 0xFF) == 8 ? 10 : 0; }

void CQuickPrintItemControls::ChooseItemFont(QuickPrintItemFont* pFont) const {
  if (!pFont) return;
  DebugPrint("m_wLangID = %x\n", static_cast<unsigned>(m_wLangID));
  std::memset(pFont, 0, sizeof(*pFont));
  auto faces = [pFont](const char* pszNarrow, std::u16string_view wide) {
    // Clearing first does two jobs: it supplies the terminator, which the copies leave out, and it
    // removes the tail of a longer default name when a row sets a shorter one.
    std::memset(pFont->szFaceA, 0, sizeof(pFont->szFaceA));
    std::memset(pFont->szFaceW, 0, sizeof(pFont->szFaceW));
    std::memcpy(pFont->szFaceA, pszNarrow, std::strlen(pszNarrow));
    std::copy(wide.begin(), wide.end(), pFont->szFaceW);
  };
  // The defaults: 8 points, the default character set, "Sans Serif"; the
  // Vista layout's languages on Vista and later take "Segoe UI".
  pFont->nCharSet = 1;
  pFont->nPointSize = 8;
  if (zv::ui::IsWinVistaOrLater() && zv::ui::IsVistaLayoutLanguage(m_wLangID))
    faces("Segoe UI", u"Segoe UI");
  else
    faces("Sans Serif", u"Microsoft Sans Serif");
  struct Row {
    BYTE bLow;
    const char* pszFace;  // null: the defaults
    const char16_t* pszFaceW;
    INT nCharSet, nPoints;
  };
  // A row with a null face changes the character set and size but keeps the face chosen above. A
  // language without a row keeps all the defaults.
  static const Row kRows[] = {
      {1, nullptr, nullptr, 178, 8},          {41, nullptr, nullptr, 178, 8},  {2, nullptr, nullptr, 204, 8},
      {25, nullptr, nullptr, 204, 8},         {8, nullptr, nullptr, 161, 8},   {13, nullptr, nullptr, 177, 8},
      {17, "Ms UI Gothic", u"Ms UI Gothic", 128, 9}, {18, "Gulim", u"Gulim", 129, 9},
      {30, nullptr, nullptr, 222, 8},         {0xC0, "Simsun", u"Simsun", 134, 9},
      {0xC1, "PMingliu", u"PMingliu", 136, 9},
  };
  const BYTE low = static_cast<BYTE>(m_wLangID & 0xFF);
  for (const Row& r : kRows) {
    if (r.bLow != low) continue;
    if (r.pszFace) faces(r.pszFace, r.pszFaceW);
    pFont->nCharSet = r.nCharSet;
    pFont->nPointSize = r.nPoints;
    break;
  }
}

// ---- Windows ----------------------------------------------------------------------

void CQuickPrintItemControls::MapToPixels(RECT* pRect) const { MapDialogRect(m_hTab, pRect); }

std::u16string CQuickPrintItemControls::LoadText(UINT uStringId) const {
  if (uStringId == 0 || !m_pPrinterData) return {};
  // One element more than the size passed on, so the zeroed last one still ends the text.
  WCHAR text[261] = {};
  if (m_pPrinterData->GetString(uStringId, text, 260, nullptr, 0) <= 0) return {};
  return text;
}

void CQuickPrintItemControls::CreateItemWindows(DynamicGUIItemList* pList) {
  if (!m_pLoader || !pList || pList->empty()) return;
  for (auto& item : *pList) {
    if (!item) break;
    // A hidden item's children are skipped with it, so a whole hidden group gets no windows here.
    if (!item->bShown) continue;
    CreateItemWindow(item.get());
    if (!item->children.empty()) CreateItemWindows(&item->children);
  }
}

void CQuickPrintItemControls::CreateItemWindow(DynamicGUIItem* pItem) {
  if (!pItem || pItem->pControl) return;
  // The font is made with the first window and shared by the later ones. It follows the language
  // bound at that moment; a later Bind does not make it anew.
  if (!m_hFont) {
    QuickPrintItemFont font;
    ChooseItemFont(&font);
    HDC hdc = GetDC(nullptr);
    const int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    if (hdc) ReleaseDC(nullptr, hdc);
    // The negative height asks for the character height without internal leading. At 96 dpi, 8
    // points give -11 and 9 points give -12.
    m_hFont = CreateFontA(-MulDiv(font.nPointSize, dpi, 72), 0, 0, 0, 400, FALSE, FALSE, FALSE,
                          static_cast<DWORD>(font.nCharSet), OUT_TT_PRECIS, CLIP_EMBEDDED, PROOF_QUALITY,
                          DEFAULT_PITCH, font.szFaceA);
  }
  const BYTE low = static_cast<BYTE>(m_wLangID & 0xFF);
  std::u16string text;
  if (pItem->uKind == kGuiButton || pItem->uKind == kGuiPushButton) {
    text = LoadText(pItem->uStringId);
    RECT rc = {pItem->x, pItem->y, pItem->x + pItem->cx, pItem->y + pItem->cy};
    MapToPixels(&rc);
    auto button = std::make_unique<CDynamicGUIButton>();
    if (!button->Create(pItem->uStringId ? text.c_str() : nullptr, pItem->dwStyle | WS_CHILD, rc.left, rc.top,
                        rc.right - rc.left, rc.bottom - rc.top, m_hTab, m_hInstance, nullptr))
      return;
    CDynamicGUIBase::SetFont(button->m_hWnd, m_hFont);
    if (!text.empty()) CDynamicGUIBase::SetText(button->m_hWnd, text.c_str());
    pItem->pControl = std::move(button);
  } else if (pItem->uKind == kGuiStatic || pItem->uKind == kGuiText) {
    text = LoadText(pItem->uStringId);
    if (pItem->uKind == kGuiText) {
      // The shift is written into the item, not just the rectangle, because LayoutItems later
      // computes the place from the item's y and would otherwise undo it.
      pItem->y += GetTextTopOffset();
      const bool vista = m_pPrinterData && m_pPrinterData->IsWinVistaOrLater();
      if (low == 0x2A || (low == 0x1E && vista)) pItem->cy = 19;
      if (low == 0xC0) pItem->cy = 10;
    }
    RECT rc = {pItem->x, pItem->y, pItem->x + pItem->cx, pItem->y + pItem->cy};
    MapToPixels(&rc);
    auto picture = std::make_unique<CDynamicGUIStatic>();
    // SS_NOTIFY lets the static window receive the mouse. Without it, hit testing passes through
    // to the parent, and neither clicks nor hover would reach the picture.
    if (!picture->Create(pItem->uStringId ? text.c_str() : nullptr, pItem->dwStyle | WS_CHILD | SS_NOTIFY, rc.left,
                         rc.top, rc.right - rc.left, rc.bottom - rc.top, m_hTab, m_hInstance, nullptr))
      return;
    if (pItem->uKind == kGuiText) {
      CDynamicGUIBase::SetFont(picture->m_hWnd, m_hFont);
      if (!text.empty()) CDynamicGUIBase::SetText(picture->m_hWnd, text.c_str());
    }
    pItem->pControl = std::move(picture);
  } else {
    // A group box ends here without a window of its own; its children carry the windows, and
    // LayoutItems places them.
    return;
  }
  // Both calls work through pItem->pControl, so they must follow the hand-over of the new window
  // above.
  AssignControlId(pItem);
  SubclassItem(pItem);
}

void CQuickPrintItemControls::AssignControlIds(DynamicGUIItemList* pList) {
  if (!pList) return;
  for (auto& item : *pList) {
    if (!item) break;
    if (item->bShown) AssignControlId(item.get());
  }
}

void CQuickPrintItemControls::AssignControlId(DynamicGUIItem* pItem) {
  if (!pItem) return;
  if (pItem->pControl && pItem->pControl->m_hWnd) {
    const UINT id = FindControlId(pItem->szName);
    if (id) {
      CDynamicGUIBase::SetControlId(pItem->pControl->m_hWnd, id);
      // The stored id must agree with the window's, because FitLabel finds the picture through
      // GetDlgItem with it.
      pItem->pControl->m_uControlId = id;
    }
  }
  AssignControlIds(&pItem->children);
}

void CQuickPrintItemControls::SubclassItem(DynamicGUIItem* pItem) {
  if (!pItem || !pItem->pControl || !pItem->pControl->m_hWnd || !pItem->pfnProc) return;
  const int slot = SubclassSlotOf(pItem->szName);
  // Labels have no slot, so they keep their own window procedure even if the description names
  // one.
  if (slot < 0) return;
  HWND hWnd = pItem->pControl->m_hWnd;
  // A slot keeps the procedure it saved first: a window made again later
  // keeps its own procedure.
  if (m_pfnSaved[slot]) return;
  // Read before Subclass replaces it; afterwards the original procedure could no longer be read
  // from the window.
  m_pfnSaved[slot] = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
  if (m_pfnSaved[slot] == pItem->pfnProc) return;
  // By default the window's procedure gets this object as its data, so the windows must go before
  // the object does, as the destructor arranges.
  CDynamicGUIBase::Subclass(hWnd, pItem->pfnProc, m_userData ? m_userData : reinterpret_cast<LONG_PTR>(this));
}

void CQuickPrintItemControls::HideItem(DynamicGUIItem* pItem) {
  if (!pItem) return;
  if (pItem->pControl) pItem->pControl->Hide();
  for (auto& child : pItem->children) HideItem(child.get());
}

void CQuickPrintItemControls::HideItems(DynamicGUIItemList* pList) {
  if (!pList) return;
  for (auto& item : *pList) HideItem(item.get());
}

void CQuickPrintItemControls::RefreshItems(DynamicGUIItemList* pList) {
  if (!pList) return;
  for (auto& item : *pList) {
    if (!item) break;
    if (item->bShown)
      RefreshItem(item.get(), nullptr, 0);
    else
      HideItem(item.get());
  }
  // Layout comes last because it measures and moves the windows that the loop has just made or
  // shown.
  LayoutItems(pList);
}

void CQuickPrintItemControls::RefreshItem(DynamicGUIItem* pItem, DynamicGUIItemList* pList, size_t next) {
  if (!pItem) return;
  if (pItem->pControl) {
    if (CDynamicGUIStatic* s = AsStatic(pItem)) {
      s->ShowAndRepaint(m_hTab);
      // Shows first, then renews the stored rectangle, which hover uses to repaint the picture.
      StorePictureRect(m_hTab, pItem);
      RepaintText(m_hTab, pItem);
      if (s->m_bPicture) SubclassItem(pItem);
    } else {
      pItem->pControl->Show();
    }
    for (size_t i = 0; i < pItem->children.size(); ++i)
      RefreshItem(pItem->children[i].get(), &pItem->children, i + 1);
    return;
  }
  // Reached by items without a window. A group box comes here at each refresh, as it has none, and
  // its children then take the branch above once they have theirs.
  CreateItemWindow(pItem);
  FitLabelsOf(pItem, pList, next);
  if (!pItem->children.empty()) {
    // The shown children are made together before the loop, so that a picture can find the label
    // that follows it in the list.
    CreateItemWindows(&pItem->children);
    for (size_t i = 0; i < pItem->children.size(); ++i)
      RefreshItem(pItem->children[i].get(), &pItem->children, i + 1);
    FitLabels(&pItem->children);
  }
}

void CQuickPrintItemControls::LayoutItems(DynamicGUIItemList* pList) {
  if (!pList || !m_hTab) return;
  RECT client = {0, 0, 0, 0};
  GetClientRect(m_hTab, &client);
  const int width = client.right - client.left;
  RECT origin = {0, 9, 0, 9};
  MapToPixels(&origin);
  int x0 = origin.left;
  const int top = origin.top;
  // Pixels: a client width of 418 gives columns of 80. An item of width 60 is inset by 10, so the
  // third one starts 170 to the right of x0.
  const int column = (width - 18) / 5;
  // Right-to-left pages also take the remainder of the division by five: a width of 418 moves the
  // columns by 3.
  if (CXMLGUIHandler::IsRightToLeftLanguage(m_wLangID)) x0 += (width - 2 * x0) % 5;

  int n = 0;
  for (auto& item : *pList) {
    if (!item) break;
    if (!item->bShown) continue;
    if (++n > kMaxShown) {
      // The mark is cleared as well as the window hidden, so GetShownItems agrees with what the
      // page shows.
      item->bShown = 0;
      HideItem(item.get());
      continue;
    }
    // The centring uses the description's width as it stands (dialog units).
    const int x = x0 + (n - 1) * column + std::max(0, (column - static_cast<int>(item->cx)) / 2);
    if (item->uKind == kGuiGroupBox) {
      for (auto& child : item->children) {
        if (!child || !child->pControl || !child->pControl->m_hWnd) continue;
        HWND hChild = child->pControl->m_hWnd;
        const RECT rc = WindowRectIn(hChild, m_hTab);
        // The distance from the group's corner sits in right and bottom, with left and top 0, so
        // MapToPixels converts it as a plain size in both directions.
        RECT offset = {0, 0, child->x - item->x, child->y - item->y};
        if (offset.right != 0 || offset.bottom != 0) MapToPixels(&offset);
        const int wantX = x + offset.right;
        const int wantY = top + offset.bottom;
        // A child already in place is left alone, which spares a repaint. A moved picture must
        // store its rectangle again, or hover would repaint the old place.
        if (rc.left != wantX || rc.top != wantY) {
          CAPIMainControlSet::OffsetControl(m_hTab, hChild, wantX - rc.left, wantY - rc.top);
          StorePictureRect(m_hTab, child.get());
          RepaintText(m_hTab, child.get());
        }
      }
    } else if (item->pControl && item->pControl->m_hWnd) {
      HWND hWnd = item->pControl->m_hWnd;
      const RECT rc = WindowRectIn(hWnd, m_hTab);
      if (rc.left != x || rc.top != top) CAPIMainControlSet::OffsetControl(m_hTab, hWnd, x - rc.left, top - rc.top);
    }
  }
}

void CQuickPrintItemControls::StorePictureRect(HWND hParent, DynamicGUIItem* pItem) {
  CDynamicGUIStatic* s = AsStatic(pItem);
  if (!s || pItem->uKind != kGuiStatic || !s->m_bPicture) return;
  RECT rc;
  s->GetRectInParent(hParent, &rc);
  const int slot = RectSlotOf(pItem->szName);
  // Pictures outside the table have no slot to store into but are still repainted below.
  if (slot >= 0) m_rcPicture[slot] = rc;
  InvalidateRect(hParent, &rc, TRUE);
  UpdateWindow(hParent);
}

void CQuickPrintItemControls::RepaintText(HWND hParent, DynamicGUIItem* pItem) {
  CDynamicGUIStatic* s = AsStatic(pItem);
  if (!s || pItem->uKind != kGuiText || !s->m_hWnd) return;
  RECT rc;
  s->GetRectInParent(hParent, &rc);
  InvalidateRect(hParent, &rc, TRUE);
  UpdateWindow(hParent);
}

void CQuickPrintItemControls::FitLabels(DynamicGUIItemList* pList) {
  if (!pList) return;
  for (size_t i = 0; i < pList->size(); ++i) {
    if (!(*pList)[i]) break;
    FitLabelsOf((*pList)[i].get(), pList, i + 1);
  }
}

void CQuickPrintItemControls::FitLabelsOf(DynamicGUIItem* pItem, DynamicGUIItemList* pList, size_t next) {
  // A hidden item is passed over together with its children, unless it is a static one.
  if (!pItem || !(pItem->bShown || pItem->uKind == kGuiStatic)) return;
  CDynamicGUIStatic* s = AsStatic(pItem);
  if (s && s->m_bPicture && pList) {
    // Takes the first text after the picture and passes over other statics between them. An item
    // without a window ends the search.
    for (size_t j = next; j < pList->size(); ++j) {
      DynamicGUIItem* other = (*pList)[j].get();
      if (!other || !other->pControl) break;
      if (other->uKind == kGuiText) {
        FitLabel(m_hTab, s->m_uControlId, other->pControl->m_hWnd);
        break;
      }
    }
  }
  FitLabels(&pItem->children);
}

void CQuickPrintItemControls::FitLabel(HWND hParent, UINT uPictureId, HWND hLabel) {
  if (!hParent || !hLabel) return;
  // Longer labels are cut to 59 characters. That does not affect the fit, which uses the height of
  // the single measured line and not its width.
  WCHAR text[60] = {};
  const int cch = GetWindowTextW(hLabel, text, 60);
  HDC hdc = GetDC(hLabel);
  if (!hdc) return;
  SIZE extent = {0, 0};
  GetTextExtentPoint32W(hdc, text, cch, &extent);
  const RECT label = WindowRectIn(hLabel, hParent);
  RECT picture = {0, 0, 0, 0};
  HWND hPicture = GetDlgItem(hParent, static_cast<int>(uPictureId));
  if (hPicture) {
    picture = WindowRectIn(hPicture, hParent);
    // Resizes just when the picture ends above the label's bottom edge. With bottoms at 60 and 75
    // and a text height of 13, the height passed is 13, or 23 in the language with extra height.
    if (picture.bottom < label.bottom)
      CAPIMainControlSet::ResizeDlgItem(hParent, static_cast<INT>(uPictureId), 0, extent.cy + GetLabelExtraHeight());
  }
  ReleaseDC(hLabel, hdc);
}

void CQuickPrintItemControls::BeginHover(HWND hPicture, int slot) {
  if (!m_pPrinterData || !m_pPrinterData->HasWritePermission()) return;
  // The hot flag lets repeated mouse moves over the same picture pass without asking for tracking
  // again.
  if (slot < 0 || slot >= kSlots || m_bHot[slot]) return;
  TRACKMOUSEEVENT tme = {};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = hPicture;
  // Without tracking no leave message would come to end the hover, so the picture is not marked
  // hot when the request fails.
  if (!TrackMouseEvent(&tme)) return;
  // The stored rectangle is in the parent's coordinates, so the parent is invalidated. This merely
  // queues the repaint, which then finds the flag set below.
  InvalidateRect(GetParent(hPicture), &m_rcPicture[slot], TRUE);
  m_bHot[slot] = 1;
}

void CQuickPrintItemControls::EndHover(HWND hPicture, int slot) {
  if (!m_pPrinterData || !m_pPrinterData->HasWritePermission()) return;
  if (slot < 0 || slot >= kSlots) return;
  // Clearing the flag lets the next BeginHover ask for tracking again, as one request ends with
  // its leave message.
  m_bHot[slot] = 0;
  InvalidateRect(GetParent(hPicture), &m_rcPicture[slot], TRUE);
}

void CQuickPrintItemControls::DestroyItemWindows(DynamicGUIItemList* pList) {
  if (!pList) return;
  for (auto& item : *pList) {
    if (!item) break;
    // The window goes before the item that owns it, and the tree is walked to the leaves before
    // the list is emptied. Pointers to its items are invalid afterwards.
    item->pControl.reset();
    DestroyItemWindows(&item->children);
  }
  pList->clear();
}
