// Walk of the GUI description into item lists, and the windows of the items.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/winuser_controls.h"
#include "uifeat/xml_gui.h"

using zv::com::Bstr;
using zv::com::ComPtr;

// Three runs of eight in the same order: the plain names, their "Dots" and their "Title" forms.
// One name's forms lie 8 apart: wndProcDuplex is 3, its Dots form 11 and its Title form 19.
const WCHAR* const kDynamicGUIProcedureNames[24] = {
    u"wndProcOrientation",      u"wndProcQuality",      u"wndProcCollate",      u"wndProcDuplex",
    u"wndProcNup",              u"wndProcLeanprint",    u"wndProcStaple",       u"wndProcPunch",
    u"wndProcOrientationDots",  u"wndProcQualityDots",  u"wndProcCollateDots",  u"wndProcDuplexDots",
    u"wndProcNupDots",          u"wndProcLeanprintDots", u"wndProcStapleDots",  u"wndProcPunchDots",
    u"wndProcOrientationTitle", u"wndProcQualityTitle", u"wndProcCollateTitle", u"wndProcDuplexTitle",
    u"wndProcNupTitle",         u"wndProcLeanprintTitle", u"wndProcStapleTitle", u"wndProcPunchTitle",
};

namespace {

// Indexed by the kind's number, so the order must follow the kGui constants. Entry 0 has no name,
// which is why both lookups below start at 1.
constexpr const WCHAR* kKindNames[] = {nullptr, u"GroupBox", u"Button", u"PushButton", u"Static", u"Text"};

// The Text default style: WS_GROUP and SS_CENTER.
constexpr DWORD kTextDefaultStyle = 0x20001;

struct StyleToken {
  std::u16string_view name;
  DWORD bits;
};
// The style names that are understood; ParseGuiStyle drops others without notice, so a new style
// in a description needs a row here.
constexpr StyleToken kStyleTokens[] = {
    {u"BS_AUTOCHECKBOX", 0x3},
    {u"WS_TABSTOP", 0x10000},
    {u"SS_SIMPLE", 0xB},
    {u"SS_CENTERIMAGE", 0x200},
};

// The type is tested first, as child lists also hold text and comments. The base name comes
// without its prefix, so descriptions may choose any prefix for the namespace. *pLocal is filled
// only for an element of that namespace.
bool IsElementIn(IXMLDOMNode* pNode, std::u16string_view uri, Bstr* pLocal) {
  DOMNodeType type = NODE_INVALID;
  if (FAILED(pNode->get_nodeType(&type)) || type != NODE_ELEMENT) return false;
  Bstr ns;
  if (FAILED(pNode->get_namespaceURI(ns.Out())) || ns.View() != uri) return false;
  return SUCCEEDED(pNode->get_baseName(pLocal->Out()));
}

}  // namespace

LPCWSTR GuiKindElementName(UINT uKind) { return uKind >= 1 && uKind <= 5 ? kKindNames[uKind] : nullptr; }

UINT GuiKindOfElementName(LPCWSTR pszLocal) {
  if (!pszLocal) return kGuiKindNone;
  for (UINT k = 1; k <= 5; ++k)
    if (std::u16string_view(pszLocal) == kKindNames[k]) return k;
  return kGuiKindNone;
}

// Splits at bars and white space and combines the bits of the known tokens: "BS_AUTOCHECKBOX |
// WS_TABSTOP" gives 0x3 | 0x10000 = 0x10003. Names are matched whole and by case, and numbers are
// not read.
DWORD ParseGuiStyle(LPCWSTR pszStyle) {
  if (!pszStyle) return 0;
  DWORD bits = 0;
  std::u16string_view text(pszStyle);
  size_t i = 0;
  auto isSeparator = [](char16_t c) { return c == u'|' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  while (i < text.size()) {
    while (i < text.size() && isSeparator(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isSeparator(text[i])) ++i;
    // Empty after trailing separators; it then matches no name.
    std::u16string_view token = text.substr(start, i - start);
    for (const StyleToken& t : kStyleTokens)
      if (token == t.name) bits |= t.bits;
  }
  return bits;
}

CXMLGUIParser::~CXMLGUIParser() {
  if (m_pWindow) {
    m_pWindow->Release();
    m_pWindow = nullptr;
  }
}

// S_OK does not mean that an element was found: without a document, or without a Window among the
// top nodes, *ppWindow stays null. Callers must test the pointer, and own the reference if there
// is one.
HRESULT CXMLGUIParser::FindWindowElement(CXMLGUIHandler* pLoader, IXMLDOMElement** ppWindow) {
  if (ppWindow) *ppWindow = nullptr;
  if (!pLoader || !ppWindow) return S_FALSE;
  IXMLDOMDocument2* pDoc = pLoader->GetDocument();
  if (!pDoc) return S_OK;
  ComPtr<IXMLDOMNodeList> list;
  LONG count = 0;
  if (FAILED(pDoc->get_childNodes(&list)) || !list || FAILED(list->get_length(&count)) || count == 0) return S_FALSE;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IXMLDOMNode> node;
    if (FAILED(list->get_item(i, &node)) || !node) break;
    Bstr local;
    if (IsElementIn(node.Get(), kZvGuiNamespace, &local) && local.View() == u"Window")
      return node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(ppWindow));
  }
  return S_OK;
}

// The Window element is looked up once and kept until the destructor. Later calls get the kept one
// whichever loader they pass, so a parser should stay with one loader. The returned pointer is
// borrowed: callers must not release it.
IXMLDOMElement* CXMLGUIParser::ParentOrWindow(CXMLGUIHandler* pLoader, IXMLDOMElement* pParent) {
  if (pParent) return pParent;
  if (!m_pWindow) FindWindowElement(pLoader, &m_pWindow);
  return m_pWindow;
}

// Appends one item for each named control directly below the parent, in document order, with its
// name, kind and ids. Position, size, style and procedure are left to CompleteControl; nested
// controls are left to LoadTree. S_FALSE also stands for a parent without child nodes.
HRESULT CXMLGUIParser::CollectControls(CXMLGUIHandler* pLoader, DynamicGUIItemList* pList, IXMLDOMElement* pParent) {
  if (!pLoader || !pList) return S_FALSE;
  IXMLDOMElement* parent = ParentOrWindow(pLoader, pParent);
  if (!parent) return S_OK;
  ComPtr<IXMLDOMNodeList> children;
  LONG count = 0;
  if (FAILED(parent->get_childNodes(&children)) || !children || FAILED(children->get_length(&count)) || count == 0)
    return S_FALSE;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IXMLDOMNode> node;
    if (FAILED(children->get_item(i, &node)) || !node) break;
    Bstr local;
    if (!IsElementIn(node.Get(), kZvGuiNamespace, &local)) continue;
    const UINT kind = GuiKindOfElementName(local.Get());
    if (kind == kGuiKindNone) continue;
    ComPtr<IXMLDOMElement> element;
    if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) continue;
    Bstr nameUri, name;
    // The name is the key by which CompleteControl finds the element again, so a control without
    // one is left out.
    if (pLoader->GetNameAttribute(element.Get(), nameUri.Out(), name.Out()) != S_OK) continue;
    // A list longer than any description needs is not read further.
    if (pList->size() >= kMaxListItems) break;
    auto item = std::make_unique<DynamicGUIItem>();
    ZvXMLHandler::CopyBstr(name.Get(), item->szName, DynamicGUIItem::kNameChars);
    // Counts the items accepted so far, not the nodes: skipped nodes leave no gaps.
    item->nPosition = static_cast<INT>(pList->size());
    item->uKind = kind;
    // Shared by the three reads below. Each getter resets it to 0 first, so a missing child gives
    // 0 and not the previous value.
    INT value = 0;
    pLoader->GetChildInt(element.Get(), kZvGuiNamespace, u"StringID", &value);
    item->uStringId = static_cast<UINT>(value);
    pLoader->GetChildBool(element.Get(), kZvGuiNamespace, u"ShowUI", &value);
    item->bShown = static_cast<UINT>(value);
    pLoader->GetChildInt(element.Get(), kZvGuiNamespace, u"ID", &value);
    item->uId = static_cast<UINT>(value);
    pList->push_back(std::move(item));
  }
  return S_OK;
}

// Fills in what CollectControls left open. pParent must be the parent the item was collected from,
// because the element is searched for below it. For a group box the caller receives the element in
// *ppGroup and must release it; for other kinds *ppGroup is null.
HRESULT CXMLGUIParser::CompleteControl(CXMLGUIHandler* pLoader, DynamicGUIItem* pItem, IXMLDOMElement* pParent,
                                       IXMLDOMElement** ppGroup, const DynamicGUIProcedure* pProcs, size_t nProcs) {
  if (ppGroup) *ppGroup = nullptr;
  if (!pLoader || !pItem) return S_FALSE;
  IXMLDOMElement* parent = ParentOrWindow(pLoader, pParent);
  LPCWSTR elementName = GuiKindElementName(pItem->uKind);
  if (!elementName) return S_OK;
  if (!parent) return S_FALSE;

  // The element again by its name: in the GUI namespace, or in none.
  ComPtr<IXMLDOMElement> element;
  if (pLoader->FindNamedElement(parent, kZvGuiNamespace, elementName, kZvGuiNamespace, pItem->szName, &element) !=
          S_OK &&
      pLoader->FindNamedElement(parent, kZvGuiNamespace, elementName, u"", pItem->szName, &element) != S_OK)
    return S_FALSE;

  ComPtr<IXMLDOMElement> dimension;
  // Without a Dimension child the item keeps the position and size it had; within one, a missing
  // value becomes 0.
  if (pLoader->GetChildElement(element.Get(), kZvGuiNamespace, u"Dimension", &dimension, 0) == S_OK && dimension) {
    INT value = 0;
    pLoader->GetChildInt(dimension.Get(), kZvGuiNamespace, u"X", &value);
    pItem->x = value;
    pLoader->GetChildInt(dimension.Get(), kZvGuiNamespace, u"Y", &value);
    pItem->y = value;
    pLoader->GetChildInt(dimension.Get(), kZvGuiNamespace, u"width", &value);
    // Width and height are stored in 16 bits, unlike x and y.
    pItem->cx = static_cast<WORD>(value);
    pLoader->GetChildInt(dimension.Get(), kZvGuiNamespace, u"height", &value);
    pItem->cy = static_cast<WORD>(value);
  }

  // A group box ends here: its Style and Procedure children are not read.
  if (pItem->uKind == kGuiGroupBox) {
    if (ppGroup) *ppGroup = element.Detach();
    return S_OK;
  }

  WCHAR text[260];
  pItem->dwStyle = 0;
  if (pLoader->GetChildText(element.Get(), kZvGuiNamespace, u"Style", text, 260) == S_OK)
    pItem->dwStyle = ParseGuiStyle(text);
  // Applies to Text when Style is missing, empty or has no known name. Other kinds keep 0.
  if (pItem->dwStyle == 0 && pItem->uKind == kGuiText) pItem->dwStyle = kTextDefaultStyle;
  if (pLoader->GetChildText(element.Get(), kZvGuiNamespace, u"Procedure", text, 260) == S_OK && text[0] && pProcs) {
    for (size_t i = 0; i < nProcs; ++i) {
      // The first entry with the exact name wins. A name that is not in the caller's table leaves
      // pfnProc as it was.
      if (std::u16string_view(pProcs[i].szName) == std::u16string_view(text)) {
        pItem->pfnProc = pProcs[i].pfnProc;
        break;
      }
    }
  }
  return S_OK;
}

// Rebuilds the list for one level, then completes each item and descends into group boxes. A null
// pParent stands for the Window element. The results of both steps are ignored: an item that can't
// be completed stays in the list with its name and ids.
void CXMLGUIParser::LoadTree(CXMLGUIHandler* pLoader, DynamicGUIItemList* pList, IXMLDOMElement* pParent,
                             const DynamicGUIProcedure* pProcs, size_t nProcs, int depth) {
  if (!pLoader || !pList) return;
  pList->clear();
  CollectControls(pLoader, pList, pParent);
  for (auto& item : *pList) {
    if (!item) break;
    // Holds the group's element during the recursion, which uses it as the parent, and releases it
    // before the next item.
    ComPtr<IXMLDOMElement> group;
    CompleteControl(pLoader, item.get(), pParent, &group, pProcs, nProcs);
    // Group boxes nested deeper than any description needs are not read.
    if (group && depth < kMaxGroupDepth) LoadTree(pLoader, &item->children, group.Get(), pProcs, nProcs, depth + 1);
  }
}

// ---------------------------------------------------------------------------
// Windows.

void CDynamicGUIBase::Show() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_SHOW);
}
void CDynamicGUIBase::Hide() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}
void CDynamicGUIBase::Enable() {
  if (m_hWnd) EnableWindow(m_hWnd, TRUE);
}
void CDynamicGUIBase::Disable() {
  if (m_hWnd) EnableWindow(m_hWnd, FALSE);
}

void CDynamicGUIBase::SetFont(HWND hWnd, HFONT hFont) {
  // The control does not take over the font: the caller must keep it alive while the control uses
  // it, and delete it afterwards.
  if (hWnd && hFont) SendMessageW(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
}

void CDynamicGUIBase::SetText(HWND hWnd, LPCWSTR pszText) {
  if (hWnd) SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pszText));
}

// Needed after creation, as both Create methods pass no id to CreateWindowExW.
void CDynamicGUIBase::SetControlId(HWND hWnd, UINT uId) {
  if (hWnd) SetWindowLongPtrW(hWnd, GWLP_ID, static_cast<LONG_PTR>(uId));
}

// The user data is stored before the procedure is exchanged, so the new procedure finds its value
// from its first message on. The previous procedure is returned for passing messages on; it must
// be called through CallWindowProc, as it may be a handle and not an address.
WNDPROC CDynamicGUIBase::Subclass(HWND hWnd, WNDPROC pfnProc, LONG_PTR value) {
  if (!hWnd) return nullptr;
  SetWindowLongPtrW(hWnd, GWLP_USERDATA, value);
  return reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnProc)));
}

CDynamicGUIButton::~CDynamicGUIButton() {
  // m_hWnd names the same window, so one call destroys it and both handles are cleared.
  if (m_hButton) DestroyWindow(m_hButton);
  m_hButton = m_hWnd = nullptr;
}

// The first test wins: BS_AUTOCHECKBOX (0x3) has bit 0 set and gives 2, although it also has bit
// 1; 0x2 alone gives 1, and WS_TABSTOP alone gives 0.
BYTE CDynamicGUIButton::GetButtonType(DWORD dwStyle) {
  if (dwStyle & 0x9) return 2;
  if (dwStyle & 0x2) return 1;
  return 0;
}

HWND CDynamicGUIButton::Create(LPCWSTR pszText, DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent,
                               HINSTANCE hInstance, LPVOID pParam) {
  // The style goes in as given, while the later ShowWindow makes the button appear without
  // WS_VISIBLE. On failure the members are unchanged.
  HWND hWnd = CreateWindowExW(0, u"BUTTON", pszText, dwStyle, x, y, cx, cy, hParent, nullptr, hInstance, pParam);
  if (!hWnd) return nullptr;
  m_hWnd = m_hButton = hWnd;
  m_bButtonType = GetButtonType(dwStyle);
  ShowWindow(hWnd, SW_SHOW);
  return hWnd;
}

CDynamicGUIStatic::~CDynamicGUIStatic() {
  if (m_hStatic) DestroyWindow(m_hStatic);
  m_hStatic = m_hWnd = nullptr;
}

// True if one of the bits 0x2, 0x4, 0x8 or 0x200 is set: SS_CENTERIMAGE (0x200) passes, the Text
// default 0x20001 does not.
bool CDynamicGUIStatic::IsPictureStyle(DWORD dwStyle) { return (dwStyle & 0x20E) != 0; }

HWND CDynamicGUIStatic::Create(LPCWSTR pszText, DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent,
                               HINSTANCE hInstance, LPVOID pParam) {
  HWND hWnd = CreateWindowExW(0, u"STATIC", pszText, dwStyle, x, y, cx, cy, hParent, nullptr, hInstance, pParam);
  if (!hWnd) return nullptr;
  m_hWnd = m_hStatic = hWnd;
  m_bPicture = IsPictureStyle(dwStyle) ? 1 : 0;
  ShowWindow(hWnd, SW_SHOW);
  return hWnd;
}

void CDynamicGUIStatic::GetRectInParent(HWND hParent, RECT* pRect) {
  if (!pRect) return;
  RECT rc = {0, 0, 0, 0};
  // Converts both corners from screen to hParent's client coordinates. Without a window the
  // rectangle stays all zero, and that is also what m_rc receives.
  if (m_hStatic && GetWindowRect(m_hStatic, &rc)) MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rc), 2);
  m_rc = rc;
  *pRect = rc;
}

void CDynamicGUIStatic::ShowAndRepaint(HWND hParent) {
  if (!m_hStatic) return;
  RECT rc;
  GetRectInParent(hParent, &rc);
  // Marks the parent's area under the control for erasing, so that old content does not remain
  // behind the text; UpdateWindow then has the parent paint at once instead of with a later
  // message.
  InvalidateRect(hParent, &rc, TRUE);
  ShowWindow(m_hStatic, SW_SHOW);
  UpdateWindow(hParent);
}
