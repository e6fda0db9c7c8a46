// The user-ID list's files (framework/user_id_list_files.h).
#include "framework/user_id_list_files.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "framework/manage_code_list.h"
#include "framework/password_cipher.h"
#include "platform/fs.h"
#include "platform/strings.h"

namespace {

constexpr char kMagic[] = "MGMTCODE";
constexpr size_t kCountOffset = 16;
constexpr size_t kHeaderLineBytes = 255;  // with its CR LF
constexpr size_t kRowBytes = 639;
constexpr size_t kFieldMaxBytes = 128;
constexpr char kCountLabel[] = "User ID:";

std::string Narrow(const std::u16string& text, UINT uCodePage) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(uCodePage ? uCodePage : CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(uCodePage ? uCodePage : CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

// A text field of the entry: up to its first zero within the field.
std::string FieldText(const void* p, size_t cb) {
  const char* s = static_cast<const char*>(p);
  return std::string(s, strnlen(s, cb));
}

void Quote(std::string* out, const std::string& value) {
  *out += "\"'";
  for (char c : value) {
    *out += c;
    if (c == '"') *out += '"';
  }
  *out += '"';
}

// Lines ending in CR LF, read as ReadFileLine reads them: a line that does
// not end in CR LF before the end, or does not fit its buffer, is missing.
class LineReader {
 public:
  LineReader(const BYTE* p, size_t cb) : m_p(reinterpret_cast<const char*>(p)), m_cb(cb) {}
  bool Next(size_t cbMax, std::string* pLine) {
    pLine->clear();
    if (m_at >= m_cb) return false;
    const size_t limit = std::min(m_cb, m_at + cbMax);
    for (size_t i = m_at; i + 1 < limit; ++i) {
      if (m_p[i] == '\r' && m_p[i + 1] == '\n') {
        pLine->assign(m_p + m_at, i - m_at);
        m_at = i + 2;
        return true;
      }
    }
    m_at = m_cb;
    return false;
  }

 private:
  const char* m_p;
  size_t m_cb;
  size_t m_at = 0;
};

// The parts of a line split at commas, CR and LF, empty parts skipped.
std::vector<std::string> Parts(const std::string& line) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : line) {
    if (c == ',' || c == '\r' || c == '\n') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// A signed decimal up to the first character that is not a digit.
long long ReadCount(const std::string& text) {
  size_t i = 0;
  bool bNegative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) bNegative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > std::numeric_limits<INT>::max()) break;
  }
  return bNegative ? -v : v;
}

void SetField(void* p, size_t cbField, const std::string& text) {
  std::memset(p, 0, cbField);
  std::memcpy(p, text.data(), std::min(text.size(), cbField - 1));
}

bool ReadWhole(LPCWSTR pszPath, size_t cbLimit, std::vector<BYTE>* pBytes) {
  if (!pszPath) return false;
  HANDLE h = CreateFileW(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  pBytes->clear();
  BYTE buf[4096];
  DWORD got = 0;
  bool bOk = true;
  while (pBytes->size() <= cbLimit) {
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
      bOk = false;
      break;
    }
    if (got == 0) break;
    pBytes->insert(pBytes->end(), buf, buf + got);
  }
  CloseHandle(h);
  return bOk;
}

bool WriteWhole(LPCWSTR pszPath, const std::string& bytes) {
  if (!pszPath) return false;
  HANDLE h = CreateFileW(pszPath, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool bOk = bytes.empty() || (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                     written == bytes.size());
  return CloseHandle(h) && bOk;
}

size_t Capacity(const UserIDFileLimits& limits) { return static_cast<size_t>(limits.nCapacity > 0 ? limits.nCapacity : 100); }

}  // namespace

// ---- The comma-separated file -------------------------------------------------------

bool UserIDListFile::IsImportableText(const std::string& text, WORD wType) {
  if (wType == 0) return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (wType == 1)
    return std::all_of(text.begin(), text.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return b >= 0x01 && b <= 0x7E;
    });
  return false;
}

std::string UserIDListFile::Format(const Heading& heading, const std::vector<UserIDEntry>& list) {
  std::string out;
  out += Narrow(heading.driverName, heading.uCodePage) + ",\r\n";
  out += Narrow(heading.text2001, heading.uCodePage) + ",\r\n";
  out += "\r\n\r\n";
  out += std::string(kCountLabel) + "," + std::to_string(list.size()) + "\r\n";
  out += "UserName,UserID,Password\r\n";
  for (const UserIDEntry& e : list) {
    Quote(&out, FieldText(e.szUserName, sizeof e.szUserName));
    out += ',';
    Quote(&out, FieldText(e.szUserID, sizeof e.szUserID));
    out += ',';
    Quote(&out, FieldText(e.szPassword, sizeof e.szPassword));
    out += "\r\n";
  }
  return out;
}

bool UserIDListFile::Write(LPCWSTR pszPath, const Heading& heading, const std::vector<UserIDEntry>& list) {
  return WriteWhole(pszPath, Format(heading, list));
}

INT UserIDListFile::Parse(const BYTE* pData, size_t cbData, const UserIDFileLimits& limits,
                          std::vector<UserIDEntry>* pList) {
  if (!pList || (!pData && cbData)) return kUserIDFileInvalid;
  LineReader lines(pData, cbData);
  std::string line;
  if (!lines.Next(kHeaderLineBytes, &line) || !lines.Next(kHeaderLineBytes, &line)) return kUserIDFileInvalid;
  for (int i = 0; i < 2; ++i)
    if (!lines.Next(kHeaderLineBytes, &line) || !line.empty()) return kUserIDFileInvalid;
  if (!lines.Next(kHeaderLineBytes, &line)) return kUserIDFileInvalid;
  std::vector<std::string> parts = Parts(line);
  if (parts.empty() || parts[0] != kCountLabel) return kUserIDFileInvalid;
  const long long count = parts.size() > 1 ? ReadCount(parts[1]) : 0;
  if (count < 1 || static_cast<unsigned long long>(count) > Capacity(limits)) return kUserIDFileCountOutOfRange;
  if (!lines.Next(kHeaderLineBytes, &line)) return kUserIDFileInvalid;
  parts = Parts(line);
  if (parts.size() < 2 || parts[0] != "UserName" || parts[1] != "UserID") return kUserIDFileInvalid;

  const size_t maxID = limits.cbMaxID ? std::min(limits.cbMaxID, sizeof(UserIDEntry::szUserID) - 1)
                                      : std::min(limits.MaxIDBytes(), kFieldMaxBytes);
  const size_t maxPassword = limits.cbMaxPassword ? std::min(limits.cbMaxPassword, kFieldMaxBytes)
                                                  : (limits.wType == 1 ? 64 : 16);
  const size_t maxName = limits.cbMaxUserName ? std::min(limits.cbMaxUserName, kFieldMaxBytes) : kFieldMaxBytes;
  const auto allowed = [&limits](const std::string& text) {
    return limits.isAllowed ? limits.isAllowed(text) : IsImportableText(text, limits.wType);
  };
  std::vector<UserIDEntry> got;
  for (long long r = 0; r < count; ++r) {
    if (!lines.Next(kRowBytes, &line)) return kUserIDFileInvalid;
    std::vector<std::string> fields = ManageCodeListFile::SplitRow(line);
    fields.resize(3);
    // The row's password goes with the row.
    struct Wipe {
      std::string& s;
      ~Wipe() { WipeSecret(s.data(), s.size()); }
    } wipeRow{line}, wipePassword{fields[2]};
    std::string& name = fields[0];
    const std::string& id = fields[1];
    const std::string& password = fields[2];
    // A text file's fields hold no NUL: one would end the stored text early
    // (an ID read as another, or as empty).
    for (const std::string* f : std::initializer_list<const std::string*>{&name, &id, &password})
      if (f->find('\0') != std::string::npos) return kUserIDFileInvalid;
    if (name.size() > maxName) name.resize(maxName);
    if (id.empty() || id.size() > maxID || !allowed(id)) return kUserIDFileInvalid;
    if (password.size() > maxPassword || !allowed(password)) return kUserIDFileInvalid;
    for (const UserIDEntry& e : got)
      if (FieldText(e.szUserID, sizeof e.szUserID) == id) return kUserIDFileInvalid;
    UserIDEntry e{};
    SetField(e.szUserName, sizeof e.szUserName, name);
    SetField(e.szUserID, sizeof e.szUserID, id);
    SetField(e.szPassword, sizeof e.szPassword, password);
    got.push_back(e);
    WipeSecret(&e, sizeof e);
  }
  if (lines.Next(kRowBytes, &line)) return kUserIDFileInvalid;
  pList->swap(got);
  return kUserIDFileRead;
}

INT UserIDListFile::Read(LPCWSTR pszPath, const UserIDFileLimits& limits, std::vector<UserIDEntry>* pList) {
  std::vector<BYTE> bytes;
  // Six header lines, the rows of the capacity and one more line at most
  // can matter.
  const size_t cbLimit = 6 * kHeaderLineBytes + (Capacity(limits) + 1) * kRowBytes;
  if (!pList || !ReadWhole(pszPath, cbLimit, &bytes)) return kUserIDFileInvalid;
  const INT rc = Parse(bytes.data(), bytes.size(), limits, pList);
  std::fill(bytes.begin(), bytes.end(), BYTE{0});
  return rc;
}

// ---- The binary file ---------------------------------------------------------------------

std::string UserIDBinaryFile::Format(const Form& form, const std::vector<UserIDEntry>& list) {
  const size_t cbID = form.limits.MaxIDBytes();
  std::string out(kHeaderSize, '\0');
  std::memcpy(out.data(), kMagic, 8);
  const INT n = static_cast<INT>(list.size());
  std::memcpy(out.data() + kCountOffset, &n, sizeof n);
  const auto put = [&out](const std::string& text, size_t cbField) {
    std::string field(cbField, '\0');
    std::memcpy(field.data(), text.data(), std::min(text.size(), cbField));
    out += field;
  };
  for (const UserIDEntry& e : list) {
    put(FieldText(e.szUserID, sizeof e.szUserID), cbID);
    put(FieldText(e.szPassword, sizeof e.szPassword), kPasswordField);
    put(FieldText(e.szUserName, sizeof e.szUserName), form.cbUserName);
  }
  return out;
}

bool UserIDBinaryFile::Write(LPCWSTR pszPath, const Form& form, const std::vector<UserIDEntry>& list) {
  std::string bytes = Format(form, list);
  const bool bOk = WriteWhole(pszPath, bytes);
  std::fill(bytes.begin(), bytes.end(), '\0');
  return bOk;
}

INT UserIDBinaryFile::Parse(const BYTE* pData, size_t cbData, const Form& form, std::vector<UserIDEntry>* pList) {
  if (!pList || (!pData && cbData) || cbData < kHeaderSize) return kUserIDFileInvalid;
  if (strnlen(reinterpret_cast<const char*>(pData), kHeaderSize) != 8 || std::memcmp(pData, kMagic, 8) != 0)
    return kUserIDFileInvalid;
  INT n = 0;
  std::memcpy(&n, pData + kCountOffset, sizeof n);
  if (n > 0 && static_cast<size_t>(n) > Capacity(form.limits)) return kUserIDFileCountOutOfRange;
  if (n < 0) return form.limits.bNegativeCountOutOfRange ? kUserIDFileCountOutOfRange : kUserIDFileInvalid;
  const size_t cbID = form.limits.MaxIDBytes();
  const size_t cbUserName = std::min<size_t>(form.cbUserName, kFieldMaxBytes);
  const size_t cbRecord = cbID + kPasswordField + form.cbUserName;
  const size_t cbRecords = cbData - kHeaderSize;
  // Every record there, and nothing after the last.
  if (cbRecords != static_cast<size_t>(n) * cbRecord) return kUserIDFileInvalid;
  std::vector<UserIDEntry> got;
  const BYTE* p = pData + kHeaderSize;
  for (INT i = 0; i < n; ++i, p += cbRecord) {
    UserIDEntry e{};
    SetField(e.szUserID, sizeof e.szUserID, FieldText(p, std::min(cbID, sizeof e.szUserID - 1)));
    SetField(e.szPassword, sizeof e.szPassword, FieldText(p + cbID, kPasswordField));
    SetField(e.szUserName, sizeof e.szUserName, FieldText(p + cbID + kPasswordField, cbUserName));
    got.push_back(e);
  }
  pList->swap(got);
  return kUserIDFileRead;
}

INT UserIDBinaryFile::Read(LPCWSTR pszPath, const Form& form, std::vector<UserIDEntry>* pList) {
  std::vector<BYTE> bytes;
  const size_t cbRecord = form.limits.MaxIDBytes() + kPasswordField + form.cbUserName;
  if (!pList || !ReadWhole(pszPath, kHeaderSize + (Capacity(form.limits) + 1) * cbRecord, &bytes))
    return kUserIDFileInvalid;
  const INT rc = Parse(bytes.data(), bytes.size(), form, pList);
  std::fill(bytes.begin(), bytes.end(), BYTE{0});
  return rc;
}
