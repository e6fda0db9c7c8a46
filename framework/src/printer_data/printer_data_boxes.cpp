// CPrinterData: the custom box values and the short codes kept in stored
// form.
//
// The last box number and box password a user sent a job to are kept as
// "CustomBoxNumber" (REG_DWORD, the number zero-extended) and
// "CustomBoxPassword" (REG_BINARY, the stored form of the password over 17
// bytes: at most 16 characters and the end mark). Where they live:
//   - a printer reached through a server, or a process that is a client of
//     the shared printer: the per-user key; a value missing there is read
//     from the printer data;
//   - any other process on a local printer: the printer data.
// The document settings (pdMain) carry a box number and password of their
// own, which win when an application set them.
//
// Passwords and codes never reach the debug output.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

constexpr char kBoxNumberValue[] = "CustomBoxNumber";
constexpr char kBoxPasswordValue[] = "CustomBoxPassword";

// The stored box password: 16 characters and the end mark.
constexpr int kBoxPasswordWidth = 17;
constexpr size_t kBoxPasswordChars = kBoxPasswordWidth - 1;

// pdMain: the box number (u16) and the box password (17 bytes).
constexpr DWORD kMainBoxNumberOffset = offsetof(PDMAIN, UserBox.wBoxNumber);
constexpr DWORD kMainBoxPasswordOffset = offsetof(PDMAIN, UserBox.szBoxPassword);

// Stored codes: 33 bytes on models with long job codes, else 5 bytes.
constexpr int kLongCodeWidth = 33;
constexpr int kShortCodeWidth = 5;
// The caller's buffer for a stored code holds at least this many bytes.
constexpr size_t kStoredCodeBuffer = 33;

bool IsName(LPCSTR psz, const char* pszName) { return psz && std::strcmp(psz, pszName) == 0; }

// The text of a box password field: the deciphered text of a field in
// stored form, otherwise the clear text of earlier versions, at most 16
// characters. The output takes 17 bytes.
void ReadBoxPassword(const BYTE* pField, LPSTR pszOut) {
  char szText[kBoxPasswordWidth + 1] = {};
  if (ReadStoredPassword(pField, kBoxPasswordWidth, szText, sizeof(szText)) < 0) {
    // A clear text that fills all 17 bytes: its first 16 characters.
    std::memcpy(szText, pField, kBoxPasswordChars);
    szText[kBoxPasswordChars] = '\0';
  }
  szText[kBoxPasswordChars] = '\0';
  std::memcpy(pszOut, szText, kBoxPasswordWidth);
  WipeSecret(szText, sizeof(szText));
}

}  // namespace

// The place of a per-printer value of this Part: the per-user key first for a
// printer reached through a server and for a client process, else the
// printer data.
namespace {

struct ValuePlace {
  bool bServerPrinter;  // the printer is reached through a server
  bool bUserFirst;      // look in (and write to) the per-user key
};

ValuePlace PlaceOf(CPrinterData& pd) {
  ValuePlace place{};
  place.bServerPrinter = !pd.IsLocalConnection();
  place.bUserFirst = place.bServerPrinter || pd.IsThisClient();
  return place;
}

// The size of a value by the location rule; logs where it was found.
DWORD ValueSize(CPrinterData& pd, const ValuePlace& place, LPCSTR pszName, const char* pszWhat) {
  const char* pszSide = place.bServerPrinter ? "Client" : "Server";
  DWORD cb = 0;
  if (place.bUserFirst) {
    pd.GetUserReg(pszName, nullptr, &cb);
    if (cb != 0) {
      DebugPrint("CPrinterData::GetCustomBoxInfo() %s - %s User Reg\n", pszWhat, pszSide);
      return cb;
    }
  }
  cb = 0;
  pd.GetPrinterRegData(pszName, nullptr, &cb);
  DebugPrint("CPrinterData::GetCustomBoxInfo() %s - %s Printer Reg\n", pszWhat, pszSide);
  return cb;
}

// Reads a value of at most cbBuffer bytes by the location rule into a
// zero-filled buffer; a longer value is read in full and cut.
bool ReadValue(CPrinterData& pd, const ValuePlace& place, LPCSTR pszName, BYTE* pBuffer, DWORD cbBuffer) {
  auto readFrom = [&](bool bUser) {
    DWORD cb = 0;
    if (bUser)
      pd.GetUserReg(pszName, nullptr, &cb);
    else
      pd.GetPrinterRegData(pszName, nullptr, &cb);
    if (cb == 0) return false;
    std::unique_ptr<BYTE[]> pValue(new (std::nothrow) BYTE[cb]());
    if (!pValue) return false;
    DWORD cbRead = cb;
    const bool bRead =
        bUser ? pd.GetUserReg(pszName, pValue.get(), &cbRead) : pd.GetPrinterRegData(pszName, pValue.get(), &cbRead);
    if (!bRead) return false;
    std::memset(pBuffer, 0, cbBuffer);
    std::memcpy(pBuffer, pValue.get(), cbRead < cbBuffer ? cbRead : cbBuffer);
    WipeSecret(pValue.get(), cb);
    return true;
  };
  return (place.bUserFirst && readFrom(true)) || readFrom(false);
}

}  // namespace

bool CPrinterData::GetCustomBoxInfo(LPCSTR pszValueName, WORD* pwBoxNumber, LPSTR pszBoxPassword,
                                    BYTE bIgnoreDocument) {
  ZV_TRACE_SCOPE("CPrinterData::GetCustomBoxInfo()");
  const bool bNumber = IsName(pszValueName, kBoxNumberValue);
  const bool bPassword = IsName(pszValueName, kBoxPasswordValue);
  if ((!bNumber && !bPassword) || (bNumber && !pwBoxNumber) || (bPassword && !pszBoxPassword)) return false;
  const ValuePlace place = PlaceOf(*this);

  // Values an application set in the document settings win, except in the
  // shell.
  const bool bShell = zv::Find(std::u16string_view(m_szProcessPath), u"explorer.exe") != std::u16string_view::npos;
  if (!bShell && !bIgnoreDocument) {
    const PrivateBlockHeader* pMain = GetMainPrivateData();
    if (!pMain) return false;
    const BYTE* pBlock = reinterpret_cast<const BYTE*>(pMain);
    WORD wDocNumber = 0;
    if (pMain->dwSize >= kMainBoxNumberOffset + sizeof(WORD))
      std::memcpy(&wDocNumber, pBlock + kMainBoxNumberOffset, sizeof(wDocNumber));
    if (wDocNumber != 0) {
      if (bNumber) {
        *pwBoxNumber = wDocNumber;
        return true;
      }
      if (pMain->dwSize >= kMainBoxPasswordOffset + kBoxPasswordWidth) {
        ReadBoxPassword(pBlock + kMainBoxPasswordOffset, pszBoxPassword);
        return true;
      }
    }
  }

  const DWORD cbNumber = ValueSize(*this, place, kBoxNumberValue, "dwBoxNumberData");
  DebugPrint("CPrinterData::GetCustomBoxInfo() - dwBoxNumberData=%d\n", static_cast<int>(cbNumber));
  if (bNumber) {
    DWORD dwNumber = 0;
    if (cbNumber == 0 ||
        !ReadValue(*this, place, kBoxNumberValue, reinterpret_cast<BYTE*>(&dwNumber), sizeof(dwNumber)))
      return false;
    *pwBoxNumber = LOWORD(dwNumber);
    DebugPrint("CPrinterData::GetCustomBoxInfo() - *pBoxNumber=%d\n", static_cast<int>(*pwBoxNumber));
    return true;
  }

  const DWORD cbPassword = ValueSize(*this, place, kBoxPasswordValue, "dwBoxPasswordData");
  DebugPrint("CPrinterData::GetCustomBoxInfo() - dwBoxPasswordData=%d\n", static_cast<int>(cbPassword));
  if (cbNumber == 0) return false;
  if (cbPassword != 0) {
    BYTE field[kBoxPasswordWidth] = {};
    if (ReadValue(*this, place, kBoxPasswordValue, field, sizeof(field))) ReadBoxPassword(field, pszBoxPassword);
    WipeSecret(field, sizeof(field));
  }
  return true;
}

bool CPrinterData::SetCustomBoxInfo(LPCSTR pszValueName, WORD wBoxNumber, LPCSTR pszBoxPassword) {
  ZV_TRACE_SCOPE("CPrinterData::SetCustomBoxInfo()");
  const bool bNumber = IsName(pszValueName, kBoxNumberValue);
  const bool bPassword = IsName(pszValueName, kBoxPasswordValue);
  if (!bNumber && !bPassword) return true;
  const ValuePlace place = PlaceOf(*this);

  if (bNumber) {
    const DWORD dwNumber = wBoxNumber;
    const bool bWritten = place.bUserFirst ? SetUserReg(kBoxNumberValue, &dwNumber, REG_DWORD, sizeof(dwNumber))
                                           : SetPrinterRegData(kBoxNumberValue, REG_DWORD, &dwNumber, sizeof(dwNumber));
    if (!bWritten) {
      DebugPrint(place.bUserFirst
                     ? "CPrinterData::SetCustomBoxInfo() - SetUserReg(REG_CUSTOM_BOX_NUMBER) failed!\n"
                     : "CPrinterData::SetCustomBoxInfo() - SetPrinterRegData(REG_CUSTOM_BOX_NUMBER) failed!\n");
      return false;
    }
    return true;
  }

  // A password that leaves no room for the end mark is refused rather than
  // stored as a field that could never be read.
  const char* pszText = pszBoxPassword ? pszBoxPassword : "";
  if (strnlen(pszText, kBoxPasswordChars + 1) > kBoxPasswordChars) return false;
  BYTE field[kBoxPasswordWidth] = {};
  if (!WriteStoredPassword(field, kBoxPasswordWidth, pszText)) return false;
  const bool bWritten = place.bUserFirst ? SetUserReg(kBoxPasswordValue, field, REG_BINARY, sizeof(field))
                                         : SetPrinterRegData(kBoxPasswordValue, REG_BINARY, field, sizeof(field));
  WipeSecret(field, sizeof(field));
  if (!bWritten) {
    DebugPrint(place.bUserFirst
                   ? "CPrinterData::SetCustomBoxInfo() - SetUserReg(REG_CUSTOM_BOX_PASSWORD) failed!\n"
                   : "CPrinterData::SetCustomBoxInfo() - SetPrinterRegData(REG_CUSTOM_BOX_PASSWORD) failed!\n");
    return false;
  }
  return true;
}

bool CPrinterData::ClearCustomBoxInfo() {
  ZV_TRACE_SCOPE("CPrinterData::ClearCustomBoxInfo()");
  const ValuePlace place = PlaceOf(*this);
  for (const char* pszName : {kBoxNumberValue, kBoxPasswordValue}) {
    if (place.bUserFirst)
      DeleteUserReg(pszName);
    else
      DeletePrinterRegData(pszName);
  }
  return true;
}

bool CPrinterData::GetStoredPassword(LPCSTR pszValueName, LPSTR pszText) {
  ZV_TRACE_SCOPE("CPrinterData::GetStoredPassword()");
  if (!pszValueName || !pszText) return false;
  const ValuePlace place = PlaceOf(*this);

  DWORD cb = 0;
  if (place.bUserFirst) GetUserReg(pszValueName, nullptr, &cb);
  if (cb == 0 && (place.bServerPrinter || !place.bUserFirst)) GetPrinterRegData(pszValueName, nullptr, &cb);
  if (cb == 0) return false;

  const ModelDataRecord* pHeader = GetModelHeader();
  int width = ModelHeader(pHeader).Has(model_header::kLongJobCodes) ? kLongCodeWidth : kShortCodeWidth;
  // A value shorter than the model's field (the 5-byte PIN under a model of
  // long codes) is its own field: the bytes behind it are no part of it.
  if (cb < static_cast<DWORD>(width)) width = static_cast<int>(cb);
  BYTE field[kLongCodeWidth] = {};
  if (!ReadValue(*this, place, pszValueName, field, static_cast<DWORD>(width))) return false;

  char szCode[kStoredCodeBuffer] = {};
  bool bRead = true;
  if (HasNonZeroByte(field, width)) bRead = ReadStoredPassword(field, width, szCode, sizeof(szCode)) >= 0;
  WipeSecret(field, sizeof(field));
  // A code that does not fit the caller's buffer is not cut: it is refused.
  std::memcpy(pszText, szCode, bRead ? std::strlen(szCode) + 1 : 1);
  if (!bRead) pszText[0] = '\0';
  WipeSecret(szCode, sizeof(szCode));
  return bRead;
}
