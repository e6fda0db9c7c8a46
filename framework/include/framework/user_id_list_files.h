// The user-ID list's files: the comma-separated file ("User ID:") and the
// binary file of fixed-width records ("MGMTCODE" header), both ways. An
// export writes the whole list in list order; an import answers 0 (read), 1
// (cannot be opened or refused) or 2 (count out of range) and gives the
// entries only on 0. Both forms carry the passwords as typed (the list's
// entries hold them in memory in clear); the stored printer values of the
// list keep them in stored form (user_id_list.h).
//
// Files are outside input: lines and fields are checked against their
// limits before they are taken, counts are bounded by the capacity and a
// count never sizes an allocation before its bytes are there.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "framework/user_id_list.h"
#include "platform/types.h"

inline constexpr INT kUserIDFileRead = 0;
inline constexpr INT kUserIDFileInvalid = 1;
inline constexpr INT kUserIDFileCountOutOfRange = 2;

// The list's limits: capacity (the model's wManageListMax, 0 meaning 100),
// login-ID type (wUserLoginIDType: 0 digits, 1 ASCII) and the longest ID
// (wUserLoginIDMaxLen, 0 for the type's 16 or 64).
struct UserIDFileLimits {
  INT nCapacity = 100;
  WORD wType = 0;
  WORD wMaxLength = 0;
  // The longest user ID of the type and limit.
  size_t MaxIDBytes() const { return wMaxLength ? wMaxLength : (wType == 1 ? 64 : 16); }
  // A reader's own rules in place of the type's (the administrator dialog's
  // login check): the characters an imported ID or password may hold, and
  // the longest ID, password and user name in bytes (0: the type's).
  std::function<bool(const std::string&)> isAllowed;
  size_t cbMaxID = 0;
  size_t cbMaxPassword = 0;
  size_t cbMaxUserName = 0;
  // A binary file's negative count is a count out of range (2), not an
  // invalid file (1).
  bool bNegativeCountOutOfRange = false;
};

class UserIDListFile {
 public:
  // Lines 1 and 2: the driver's name and UI string 2001, written in the
  // code page given (0: ANSI).
  struct Heading {
    std::u16string driverName;
    std::u16string text2001;
    UINT uCodePage = 0;
  };
  static bool Write(LPCWSTR pszPath, const Heading& heading, const std::vector<UserIDEntry>& list);
  static INT Read(LPCWSTR pszPath, const UserIDFileLimits& limits, std::vector<UserIDEntry>* pList);
  // The writer and the reader on bytes in memory.
  static std::string Format(const Heading& heading, const std::vector<UserIDEntry>& list);
  static INT Parse(const BYTE* pData, size_t cbData, const UserIDFileLimits& limits, std::vector<UserIDEntry>* pList);
  // The characters an imported user ID or password may hold: digits (type
  // 0), the bytes 0x01 to 0x7E (type 1), none for another type.
  static bool IsImportableText(const std::string& text, WORD wType);
};

class UserIDBinaryFile {
 public:
  // The user-name field is 128 bytes in the list dialog's files and 21 in
  // the administrator dialog's variant.
  struct Form {
    UserIDFileLimits limits;
    size_t cbUserName = 128;
  };
  static constexpr size_t kHeaderSize = 20;
  static constexpr size_t kPasswordField = 64;
  static bool Write(LPCWSTR pszPath, const Form& form, const std::vector<UserIDEntry>& list);
  static INT Read(LPCWSTR pszPath, const Form& form, std::vector<UserIDEntry>* pList);
  static std::string Format(const Form& form, const std::vector<UserIDEntry>& list);
  static INT Parse(const BYTE* pData, size_t cbData, const Form& form, std::vector<UserIDEntry>* pList);
};
