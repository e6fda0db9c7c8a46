// The preview panel's settings list: building, expanding and collapsing the
// rows, the row texts, the stored expand state, the text clean-ups and the
// row core with the plain row updates.
#include "uifeat/panel_settings_list.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/ui/base_dlg.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"

namespace zv::uifeat {

namespace {

template <typename T>
T Rd(const void* p, size_t offset) {
  T v{};
  std::memcpy(&v, static_cast<const BYTE*>(p) + offset, sizeof(T));
  return v;
}

size_t WLen(LPCWSTR p) {
  size_t n = 0;
  while (p[n]) ++n;
  return n;
}

bool WEq(LPCWSTR a, LPCWSTR b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (!*a) return true;
  }
}

// The first occurrence of needle in text, or null.
LPWSTR WFind(LPWSTR text, LPCWSTR needle) {
  const size_t n = WLen(needle);
  if (n == 0) return nullptr;
  for (LPWSTR p = text; *p; ++p) {
    size_t i = 0;
    while (i < n && p[i] == needle[i]) ++i;
    if (i == n) return p;
  }
  return nullptr;
}

// Removes `count` units at p (the text ends at p when fewer remain).
void WCut(LPWSTR p, size_t count) {
  const size_t rest = WLen(p);
  if (rest <= count) {
    *p = u'\0';
    return;
  }
  std::memmove(p, p + count, (rest - count + 1) * sizeof(WCHAR));
}

void ACut(LPSTR p, size_t count) {
  const size_t rest = std::strlen(p);
  if (rest <= count) {
    *p = '\0';
    return;
  }
  std::memmove(p, p + count, rest - count + 1);
}

bool ParenMnemonicLanguage(WORD wLanguage, bool bNarrow) {
  switch (wLanguage & 0xFFu) {
    case 1: case 13: case 17: case 18: case 41: case 192: case 193: return true;
    case 30: return bNarrow;
    default: return false;
  }
}

constexpr WORD kVietnamese = 0x2A;
constexpr INT kMaxRowDepth = 64;

}  // namespace

// ---- The poster's paper dimension ---------------------------------------------

static float PosterDimension(CApiPrinterData* pData, const PDMAIN* pMain, const PRINTER_SETUP* pSetup,
                             SHORT dmOrientation, INT nCount, bool bWidth) {
  if (!pData || !pMain || !pSetup) return 0.0f;
  const WORD wSize = Rd<WORD>(pMain, offsetof(PDMAIN, Paper.wPaperSizeIdx));
  const SHORT s = pSetup->sUnits;
  const bool bAcross = (dmOrientation == 1) == bWidth;
  double v = 0.0;
  const INT nRecords = pData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  if (wSize < nRecords) {
    const ModelDataRecord* pRec = pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, wSize);
    if (!pRec) return 0.0f;
    const WORD w = ReadMDField<WORD>(pRec, bAcross ? 24 : 26);
    v = s != 0 ? w / 10.0 : w / 254.0;
  } else {
    const bool bWide = (pData->GetLanguageId() & 0xFFu) == kVietnamese;
    const DWORD dwW = Rd<DWORD>(pMain, bWide ? offsetof(PDMAIN, WideCustomPaper.dwWidth) : offsetof(PDMAIN, CustomPaper.dwWidth)),
                dwL = Rd<DWORD>(pMain, bWide ? offsetof(PDMAIN, WideCustomPaper.dwLength) : offsetof(PDMAIN, CustomPaper.dwLength));
    const DWORD u = Rd<DWORD>(pMain, bWide ? offsetof(PDMAIN, WideCustomPaper.dwFlags) : offsetof(PDMAIN, CustomPaper.dwUnit)) & 0xFu;
    v = bAcross ? dwW : dwL;
    if (s == 0 && u == 0) v /= 1000.0;
    else if (s == 2 && u == 2) v /= 10.0;
    else if (s == 0 && u == 2) v /= 254.0;
    else if (s == 2 && u == 0) v = v / 100.0 * 2.54;
  }
  return static_cast<float>(v * nCount);
}

float GetPosterWidth(CApiPrinterData* pData, const PDMAIN* pMain, const PRINTER_SETUP* pSetup, SHORT dmOrientation,
                     INT nCount) {
  return PosterDimension(pData, pMain, pSetup, dmOrientation, nCount, true);
}

float GetPosterHeight(CApiPrinterData* pData, const PDMAIN* pMain, const PRINTER_SETUP* pSetup, SHORT dmOrientation,
                      INT nCount) {
  return PosterDimension(pData, pMain, pSetup, dmOrientation, nCount, false);
}

// ---- Life -------------------------------------------------------------------------

CPanelSettingsList::CPanelSettingsList(BaseDlg* pDlg, CApiUIManager* pManager, CApiPrinterData* pData)
    : m_pDlg(pDlg), m_pManager(pManager), m_pData(pData) {}

CPanelSettingsList::~CPanelSettingsList() {
  if (m_hList && IsWindow(m_hList)) SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
  if (m_hImages) ImageList_Destroy(m_hImages);
}

HWND CPanelSettingsList::Create(HWND hParent, const RECT& rc) {
  if (!hParent) return nullptr;
  HWND h = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, u"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                           rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hParent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
  if (!h) return nullptr;
  if (!Init(h)) {
    DestroyWindow(h);
    return nullptr;
  }
  return h;
}

bool CPanelSettingsList::Init(HWND hList) {
  if (!hList) return false;
  m_hList = hList;
  m_hPanel = GetParent(hList);
  GetWindowRect(hList, &m_rcList);
  MapWindowPoints(nullptr, m_hPanel, reinterpret_cast<POINT*>(&m_rcList), 2);
  CreateExpandImages();
  if (m_hImages) SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImages));
  if (!InsertColumns() || !BuildSettingsList()) {
    m_hList = nullptr;
    m_hPanel = nullptr;
    return false;
  }
  SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  const COLORREF cr = GetSysColor(COLOR_MENU);
  SendMessageW(m_hList, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(cr));
  SendMessageW(m_hList, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(cr));
  return true;
}

void CPanelSettingsList::Detach() {
  m_hList = nullptr;
  m_hPanel = nullptr;
  m_pHead = m_ptrTail = nullptr;
  m_chains.clear();
}

PDMAIN* CPanelSettingsList::Main() {
  if (!m_pMain && m_pData) m_pMain = reinterpret_cast<PDMAIN*>(m_pData->GetMainPrivateData());
  return m_pMain;
}

PRINTER_SETUP* CPanelSettingsList::Setup() {
  if (!m_pSetup && m_pData) m_pSetup = m_pData->GetPrinterSetup();
  return m_pSetup;
}

const ModelDataRecord* CPanelSettingsList::Header() { return m_pData ? m_pData->GetModelHeader() : nullptr; }

SHORT CPanelSettingsList::Orientation() {
  if (m_pData)
    if (const DEVMODEW* pDm = m_pData->GetDevModeW()) return pDm->dmOrientation;
  return m_dmOrientation;
}

// ---- Columns, glyphs and rows ---------------------------------------------------

void CPanelSettingsList::CreateExpandImages() {
  if (m_hImages) {
    if (m_hList) SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(m_hImages);
    m_hImages = nullptr;
  }
  HMODULE hRes = m_pData ? m_pData->GetResourceModule() : nullptr;
  if (!hRes) return;
  HIMAGELIST h = ImageList_Create(11, 11, ILC_COLOR24 | ILC_MASK, 3, 3);
  if (!h) return;
  for (UINT id = 2550; id <= 2552; ++id) {
    HBITMAP bmp = static_cast<HBITMAP>(LoadImageW(hRes, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    const int n = bmp ? ImageList_AddMasked(h, bmp, RGB(255, 255, 255)) : -1;
    if (bmp) DeleteObject(bmp);
    if (n < 0) {
      ImageList_Destroy(h);
      return;
    }
  }
  m_hImages = h;
}

bool CPanelSettingsList::InsertColumns() {
  if (!m_hList) return false;
  static constexpr struct {
    UINT uTitle;
    INT cx;
  } kColumns[] = {{1918, 180}, {1919, 200}};
  for (INT i = 0; i < 2; ++i) {
    WCHAR sz[kTitleChars] = {};
    LoadTitle(kColumns[i].uTitle, sz, kTitleChars);
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    col.fmt = LVCFMT_LEFT;
    col.cx = kColumns[i].cx;
    col.pszText = sz;
    col.iSubItem = i;
    if (SendMessageW(m_hList, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col)) < 0) return false;
  }
  return true;
}

void CPanelSettingsList::RebuildSettingsList() {
  if (!m_hPanel || !m_hList) return;
  SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
  if (BuildSettingsList()) {
    SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const COLORREF cr = GetSysColor(COLOR_MENU);
    SendMessageW(m_hList, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(cr));
    SendMessageW(m_hList, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(cr));
  }
}

bool CPanelSettingsList::SaveTreeState() {
  if (!m_hList || !m_pHead) return true;
  bool ok = true;
  for (TreeListNode* pChain : m_chains) ok = CTreeList::SaveExpandState(pChain, m_pData, u"Display") && ok;
  return ok;
}

// The chains of the collections are kept apart: each collection owns and
// frees its own tree, so the panel walks the chains in collection order
// instead of linking one collection's last node to the next one's head
// (which would let the first collection free the others' nodes).
void CPanelSettingsList::GetTreeListViewItems() {
  m_pHead = m_ptrTail = nullptr;
  m_chains.clear();
  if (!m_pManager) return;
  const INT nCount = m_pManager->GetCollectionCount();
  const CtrlSetCollectionArray* pArray = m_pManager->GetCollections();
  if (!pArray || !pArray->ppItems) return;
  const INT n = nCount < pArray->nCount ? nCount : pArray->nCount;
  for (INT i = 0; i < n; ++i) {
    CApiCtrlSetCollection* pColl = pArray->ppItems[i];
    if (!pColl) break;
    CTreeList* pTree = pColl->GetSettingNodes();
    TreeListNode* pFirst = pTree ? pTree->GetHead() : nullptr;
    if (!pFirst) continue;
    if (!m_pHead) m_pHead = pFirst;
    m_chains.push_back(pFirst);
    m_ptrTail = CTreeList::GetLastSibling(pFirst);
  }
}

TreeListNode* CPanelSettingsList::FindFrom(size_t nChain, TreeListNode* pStart, LPCWSTR pszName, bool bHidden) const {
  if (TreeListNode* p = CTreeList::FindItem(pStart, pszName, bHidden)) return p;
  for (size_t c = nChain + 1; c < m_chains.size(); ++c)
    if (TreeListNode* p = CTreeList::FindItem(m_chains[c], pszName, bHidden)) return p;
  return nullptr;
}

void CPanelSettingsList::CleanNodeTexts(TreeListNode* pFirst) {
  for (TreeListNode* p = pFirst; p; p = p->pNext) {
    TrimLabelColon(p->szName);
    TrimLabelColon(p->szValue);
    StripMnemonicW(p->szName);
    StripMnemonicW(p->szValue);
    if (p->pChild) CleanNodeTexts(p->pChild);
  }
}

bool CPanelSettingsList::BuildSettingsList() {
  GetTreeListViewItems();
  for (TreeListNode* pChain : m_chains) CleanNodeTexts(pChain);
  for (TreeListNode* pChain : m_chains) CTreeList::LoadExpandState(pChain, m_pData, u"Display");
  for (TreeListNode* pChain : m_chains) InsertRows(pChain);
  if (m_pData) {
    if (const PrivateBlockHeader* pPoster = m_pData->FindPrivateBlock(50000, 0)) {
      const DWORD dwTiling = Rd<DWORD>(pPoster, offsetof(PosterBlock, dwTiling));
      if (dwTiling != 0x00010001u) {
        m_bPosterMode = 1;
        m_dwPosterTiling = dwTiling;
      }
    }
  }
  return true;
}

INT CPanelSettingsList::InsertRow(TreeListNode* pNode, INT nPosition) {
  if (!m_hList) return 0;
  if (!pNode) return -1;
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT;
  item.iItem = nPosition < 0 ? static_cast<INT>(SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0)) : nPosition;
  item.pszText = LPSTR_TEXTCALLBACKW;
  item.iImage = pNode->nState;
  item.lParam = reinterpret_cast<LPARAM>(pNode);
  item.iIndent = pNode->nLevel;
  const INT n = static_cast<INT>(SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (n < 0) return n;
  // The value column is asked for on demand too.
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(m_hList, LVM_SETITEMTEXTW, n, reinterpret_cast<LPARAM>(&sub));
  return n;
}

void CPanelSettingsList::InsertRows(TreeListNode* pFirst) {
  if (!m_hList) return;
  struct Walk {
    CPanelSettingsList* self;
    void operator()(TreeListNode* p, INT depth) {
      for (; p; p = p->pNext) {
        if (p->bHidden) continue;
        self->InsertRow(p, -1);
        if (p->nState == kTreeNodeExpanded && p->pChild && depth < kMaxRowDepth) (*this)(p->pChild, depth + 1);
      }
    }
  };
  Walk{this}(pFirst, 0);
}

INT CPanelSettingsList::InsertRowsAt(TreeListNode* pFirst, INT nPosition) {
  if (!m_hList) return -1;
  struct Walk {
    CPanelSettingsList* self;
    INT operator()(TreeListNode* p, INT pos, INT depth) {
      for (; p; p = p->pNext) {
        if (p->bHidden) continue;
        if (self->InsertRow(p, pos) < 0) return -1;
        ++pos;
        if (p->nState == kTreeNodeExpanded && p->pChild && depth < kMaxRowDepth) {
          pos = (*this)(p->pChild, pos, depth + 1);
          if (pos < 0) return -1;
        }
      }
      return pos;
    }
  };
  return Walk{this}(pFirst, nPosition, 0);
}

void CPanelSettingsList::DeleteRows(TreeListNode* pFirst, INT nPosition) {
  if (!m_hList) return;
  const INT nCount = static_cast<INT>(SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0));
  if (nPosition < 0 || nPosition > nCount - 1) return;
  struct Walk {
    HWND h;
    INT pos;
    void operator()(TreeListNode* p, INT depth) {
      for (; p; p = p->pNext) {
        if (p->bHidden) continue;
        SendMessageW(h, LVM_DELETEITEM, pos, 0);
        if (p->nState == kTreeNodeExpanded && p->pChild && depth < kMaxRowDepth) (*this)(p->pChild, depth + 1);
      }
    }
  };
  Walk{m_hList, nPosition}(pFirst, 0);
}

INT CPanelSettingsList::FindRow(const TreeListNode* pNode) const {
  if (!m_hList || !pNode) return -1;
  LVFINDINFOW fi{};
  fi.flags = LVFI_PARAM;
  fi.lParam = reinterpret_cast<LPARAM>(pNode);
  return static_cast<INT>(SendMessageW(m_hList, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fi)));
}

TreeListNode* CPanelSettingsList::NodeOfRow(INT nRow) const {
  if (!m_hList || nRow < 0) return nullptr;
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = nRow;
  if (!SendMessageW(m_hList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<TreeListNode*>(item.lParam);
}

TreeListNode* CPanelSettingsList::FindGroupNodeAbove(INT nRow) const {
  if (!m_hList || nRow < 0) return nullptr;
  const INT nCount = static_cast<INT>(SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0));
  if (nRow >= nCount) return nullptr;
  for (INT i = nRow; i >= 0; --i)
    if (TreeListNode* p = NodeOfRow(i); p && p->nLevel == 0) return p;
  return nullptr;
}

// ---- Input ---------------------------------------------------------------------------

bool CPanelSettingsList::OnNotify(const NMHDR* pHeader) {
  if (!pHeader || !m_hList || pHeader->hwndFrom != m_hList) return false;
  switch (pHeader->code) {
    case LVN_GETDISPINFOW: {
      if (m_pManager && m_pManager->GetPlatform() == kUIPlatformAnsi) return true;
      auto* pInfo = const_cast<NMLVDISPINFOW*>(reinterpret_cast<const NMLVDISPINFOW*>(pHeader));
      LVITEMW& item = pInfo->item;
      if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return true;
      const auto* pNode = reinterpret_cast<const TreeListNode*>(item.lParam);
      LPCWSTR psz = u"";
      if (pNode && item.iSubItem == 0) psz = pNode->szName;
      if (pNode && item.iSubItem == 1) psz = pNode->szValue;
      BaseDlg::CopyWideString(item.pszText, static_cast<size_t>(item.cchTextMax), psz);
      return true;
    }
    case NM_CLICK:
      OnRowClick(reinterpret_cast<const NMITEMACTIVATE*>(pHeader), false);
      return true;
    case NM_DBLCLK:
      OnRowClick(reinterpret_cast<const NMITEMACTIVATE*>(pHeader), true);
      return true;
    case NM_RETURN:
      OnRowReturn();
      return true;
    default:
      return false;
  }
}

void CPanelSettingsList::OnRowClick(const NMITEMACTIVATE* pInfo, bool bDoubleClick) {
  if (!m_hList || !pInfo || pInfo->iItem < 0) return;
  if (bDoubleClick) {
    ToggleRow(pInfo->iItem);
    return;
  }
  RECT rc{};
  rc.left = LVIR_ICON;
  if (!SendMessageW(m_hList, LVM_GETITEMRECT, pInfo->iItem, reinterpret_cast<LPARAM>(&rc))) return;
  if (pInfo->ptAction.x >= rc.left && pInfo->ptAction.x <= rc.right) ToggleRow(pInfo->iItem);
}

void CPanelSettingsList::OnRowReturn() {
  if (!m_hList) return;
  const INT n = static_cast<INT>(
      SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED));
  if (n >= 0) ToggleRow(n);
}

void CPanelSettingsList::ToggleRow(INT nRow) {
  TreeListNode* p = NodeOfRow(nRow);
  if (!p || p->nState == kTreeNodeSetting) return;
  if (p->nState == kTreeNodeExpanded)
    CollapseRow(nRow, p);
  else
    ExpandRow(nRow, p);
}

void CPanelSettingsList::CollapseRow(INT nRow, TreeListNode* pNode) {
  if (!m_hList || !pNode) return;
  pNode->nState = kTreeNodeCollapsed;
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = nRow;
  item.iImage = kTreeNodeCollapsed;
  SendMessageW(m_hList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  SendMessageW(m_hList, LVM_REDRAWITEMS, nRow, nRow);
  if (pNode->pChild) DeleteRows(pNode->pChild, nRow + 1);
}

void CPanelSettingsList::ExpandRow(INT nRow, TreeListNode* pNode) {
  if (!m_hList || !pNode) return;
  pNode->nState = kTreeNodeExpanded;
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = nRow;
  item.iImage = kTreeNodeExpanded;
  SendMessageW(m_hList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  SendMessageW(m_hList, LVM_REDRAWITEMS, nRow, nRow);
  if (pNode->pChild) InsertRowsAt(pNode->pChild, nRow + 1);
}

// ---- Texts -------------------------------------------------------------------------------

void CPanelSettingsList::StripMnemonicW(LPWSTR psz) const {
  if (!psz) return;
  if (ParenMnemonicLanguage(m_wLanguage, false)) {
    if (LPWSTR p = WFind(psz, u"(&")) WCut(p, 4);
    return;
  }
  if (WFind(psz, u"&&")) return;
  for (LPWSTR p = psz; *p; ++p)
    if (*p == u'&') {
      if (p[1] != u' ') WCut(p, 1);
      return;
    }
}

void CPanelSettingsList::StripMnemonicA(LPSTR psz) const {
  if (!psz) return;
  if (ParenMnemonicLanguage(m_wLanguage, true)) {
    if (char* p = std::strstr(psz, "(&")) ACut(p, 4);
    return;
  }
  if (char* p = std::strchr(psz, '&'); p && p[1] != ' ') ACut(p, 1);
}

void CPanelSettingsList::StripTrailingColonA(LPSTR psz) {
  if (!psz || !*psz) return;
  const size_t n = std::strlen(psz);
  if (psz[n - 1] == ':') {
    psz[n - 1] = '\0';
    return;
  }
  if (!m_pDlg) return;
  WCHAR szSep[kTitleChars] = {};
  LoadTitle(2709, szSep, kTitleChars);
  if (!szSep[0]) return;
  WCHAR szWide[400] = {};
  m_pDlg->CopyString(szWide, 400, psz);
  const size_t w = WLen(szWide);
  if (w && szWide[w - 1] == szSep[0]) {
    szWide[w - 1] = u'\0';
    m_pDlg->CopyString(psz, n + 1, szWide);
  }
}

void CPanelSettingsList::RemoveToken(LPWSTR psz, LPCWSTR pszToken) {
  if (!psz || !pszToken) return;
  if (LPWSTR p = WFind(psz, pszToken)) WCut(p, 5);
}

void CPanelSettingsList::TrimLabelColon(LPWSTR psz) {
  if (!psz) return;
  PRINTER_SETUP* pSetup = Setup();
  if ((m_wLanguage & 0xFFu) == kVietnamese || (pSetup && pSetup->bCustomMediaNames)) {
    for (LPWSTR p = psz; *p; ++p)
      if (*p == u':') {
        *p = u'\0';
        break;
      }
    return;
  }
  if (!m_pDlg || !*psz) return;
  char sz[TreeListNode::kTextChars * 4 + 4] = {};
  const size_t cch = WLen(psz);
  m_pDlg->CopyString(sz, sizeof sz, psz);
  const size_t before = std::strlen(sz);
  StripTrailingColonA(sz);
  if (std::strlen(sz) == before) return;  // nothing removed: the text stays as it is
  WCHAR szBack[400] = {};
  m_pDlg->CopyString(szBack, 400, sz);
  BaseDlg::CopyWideString(psz, cch + 1, szBack);
}

void CPanelSettingsList::StripTrailingColon(LPWSTR psz) {
  if (!psz || !*psz) return;
  const size_t n = WLen(psz);
  if (psz[n - 1] == u':') {
    psz[n - 1] = u'\0';
    return;
  }
  WCHAR szSep[kTitleChars] = {};
  LoadTitle(2709, szSep, kTitleChars);
  if (szSep[0] && psz[n - 1] == szSep[0]) psz[n - 1] = u'\0';
}

void CPanelSettingsList::LoadTitle(UINT uId, LPWSTR pszBuffer, UINT cch) {
  if (!pszBuffer || !cch) return;
  pszBuffer[0] = u'\0';
  if (m_pData) m_pData->GetString(uId, pszBuffer, cch, nullptr, 0);
  pszBuffer[cch - 1] = u'\0';
}

void CPanelSettingsList::CleanTitle(LPWSTR psz) {
  TrimLabelColon(psz);
  StripMnemonicW(psz);
}

float CPanelSettingsList::GetPosterWidth(INT nCount) {
  return zv::uifeat::GetPosterWidth(m_pData, Main(), Setup(), Orientation(), nCount);
}

float CPanelSettingsList::GetPosterHeight(INT nCount) {
  return zv::uifeat::GetPosterHeight(m_pData, Main(), Setup(), Orientation(), nCount);
}

// ---- Row core ------------------------------------------------------------------------------

INT CPanelSettingsList::UpdateTreeListItem(LPCWSTR pszTitle, LPCWSTR pszValue, bool bSelect,
                                           const TreeListNode* pGroup, bool bFinalValue) {
  CTraceScope trace("CPanelDlg::UpdateTreeListItem");
  if (!Ready() || !pszTitle || !pszValue) return 0;
  WCHAR szTitle[kTitleChars] = {}, szValue[kTitleChars] = {};
  BaseDlg::CopyWideString(szTitle, kTitleChars, pszTitle);
  BaseDlg::CopyWideString(szValue, kTitleChars, pszValue);
  CleanTitle(szTitle);
  if (!bFinalValue) CleanTitle(szValue);
  // An empty value is no value: a node whose value is empty is never found
  // again, so storing one would end every later update of the row.
  if (!szValue[0]) {
    DebugPrintW(u"CPanelDlg::UpdateTreeListItem - empty value for: %s\n", szTitle);
    return 0;
  }
  bool bFound = false;
  INT nStored = 0;
  auto inGroup = [&](INT nRow) {
    const TreeListNode* pAbove = FindGroupNodeAbove(nRow);
    return pAbove && WEq(pAbove->szName, pGroup->szName);
  };
  ForEachTop([&](size_t c, TreeListNode* pTop) {
    TreeListNode* p = FindFrom(c, pTop, szTitle, false);
    if (!p) return true;
    bFound = true;
    if (WEq(p->szValue, szValue)) {
      if (bSelect && pGroup) {
        const INT nRow = FindRow(p);
        if (nRow >= 0 && inGroup(nRow)) SelectListItem(nRow);
      }
      return true;
    }
    BaseDlg::CopyWideString(p->szValue, TreeListNode::kTextChars, szValue);
    ++nStored;
    const INT nRow = FindRow(p);
    if (nRow < 0) return true;
    if (bSelect && (!pGroup || inGroup(nRow))) SelectListItem(nRow);
    SendMessageW(m_hList, LVM_REDRAWITEMS, nRow, nRow);
    return true;
  });
  if (!bFound) {
    ++m_nMissedUpdates;
    DebugPrintW(u"CPanelDlg::UpdateTreeListItem - no row: %s\n", szTitle);
  }
  return nStored;
}

void CPanelSettingsList::SelectListItem(INT nItem) {
  if (!Ready()) return;
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = 0;
  SendMessageW(m_hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED;
  SendMessageW(m_hList, LVM_SETITEMSTATE, nItem, reinterpret_cast<LPARAM>(&item));
  SendMessageW(m_hList, LVM_SETHOTITEM, nItem, 0);
}

void CPanelSettingsList::UpdateRowText(UINT uTitleId, LPCWSTR pszValue, bool bSelect, const TreeListNode* pGroup,
                                       bool bFinal) {
  WCHAR szTitle[kTitleChars] = {};
  LoadTitle(uTitleId, szTitle, kTitleChars);
  UpdateTreeListItem(szTitle, pszValue, bSelect, pGroup, bFinal);
}

void CPanelSettingsList::UpdateRowById(UINT uTitleId, UINT uValueId, bool bSelect, const TreeListNode* pGroup) {
  WCHAR szValue[kTitleChars] = {};
  LoadTitle(uValueId, szValue, kTitleChars);
  UpdateRowText(uTitleId, szValue, bSelect, pGroup, false);
}

void CPanelSettingsList::UpdateOnOffRow(UINT uTitleId, bool bOn, const TreeListNode* pGroup) {
  UpdateRowById(uTitleId, bOn ? 561 : 562, pGroup != nullptr, pGroup);
}

void CPanelSettingsList::UpdateNumberRow(UINT uTitleId, LONG lNumber, const TreeListNode* pGroup) {
  UpdateRowText(uTitleId, zv::Utf8ToUtf16(std::to_string(lNumber)).c_str(), pGroup != nullptr, pGroup, false);
}

TreeListNode* CPanelSettingsList::SetRowValueById(TreeListNode* pStart, UINT uTitleId, LPCWSTR pszValue,
                                                  bool bRedraw) {
  if (!pszValue) return nullptr;
  WCHAR szTitle[kTitleChars] = {};
  LoadTitle(uTitleId, szTitle, kTitleChars);
  CleanTitle(szTitle);
  TreeListNode* p = pStart ? CTreeList::FindItem(pStart, szTitle, true) : FindFrom(0, m_pHead, szTitle, true);
  if (!p) return nullptr;
  BaseDlg::CopyWideString(p->szValue, TreeListNode::kTextChars, pszValue);
  if (bRedraw) {
    const INT nRow = FindRow(p);
    if (nRow >= 0) SendMessageW(m_hList, LVM_REDRAWITEMS, nRow, nRow);
  }
  return p;
}

void CPanelSettingsList::HideRowById(TreeListNode* pStart, UINT uTitleId) {
  WCHAR szTitle[kTitleChars] = {};
  LoadTitle(uTitleId, szTitle, kTitleChars);
  CleanTitle(szTitle);
  TreeListNode* p = pStart ? CTreeList::FindItem(pStart, szTitle, true) : FindFrom(0, m_pHead, szTitle, true);
  if (p) p->bHidden = 1;
}

void CPanelSettingsList::ShowRow6141() {
  if (!m_hList) return;
  WCHAR szA[kTitleChars] = {}, szB[kTitleChars] = {};
  LoadTitle(6122, szA, kTitleChars);
  LoadTitle(6141, szB, kTitleChars);
  CleanTitle(szA);
  CleanTitle(szB);
  ForEachTop([&](size_t c, TreeListNode* pTop) {
    TreeListNode* pB = FindFrom(c, pTop, szB, true);
    if (!pB) return true;
    TreeListNode* pA = FindFrom(c, pTop, szA, true);
    const INT nA = FindRow(pA);
    if (nA < 0 || !pB->bHidden) return true;
    pB->bHidden = 0;
    InsertRow(pB, nA + 1);
    // B goes directly behind A when it is on A's chain after it: it is taken
    // out of its place first, so that no node is lost or linked twice. A B
    // elsewhere keeps its place in the tree.
    for (TreeListNode* q = pA; q->pNext; q = q->pNext)
      if (q->pNext == pB) {
        if (q != pA) {
          q->pNext = pB->pNext;
          pB->pNext = pA->pNext;
          pA->pNext = pB;
        }
        break;
      }
    return true;
  });
}

void CPanelSettingsList::HideRow6141() {
  if (!m_hList) return;
  WCHAR szB[kTitleChars] = {};
  LoadTitle(6141, szB, kTitleChars);
  CleanTitle(szB);
  ForEachTop([&](size_t c, TreeListNode* pTop) {
    TreeListNode* pB = FindFrom(c, pTop, szB, true);
    if (!pB) return true;
    const INT n = FindRow(pB);
    if (n >= 0 && !pB->bHidden) {
      SendMessageW(m_hList, LVM_DELETEITEM, n, 0);
      pB->bHidden = 1;
    }
    return true;
  });
}

}  // namespace zv::uifeat
