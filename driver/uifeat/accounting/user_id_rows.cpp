// The user-ID list views' shared rows and helpers (uifeat/user_id_rows.h).
#include "uifeat/user_id_rows.h"

#include <algorithm>
#include <cstring>

#include "framework/password_cipher.h"
#include "framework/ui/dialog_text.h"
#include "framework/user_id_list.h"
#include "platform/commctrl_listview.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"

namespace uifeat {

std::string FieldText(const char* p, size_t cb) { return std::string(p, strnlen(p, cb)); }

void CopyText(char* pDst, size_t cbDst, const std::string& text) {
  if (!pDst || !cbDst) return;
  std::memset(pDst, 0, cbDst);
  std::memcpy(pDst, text.data(), std::min(text.size(), cbDst - 1));
}

std::u16string WideFromUtf8(const std::string& utf8) {
  std::u16string out(utf8.size() + 1, u'\0');
  zv::ui::WidenText(out.data(), out.size(), utf8.c_str(), CP_UTF8, true);
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

std::string Utf8FromWide(LPCWSTR pszText) {
  std::string out(4 * std::char_traits<char16_t>::length(pszText) + 1, '\0');
  zv::ui::NarrowText(out.data(), out.size(), pszText, CP_UTF8, true);
  out.resize(std::strlen(out.c_str()));
  return out;
}

UserIDEditBuffers::~UserIDEditBuffers() { WipeSecret(password, sizeof(password)); }

INT InsertUserIDRow(HWND hList, INT nPosition, const UserIDEntry& entry, UserIDRows* pRows) {
  if (!hList || !pRows) return -1;
  auto row = std::make_unique<UserIDRow>();
  row->id = FieldText(entry.szUserID, sizeof(entry.szUserID));
  row->user = FieldText(entry.szUserName, sizeof(entry.szUserName));
  row->wideId = WideFromUtf8(row->id);
  row->wideUser = WideFromUtf8(row->user);
  row->texts[0] = row->wideId.c_str();
  row->texts[1] = row->wideUser.c_str();
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = nPosition;
  item.pszText = LPSTR_TEXTCALLBACKW;
  item.lParam = reinterpret_cast<LPARAM>(&row->item);
  const LRESULT at = SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (at < 0) return -1;
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
  pRows->push_back(std::move(row));
  return static_cast<INT>(at);
}

const UserIDRow* FindUserIDRow(const UserIDRows& rows, LPARAM lParam) {
  for (const auto& row : rows)
    if (reinterpret_cast<LPARAM>(&row->item) == lParam) return row.get();
  return nullptr;
}

std::string UserIDOfItem(HWND hList, INT nItem, const UserIDRows& rows) {
  if (!hList || nItem < 0) return {};
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  if (!SendMessageW(hList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return {};
  const UserIDRow* row = FindUserIDRow(rows, item.lParam);
  return row ? row->id : std::string();
}

bool IsCsvFileName(LPCWSTR pszPath) {
  const std::u16string path(pszPath);
  const size_t dot = path.find_last_of(u'.');
  const size_t slash = path.find_last_of(u"\\/");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return false;
  return path.substr(dot + 1) == u"csv";
}

bool MayWriteListFile(HWND hOwner, LPCWSTR pszPath, LPCWSTR pszQuestion, LPCWSTR pszTitle, UINT uRtl) {
  HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  CloseHandle(h);
  return MessageBoxW(hOwner, pszQuestion, pszTitle, MB_OKCANCEL | MB_ICONWARNING | uRtl) == IDOK;
}

void MarkListFileReadOnly(LPCWSTR pszPath) {
  const DWORD dwAttributes = GetFileAttributesW(pszPath);
  if (dwAttributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(pszPath, dwAttributes | FILE_ATTRIBUTE_READONLY);
}

}  // namespace uifeat
