// Controls described in XML: the Quick Print tab's row of items is not laid
// out in a dialog template but in a GUI description, a Window element whose
// GroupBox, Button, PushButton, Static and Text children name the controls,
// their texts, positions, styles and window procedures.
//
// CXMLGUIHandler loads the one description document (from a file beside the
// configuration file or from an "XML" resource of the UI resource module)
// and reads child-element texts; CXMLGUIParser walks the document into
// DynamicGUIItem lists; CDynamicGUIButton and CDynamicGUIStatic are the
// windows the tab creates for the items.
//
// Bounds kept against a bad description: a file or resource over 1 MiB is
// refused; names are cut at 63 characters, numbers read from at most 31,
// Style and Procedure texts from at most 259; a walk goes at most
// kMaxGroupDepth GroupBox levels deep and keeps at most kMaxListItems items
// per list.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "framework/printer_data_api.h"
#include "framework/xml_handler.h"
#include "platform/wingdi.h"
#include "platform/types.h"
#include "platform/winuser.h"

// The GUI namespace: every element of a description that counts is in it.
// The stand-in descriptions of the resource module are written with it.
inline constexpr WCHAR kZvGuiNamespace[] = u"http://schemas.morvadequel.example/printers/ZvDriver/GUI/v_1_0_";

// ---------------------------------------------------------------------------
// The loader.

class CXMLGUIHandler : public ZvXMLHandler {
 public:
  // Resource ids of the descriptions, by language.
  static constexpr WORD kResDefault = 2528;
  static constexpr WORD kResKorean = 2529;
  static constexpr WORD kResRightToLeft = 2530;
  // Largest description file or resource that is read at all.
  static constexpr DWORD kMaxDescriptionBytes = 1u << 20;

  CXMLGUIHandler();
  ~CXMLGUIHandler() override;

  // 0 on success or when a document is already loaded; 1 when the file is
  // missing, too large or does not parse; the error of the last DOM
  // creation when no DOM class can be created.
  HRESULT LoadXML(LPCWSTR pszPath);
  // 0 on success or when a document is already loaded; 1 for a null module,
  // a missing, empty or too large resource or data that does not parse; the
  // error of the last DOM creation when no DOM class can be created.
  HRESULT LoadXMLFromResource(HMODULE hModule, WORD wId);
  // The same for description bytes already in memory (the resource's data).
  HRESULT LoadXMLFromMemory(const void* pData, DWORD cbData);

  // The description file beside the printer's configuration file: the third
  // and fourth characters of its file name become "DG" and its extension
  // "xml", "_K.xml" (Korean) or "_RTL.xml" (Arabic, Hebrew, Farsi). 0 when
  // that file exists, else 1; pszPath (cchPath wide characters, 260 asked)
  // holds the derived path, empty when it cannot be derived.
  static HRESULT GetPrintCapabilitiesFileName(HANDLE hPrinter, LPWSTR pszPath, size_t cchPath, WORD wLangId);

  // Resource id of the description for a language (by its low byte).
  static WORD ResourceIdForLanguage(WORD wLangId);
  static bool IsKoreanLanguage(WORD wLangId) { return (wLangId & 0xFF) == 0x12; }
  static bool IsRightToLeftLanguage(WORD wLangId);

  // Typed readers of the first child element (namespace, local name) of the
  // element. 1 when an output is missing or the element has children but
  // none matches; 0 with the output 0 (empty) when the element has no
  // children at all; a DOM failure is returned.
  HRESULT GetChildInt(IXMLDOMNode* pElement, LPCWSTR pszUri, LPCWSTR pszLocal, INT* pnValue);
  // 1 only for the text "True" exactly.
  HRESULT GetChildBool(IXMLDOMNode* pElement, LPCWSTR pszUri, LPCWSTR pszLocal, INT* pbValue);
  // The text cut to cchBuffer - 1 characters and terminated.
  HRESULT GetChildText(IXMLDOMNode* pElement, LPCWSTR pszUri, LPCWSTR pszLocal, LPWSTR pszBuffer, size_t cchBuffer);
  // Number of child nodes, 0 for a null element or on failure.
  static LONG GetChildCount(IXMLDOMNode* pElement);

 private:
  // A new DOM document: 6.0, then 3.0, then the version-independent class.
  HRESULT CreateDomDocument(IXMLDOMDocument2** ppDoc, const char* pszWho);
  void Attach(IXMLDOMDocument2* pDoc);
  HRESULT LoadFromBytes(IXMLDOMDocument2* pDoc, const void* pData, DWORD cbData);
  HRESULT ReadChildText(IXMLDOMNode* pElement, LPCWSTR pszUri, LPCWSTR pszLocal, zv::com::Bstr* pText);

  HRESULT m_hrComInit;
};

// What a tab that shows the description asks of the printer data.
struct XmlGuiSource {
  // The printer-data value "IsExternalData"; false when it does not exist.
  bool bHasExternalFlag = false;
  DWORD dwExternalFlag = 0;
  HANDLE hPrinter = nullptr;
  HMODULE hResourceModule = nullptr;
  WORD wLangId = 0;

  // "IsExternalData" (a DWORD of the printer data), the printer handle and
  // the UI resource module of the printer data, with the tab's language.
  static XmlGuiSource FromPrinterData(CApiPrinterData* pPrinterData, WORD wLangId);
};

// The tab's load sequence: with "IsExternalData" 1 the file beside the
// configuration file (nothing when it is missing; the resource is not
// tried), otherwise the resource of the language. The loader's result; a
// failed resource load is logged.
HRESULT LoadGuiDescription(CXMLGUIHandler& loader, const XmlGuiSource& source);

// ---------------------------------------------------------------------------
// Items and windows.

class CDynamicGUIBase {
 public:
  CDynamicGUIBase() = default;
  CDynamicGUIBase(const CDynamicGUIBase&) = delete;
  CDynamicGUIBase& operator=(const CDynamicGUIBase&) = delete;
  virtual ~CDynamicGUIBase() = default;
  virtual void Show();

  void Hide();
  void Enable();
  void Disable();
  static void SetFont(HWND hWnd, HFONT hFont);
  static void SetText(HWND hWnd, LPCWSTR pszText);
  static void SetControlId(HWND hWnd, UINT uId);
  // Stores the value as the window's user data, installs the procedure and
  // returns the previous one; null for no window.
  static WNDPROC Subclass(HWND hWnd, WNDPROC pfnProc, LONG_PTR value);

  HWND m_hWnd = nullptr;
  UINT m_uControlId = 0;
};

class CDynamicGUIButton : public CDynamicGUIBase {
 public:
  ~CDynamicGUIButton() override;
  HWND Create(LPCWSTR pszText, DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent, HINSTANCE hInstance,
              LPVOID pParam);
  // 2 for check-box styles (bit 0 or 3), 1 for bit 1, else 0.
  static BYTE GetButtonType(DWORD dwStyle);

  HWND m_hButton = nullptr;
  BYTE m_bButtonType = 0;
};

class CDynamicGUIStatic : public CDynamicGUIBase {
 public:
  ~CDynamicGUIStatic() override;
  HWND Create(LPCWSTR pszText, DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent, HINSTANCE hInstance,
              LPVOID pParam);
  // True when the style has any of the bits 0x20E.
  static bool IsPictureStyle(DWORD dwStyle);
  void GetRectInParent(HWND hParent, RECT* pRect);
  void ShowAndRepaint(HWND hParent);

  HWND m_hStatic = nullptr;
  BYTE m_bPicture = 0;
  RECT m_rc = {0, 0, 0, 0};
};

struct DynamicGUIItem;
// A list of items; it owns them, and each item owns its window object.
using DynamicGUIItemList = std::vector<std::unique_ptr<DynamicGUIItem>>;

enum DynamicGUIKind : UINT {
  kGuiKindNone = 0,
  kGuiGroupBox = 1,
  kGuiButton = 2,
  kGuiPushButton = 3,
  kGuiStatic = 4,
  kGuiText = 5,
};

struct DynamicGUIItem {
  static constexpr size_t kNameChars = 64;

  WNDPROC pfnProc = nullptr;
  std::unique_ptr<CDynamicGUIBase> pControl;
  DynamicGUIItemList children;
  WCHAR szName[kNameChars] = {};
  UINT uStringId = 0;
  UINT uKind = kGuiKindNone;
  INT nPosition = -1;
  INT nDefaultPosition = -1;
  UINT bShown = 0;
  UINT bAvailable = 0;
  UINT bEnabled = 0;
  INT x = 0;
  INT y = 0;
  WORD cx = 0;
  WORD cy = 0;
  DWORD dwStyle = 0;
  UINT uId = 0;
};

// One row of the tab's table of named window procedures.
struct DynamicGUIProcedure {
  WNDPROC pfnProc;
  WCHAR szName[32];
  INT nIndex;
};

// The 24 procedure names a description may use, in row order.
extern const WCHAR* const kDynamicGUIProcedureNames[24];

// Window-style bits of a Style text: the known tokens OR-ed, unknown ones
// ignored; tokens are separated by '|', blank, tab and line ends.
DWORD ParseGuiStyle(LPCWSTR pszStyle);

// Element name of an item kind (null for other kinds) and the kind of an
// element name (0 for other names).
LPCWSTR GuiKindElementName(UINT uKind);
UINT GuiKindOfElementName(LPCWSTR pszLocal);

class CXMLGUIParser {
 public:
  // Deepest GroupBox nesting a walk reads; deeper group boxes are skipped.
  static constexpr int kMaxGroupDepth = 8;
  // Most items one list holds; further controls are skipped.
  static constexpr size_t kMaxListItems = 256;

  CXMLGUIParser() = default;
  CXMLGUIParser(const CXMLGUIParser&) = delete;
  CXMLGUIParser& operator=(const CXMLGUIParser&) = delete;
  ~CXMLGUIParser();

  // Appends one item per named control element under the parent (the
  // Window element when null). 0 when it ran; 1 when loader or list is
  // missing or the parent has no child nodes.
  HRESULT CollectControls(CXMLGUIHandler* pLoader, DynamicGUIItemList* pList, IXMLDOMElement* pParent);
  // Reads position, size, style and procedure of the item from its element
  // under the parent (the Window element when null); a GroupBox's element
  // is handed out with a reference. 0 done, 1 when loader or item is
  // missing or the element is not found again (the item keeps its defaults).
  HRESULT CompleteControl(CXMLGUIHandler* pLoader, DynamicGUIItem* pItem, IXMLDOMElement* pParent,
                          IXMLDOMElement** ppGroup, const DynamicGUIProcedure* pProcs, size_t nProcs);
  // 0 and the Window element with a reference when found; 0 and none when no
  // document is loaded or none of its children is the Window element; 1
  // when the loader is missing or the document has no child nodes.
  HRESULT FindWindowElement(CXMLGUIHandler* pLoader, IXMLDOMElement** ppWindow);

  // The whole tree: CollectControls and CompleteControl on the list and, to
  // kMaxGroupDepth levels, on every group box's children. The list is
  // emptied first.
  void LoadTree(CXMLGUIHandler* pLoader, DynamicGUIItemList* pList, IXMLDOMElement* pParent,
                const DynamicGUIProcedure* pProcs, size_t nProcs, int depth = 1);

  IXMLDOMElement* WindowElement() const { return m_pWindow; }

 private:
  // The parent, or the Window element held (found on first need).
  IXMLDOMElement* ParentOrWindow(CXMLGUIHandler* pLoader, IXMLDOMElement* pParent);

  IXMLDOMElement* m_pWindow = nullptr;
};
