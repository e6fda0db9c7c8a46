// The Quick Print tab's item controls over a description and a dialog page.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "printer_data_model_test_support.h"
#include "platform/dlgtemplate.h"
#include "platform/loader.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/quick_print_items.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

std::string U8(std::u16string_view s) { return zv::Utf16ToUtf8(s); }

HMODULE ResourceModule() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_UIFEAT_RESMODULE_PATH).c_str());
  return h;
}

class ItemPrinterData : public mdtest::CTestPrinterData {
 public:
  bool bWrite = true;
  std::map<UINT, std::u16string> strings = {{11160, u"Orientation"}, {11163, u"2-Sided"}, {500, u"Label"}};
  ItemPrinterData() { UseSetup(); }
  bool HasWritePermission() override { return bWrite; }
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    if (!pszBuffer || cchBuffer == 0) return 0;
    auto it = strings.find(uStringId);
    std::u16string text = it == strings.end() ? u"" : it->second;
    const size_t n = std::min<size_t>(text.size(), cchBuffer - 1);
    std::memcpy(pszBuffer, text.data(), n * sizeof(char16_t));
    pszBuffer[n] = 0;
    return static_cast<INT>(n);
  }
};

INT_PTR PageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// An empty child-less dialog page of the given client size in pixels.
HWND MakePage(int width, int height) {
  struct {
    DLGTEMPLATE t;
    WORD menu, cls, title;
  } tmpl = {};
  tmpl.t.style = WS_POPUP;
  tmpl.t.cx = 100;
  tmpl.t.cy = 100;
  HWND h = CreateDialogIndirectParamW(nullptr, &tmpl.t, nullptr, PageProc, 0);
  if (h) SetWindowPos(h, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
  return h;
}

// A loader holding the text, whose 'G' (quoted) is the GUI namespace.
std::unique_ptr<CXMLGUIHandler> Loader(std::u16string text) {
  const std::u16string quoted = std::u16string(u"'") + kZvGuiNamespace + u"'";
  for (size_t at = text.find(u"'G'"); at != std::u16string::npos; at = text.find(u"'G'", at + quoted.size()))
    text.replace(at, 3, quoted);
  auto loader = std::make_unique<CXMLGUIHandler>();
  ComPtr<IXMLDOMDocument2> doc;
  EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                             reinterpret_cast<void**>(&doc)),
            S_OK);
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(doc->loadXML(Bstr(text), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE) << U8(text);
  loader->AttachDocument(doc.Get());
  return loader;
}

constexpr const char16_t* kNames[8] = {u"Orientation", u"Colormode", u"Collate", u"Duplex",
                                        u"NUp",         u"Leanprint", u"Staple",  u"Punch"};

// Eight group boxes named as the items, ids 1 to 8, each with a picture
// (with a procedure) and a label.
std::u16string EightItems(int width = 52) {
  static const char16_t* stems[8] = {u"ORIENTATION", u"QUALITY", u"COLLATE", u"DUPLEX",
                                     u"NUP",         u"LEANPRINT", u"STAPLE", u"PUNCH"};
  static const char16_t* procs[8] = {u"Orientation", u"Quality", u"Collate", u"Duplex",
                                     u"Nup",         u"Leanprint", u"Staple", u"Punch"};
  const std::u16string w = zv::Utf8ToUtf16(std::to_string(width));
  std::u16string s = u"<Window xmlns='G'>";
  for (int i = 0; i < 8; ++i) {
    s += u"<GroupBox name='" + std::u16string(kNames[i]) + u"'><ShowUI>True</ShowUI><ID>" +
         zv::Utf8ToUtf16(std::to_string(i + 1)) + u"</ID><Dimension><X>10</X><Y>0</Y><width>" + w +
         u"</width><height>60</height></Dimension>"
         u"<Static name='IDC_BITMAP_" + stems[i] + u"'><ShowUI>True</ShowUI><Style>SS_CENTERIMAGE</Style>"
         u"<Procedure>wndProc" + procs[i] + u"</Procedure>"
         u"<Dimension><X>12</X><Y>0</Y><width>40</width><height>30</height></Dimension></Static>"
         u"<Text name='IDC_LABEL_" + stems[i] + u"'><ShowUI>True</ShowUI><StringID>500</StringID>"
         u"<Dimension><X>10</X><Y>32</Y><width>" + w + u"</width><height>10</height></Dimension></Text>"
         u"</GroupBox>";
  }
  return s + u"</Window>";
}

// Passes every message on to the control's own class, as a tab's item
// procedure does with what it does not handle.
LRESULT ItemProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return CallWindowProcW(reinterpret_cast<WNDPROC>(GetClassLongPtrW(h, GCLP_WNDPROC)), h, m, w, l);
}

std::vector<DynamicGUIProcedure> Procedures() {
  std::vector<DynamicGUIProcedure> rows(24);
  for (int i = 0; i < 24; ++i) {
    rows[i].pfnProc = ItemProc;
    std::u16string_view name = kDynamicGUIProcedureNames[i];
    for (size_t k = 0; k < 32; ++k) rows[i].szName[k] = k < name.size() ? name[k] : 0;
    rows[i].nIndex = i;
  }
  return rows;
}

// A device on which every item is available and enabled.
QuickPrintDevice FullDevice() {
  QuickPrintDevice d;
  d.bColourUsable = true;
  d.dwModelFlags190 = (1u << 8) | (1u << 16);
  d.bAnyTrayStaples = d.bPunchModel = d.bInstalledTrayStaples = d.bInstalledTrayPunches = true;
  return d;
}

class QuickPrintItems : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&main_, 0, sizeof(main_));
    procs_ = Procedures();
  }
  void TearDown() override {
    if (page_) DestroyWindow(page_);
  }
  // Items of the description, arranged for the device and the stored ids.
  void Arrange(const std::u16string& description, const QuickPrintDevice& device, std::vector<SHORT> stored = {},
               WORD lang = 0x0409) {
    ArrangeInto(controls_, description, device, stored, lang);
  }
  void ArrangeInto(CQuickPrintItemControls& c, const std::u16string& description, const QuickPrintDevice& device,
                   const std::vector<SHORT>& stored, WORD lang = 0x0409) {
    for (size_t i = 0; i < 20; ++i) main_.QuickPrintControlIds[i] = i < stored.size() ? stored[i] : -1;
    if (stored.empty()) main_.QuickPrintControlIds[0] = 0;
    c.Bind(page_, nullptr, &printer_, &main_, lang, device);
    c.SetProcedures(procs_.data(), procs_.size());
    c.BuildWith(Loader(description));
  }
  std::vector<std::pair<std::string, int>> Order() const { return Order(controls_); }
  static std::vector<std::pair<std::string, int>> Order(const CQuickPrintItemControls& c) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& item : c.Items()) out.emplace_back(U8(item->szName), item->nPosition);
    return out;
  }

  ItemPrinterData printer_;
  PDMAIN main_;
  std::vector<DynamicGUIProcedure> procs_;
  HWND page_ = nullptr;
  CQuickPrintItemControls controls_;
};

using OrderRows = std::vector<std::pair<std::string, int>>;

TEST_F(QuickPrintItems, ArrangementWithoutAStoredChoice) {
  Arrange(EightItems(), FullDevice());
  const OrderRows want = {{"Orientation", 0}, {"Colormode", 1}, {"Collate", 2}, {"Duplex", 3},
                          {"NUp", 4},         {"Leanprint", -1}, {"Staple", -1}, {"Punch", -1}};
  EXPECT_EQ(Order(), want);
  EXPECT_EQ(controls_.Items()[2]->nDefaultPosition, 2);
}

TEST_F(QuickPrintItems, UnavailableItemsMoveBehind) {
  QuickPrintDevice mono = FullDevice();
  mono.bColourUsable = false;
  Arrange(EightItems(), mono);
  // Each hidden item moves behind in turn, keeping the order among them.
  const OrderRows want = {{"Orientation", 0}, {"Collate", 1},    {"Duplex", 2}, {"NUp", 3},
                          {"Leanprint", 4},   {"Colormode", -1}, {"Staple", -1}, {"Punch", -1}};
  EXPECT_EQ(Order(), want);
  const DynamicGUIItem& colour = *controls_.Items()[5];
  EXPECT_EQ(colour.bShown, 0u);  // whatever ShowUI said
  EXPECT_EQ(colour.children[0]->bAvailable, 0u);
  EXPECT_EQ(colour.children[1]->bShown, 0u);
}

TEST_F(QuickPrintItems, ArrangementByAStoredChoice) {
  QuickPrintDevice noPunch = FullDevice();
  noPunch.bPunchModel = false;
  struct Row {
    const char* what;
    std::vector<SHORT> stored;
    OrderRows want;
  };
  const Row rows[] = {
      {"punch then duplex, no punch unit",
       {8, 4},
       {{"Orientation", -1}, {"Duplex", 1}, {"Collate", -1}, {"Colormode", -1},
        {"NUp", -1}, {"Leanprint", -1}, {"Staple", -1}, {"Punch", -1}}},
      {"unknown and empty ids are ignored",
       {99, -1, 3, 1},
       {{"Duplex", -1}, {"Colormode", -1}, {"Collate", 2}, {"Orientation", 3},
        {"NUp", -1}, {"Leanprint", -1}, {"Staple", -1}, {"Punch", -1}}},
  };
  for (const Row& r : rows) {
    CQuickPrintItemControls c;
    ArrangeInto(c, EightItems(), noPunch, r.stored);
    EXPECT_EQ(Order(c), r.want) << r.what;
    for (const auto& item : c.Items())
      EXPECT_EQ(item->bShown, item->nPosition >= 0 ? 1u : 0u) << r.what << " " << U8(item->szName);
  }
}

TEST_F(QuickPrintItems, StoredIdsBeyondTheListEnd) {
  // Three items; stored places 0 to 9: ids whose place lies beyond the
  // list are put at the end in stored order instead of swapped with an
  // item that does not exist.
  std::u16string three = u"<Window xmlns='G'>";
  for (int i = 0; i < 3; ++i)
    three += u"<GroupBox name='" + std::u16string(kNames[i]) + u"'><ShowUI>True</ShowUI><ID>" +
             zv::Utf8ToUtf16(std::to_string(i + 1)) + u"</ID></GroupBox>";
  three += u"</Window>";
  Arrange(three, FullDevice(), {-1, -1, -1, -1, -1, 2, -1, 1, -1, 3});
  const OrderRows want = {{"Colormode", 5}, {"Orientation", 7}, {"Collate", 9}};
  EXPECT_EQ(Order(), want);
}

TEST_F(QuickPrintItems, AvailabilityByDevice) {
  struct Row {
    const char* what;
    QuickPrintDevice device;
    const char16_t* name;
    UINT available;
    UINT enabled;
  };
  QuickPrintDevice base;
  auto with = [&](auto f) {
    QuickPrintDevice d = base;
    f(d);
    return d;
  };
  const Row rows[] = {
      {"colour", with([](QuickPrintDevice& d) { d.bColourUsable = true; }), u"Colormode", 1, 1},
      {"mono", base, u"Colormode", 0, 0},
      {"toner save offered", base, u"Leanprint", 1, 1},
      {"toner save not offered", with([](QuickPrintDevice& d) { d.dwModelFlags202 = 1u << 15; }), u"Leanprint", 0, 0},
      {"duplex option, not installed", with([](QuickPrintDevice& d) { d.dwModelFlags190 = 1u << 8; }), u"Duplex", 1, 0},
      {"duplex option, installed",
       with([](QuickPrintDevice& d) {
         d.dwModelFlags190 = 1u << 8;
         d.dwSetupOptions = 1;
       }),
       u"Duplex", 1, 1},
      {"standard duplex", with([](QuickPrintDevice& d) { d.dwModelFlags190 = (1u << 8) | (1u << 16); }), u"Duplex", 1,
       1},
      {"alternative duplex", with([](QuickPrintDevice& d) { d.dwModelFlags198 = 1u << 9; }), u"Duplex", 1, 1},
      {"no duplex", with([](QuickPrintDevice& d) { d.dwSetupOptions = 1; }), u"Duplex", 0, 0},
      {"staple tray, none installed", with([](QuickPrintDevice& d) { d.bAnyTrayStaples = true; }), u"Staple", 1, 0},
      {"no staple", base, u"Staple", 0, 0},
      {"punch model, none installed", with([](QuickPrintDevice& d) { d.bPunchModel = true; }), u"Punch", 1, 0},
      {"punch installed",
       with([](QuickPrintDevice& d) {
         d.bPunchModel = true;
         d.bInstalledTrayPunches = true;
       }),
       u"Punch", 1, 1},
      {"other names", base, u"Collate", 1, 1},
      {"names are exact", base, u"colormode", 1, 1},
  };
  for (const Row& r : rows) {
    CQuickPrintItemControls c;
    c.Bind(nullptr, nullptr, nullptr, nullptr, 0x0409, r.device);
    DynamicGUIItem item;
    std::u16string_view n = r.name;
    std::copy(n.begin(), n.end(), item.szName);
    item.bShown = 1;
    c.UpdateItemAvailability(&item);
    EXPECT_EQ(item.bAvailable, r.available) << r.what;
    EXPECT_EQ(item.bEnabled, r.enabled) << r.what;
    EXPECT_EQ(item.bShown, r.available) << r.what;
  }
}

TEST_F(QuickPrintItems, ShownItemsAndNoItemShown) {
  Arrange(EightItems(), FullDevice(), {7, 4, 1});
  BYTE shown[24];
  std::memset(shown, 0xEE, sizeof(shown));
  controls_.GetShownItems(shown, 24);
  const BYTE want[24] = {1, 0, 0, 1, 0, 0, 1};
  EXPECT_EQ(std::memcmp(shown, want, 24), 0);
  EXPECT_FALSE(controls_.NoItemShown());
  // Names compare without case.
  std::u16string_view lower = u"punch";
  std::copy(lower.begin(), lower.end(), controls_.Items().back()->szName);
  controls_.Items().back()->bShown = 1;
  controls_.GetShownItems(shown, 24);
  EXPECT_EQ(shown[7], 1);
  for (auto& item : controls_.Items()) item->bShown = 0;
  EXPECT_TRUE(controls_.NoItemShown());
  // An empty first entry answers "something is shown".
  controls_.Items().insert(controls_.Items().begin(), nullptr);
  EXPECT_FALSE(controls_.NoItemShown());
}

TEST_F(QuickPrintItems, ColumnsOfTheRow) {
  struct Row {
    int width;
    WORD lang;
    int itemWidth;
    int shift;  // expected right-to-left shift
  };
  const Row rows[] = {{600, 0x0409, 60, 0}, {600, 0x0401, 60, 0}, {603, 0x040D, 60, 3},
                      {603, 0x0409, 60, 0}, {600, 0x0409, 200, 0}};
  for (const Row& r : rows) {
    page_ = MakePage(r.width, 300);
    ASSERT_NE(page_, nullptr);
    CQuickPrintItemControls c;
    std::memset(&main_, 0, sizeof(main_));
    // Buttons as items: each moves as a whole.
    std::u16string s = u"<Window xmlns='G'>";
    for (int i = 0; i < 6; ++i)
      s += u"<Button name='B" + zv::Utf8ToUtf16(std::to_string(i)) + u"'><ShowUI>True</ShowUI><Dimension><width>" +
           zv::Utf8ToUtf16(std::to_string(r.itemWidth)) + u"</width><height>12</height></Dimension></Button>";
    s += u"</Window>";
    c.Bind(page_, nullptr, &printer_, &main_, r.lang, FullDevice());
    c.BuildWith(Loader(s));
    c.CreateItemWindows(&c.Items());
    c.LayoutItems(&c.Items());
    RECT t = {0, 9, 0, 9};
    MapDialogRect(page_, &t);
    const int column = (r.width - 18) / 5;
    ASSERT_EQ(c.Items().size(), 6u);
    for (int n = 0; n < 5; ++n) {
      RECT rc;
      HWND h = c.Items()[n]->pControl->m_hWnd;
      GetWindowRect(h, &rc);
      MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&rc), 2);
      EXPECT_EQ(rc.left, r.shift + n * column + std::max(0, (column - r.itemWidth) / 2)) << r.width << " " << n;
      EXPECT_EQ(rc.top, t.top) << r.width;
    }
    if (r.width == 600 && r.itemWidth == 60) {
      EXPECT_EQ(column, 116);
    }
    // The sixth shown item is hidden and no longer shown.
    EXPECT_EQ(c.Items()[5]->bShown, 0u);
    EXPECT_FALSE(IsWindowVisible(c.Items()[5]->pControl->m_hWnd));
    c.DestroyItemWindows(&c.Items());
    DestroyWindow(page_);
    page_ = nullptr;
  }
}

TEST_F(QuickPrintItems, GroupChildrenKeepTheirOffsets) {
  page_ = MakePage(600, 300);
  ShowWindow(page_, SW_SHOW);
  Arrange(EightItems(), FullDevice());
  controls_.CreateItemWindows(&controls_.Items());
  controls_.FitLabels(&controls_.Items());
  controls_.LayoutItems(&controls_.Items());
  RECT t = {0, 9, 0, 9};
  MapDialogRect(page_, &t);
  RECT offset = {0, 0, 2, 0};  // picture X 12 against the group's 10
  MapDialogRect(page_, &offset);
  const int column = (600 - 18) / 5;
  for (int n = 0; n < 5; ++n) {
    const DynamicGUIItem& group = *controls_.Items()[n];
    HWND picture = group.children[0]->pControl->m_hWnd;
    RECT rc;
    GetWindowRect(picture, &rc);
    MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(rc.left, n * column + (column - 52) / 2 + offset.right) << n;
    EXPECT_EQ(rc.top, t.top) << n;
    // Control ids from the name table; the picture's rectangle slot holds it.
    EXPECT_EQ(static_cast<UINT>(GetWindowLongPtrW(picture, GWLP_ID)),
              CQuickPrintItemControls::FindControlId(group.children[0]->szName));
    const int slot = CQuickPrintItemControls::RectSlotOf(group.children[0]->szName);
    ASSERT_EQ(slot, n);
    EXPECT_EQ(controls_.PictureRect(slot).left, rc.left) << n;
  }
  // Items six to eight have no windows.
  EXPECT_EQ(controls_.Items()[5]->pControl, nullptr);
  EXPECT_EQ(CQuickPrintItemControls::FindControlId(u"IDC_BITMAP_PUNCH_TITLE"), 5242u);
  EXPECT_EQ(CQuickPrintItemControls::FindControlId(u"IDC_LABEL_LEANPRINT"), 50001u);
  EXPECT_EQ(CQuickPrintItemControls::FindControlId(u"idc_label_leanprint"), 0u);
}

TEST_F(QuickPrintItems, SubclassSlotsAreUsedOnce) {
  page_ = MakePage(600, 300);
  Arrange(EightItems(), FullDevice());
  controls_.CreateItemWindows(&controls_.Items());
  HWND first = controls_.Items()[0]->children[0]->pControl->m_hWnd;
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(first, GWLP_WNDPROC)), ItemProc);
  EXPECT_EQ(GetWindowLongPtrW(first, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&controls_));
  const WNDPROC saved = controls_.SavedProc(0);
  ASSERT_NE(saved, nullptr);
  EXPECT_NE(saved, ItemProc);
  // Labels have no slot; dots and titles have theirs.
  EXPECT_EQ(CQuickPrintItemControls::SubclassSlotOf(u"IDC_LABEL_DUPLEX"), -1);
  EXPECT_EQ(CQuickPrintItemControls::SubclassSlotOf(u"IDC_BITMAP_DUPLEX_DOTS"), 11);
  EXPECT_EQ(CQuickPrintItemControls::SubclassSlotOf(u"IDC_BITMAP_DUPLEX_TITLE"), 19);
  EXPECT_EQ(CQuickPrintItemControls::RectSlotOf(u"IDC_BITMAP_DUPLEX_TITLE"), -1);
  // The list read again and the window made again: the slot is taken, the
  // new window keeps its own procedure.
  controls_.LoadItems(controls_.Loader(), &controls_.Items(), nullptr);
  controls_.ArrangeItems();
  controls_.CreateItemWindows(&controls_.Items());
  HWND second = controls_.Items()[0]->children[0]->pControl->m_hWnd;
  ASSERT_NE(second, nullptr);
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(second, GWLP_WNDPROC)), ItemProc);
  EXPECT_EQ(controls_.SavedProc(0), saved);
}

TEST_F(QuickPrintItems, SubclassedPicturesCarryTheTabsValue) {
  page_ = MakePage(600, 300);
  controls_.SetWindowUserData(0x5999);
  Arrange(EightItems(), FullDevice());
  controls_.CreateItemWindows(&controls_.Items());
  HWND picture = nullptr;
  for (const auto& child : controls_.Items()[0]->children)
    if (child->pControl && std::u16string_view(child->szName) == u"IDC_BITMAP_ORIENTATION") picture = child->pControl->m_hWnd;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(picture, GWLP_USERDATA), 0x5999);
  // The label has no procedure and no slot: not subclassed.
  HWND label = controls_.Items()[0]->children[1]->pControl->m_hWnd;
  EXPECT_EQ(GetWindowLongPtrW(label, GWLP_USERDATA), 0);
}

TEST_F(QuickPrintItems, PicturesGrowOverTheirLabels) {
  struct Row {
    WORD lang;
    int labelTop;  // the label is 20 pixels high
    int extra;     // -1: no growth
  };
  const Row rows[] = {{0x0409, 30, 0}, {0x0408, 30, 10}, {0x0409, 5, -1}, {0x0408, 0, -1}};
  for (const Row& r : rows) {
    page_ = MakePage(400, 300);
    CQuickPrintItemControls c;
    c.Bind(page_, nullptr, &printer_, &main_, r.lang, FullDevice());
    HWND picture = CreateWindowExW(0, u"STATIC", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, page_,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1944)), nullptr, nullptr);
    HWND label = CreateWindowExW(0, u"STATIC", u"Orientation", WS_CHILD | WS_VISIBLE, 0, r.labelTop, 50, 20, page_,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(picture && label);
    HDC hdc = GetDC(label);
    SIZE extent{};
    GetTextExtentPoint32W(hdc, u"Orientation", 11, &extent);
    ReleaseDC(label, hdc);
    ASSERT_GT(extent.cy, 0);
    c.FitLabel(page_, 1944, label);
    RECT rc;
    GetWindowRect(picture, &rc);
    const int want = r.extra < 0 ? 40 : 40 + extent.cy + r.extra;
    EXPECT_EQ(rc.bottom - rc.top, want) << std::hex << r.lang << " " << std::dec << r.labelTop;
    DestroyWindow(page_);
    page_ = nullptr;
  }
}

TEST_F(QuickPrintItems, HoverNeedsWritePermission) {
  page_ = MakePage(600, 300);
  ShowWindow(page_, SW_SHOW);
  Arrange(EightItems(), FullDevice());
  controls_.CreateItemWindows(&controls_.Items());
  HWND picture = controls_.Items()[3]->children[0]->pControl->m_hWnd;
  printer_.bWrite = false;
  controls_.BeginHover(picture, 3);
  EXPECT_FALSE(controls_.IsHot(3));
  printer_.bWrite = true;
  controls_.BeginHover(picture, 3);
  EXPECT_TRUE(controls_.IsHot(3));
  controls_.BeginHover(picture, 99);  // no such slot
  printer_.bWrite = false;
  controls_.EndHover(picture, 3);
  EXPECT_TRUE(controls_.IsHot(3));  // without permission nothing changes
  printer_.bWrite = true;
  controls_.EndHover(picture, 3);
  EXPECT_FALSE(controls_.IsHot(3));
}

TEST_F(QuickPrintItems, TextsTakeTheLanguageOffsetAndTheFontDefaults) {
  struct Row {
    WORD lang;
    int offset;
  };
  for (const Row& r : {Row{0x0411, 3}, Row{0x0412, 3}, Row{0x00C0, 3}, Row{0x00C1, 3}, Row{0x0409, 0}}) {
    CQuickPrintItemControls c;
    c.Bind(nullptr, nullptr, nullptr, nullptr, r.lang, QuickPrintDevice{});
    EXPECT_EQ(c.GetTextTopOffset(), r.offset) << std::hex << r.lang;
  }
}

TEST_F(QuickPrintItems, TheItemFontByLanguageAndSystem) {
  struct Row {
    WORD lang;
    const char* os;  // the reported system version
    const char* face;
    const char16_t* faceW;
    INT charset, points;
  };
  const Row rows[] = {
      {0x0412, "10.0.19045", "Gulim", u"Gulim", 129, 9},
      {0x00C0, "10.0.19045", "Simsun", u"Simsun", 134, 9},
      {0x00C1, "6.1.7601", "PMingliu", u"PMingliu", 136, 9},
      {0x0411, "5.1.2600", "Ms UI Gothic", u"Ms UI Gothic", 128, 9},
      {0x0407, "6.1.7601", "Segoe UI", u"Segoe UI", 1, 8},
      {0x0407, "5.1.2600", "Sans Serif", u"Microsoft Sans Serif", 1, 8},
      // French Canadian is not laid out for Vista: the defaults.
      {0x0C0C, "6.0.6002", "Sans Serif", u"Microsoft Sans Serif", 1, 8},
      {0x040C, "6.0.6002", "Segoe UI", u"Segoe UI", 1, 8},
      {0x0401, "5.1.2600", "Sans Serif", u"Microsoft Sans Serif", 178, 8},
      {0x0429, "5.1.2600", "Sans Serif", u"Microsoft Sans Serif", 178, 8},
      {0x0419, "5.1.2600", "Sans Serif", u"Microsoft Sans Serif", 204, 8},
      {0x0402, "5.1.2600", "Sans Serif", u"Microsoft Sans Serif", 204, 8},
      {0x0408, "10.0.19045", "Sans Serif", u"Microsoft Sans Serif", 161, 8},
      {0x040D, "10.0.19045", "Sans Serif", u"Microsoft Sans Serif", 177, 8},
      {0x041E, "10.0.19045", "Sans Serif", u"Microsoft Sans Serif", 222, 8},
      {0x0405, "10.0.19045", "Sans Serif", u"Microsoft Sans Serif", 1, 8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.lang << " on " << r.os);
    zv::settings::Set("OsVersion", r.os);
    CQuickPrintItemControls c;
    c.Bind(nullptr, nullptr, nullptr, nullptr, r.lang, QuickPrintDevice{});
    QuickPrintItemFont font;
    std::memset(&font, 0x5A, sizeof(font));
    c.ChooseItemFont(&font);
    EXPECT_STREQ(font.szFaceA, r.face);
    EXPECT_EQ(std::u16string(font.szFaceW), r.faceW);
    EXPECT_EQ(font.nCharSet, r.charset);
    EXPECT_EQ(font.nPointSize, r.points);
  }
  zv::settings::Clear("OsVersion");
  controls_.ChooseItemFont(nullptr);
}

TEST_F(QuickPrintItems, StandInDescriptionBuildsFiveTiles) {
  page_ = MakePage(600, 300);
  XmlGuiSource source;
  source.hResourceModule = ResourceModule();
  source.wLangId = 0x0409;
  std::memset(&main_, 0, sizeof(main_));
  controls_.Bind(page_, nullptr, &printer_, &main_, 0x0409, FullDevice());
  controls_.SetProcedures(procs_.data(), procs_.size());
  ASSERT_EQ(controls_.Build(source), S_OK);
  controls_.CreateItemWindows(&controls_.Items());
  controls_.FitLabels(&controls_.Items());
  controls_.LayoutItems(&controls_.Items());
  int shown = 0;
  for (const auto& item : controls_.Items()) shown += item->bShown ? 1 : 0;
  EXPECT_EQ(shown, 5);
  // The label took its text from the strings.
  WCHAR text[64] = {};
  GetWindowTextW(controls_.Items()[0]->children[1]->pControl->m_hWnd, text, 64);
  EXPECT_EQ(std::u16string(text), u"Orientation");
  // A second build changes nothing.
  EXPECT_EQ(controls_.Build(source), S_OK);
  EXPECT_EQ(controls_.Items().size(), 8u);
}

}  // namespace

namespace {

TEST(QuickPrintDeviceTest, ReadsTheModelHeaderAndTheSetup) {
  struct Row {
    const char* what;
    DWORD flags190;
    DWORD flags198;
    DWORD flags202;
    DWORD setup;
  };
  const Row rows[] = {
      {"colour, duplex option, installed", 0x1u | (1u << 8), 0, 0, 1},
      {"mono, alternative duplex, no toner save", 0, 1u << 9, 1u << 15, 0},
  };
  for (const Row& r : rows) {
    mdtest::ModelImage image;
    const size_t at = image.AddHeader();
    image.Put<DWORD>(at + 190, r.flags190);
    image.Put<DWORD>(at + 198, r.flags198);
    image.Put<DWORD>(at + 202, r.flags202);
    ItemPrinterData pd;
    ASSERT_NO_FATAL_FAILURE(pd.UseImage(image));
    pd.setup.dwOptionFlags = r.setup;
    const QuickPrintDevice d = QuickPrintDevice::FromPrinterData(&pd);
    EXPECT_EQ(d.dwModelFlags190, r.flags190) << r.what;
    EXPECT_EQ(d.dwModelFlags198, r.flags198) << r.what;
    EXPECT_EQ(d.dwModelFlags202, r.flags202) << r.what;
    EXPECT_EQ(d.dwSetupOptions, r.setup) << r.what;
    EXPECT_EQ(d.bColourUsable, (r.flags190 & 1) != 0) << r.what;
  }
  // The colour fixture model with its standard duplex unit.
  std::vector<BYTE> compiled;
  ASSERT_NO_FATAL_FAILURE(mdtest::CompileFixtureModel(compiled));
  ItemPrinterData pd;
  ASSERT_TRUE(pd.SetModelDataForTest(compiled.data(), static_cast<DWORD>(compiled.size())));
  const QuickPrintDevice d = QuickPrintDevice::FromPrinterData(&pd);
  EXPECT_TRUE(d.bColourUsable);
  CQuickPrintItemControls c;
  c.Bind(nullptr, nullptr, &pd, nullptr, 0x0409, d);
  DynamicGUIItem duplex;
  std::u16string_view name = u"Duplex";
  std::copy(name.begin(), name.end(), duplex.szName);
  c.UpdateItemAvailability(&duplex);
  EXPECT_EQ(duplex.bAvailable, 1u);
  EXPECT_EQ(duplex.bEnabled, 1u);
  EXPECT_EQ(QuickPrintDevice::FromPrinterData(nullptr).dwModelFlags190, 0u);
}

}  // namespace

namespace {

class RegPrinterData : public ItemPrinterData {
 public:
  std::vector<BYTE> external;  // empty: no value
  bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override {
    if (std::string(pszValueName) != "IsExternalData" || external.empty()) return false;
    if (*pcbData < external.size()) return false;
    std::memcpy(pData, external.data(), external.size());
    *pcbData = static_cast<DWORD>(external.size());
    return true;
  }
  HMODULE GetResourceModule() override { return ResourceModule(); }
};

TEST(XmlGuiSourceTest, ReadsTheExternalFlagFromThePrinterData) {
  struct Row {
    std::vector<BYTE> bytes;
    bool has;
    DWORD flag;
  };
  const Row rows[] = {{{}, false, 0}, {{1, 0, 0, 0}, true, 1}, {{0, 0, 0, 0}, true, 0}, {{1, 0}, false, 0}};
  for (const Row& r : rows) {
    RegPrinterData pd;
    pd.external = r.bytes;
    const XmlGuiSource s = XmlGuiSource::FromPrinterData(&pd, 0x0412);
    EXPECT_EQ(s.bHasExternalFlag, r.has) << r.bytes.size();
    EXPECT_EQ(s.dwExternalFlag, r.flag) << r.bytes.size();
    EXPECT_EQ(s.hResourceModule, ResourceModule());
    EXPECT_EQ(s.wLangId, 0x0412);
  }
  const XmlGuiSource none = XmlGuiSource::FromPrinterData(nullptr, 9);
  EXPECT_FALSE(none.bHasExternalFlag);
  EXPECT_EQ(none.hResourceModule, nullptr);
}

}  // namespace
