// What the tests of the user-ID list views share: entries stored into and
// read from the printer data, the edit dialog filled by a script step, and
// a click on a list view's column header.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/printer_data_api.h"
#include "framework/user_id_list.h"
#include "modal_script.h"
#include "platform/commctrl_header.h"
#include "platform/commctrl_listview.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace admintest {

struct UserIDTestEntry {
  std::string id, password, user;
  bool operator==(const UserIDTestEntry&) const = default;
};

inline std::vector<UserIDTestEntry> UserIDsOf(const CUserIDList& list) {
  std::vector<UserIDTestEntry> out;
  for (int i = 0; i < list.GetCount(); ++i) {
    const UserIDEntry* e = list.GetAt(i);
    out.push_back({e->szUserID, reinterpret_cast<const char*>(e->szPassword), e->szUserName});
  }
  return out;
}

// The entries stored as the printer's list (an empty list stores nothing),
// and the sort info when it is not negative.
inline void StoreUserIDs(CApiPrinterData* pd, const std::vector<UserIDTestEntry>& entries, int sort = -1) {
  CUserIDList list;
  for (const UserIDTestEntry& e : entries) {
    UserIDEntry r{};
    std::memcpy(r.szUserID, e.id.data(), e.id.size());
    std::memcpy(r.szPassword, e.password.data(), e.password.size());
    std::memcpy(r.szUserName, e.user.data(), e.user.size());
    ASSERT_TRUE(list.AddEntry(&r));
  }
  if (!entries.empty()) {
    ASSERT_TRUE(list.SaveList(pd, nullptr));
  }
  if (sort >= 0) {
    ASSERT_TRUE(list.SetSortInfo(pd, static_cast<DWORD>(sort)));
  }
}

inline std::vector<UserIDTestEntry> StoredUserIDs(CApiPrinterData* pd) {
  CUserIDList list;
  return list.LoadList(pd) ? UserIDsOf(list) : std::vector<UserIDTestEntry>{};
}

// The edit dialog filled and closed with OK, or cancelled (null id).
inline zvtest::ModalScript::Step FillUserIDEdit(const char16_t* id, const char16_t* password = u"",
                                               const char16_t* user = u"") {
  return [=](HWND h) {
    if (!id) {
      zv::ui::Click(GetDlgItem(h, IDCANCEL));
      return;
    }
    SetDlgItemTextW(h, 1508, id);
    SetDlgItemTextW(h, 1061, password);
    SetDlgItemTextW(h, 1509, user);
    zv::ui::Click(GetDlgItem(h, IDOK));
  };
}

inline void ClickListHeader(HWND list, int column) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT rc{};
  SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&rc));
  zv::ui::Click(header, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

}  // namespace admintest
