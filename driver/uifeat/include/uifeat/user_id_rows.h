// What the user-login page and the user-ID list dialog share of their
// user-ID list views: the rows (copies of each entry's login ID and Windows
// user name, shown through the text callback; the password is never
// shown), the edit dialog's buffers, the UTF-8 text helpers and the list
// files' extension and export steps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/dialog_helpers.h"
#include "platform/types.h"

struct UserIDEntry;

namespace uifeat {

struct UserIDRow {
  std::string id;
  std::string user;
  std::u16string wideId;
  std::u16string wideUser;
  LPCWSTR texts[2] = {};
  zv::ui::ListViewItemTexts item{2, texts};
};
using UserIDRows = std::vector<std::unique_ptr<UserIDRow>>;

// A row for the entry at nPosition (its texts by callback, its lParam the
// row's item texts); the row is kept in pRows. The position it took, or -1.
INT InsertUserIDRow(HWND hList, INT nPosition, const UserIDEntry& entry, UserIDRows* pRows);
// The row whose item texts the list item's lParam names, or null.
const UserIDRow* FindUserIDRow(const UserIDRows& rows, LPARAM lParam);
// The login ID of the list item's row ("" when there is none).
std::string UserIDOfItem(HWND hList, INT nItem, const UserIDRows& rows);

// The text of a fixed field up to its first NUL; a text into a field, cut
// to fit and ended; UTF-8 to UTF-16 and back.
std::string FieldText(const char* p, size_t cb);
void CopyText(char* pDst, size_t cbDst, const std::string& text);
std::u16string WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(LPCWSTR pszText);

// The user-ID edit dialog's buffers; the password is wiped when they go.
struct UserIDEditBuffers {
  char id[643] = {};
  char password[129] = {};
  char user[129] = {};
  UserIDEditBuffers() = default;
  UserIDEditBuffers(const UserIDEditBuffers&) = delete;
  UserIDEditBuffers& operator=(const UserIDEditBuffers&) = delete;
  ~UserIDEditBuffers();
};

// Whether the file name's extension (after the last dot) is exactly "csv".
bool IsCsvFileName(LPCWSTR pszPath);
// Before an export: true when the file does not exist or the user lets it
// be replaced (pszQuestion under pszTitle, OK and Cancel).
bool MayWriteListFile(HWND hOwner, LPCWSTR pszPath, LPCWSTR pszQuestion, LPCWSTR pszTitle, UINT uRtl);
// After an export: the file made read-only.
void MarkListFileReadOnly(LPCWSTR pszPath);

}  // namespace uifeat
