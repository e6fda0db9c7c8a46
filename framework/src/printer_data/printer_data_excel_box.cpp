// CPrinterData: the custom box kept for jobs printed from the spreadsheet
// program.
//
// The pair is kept beside the general custom box, in the same form:
// "ExcelCustomBoxNumber" (REG_DWORD, the 16-bit number zero-extended) and
// "ExcelCustomBoxPassword" (REG_BINARY, the stored form of the password over
// 17 bytes: at most 16 characters and the end mark). A printer reached
// through a server, and a process that is a client of the shared printer,
// keep the pair in the per-user key (read from the printer data while the
// per-user key holds neither value); any other process on a local printer
// keeps it in the printer data. The password never reaches debug output.
#include <cstring>
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "platform/registry.h"

namespace {

constexpr char kNumberValue[] = "ExcelCustomBoxNumber";
constexpr char kPasswordValue[] = "ExcelCustomBoxPassword";
constexpr int kPasswordWidth = 17;
constexpr size_t kPasswordChars = kPasswordWidth - 1;

bool IsName(LPCSTR psz, const char* pszName) { return psz && std::strcmp(psz, pszName) == 0; }

enum class Store { kPrinterData, kUserFirst };

// The store of a value pair: per-user for a printer reached through a
// server (bServer) or a client process, else the printer data.
struct Place {
  bool bServerPrinter;
  bool bClient;
  Store Writes() const { return bServerPrinter || bClient ? Store::kUserFirst : Store::kPrinterData; }
};

Place PlaceOf(CPrinterData& pd) {
  Place place{};
  place.bServerPrinter = !pd.IsLocalConnection();
  place.bClient = !place.bServerPrinter && pd.IsThisClient();
  return place;
}

DWORD UserSize(CPrinterData& pd, LPCSTR pszName) {
  DWORD cb = 0;
  if (!pd.GetUserReg(pszName, nullptr, &cb)) cb = 0;
  return cb;
}

DWORD PrinterSize(CPrinterData& pd, LPCSTR pszName) {
  DWORD cb = 0;
  pd.GetPrinterRegData(pszName, nullptr, &cb);
  return cb;
}

void LogPair(const char* pszWhere) {
  DebugPrint("CPrinterData::GetCustomBoxInfo() dwBoxNumberData - %s\n", pszWhere);
  DebugPrint("CPrinterData::GetCustomBoxInfo() dwBoxPasswordData - %s\n", pszWhere);
}

// Reads at most cbBuffer bytes of a value into a zero-filled buffer: from
// the per-user key first when bUserFirst, then from the printer data.
bool ReadValue(CPrinterData& pd, bool bUserFirst, LPCSTR pszName, BYTE* pBuffer, DWORD cbBuffer) {
  auto readFrom = [&](bool bUser) {
    DWORD cb = bUser ? UserSize(pd, pszName) : PrinterSize(pd, pszName);
    if (cb == 0) return false;
    std::unique_ptr<BYTE[]> pValue(new (std::nothrow) BYTE[cb]());
    if (!pValue) return false;
    DWORD cbRead = cb;
    const bool bRead =
        bUser ? pd.GetUserReg(pszName, pValue.get(), &cbRead) : pd.GetPrinterRegData(pszName, pValue.get(), &cbRead);
    if (bRead) {
      std::memset(pBuffer, 0, cbBuffer);
      std::memcpy(pBuffer, pValue.get(), cbRead < cbBuffer ? cbRead : cbBuffer);
    }
    WipeSecret(pValue.get(), cb);
    return bRead;
  };
  return (bUserFirst && readFrom(true)) || readFrom(false);
}

}  // namespace

bool CPrinterData::GetCustomBoxInfoExcel(LPCSTR pszNumberValueName, LPCSTR pszPasswordValueName, WORD* pwBoxNumber,
                                         LPSTR pszBoxPassword) {
  ZV_TRACE_SCOPE("CPrinterData::GetCustomBoxInfo()");
  const Place place = PlaceOf(*this);

  DWORD cbNumber = 0, cbPassword = 0;
  if (place.bServerPrinter) {
    cbNumber = UserSize(*this, kNumberValue);
    cbPassword = UserSize(*this, kPasswordValue);
    if (cbNumber || cbPassword) {
      LogPair("Client User Reg");
    } else {
      LogPair("Client Printer Reg");
      cbNumber = PrinterSize(*this, kNumberValue);
      cbPassword = PrinterSize(*this, kPasswordValue);
    }
  } else if (place.bClient) {
    LogPair("Server User Reg");
    cbNumber = UserSize(*this, kNumberValue);
    cbPassword = UserSize(*this, kPasswordValue);
    if (!cbNumber && !cbPassword) {
      LogPair("Server Printer Reg");
      cbNumber = PrinterSize(*this, kNumberValue);
      cbPassword = PrinterSize(*this, kPasswordValue);
    }
  } else {
    LogPair("Server Printer Reg");
    cbNumber = PrinterSize(*this, kNumberValue);
    cbPassword = PrinterSize(*this, kPasswordValue);
  }

  if (!IsName(pszNumberValueName, kNumberValue) || !IsName(pszPasswordValueName, kPasswordValue) || cbNumber == 0 ||
      !pwBoxNumber || !pszBoxPassword)
    return false;

  const bool bUserFirst = place.Writes() == Store::kUserFirst;
  DWORD dwNumber = 0;
  if (!ReadValue(*this, bUserFirst, kNumberValue, reinterpret_cast<BYTE*>(&dwNumber), sizeof(dwNumber)))
    return false;
  *pwBoxNumber = LOWORD(dwNumber);

  if (cbPassword != 0) {
    BYTE field[kPasswordWidth] = {};
    if (ReadValue(*this, bUserFirst, kPasswordValue, field, sizeof(field))) {
      // The deciphered text of a field in stored form, otherwise the clear
      // text of earlier versions, at most 16 characters.
      char szText[kPasswordWidth + 1] = {};
      ReadStoredPassword(field, kPasswordWidth, szText, sizeof(szText));
      szText[kPasswordChars] = '\0';
      std::memcpy(pszBoxPassword, szText, std::strlen(szText) + 1);
      WipeSecret(szText, sizeof(szText));
    }
    WipeSecret(field, sizeof(field));
  }
  DebugPrint("CPrinterData::GetCustomBoxInfo() - *pBoxNumber=%d\n", static_cast<int>(*pwBoxNumber));
  return true;
}

bool CPrinterData::SetCustomBoxInfoExcel(LPCSTR pszValueName, WORD wBoxNumber, LPCSTR pszBoxPassword) {
  ZV_TRACE_SCOPE("CPrinterData::SetCustomBoxInfoExcel()");
  const bool bNumber = IsName(pszValueName, kNumberValue);
  const bool bPassword = IsName(pszValueName, kPasswordValue);
  if (!bNumber && !bPassword) return true;
  const bool bUser = PlaceOf(*this).Writes() == Store::kUserFirst;

  if (bNumber) {
    const DWORD dwNumber = wBoxNumber;
    const bool bWritten = bUser ? SetUserReg(kNumberValue, &dwNumber, REG_DWORD, sizeof(dwNumber))
                                : SetPrinterRegData(kNumberValue, REG_DWORD, &dwNumber, sizeof(dwNumber));
    if (!bWritten) {
      DebugPrint(bUser ? "CPrinterData::SetCustomBoxInfo() - SetUserReg(REG_CUSTOM_BOX_NUMBER) failed!\n"
                       : "CPrinterData::SetCustomBoxInfo() - SetPrinterRegData(REG_CUSTOM_BOX_NUMBER) failed!\n");
      return false;
    }
    return true;
  }

  // A password that leaves no room for the end mark is refused.
  const char* pszText = pszBoxPassword ? pszBoxPassword : "";
  if (strnlen(pszText, kPasswordChars + 1) > kPasswordChars) return false;
  BYTE field[kPasswordWidth] = {};
  if (!WriteStoredPassword(field, kPasswordWidth, pszText)) return false;
  const bool bWritten = bUser ? SetUserReg(kPasswordValue, field, REG_BINARY, sizeof(field))
                              : SetPrinterRegData(kPasswordValue, REG_BINARY, field, sizeof(field));
  WipeSecret(field, sizeof(field));
  if (!bWritten) {
    DebugPrint(bUser ? "CPrinterData::SetCustomBoxInfo() - SetUserReg(REG_CUSTOM_BOX_PASSWORD) failed!\n"
                     : "CPrinterData::SetCustomBoxInfo() - SetPrinterRegData(REG_CUSTOM_BOX_PASSWORD) failed!\n");
    return false;
  }
  return true;
}

bool CPrinterData::HasCustomBoxInfo() {
  ZV_TRACE_SCOPE("CPrinterData::HasCustomBoxInfo()");
  const Place place = PlaceOf(*this);
  DWORD cbNumber = 0, cbPassword = 0;
  if (place.bServerPrinter) {
    cbNumber = UserSize(*this, kNumberValue);
    cbPassword = UserSize(*this, kPasswordValue);
  } else if (place.bClient) {
    LogPair("Server User Reg");
    cbNumber = UserSize(*this, kNumberValue);
    cbPassword = UserSize(*this, kPasswordValue);
    if (!cbNumber && !cbPassword) {
      LogPair("Server Printer Reg");
      cbNumber = PrinterSize(*this, kNumberValue);
      cbPassword = PrinterSize(*this, kPasswordValue);
    }
  } else {
    cbNumber = PrinterSize(*this, kNumberValue);
    cbPassword = PrinterSize(*this, kPasswordValue);
  }
  return cbNumber != 0 && cbPassword != 0;
}

bool CPrinterData::ClearCustomBoxInfoExcel() {
  ZV_TRACE_SCOPE("CPrinterData::ClearCustomBoxInfoExcel()");
  const bool bUser = PlaceOf(*this).Writes() == Store::kUserFirst;
  for (const char* pszName : {kNumberValue, kPasswordValue}) {
    if (bUser)
      DeleteUserReg(pszName);
    else
      DeletePrinterRegData(pszName);
  }
  return true;
}
