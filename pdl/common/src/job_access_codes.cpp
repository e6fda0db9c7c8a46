// The access codes of stored and private jobs, read for every writer that
// sends them (the PJL job lines and the PostScript header): the one-shot
// code entered at print time, the remembered code and the default code.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "pdl/pdl_init.h"
#include "platform/settings.h"
#include "platform/testpoint.h"
#include "ticket_lines.h"

namespace {

using ticket::LineView;

// The setting that holds the default access code, and its default.
constexpr char kDefaultAccessCodeSetting[] = "DefaultAccessCode";
constexpr char kDefaultAccessCode[] = "7391";

constexpr size_t kLongCodeBytes = 33;   // up to 32 characters and the terminator
constexpr size_t kShortCodeBytes = 5;   // four digits and the terminator

std::string DefaultCode() {
  const std::optional<std::string> value = zv::settings::Get(kDefaultAccessCodeSetting);
  if (value && value->size() == 4 &&
      std::all_of(value->begin(), value->end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return *value;
  return kDefaultAccessCode;
}

// The one-shot code: read, deleted, then checked. The code field of the
// print-time prompt's hand-over list arrives in its stored form; other
// values are the clear code. Nothing when the value is missing, too long
// for its code or holds a control byte.
std::optional<std::string> OneShotCode(CPDLInit& self, const char* pszName, bool bLong, CApiPrintJob* pJob,
                                       CApiPrinterData* pData) {
  std::optional<std::vector<BYTE>> value = ticket::ReadUserValue(self, pszName, pJob);
  if (!value) return std::nullopt;
  if (!self.DeleteUserReg(pszName, pJob) && pData) pData->DeleteUserReg(pszName);
  std::optional<std::string> code;
  const size_t cbCode = bLong ? kLongCodeBytes : kShortCodeBytes;
  if (value->size() <= cbCode && IsStoredForm(value->data(), static_cast<int>(value->size()))) {
    char text[kLongCodeBytes] = {};
    if (ReadStoredPassword(value->data(), static_cast<int>(value->size()), text, cbCode) >= 0 &&
        !ticket::HasControlByte(text))
      code = text;
    WipeSecret(text, sizeof text);
  } else if (bLong) {
    const std::string text = ticket::FieldText(value->data(), value->size());
    if (value->size() <= kLongCodeBytes && text.size() < kLongCodeBytes && !ticket::HasControlByte(text)) code = text;
  } else if (value->size() <= kShortCodeBytes) {
    BYTE in[kShortCodeBytes] = {};
    std::memcpy(in, value->data(), value->size());
    char digits[kShortCodeBytes] = {};
    CPDLInit::NormalizeDigits(digits, in, 4);
    code = digits;
    WipeSecret(in, sizeof in);
    WipeSecret(digits, sizeof digits);
  }
  WipeSecret(value->data(), value->size());
  return code;
}

// The remembered code, stored form or older clear text. Nothing when the
// value is missing, too long for its code or holds a control byte, and
// *pbNoBuffer set as well when no buffer could be had to read it into.
std::optional<std::string> RememberedCode(CPDLInit& self, const char* pszName, bool bLong, CApiPrintJob* pJob,
                                          bool* pbNoBuffer) {
  DWORD cb = 0;
  if (!self.GetJobAccountID(pszName, nullptr, &cb, pJob) || cb == 0) return std::nullopt;
  std::optional<std::vector<BYTE>> value;
  try {
    zv::testpoint::Reach(CPDLInit::kStoredCodeBufferPoint);
    value = ticket::ReadUserValue(self, pszName, pJob);
  } catch (const std::bad_alloc&) {
    *pbNoBuffer = true;
    return std::nullopt;
  }
  if (!value) return std::nullopt;
  const size_t cbCode = bLong ? kLongCodeBytes : kShortCodeBytes;
  std::optional<std::string> code;
  if (value->size() <= cbCode) {
    char text[kLongCodeBytes] = {};
    if (ReadStoredPassword(value->data(), static_cast<int>(value->size()), text, cbCode) >= 0 &&
        !ticket::HasControlByte(text))
      code = text;
    WipeSecret(text, sizeof text);
  }
  WipeSecret(value->data(), value->size());
  return code;
}

}  // namespace

std::string CPDLInit::DefaultAccessCode() { return DefaultCode(); }

bool CPDLInit::GetJobAccessCode(CApiPrintJob* pJob, bool bStore, char* pszOut, bool bDefaultWhenNone) {
  if (!pszOut) return true;
  std::memset(pszOut, 0, kAccessCodeSize);
  const LineView v(pJob);
  if (!v.Ready()) return true;
  const bool bLong = v.words.Has(model_header::kJobStorageAlphaNumeric);
  const bool bAsk = bStore ? (v.pMain->wPrintNotify & 4u) != 0 : (v.pMain->wAskJobId & 1u) != 0;
  std::optional<std::string> code;
  if (bAsk) code = OneShotCode(*this, bStore ? "ZvJobStorageAccessCode" : "ZvPrivatePrintAccessCode", bLong, pJob, v.pData);
  bool bNoBuffer = false;
  if (!code) code = RememberedCode(*this, bStore ? "JobJStorageId" : "JobPPId", bLong, pJob, &bNoBuffer);
  if (bNoBuffer) return false;
  if (!code && (bAsk || !bStore || bDefaultWhenNone)) code = DefaultAccessCode();
  if (code) {
    CopyText(pszOut, kAccessCodeSize, code->c_str());
    WipeSecret(code->data(), code->size());
  }
  return true;
}

