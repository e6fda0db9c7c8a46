// Arbitrary tree-view messages, keys and clicks: items under any parent,
// texts, states, callbacks, expansion, selection, sorting, label editing
// and image lists in any order, with a parent that answers from the input
// and deletes items while notified. Nothing crashes, and every item handle
// the tree answers is one it still holds.
//
// The parent window and the image list are made once per process; each
// input gets a tree view of its own. A paint step paints at once the first
// time in an input and while a label is being edited; other ones only
// invalidate the tree, which is painted once more when the input ends: an
// input pays for a few paints, not one for every paint step, and still has
// its tree painted in the state it ends in.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "item_view_fuzz.h"
#include "platform/commctrl.h"
#include "platform/winuser.h"

namespace {

using zvfuzz::Input;

Input* g_in = nullptr;
HWND g_tv = nullptr;
int g_depth = 0;
// Handles the tree gave out; some are stale by the time they are used.
std::vector<HTREEITEM> g_items;

HTREEITEM Pick(Input& in) {
  const int k = in.Small(static_cast<int>(g_items.size()) + 3);
  if (k == 0) return nullptr;
  if (k == 1) return TVI_ROOT;
  if (k == 2) return reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(in.Byte()) << 4);
  return g_items[static_cast<size_t>(k - 3)];
}

// An answer that names an item must name one the tree holds.
void CheckHeld(HTREEITEM h) {
  if (!h) return;
  TVITEMW it{};
  it.mask = TVIF_PARAM;
  it.hItem = h;
  if (!SendMessageW(g_tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) abort();
}

LRESULT Parent(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_NOTIFY || !g_in) return DefWindowProcW(h, m, w, l);
  auto* hdr = reinterpret_cast<NMHDR*>(l);
  const uint8_t b = g_in->Byte();
  if (hdr->code == TVN_GETDISPINFOW) {
    auto* di = reinterpret_cast<NMTVDISPINFOW*>(l);
    zvfuzz::AnswerText(*g_in, di->item, TVIF_TEXT);
    if (di->item.mask & TVIF_IMAGE) di->item.iImage = g_in->Small(4) - 1;
    if (di->item.mask & TVIF_SELECTEDIMAGE) di->item.iSelectedImage = g_in->Small(4) - 1;
    if (di->item.mask & TVIF_CHILDREN) di->item.cChildren = g_in->Small(2);
    if (b & 1) di->item.mask |= TVIF_DI_SETITEM;
  }
  // Now and then the parent changes the tree while it is told of it.
  if ((b & 0xF0) == 0xF0 && g_depth < 3) {
    ++g_depth;
    if (b & 1) {
      TVINSERTSTRUCTW in{};
      in.hParent = Pick(*g_in);
      in.hInsertAfter = (b & 2) ? TVI_SORT : TVI_FIRST;
      in.item.mask = TVIF_TEXT;
      in.item.pszText = const_cast<char16_t*>(u"added");
      if (HTREEITEM got = reinterpret_cast<HTREEITEM>(SendMessageW(g_tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in))))
        g_items.push_back(got);
    } else {
      SendMessageW(g_tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Pick(*g_in)));
    }
    --g_depth;
  }
  if (hdr->code == NM_CUSTOMDRAW) return (b & 2) ? CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT : 0;
  return (b & 0x0C) == 0x0C;  // refusals where a notification can refuse
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = zvfuzz::RegisterParent(u"ZvFuzzTreeParent", Parent);
  if (!registered) abort();
  static const HWND parent = zvfuzz::MakeParent(u"ZvFuzzTreeParent", 200, 160);
  static const HIMAGELIST il = zvfuzz::ThreeImages();
  if (!parent || !il) abort();
  Input in{data, size};
  const DWORD style = (static_cast<DWORD>(in.Byte()) | (static_cast<DWORD>(in.Byte()) << 8)) &
                      (TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_DISABLEDRAGDROP |
                       TVS_SHOWSELALWAYS | TVS_CHECKBOXES | TVS_FULLROWSELECT | TVS_NONEVENHEIGHT);
  g_tv = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 160, parent, nullptr, nullptr,
                         nullptr);
  if (!g_tv) abort();
  g_in = &in;
  g_items.clear();
  bool painted = false;       // a paint step has painted in this input
  bool paintPending = false;  // invalidated since, painted at the end
  for (int step = 0; step < 200 && in.n; ++step) {
    const uint8_t op = in.Byte();
    switch (op % 24) {
      case 0:
      case 1:
      case 2: {
        const std::u16string t = in.Text();
        TVINSERTSTRUCTW is{};
        is.hParent = Pick(in);
        static const HTREEITEM afters[] = {TVI_FIRST, TVI_LAST, TVI_SORT, nullptr};
        const int a = in.Small(5);
        is.hInsertAfter = a < 4 ? afters[a] : Pick(in);
        is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM |
                       ((op & 0x80) ? TVIF_CHILDREN : 0u);
        is.item.pszText = (op & 0x20) ? LPSTR_TEXTCALLBACKW : const_cast<char16_t*>(t.c_str());
        is.item.iImage = (op & 0x40) ? I_IMAGECALLBACK : in.Small(4);
        is.item.iSelectedImage = in.Small(4) - 1;
        is.item.cChildren = in.Small(3) - 1;
        is.item.state = static_cast<UINT>(in.Byte() << 8 | in.Byte());
        is.item.stateMask = 0xFFFF;
        is.item.lParam = in.Byte();
        HTREEITEM got = reinterpret_cast<HTREEITEM>(SendMessageW(g_tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
        if (got) g_items.push_back(got);
        CheckHeld(got);
        break;
      }
      case 3: {
        char16_t buf[16];
        TVITEMW it{};
        it.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_STATE | TVIF_IMAGE;
        it.hItem = Pick(in);
        it.stateMask = 0xFFFF;
        it.pszText = reinterpret_cast<LPWSTR>(buf);
        it.cchTextMax = in.Small(20) - 2;
        if (SendMessageW(g_tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) && it.cchTextMax > 0 &&
            it.cchTextMax <= 16) {
          size_t n = 0;
          while (n < static_cast<size_t>(it.cchTextMax) && buf[n]) ++n;
          if (n >= static_cast<size_t>(it.cchTextMax)) abort();  // not terminated inside the buffer
        }
        break;
      }
      case 4: {
        const std::u16string t = in.Text();
        TVITEMW it{};
        it.mask = in.Byte() & (TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN | TVIF_IMAGE);
        it.hItem = Pick(in);
        it.pszText = (op & 0x20) ? LPSTR_TEXTCALLBACKW : const_cast<char16_t*>(t.c_str());
        it.state = static_cast<UINT>(in.Byte() << 8 | in.Byte());
        it.stateMask = static_cast<UINT>(in.Byte() << 8 | in.Byte());
        it.cChildren = in.Small(3) - 1;
        it.iImage = in.Small(5) - 1;
        SendMessageW(g_tv, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        break;
      }
      case 5: SendMessageW(g_tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Pick(in))); break;
      case 6: SendMessageW(g_tv, TVM_EXPAND, (in.Byte() & 0x3) | ((op & 0x80) ? TVE_COLLAPSERESET : 0u), reinterpret_cast<LPARAM>(Pick(in))); break;
      case 7: SendMessageW(g_tv, TVM_SELECTITEM, in.Small(11), reinterpret_cast<LPARAM>(Pick(in))); break;
      case 8: CheckHeld(reinterpret_cast<HTREEITEM>(SendMessageW(g_tv, TVM_GETNEXTITEM, in.Small(12), reinterpret_cast<LPARAM>(Pick(in))))); break;
      case 9: SendMessageW(g_tv, TVM_SORTCHILDREN, op & 0x20, reinterpret_cast<LPARAM>(Pick(in))); break;
      case 10: SendMessageW(g_tv, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(Pick(in))); break;
      case 11: {
        TVHITTESTINFO ht{};
        ht.pt = POINT{in.Small(215) - 5, in.Small(180) - 5};
        CheckHeld(reinterpret_cast<HTREEITEM>(SendMessageW(g_tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht))));
        break;
      }
      case 12: {
        HWND e = reinterpret_cast<HWND>(SendMessageW(g_tv, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(Pick(in))));
        if (e && (op & 0x20)) SendMessageW(e, WM_KEYDOWN, (op & 0x40) ? VK_RETURN : VK_ESCAPE, 0);
        if (op & 0x80) SendMessageW(g_tv, TVM_ENDEDITLABELNOW, op & 0x40, 0);
        break;
      }
      case 13:
      case 14: {
        static const UINT keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT,
                                    VK_SPACE, VK_F2, VK_RETURN, VK_ESCAPE, VK_ADD, VK_SUBTRACT, VK_MULTIPLY, 'A'};
        zvfuzz::SendKey(in, g_tv, keys);
        break;
      }
      case 15:
      case 16: zvfuzz::SendMouse(in, g_tv, op, 210, 170); break;
      case 17: SendMessageW(g_tv, TVM_SETINDENT, static_cast<WPARAM>(in.Small(60)), 0); break;
      case 18: SendMessageW(g_tv, TVM_SETITEMHEIGHT, static_cast<WPARAM>(in.Small(40) - 1), 0); break;
      case 19: {
        RECT r{};
        HTREEITEM h = Pick(in);
        std::memcpy(&r, &h, sizeof(h));
        SendMessageW(g_tv, TVM_GETITEMRECT, op & 0x20, reinterpret_cast<LPARAM>(&r));
        break;
      }
      case 20:
        SendMessageW(g_tv, TVM_SETIMAGELIST, (op & 0x40) ? TVSIL_STATE : TVSIL_NORMAL,
                     (op & 0x20) ? reinterpret_cast<LPARAM>(il) : 0);
        break;
      case 21:
        SetWindowLongPtrW(g_tv, GWL_STYLE, static_cast<LONG_PTR>(WS_CHILD | WS_VISIBLE | (in.Byte() << 8 | in.Byte())));
        break;
      default:
        InvalidateRect(g_tv, nullptr, TRUE);
        // A label being edited is painted while it is open.
        if (painted && !SendMessageW(g_tv, TVM_GETEDITCONTROL, 0, 0)) {
          paintPending = true;
        } else {
          UpdateWindow(parent);
          painted = true;
          paintPending = false;
        }
        break;
    }
  }
  // The parent's notifications may still read the input and change the
  // tree while it paints.
  if (paintPending) UpdateWindow(parent);
  // The tree view never destroys image lists it was given: the one list
  // serves every input.
  DestroyWindow(g_tv);
  g_in = nullptr;
  g_tv = nullptr;
  g_items.clear();
  return 0;
}
