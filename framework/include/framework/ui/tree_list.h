// CTreeList: the settings tree of the preview panel. Every tab adds its
// branch (a group node with its settings below it); the panel shows the
// nodes, finds them by name and keeps which groups are expanded per user
// and printer.
#pragma once

#include "platform/types.h"

class CApiPrinterData;

// Node states.
inline constexpr INT kTreeNodeSetting = 0;
inline constexpr INT kTreeNodeCollapsed = 1;
inline constexpr INT kTreeNodeExpanded = 2;

struct TreeListNode {
  // Name and value: at most 127 units and a terminator; longer texts are
  // cut, never inside a surrogate pair.
  static constexpr size_t kTextChars = 128;
  WCHAR szName[kTextChars] = {};
  WCHAR szValue[kTextChars] = {};
  INT nState = kTreeNodeSetting;  // kTreeNodeSetting, kTreeNodeCollapsed, kTreeNodeExpanded
  INT nLevel = 0;                 // 0 for a top-level group
  BYTE bHidden = 0;
  BYTE bGreyed = 0;  // the row's setting does not apply in the current state
  TreeListNode* pNext = nullptr;
  TreeListNode* pChild = nullptr;

  bool IsGroup() const { return nState == kTreeNodeCollapsed || nState == kTreeNodeExpanded; }
};

class CTreeList {
 public:
  // The expand state is kept under HKEY_CURRENT_USER at
  // "SOFTWARE\Morvade Quel\<printer name, '\' as ','>\<path>[\<group>...]".
  // Key paths longer than this are neither read nor written, and groups
  // deeper than kMaxExpandDepth below the first chain are left alone.
  static constexpr size_t kMaxKeyPath = 255;
  static constexpr int kMaxExpandDepth = 32;

  CTreeList() = default;
  ~CTreeList();
  CTreeList(const CTreeList&) = delete;
  CTreeList& operator=(const CTreeList&) = delete;

  // A new node, not linked; null when it cannot be made. Null texts are
  // empty.
  static TreeListNode* CreateNode(LPCWSTR pszName, LPCWSTR pszValue, INT nState, INT nLevel);

  // Appends a new node as the last child of pParent, or, without a parent,
  // as the last node of the top chain. Null (and a debug line) when the node
  // cannot be made.
  TreeListNode* Insert(TreeListNode* pParent, LPCWSTR pszName, LPCWSTR pszValue, INT nState, INT nLevel);

  // Deletes every node.
  void RemoveAll();

  TreeListNode* GetHead() const { return m_pHead; }

  // Depth first over pStart, its later siblings and all their descendants:
  // the first node named pszName exactly whose value is not empty. Without
  // bIncludeHidden a hidden node is skipped with its descendants. Null for a
  // missing start or name.
  static TreeListNode* FindItem(TreeListNode* pStart, LPCWSTR pszName, bool bIncludeHidden);

  // The last node of pNode's chain (null for null).
  static TreeListNode* GetLastSibling(TreeListNode* pNode);

  // Every group of the chain from pFirst takes the DWORD stored under its
  // name (other value types and missing values leave it); a group with
  // children goes on in the subkey of its name.
  static void LoadExpandState(TreeListNode* pFirst, CApiPrinterData* pPrinterData, LPCWSTR pszPath);

  // Writes each named group's state as a DWORD, creating keys as needed.
  // A key that can be neither opened nor created, or a failed write, stops
  // the whole walk: false.
  static bool SaveExpandState(TreeListNode* pFirst, CApiPrinterData* pPrinterData, LPCWSTR pszPath);

 private:
  TreeListNode* m_pHead = nullptr;
};
