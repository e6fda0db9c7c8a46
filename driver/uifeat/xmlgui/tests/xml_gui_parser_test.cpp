// The walk of a GUI description into items, and the items' windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vtable_slots.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "uifeat/xml_gui.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

std::string U8(std::u16string_view s) { return zv::Utf16ToUtf8(s); }

// A loader holding the document of the text; the text's 'G' (quoted) stands
// for the GUI namespace.
class Described {
 public:
  explicit Described(const std::u16string& body) {
    std::u16string text = body;
    const std::u16string quoted = std::u16string(u"'") + kZvGuiNamespace + u"'";
    for (size_t at = text.find(u"'G'"); at != std::u16string::npos; at = text.find(u"'G'", at + quoted.size()))
      text.replace(at, 3, quoted);
    ComPtr<IXMLDOMDocument2> doc;
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&doc)),
              S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(Bstr(text), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE) << U8(text);
    loader.AttachDocument(doc.Get());
  }
  DynamicGUIItemList Walk(const DynamicGUIProcedure* procs = nullptr, size_t n = 0) {
    DynamicGUIItemList items;
    parser.LoadTree(&loader, &items, nullptr, procs, n);
    return items;
  }
  CXMLGUIHandler loader;
  CXMLGUIParser parser;
};

// Window with one control of the given markup; the window's default
// namespace is the GUI namespace.
std::u16string InWindow(const std::u16string& controls) {
  return u"<Window xmlns='G' xmlns:g='G' xmlns:o='urn:other'>" + controls + u"</Window>";
}

LRESULT ProcA(HWND, UINT, WPARAM, LPARAM) { return 1; }
LRESULT ProcB(HWND, UINT, WPARAM, LPARAM) { return 2; }

// The tab's table: every name on ProcA except row 11 on ProcB.
std::vector<DynamicGUIProcedure> ProcedureTable() {
  std::vector<DynamicGUIProcedure> rows(24);
  for (int i = 0; i < 24; ++i) {
    rows[i].pfnProc = i == 11 ? ProcB : ProcA;
    std::u16string_view name = kDynamicGUIProcedureNames[i];
    for (size_t k = 0; k < 32; ++k) rows[i].szName[k] = k < name.size() ? name[k] : 0;
    rows[i].nIndex = i;
  }
  return rows;
}

class XmlGuiParser : public ::testing::Test {};

TEST_F(XmlGuiParser, ControlsBecomeItemsInOrder) {
  Described d(InWindow(
      u"<Button name='First'><StringID>12</StringID><ShowUI>True</ShowUI><ID>3</ID></Button>"
      u"<!-- a comment -->"
      u"<Text name='Second'><ShowUI>true</ShowUI></Text>"
      u"<Button><ShowUI>True</ShowUI></Button>"   // no name: skipped
      u"<o:Button name='Other'/>"                 // outside the GUI namespace
      u"<Slider name='Unknown'/>"                 // not a control element
      u"<PushButton name='g:Third'/>"
      u"<Static name='Fourth'/>"));
  DynamicGUIItemList items = d.Walk();
  struct Want {
    const char16_t* name;
    UINT kind;
    INT position;
    UINT stringId;
    UINT shown;
    UINT id;
  };
  const Want want[] = {
      {u"First", kGuiButton, 0, 12, 1, 3},
      {u"Second", kGuiText, 1, 0, 0, 0},  // "true" is not "True"
      {u"Third", kGuiPushButton, 2, 0, 0, 0},
      {u"Fourth", kGuiStatic, 3, 0, 0, 0},
  };
  ASSERT_EQ(items.size(), std::size(want));
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(std::u16string(items[i]->szName), want[i].name) << i;
    EXPECT_EQ(items[i]->uKind, want[i].kind) << i;
    EXPECT_EQ(items[i]->nPosition, want[i].position) << i;
    EXPECT_EQ(items[i]->uStringId, want[i].stringId) << i;
    EXPECT_EQ(items[i]->bShown, want[i].shown) << i;
    EXPECT_EQ(items[i]->uId, want[i].id) << i;
  }
}

TEST_F(XmlGuiParser, StylesAndTheTextDefault) {
  struct Row {
    const char16_t* element;
    const char16_t* style;  // null: no Style child
    DWORD want;
  };
  const Row rows[] = {
      {u"Text", nullptr, 0x20001},
      {u"Text", u"WS_TABSTOP", 0x10000},
      {u"Text", u"bogus", 0x20001},  // nothing known: still the default
      {u"Button", nullptr, 0},
      {u"Button", u"BS_AUTOCHECKBOX|WS_TABSTOP", 0x10003},
      {u"Button", u"BS_AUTOCHECKBOX | WS_TABSTOP", 0x10003},
      {u"Button", u"BS_AUTOCHECKBOX\t|\nWS_TABSTOP", 0x10003},
      {u"Button", u"bs_autocheckbox|WS_TABSTOP", 0x10000},
      {u"Static", u"SS_SIMPLE SS_CENTERIMAGE", 0x20B},
      {u"Static", u"SS_CENTERIMAGEX", 0},
  };
  for (const Row& r : rows) {
    std::u16string e = r.element;
    std::u16string style = r.style ? u"<Style>" + std::u16string(r.style) + u"</Style>" : u"";
    Described d(InWindow(u"<" + e + u" name='C'>" + style + u"<ShowUI>True</ShowUI></" + e + u">"));
    DynamicGUIItemList items = d.Walk();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->dwStyle, r.want) << U8(e) << " " << (r.style ? U8(r.style) : "-");
  }
}

TEST_F(XmlGuiParser, ProceduresByExactName) {
  const std::vector<DynamicGUIProcedure> procs = ProcedureTable();
  struct Row {
    const char16_t* name;
    WNDPROC want;
  };
  const Row rows[] = {
      {u"wndProcDuplexDots", ProcB},
      {u"wndprocduplexdots", nullptr},
      {u"wndProcOrientation", ProcA},
      {u"wndProcNothing", nullptr},
  };
  for (const Row& r : rows) {
    Described d(InWindow(u"<Static name='P'><Procedure>" + std::u16string(r.name) + u"</Procedure></Static>"));
    DynamicGUIItemList items = d.Walk(procs.data(), procs.size());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->pfnProc, r.want) << U8(r.name);
  }
  EXPECT_EQ(std::u16string(kDynamicGUIProcedureNames[11]), u"wndProcDuplexDots");
}

TEST_F(XmlGuiParser, GroupBoxesHoldTheirChildrenAndNoStyle) {
  Described d(InWindow(
      u"<GroupBox name='Duplex'><Style>WS_TABSTOP</Style><ShowUI>True</ShowUI>"
      u"<Dimension><X>10</X><Y>20</Y><width>52</width><height>70000</height></Dimension>"
      u"<Text name='A'/><Text name='B'><Dimension><X>12</X><Y>25</Y><width>40</width><height>9</height></Dimension>"
      u"</Text><Text name='C'/></GroupBox>"));
  DynamicGUIItemList items = d.Walk();
  ASSERT_EQ(items.size(), 1u);
  const DynamicGUIItem& g = *items[0];
  EXPECT_EQ(g.uKind, kGuiGroupBox);
  EXPECT_EQ(g.dwStyle, 0u);
  EXPECT_EQ(g.x, 10);
  EXPECT_EQ(g.y, 20);
  EXPECT_EQ(g.cx, 52);
  EXPECT_EQ(g.cy, static_cast<WORD>(70000));  // kept in 16 bits
  ASSERT_EQ(g.children.size(), 3u);
  EXPECT_EQ(std::u16string(g.children[1]->szName), u"B");
  EXPECT_EQ(g.children[1]->nPosition, 1);
  EXPECT_EQ(g.children[1]->x, 12);
  EXPECT_EQ(g.children[1]->cy, 9);
  EXPECT_EQ(g.children[0]->cx, 0);  // no Dimension: zeros
  EXPECT_EQ(g.children[2]->dwStyle, 0x20001u);
}

TEST_F(XmlGuiParser, NamesResolveToTheGuiNamespaceOrNone) {
  const std::u16string longName(70, u'n');
  Described d(u"<g:Window xmlns:g='G' xmlns:o='urn:other'>"
              u"<g:Static name='g:Duplex'><g:Dimension><g:X>5</g:X></g:Dimension></g:Static>"
              u"<g:Static name='Plain'><g:Dimension><g:X>6</g:X></g:Dimension></g:Static>"
              u"<g:Static name='o:Foreign'><g:Dimension><g:X>7</g:X></g:Dimension><g:Style>SS_SIMPLE</g:Style>"
              u"</g:Static>"
              u"<g:Static name='u:Undeclared'/>"
              u"<g:Static name='" +
              longName + u"'/></g:Window>");
  DynamicGUIItemList items = d.Walk();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(std::u16string(items[0]->szName), u"Duplex");
  EXPECT_EQ(items[0]->x, 5);
  EXPECT_EQ(std::u16string(items[1]->szName), u"Plain");  // no namespace counts
  EXPECT_EQ(items[1]->x, 6);
  // Bound to another namespace: found by the walk, not found again; the
  // item keeps its defaults.
  EXPECT_EQ(std::u16string(items[2]->szName), u"Foreign");
  EXPECT_EQ(items[2]->x, 0);
  EXPECT_EQ(items[2]->dwStyle, 0u);
  EXPECT_EQ(d.parser.CompleteControl(&d.loader, items[2].get(), nullptr, nullptr, nullptr, 0), S_FALSE);
  EXPECT_EQ(std::u16string(items[3]->szName), longName.substr(0, 63));
}

TEST_F(XmlGuiParser, DeepNestingAndLongListsAreCut) {
  // Ten group boxes inside each other: eight levels of lists are read.
  std::u16string nested;
  for (int i = 0; i < 10; ++i) nested += u"<GroupBox name='L" + zv::Utf8ToUtf16(std::to_string(i + 1)) + u"'>";
  for (int i = 0; i < 10; ++i) nested += u"</GroupBox>";
  Described deep(InWindow(nested));
  DynamicGUIItemList items = deep.Walk();
  int levels = 0;
  const DynamicGUIItemList* list = &items;
  while (!list->empty()) {
    ++levels;
    list = &list->front()->children;
  }
  EXPECT_EQ(levels, CXMLGUIParser::kMaxGroupDepth);

  std::u16string many;
  for (int i = 0; i < 300; ++i) many += u"<Static name='S" + zv::Utf8ToUtf16(std::to_string(i)) + u"'/>";
  Described wide(InWindow(many));
  items = wide.Walk();
  ASSERT_EQ(items.size(), CXMLGUIParser::kMaxListItems);
  EXPECT_EQ(std::u16string(items.back()->szName), u"S255");
}

TEST_F(XmlGuiParser, WindowElementLookup) {
  struct Row {
    const char16_t* text;  // null: no document
    HRESULT hr;
    bool found;
  };
  const Row rows[] = {
      {nullptr, S_OK, false},
      {u"<Window/>", S_OK, false},  // not in the GUI namespace
      {u"<!--c--><Window xmlns='G'><Static name='x'/></Window>", S_OK, true},
      {u"<window xmlns='G'/>", S_OK, false},
  };
  for (const Row& r : rows) {
    std::unique_ptr<Described> d;
    CXMLGUIHandler empty;
    CXMLGUIHandler* loader = &empty;
    if (r.text) {
      d = std::make_unique<Described>(r.text);
      loader = &d->loader;
    }
    CXMLGUIParser parser;
    ComPtr<IXMLDOMElement> window;
    EXPECT_EQ(parser.FindWindowElement(loader, &window), r.hr);
    EXPECT_EQ(window.Get() != nullptr, r.found) << (r.text ? U8(r.text) : "none");
    DynamicGUIItemList items;
    EXPECT_EQ(parser.CollectControls(loader, &items, nullptr), S_OK);
    EXPECT_EQ(items.size(), r.found ? 1u : 0u);
  }
  CXMLGUIParser parser;
  ComPtr<IXMLDOMElement> window;
  EXPECT_EQ(parser.FindWindowElement(nullptr, &window), S_FALSE);
  DynamicGUIItemList items;
  EXPECT_EQ(parser.CollectControls(nullptr, &items, nullptr), S_FALSE);
  CXMLGUIHandler empty;
  EXPECT_EQ(parser.CollectControls(&empty, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(parser.CompleteControl(&empty, nullptr, nullptr, nullptr, nullptr, 0), S_FALSE);
}

TEST_F(XmlGuiParser, ButtonTypesAndPictureStyles) {
  const std::pair<DWORD, BYTE> buttons[] = {{0x3, 2}, {0x1, 2}, {0x8, 2}, {0x2, 1}, {0x0, 0}, {0x10000, 0}};
  for (const auto& [style, type] : buttons) EXPECT_EQ(CDynamicGUIButton::GetButtonType(style), type) << style;
  const std::pair<DWORD, bool> statics[] = {{0x200, true}, {0xB, true}, {0x2, true}, {0x20001, false}, {0, false}};
  for (const auto& [style, picture] : statics) EXPECT_EQ(CDynamicGUIStatic::IsPictureStyle(style), picture) << style;
}

TEST_F(XmlGuiParser, WindowsOfTheItems) {
  HWND parent = CreateWindowExW(0, u"STATIC", u"page", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  ShowWindow(parent, SW_SHOW);
  HWND button = nullptr;
  HWND picture = nullptr;
  {
    CDynamicGUIButton b;
    button = b.Create(u"Go", WS_CHILD | 0x3, 10, 10, 60, 20, parent, nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(b.m_hWnd, button);
    EXPECT_EQ(b.m_hButton, button);
    EXPECT_EQ(b.m_bButtonType, 2);
    EXPECT_TRUE(IsWindowVisible(button));
    b.Hide();
    EXPECT_FALSE(IsWindowVisible(button));
    CDynamicGUIBase& base = b;
    base.Show();  // through the table
    EXPECT_TRUE(IsWindowVisible(button));
    CDynamicGUIBase::SetControlId(button, 1946);
    EXPECT_EQ(GetWindowLongPtrW(button, GWLP_ID), 1946);
    const WNDPROC before = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_WNDPROC));
    EXPECT_EQ(CDynamicGUIBase::Subclass(button, ProcA, 77), before);
    EXPECT_EQ(GetWindowLongPtrW(button, GWLP_USERDATA), 77);
    EXPECT_EQ(CDynamicGUIBase::Subclass(nullptr, ProcA, 1), nullptr);
    SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(before));

    CDynamicGUIStatic s;
    picture = s.Create(nullptr, WS_CHILD | 0x200, 30, 40, 50, 60, parent, nullptr, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(s.m_bPicture, 1);
    RECT rc{};
    s.GetRectInParent(parent, &rc);
    EXPECT_EQ(rc.left, 30);
    EXPECT_EQ(rc.top, 40);
    EXPECT_EQ(rc.right, 80);
    EXPECT_EQ(rc.bottom, 100);
    s.GetRectInParent(parent, nullptr);
  }
  // The objects destroyed their windows.
  EXPECT_FALSE(IsWindow(button));
  EXPECT_FALSE(IsWindow(picture));
  DestroyWindow(parent);
}

TEST_F(XmlGuiParser, BaseSlots) {
  // The deleting destructor takes the first two entries; Show follows.
  EXPECT_EQ((ZV_SLOT_OF(CDynamicGUIBase, Show)).entry, 2u);
}

TEST_F(XmlGuiParser, StandInDescriptionsHoldEightItemsOfFourControls) {
  HMODULE module = LoadLibraryW(zv::Utf8ToUtf16(ZV_UIFEAT_RESMODULE_PATH).c_str());
  ASSERT_NE(module, nullptr);
  const std::vector<DynamicGUIProcedure> procs = ProcedureTable();
  std::vector<std::vector<std::u16string>> orders;
  std::vector<int> shownCounts;
  for (WORD id : {WORD{2528}, WORD{2529}, WORD{2530}}) {
    CXMLGUIHandler loader;
    ASSERT_EQ(loader.LoadXMLFromResource(module, id), S_OK) << id;
    CXMLGUIParser parser;
    DynamicGUIItemList items;
    parser.LoadTree(&loader, &items, nullptr, procs.data(), procs.size());
    ASSERT_EQ(items.size(), 8u) << id;
    std::vector<std::u16string> order;
    int shown = 0;
    for (const auto& item : items) {
      order.push_back(item->szName);
      shown += item->bShown ? 1 : 0;
      EXPECT_EQ(item->uKind, kGuiGroupBox) << id;
      EXPECT_GT(item->cx, 0) << id;
      ASSERT_EQ(item->children.size(), 4u) << id << U8(item->szName);
      const UINT kinds[] = {kGuiStatic, kGuiText, kGuiStatic, kGuiStatic};
      for (size_t c = 0; c < 4; ++c) {
        const DynamicGUIItem& child = *item->children[c];
        EXPECT_EQ(child.uKind, kinds[c]) << id << U8(child.szName);
        EXPECT_GT(child.cx, 0) << id << U8(child.szName);
        EXPECT_GT(child.cy, 0) << id << U8(child.szName);
        // Pictures, dots and titles have procedures and picture styles; the
        // label has a text.
        if (child.uKind == kGuiStatic) {
          EXPECT_NE(child.pfnProc, nullptr) << id << U8(child.szName);
          EXPECT_TRUE(CDynamicGUIStatic::IsPictureStyle(child.dwStyle)) << id << U8(child.szName);
        } else {
          EXPECT_NE(child.uStringId, 0u) << id << U8(child.szName);
        }
      }
      EXPECT_EQ(std::u16string(item->children[0]->szName).rfind(u"IDC_BITMAP_", 0), 0u);
      EXPECT_EQ(std::u16string(item->children[1]->szName).rfind(u"IDC_LABEL_", 0), 0u);
    }
    orders.push_back(order);
    shownCounts.push_back(shown);
  }
  // The Korean and right-to-left descriptions differ from the default one.
  EXPECT_NE(orders[1], orders[0]);
  EXPECT_NE(orders[2], orders[0]);
  EXPECT_EQ(shownCounts[0], 8);
  EXPECT_EQ(shownCounts[2], 4);
}

}  // namespace
