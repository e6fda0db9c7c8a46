#include "framework/ui/tree_list.h"

#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "platform/registry.h"
#include "platform/testpoint.h"

namespace {

constexpr char16_t kRoot[] = u"SOFTWARE\\Morvade Quel\\";

void CopyCut(WCHAR (&dst)[TreeListNode::kTextChars], LPCWSTR src) {
  size_t n = 0;
  if (src) {
    while (n + 1 < TreeListNode::kTextChars && src[n]) ++n;
    // A high surrogate whose low half did not fit goes too.
    if (n > 0 && src[n] && src[n - 1] >= 0xD800 && src[n - 1] <= 0xDBFF) --n;
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  }
  dst[n] = 0;
}

bool SameText(LPCWSTR a, LPCWSTR b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (!*a) return true;
  }
}

// "SOFTWARE\Morvade Quel\<printer>\<path>"; empty when too long or without
// a printer name.
std::u16string ExpandKey(CApiPrinterData* pPrinterData, LPCWSTR pszPath) {
  if (!pPrinterData) return {};
  LPCWSTR pszPrinter = pPrinterData->GetPrinterName();
  if (!pszPrinter || !pszPrinter[0]) return {};
  std::u16string key = kRoot;
  for (LPCWSTR p = pszPrinter; *p; ++p) {
    key.push_back(*p == u'\\' ? u',' : *p);
    if (key.size() > CTreeList::kMaxKeyPath) return {};
  }
  key.push_back(u'\\');
  if (pszPath) key += pszPath;
  if (key.size() > CTreeList::kMaxKeyPath) return {};
  return key;
}

bool ChildKey(const std::u16string& key, LPCWSTR pszName, std::u16string* pOut) {
  std::u16string child = key;
  child.push_back(u'\\');
  child += pszName;
  if (child.size() > CTreeList::kMaxKeyPath) return false;
  *pOut = std::move(child);
  return true;
}

void LoadChain(TreeListNode* pFirst, const std::u16string& key, int depth) {
  HKEY hKey = nullptr;
  const bool bOpen = RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) == ERROR_SUCCESS;
  for (TreeListNode* p = pFirst; p; p = p->pNext) {
    if (!p->IsGroup() || !p->szName[0]) continue;
    if (bOpen) {
      DWORD dwType = 0;
      DWORD dwValue = 0;
      DWORD cb = sizeof(dwValue);
      if (RegQueryValueExW(hKey, p->szName, nullptr, &dwType, reinterpret_cast<BYTE*>(&dwValue), &cb) ==
              ERROR_SUCCESS &&
          dwType == REG_DWORD && cb == sizeof(dwValue)) {
        p->nState = static_cast<INT>(dwValue);
      }
    }
    std::u16string child;
    if (p->pChild && depth < CTreeList::kMaxExpandDepth && ChildKey(key, p->szName, &child)) {
      LoadChain(p->pChild, child, depth + 1);
    }
  }
  if (bOpen) RegCloseKey(hKey);
}

bool SaveChain(TreeListNode* pFirst, const std::u16string& key, int depth) {
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  bool bOk = true;
  for (TreeListNode* p = pFirst; p && bOk; p = p->pNext) {
    if (!p->IsGroup() || !p->szName[0]) continue;
    const DWORD dwValue = static_cast<DWORD>(p->nState);
    if (RegSetValueExW(hKey, p->szName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue)) !=
        ERROR_SUCCESS) {
      bOk = false;
      break;
    }
    std::u16string child;
    if (p->pChild && depth < CTreeList::kMaxExpandDepth && ChildKey(key, p->szName, &child)) {
      bOk = SaveChain(p->pChild, child, depth + 1);
    }
  }
  RegCloseKey(hKey);
  return bOk;
}

}  // namespace

CTreeList::~CTreeList() { RemoveAll(); }

TreeListNode* CTreeList::CreateNode(LPCWSTR pszName, LPCWSTR pszValue, INT nState, INT nLevel) {
  // Tests make the allocation fail here.
  if (zv::testpoint::Fails(zv::testpoint::kTreeListNodeCreate)) return nullptr;
  auto* pNode = new (std::nothrow) TreeListNode;
  if (!pNode) return nullptr;
  CopyCut(pNode->szName, pszName);
  CopyCut(pNode->szValue, pszValue);
  pNode->nState = nState;
  pNode->nLevel = nLevel;
  return pNode;
}

TreeListNode* CTreeList::Insert(TreeListNode* pParent, LPCWSTR pszName, LPCWSTR pszValue, INT nState, INT nLevel) {
  TreeListNode* pNode = CreateNode(pszName, pszValue, nState, nLevel);
  if (!pNode) {
    DebugPrint("CTreeList::Insert() unsuccessful. CreateNode() failed.\n");
    return nullptr;
  }
  TreeListNode** ppLink = pParent ? &pParent->pChild : &m_pHead;
  if (!*ppLink) {
    *ppLink = pNode;
  } else {
    GetLastSibling(*ppLink)->pNext = pNode;
  }
  return pNode;
}

void CTreeList::RemoveAll() {
  // Without recursion: a deep tree must not exhaust the stack.
  std::vector<TreeListNode*> pending;
  if (m_pHead) pending.push_back(m_pHead);
  m_pHead = nullptr;
  while (!pending.empty()) {
    TreeListNode* p = pending.back();
    pending.pop_back();
    if (p->pNext) pending.push_back(p->pNext);
    if (p->pChild) pending.push_back(p->pChild);
    delete p;
  }
}

TreeListNode* CTreeList::FindItem(TreeListNode* pStart, LPCWSTR pszName, bool bIncludeHidden) {
  if (!pStart || !pszName) return nullptr;
  // Depth first: a node, then its children, then its later siblings; only
  // the sibling to come back to is kept when the walk goes down.
  std::vector<TreeListNode*> resume;
  TreeListNode* p = pStart;
  while (p || !resume.empty()) {
    if (!p) {
      p = resume.back();
      resume.pop_back();
      continue;
    }
    if (p->bHidden && !bIncludeHidden) {
      p = p->pNext;
      continue;
    }
    if (p->szValue[0] && SameText(p->szName, pszName)) return p;
    if (p->pChild) {
      if (p->pNext) resume.push_back(p->pNext);
      p = p->pChild;
    } else {
      p = p->pNext;
    }
  }
  return nullptr;
}

TreeListNode* CTreeList::GetLastSibling(TreeListNode* pNode) {
  if (!pNode) return nullptr;
  while (pNode->pNext) pNode = pNode->pNext;
  return pNode;
}

void CTreeList::LoadExpandState(TreeListNode* pFirst, CApiPrinterData* pPrinterData, LPCWSTR pszPath) {
  const std::u16string key = ExpandKey(pPrinterData, pszPath);
  if (key.empty() || !pFirst) return;
  LoadChain(pFirst, key, 0);
}

bool CTreeList::SaveExpandState(TreeListNode* pFirst, CApiPrinterData* pPrinterData, LPCWSTR pszPath) {
  const std::u16string key = ExpandKey(pPrinterData, pszPath);
  if (key.empty()) return false;
  if (!pFirst) return true;
  return SaveChain(pFirst, key, 0);
}
