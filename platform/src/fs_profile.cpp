// INI files (GetPrivateProfileString and friends).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs_internal.h"
#include "platform/fs.h"
#include "platform/strings.h"

namespace {

namespace stdfs = std::filesystem;

enum class Encoding { Ansi, Utf16, Utf8Bom };

struct IniText {
  Encoding encoding = Encoding::Ansi;
  bool exists = false;
  std::vector<std::u16string> lines;
};

std::mutex& IniMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == u'\r')) s.remove_suffix(1);
  return s;
}

// A file name without a folder lives in the Windows folder.
DWORD IniPath(LPCWSTR fileName, stdfs::path* host) {
  if (!fileName || !*fileName) return ERROR_INVALID_PARAMETER;
  std::u16string name(fileName);
  if (name.find_first_of(u"\\/") == std::u16string::npos && !(name.size() >= 2 && name[1] == u':')) {
    DWORD error = ERROR_SUCCESS;
    zv::fs::EnsureFolder(zv::fs::WindowsDirectory(), &error);  // always there on a real system
    if (error != ERROR_SUCCESS) return error;
    name = zv::fs::WindowsDirectory() + u"\\" + name;
  }
  return zv::fs::Resolve(name, host);
}

// The bytes of a file read whole (into room made once when the size is
// known); *exists false for a missing file, which reads as empty. A read that
// fails fails the call: a part of the file taken for all of it would be
// written back as all of it by the next write.
DWORD ReadWhole(const stdfs::path& path, std::string* bytes, bool* exists) {
  bytes->clear();
  *exists = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return ERROR_SUCCESS;
    return ERROR_ACCESS_DENIED;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) bytes->reserve(static_cast<size_t>(st.st_size));
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ERROR_CANTREAD;
    }
    if (n == 0) break;
    bytes->append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  *exists = true;
  return ERROR_SUCCESS;
}

void Decode(const std::string& bytes, UINT ansiCodePage, IniText* out) {
  *out = IniText{};
  out->exists = true;
  std::u16string text;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    out->encoding = Encoding::Utf16;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += static_cast<char16_t>(byte(i) | (byte(i + 1) << 8));
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    out->encoding = Encoding::Utf8Bom;
    text = zv::Utf8ToUtf16(std::string_view(bytes).substr(3));
  } else {
    out->encoding = Encoding::Ansi;
    text = zv::MultiByteToU16(ansiCodePage, bytes);
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    out->lines.push_back(std::move(line));
    start = end + 1;
  }
}

// The file last decoded: callers that read one file key by key read the same
// bytes again and again. The file is read on every call and the decoded form
// reused only for exactly the same bytes under the same ANSI code page, so a
// change to the file is always seen, however soon after the last read it
// comes. Guarded by IniMutex.
struct DecodedIni {
  bool valid = false;
  bool exists = false;
  UINT codePage = 0;
  std::string bytes;
  IniText ini;
};

DecodedIni& LastDecoded() {
  static DecodedIni* last = new DecodedIni;  // never destroyed: usable during exit
  return *last;
}

// The decoded file, valid while IniMutex is held and no other file is
// loaded. The caller holds IniMutex.
DWORD LoadShared(const stdfs::path& path, const IniText** out) {
  static const IniText kMissing;
  *out = &kMissing;
  std::string bytes;
  bool exists = false;
  if (DWORD rc = ReadWhole(path, &bytes, &exists); rc != ERROR_SUCCESS) return rc;
  if (!exists) return ERROR_SUCCESS;
  const UINT codePage = GetACP();
  DecodedIni& last = LastDecoded();
  if (!last.valid || !last.exists || last.codePage != codePage || last.bytes != bytes) {
    last.valid = false;
    Decode(bytes, codePage, &last.ini);
    last.bytes = std::move(bytes);
    last.codePage = codePage;
    last.exists = true;
    last.valid = true;
  }
  *out = &last.ini;
  return ERROR_SUCCESS;
}

// A copy of the decoded file for a caller that changes it. The caller holds
// IniMutex.
DWORD Load(const stdfs::path& path, IniText* out) {
  *out = IniText{};
  const IniText* shared = nullptr;
  if (DWORD rc = LoadShared(path, &shared); rc != ERROR_SUCCESS) return rc;
  *out = *shared;
  return ERROR_SUCCESS;
}

DWORD Save(const stdfs::path& path, IniText& ini) {
  std::u16string text;
  for (const std::u16string& line : ini.lines) {
    text += line;
    text += u"\r\n";
  }
  std::string bytes;
  if (ini.encoding == Encoding::Ansi) {
    bool lossy = false;
    bytes = zv::U16ToMultiByte(CP_ACP, text, &lossy);
    if (lossy) ini.encoding = Encoding::Utf16;  // keep every character
  }
  if (ini.encoding == Encoding::Utf16) {
    bytes = "\xFF\xFE";
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  } else if (ini.encoding == Encoding::Utf8Bom) {
    bytes = "\xEF\xBB\xBF" + zv::Utf16ToUtf8(text);
  }
  // Written beside the file and renamed over it, so a failure never leaves a
  // half-written file.
  stdfs::path temp = path;
  temp += ".zvtmp" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : zv::fs::ErrnoToWin32(errno);
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      DWORD e = zv::fs::ErrnoToWin32(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return e;
    }
    off += static_cast<size_t>(n);
  }
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    DWORD e = zv::fs::ErrnoToWin32(errno);
    ::unlink(temp.c_str());
    return e;
  }
  return ERROR_SUCCESS;
}

bool IsComment(std::u16string_view trimmed) { return !trimmed.empty() && trimmed.front() == u';'; }

// The section name of a header line, or nothing.
std::optional<std::u16string_view> SectionName(std::u16string_view line) {
  std::u16string_view t = Trim(line);
  if (t.empty() || t.front() != u'[') return std::nullopt;
  t.remove_prefix(1);
  size_t close = t.find(u']');
  if (close != std::u16string_view::npos) t = t.substr(0, close);
  return Trim(t);
}

struct KeyLine {
  std::u16string_view key;
  std::u16string_view value;
};

std::optional<KeyLine> ParseKey(std::u16string_view line) {
  std::u16string_view t = Trim(line);
  if (t.empty() || IsComment(t) || t.front() == u'[') return std::nullopt;
  size_t eq = t.find(u'=');
  if (eq == std::u16string_view::npos) return KeyLine{t, {}};
  return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// Lines [first, end) of the first section named `name` (first is the header
// line); nothing when the section is missing.
std::optional<std::pair<size_t, size_t>> FindSection(const IniText& ini, std::u16string_view name) {
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    std::optional<std::u16string_view> s = SectionName(ini.lines[i]);
    if (!s || !zv::EqualsI(*s, name)) continue;
    size_t end = i + 1;
    while (end < ini.lines.size() && !SectionName(ini.lines[end])) ++end;
    return std::make_pair(i, end);
  }
  return std::nullopt;
}

std::optional<size_t> FindKeyLine(const IniText& ini, std::pair<size_t, size_t> section, std::u16string_view key) {
  for (size_t i = section.first + 1; i < section.second; ++i) {
    std::optional<KeyLine> k = ParseKey(ini.lines[i]);
    if (k && zv::EqualsI(k->key, key)) return i;
  }
  return std::nullopt;
}

std::u16string Unquote(std::u16string_view v) {
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::u16string(v);
}

// Copies a list of NUL-terminated names ended by a second NUL.
DWORD CopyList(const std::vector<std::u16string>& names, LPWSTR out, DWORD size) {
  if (size < 2) {
    if (size == 1) out[0] = 0;
    return 0;
  }
  DWORD used = 0;
  for (const std::u16string& name : names) {
    for (char16_t c : name) {
      if (used + 2 >= size) {
        out[size - 2] = 0;
        out[size - 1] = 0;
        return size - 2;
      }
      out[used++] = c;
    }
    if (used + 2 >= size) {
      out[size - 2] = 0;
      out[size - 1] = 0;
      return size - 2;
    }
    out[used++] = 0;
  }
  out[used] = 0;
  return used;
}

DWORD CopyValue(std::u16string_view value, LPWSTR out, DWORD size) {
  if (size == 0) return 0;
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::copy(value.begin(), value.begin() + static_cast<ptrdiff_t>(n), out);
  out[n] = 0;
  return static_cast<DWORD>(n);
}

bool HasLineBreak(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

// The raw value of a key, or nothing. Sets *error when the file cannot be read.
std::optional<std::u16string> ReadValue(LPCWSTR app, LPCWSTR key, LPCWSTR fileName, DWORD* error) {
  *error = ERROR_SUCCESS;
  stdfs::path path;
  if ((*error = IniPath(fileName, &path)) != ERROR_SUCCESS) return std::nullopt;
  std::lock_guard<std::mutex> lock(IniMutex());
  const IniText* ini = nullptr;
  if ((*error = LoadShared(path, &ini)) != ERROR_SUCCESS) return std::nullopt;
  // Names are looked up without surrounding blanks, as they are written.
  std::optional<std::pair<size_t, size_t>> section = FindSection(*ini, Trim(app));
  if (!section) return std::nullopt;
  std::optional<size_t> line = FindKeyLine(*ini, *section, Trim(key));
  if (!line) return std::nullopt;
  return Unquote(ParseKey(ini->lines[*line])->value);
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  lpReturnedString[0] = 0;
  if (!lpAppName || !lpKeyName) {
    std::vector<std::u16string> names;
    stdfs::path path;
    DWORD rc = IniPath(lpFileName, &path);
    if (rc == ERROR_SUCCESS) {
      std::lock_guard<std::mutex> lock(IniMutex());
      const IniText* ini = nullptr;
      rc = LoadShared(path, &ini);
      if (rc == ERROR_SUCCESS && !lpAppName) {
        for (const std::u16string& line : ini->lines)
          if (std::optional<std::u16string_view> s = SectionName(line)) names.emplace_back(*s);
      } else if (rc == ERROR_SUCCESS) {
        if (std::optional<std::pair<size_t, size_t>> section = FindSection(*ini, Trim(lpAppName))) {
          for (size_t i = section->first + 1; i < section->second; ++i)
            if (std::optional<KeyLine> k = ParseKey(ini->lines[i])) names.emplace_back(k->key);
        }
      }
    }
    if (rc != ERROR_SUCCESS) {
      SetLastError(rc);
      return CopyList({}, lpReturnedString, nSize);
    }
    return CopyList(names, lpReturnedString, nSize);
  }
  DWORD error = ERROR_SUCCESS;
  std::optional<std::u16string> value = ReadValue(lpAppName, lpKeyName, lpFileName, &error);
  if (value) return CopyValue(*value, lpReturnedString, nSize);
  std::u16string_view def = lpDefault ? std::u16string_view(lpDefault) : std::u16string_view();
  while (!def.empty() && IsBlank(def.back())) def.remove_suffix(1);
  SetLastError(error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND);
  return CopyValue(def, lpReturnedString, nSize);
}

UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  DWORD error = ERROR_SUCCESS;
  std::optional<std::u16string> value = ReadValue(lpAppName, lpKeyName, lpFileName, &error);
  if (!value) return static_cast<UINT>(nDefault);
  std::u16string_view v = Trim(*value);
  bool negative = false;
  if (!v.empty() && (v.front() == u'-' || v.front() == u'+')) {
    negative = v.front() == u'-';
    v.remove_prefix(1);
  }
  uint64_t n = 0;
  for (char16_t c : v) {
    if (c < u'0' || c > u'9') break;
    n = n * 10 + static_cast<uint64_t>(c - u'0');
    if (n > 0xFFFFFFFFull) n = 0xFFFFFFFFull;
  }
  return negative ? 0u : static_cast<UINT>(n);
}

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
  if (!lpAppName && !lpKeyName && !lpString) return TRUE;  // nothing is cached: nothing to flush
  if (!lpAppName) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string_view app = Trim(lpAppName);
  std::u16string_view key = lpKeyName ? Trim(lpKeyName) : std::u16string_view();
  std::u16string_view value = lpString ? std::u16string_view(lpString) : std::u16string_view();
  // Names and values that would break the line structure (and could plant
  // other keys) are refused.
  if (app.empty() || HasLineBreak(app) || app.find(u']') != std::u16string_view::npos)
    return Fail(ERROR_INVALID_PARAMETER);
  if (lpKeyName && (key.empty() || HasLineBreak(key) || key.find(u'=') != std::u16string_view::npos ||
                    key.front() == u'[' || key.front() == u';'))
    return Fail(ERROR_INVALID_PARAMETER);
  if (HasLineBreak(value)) return Fail(ERROR_INVALID_PARAMETER);

  stdfs::path path;
  DWORD rc = IniPath(lpFileName, &path);
  if (rc != ERROR_SUCCESS) return Fail(rc);
  std::lock_guard<std::mutex> lock(IniMutex());
  IniText ini;
  if ((rc = Load(path, &ini)) != ERROR_SUCCESS) return Fail(rc);
  std::optional<std::pair<size_t, size_t>> section = FindSection(ini, app);
  if (!lpKeyName) {
    if (!section) return TRUE;
    ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(section->first),
                    ini.lines.begin() + static_cast<ptrdiff_t>(section->second));
  } else if (!lpString) {
    if (!section) return TRUE;
    std::optional<size_t> line = FindKeyLine(ini, *section, key);
    if (!line) return TRUE;
    ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(*line));
  } else if (!section) {
    ini.lines.push_back(u"[" + std::u16string(app) + u"]");
    ini.lines.push_back(std::u16string(key) + u"=" + std::u16string(value));
  } else if (std::optional<size_t> line = FindKeyLine(ini, *section, key)) {
    std::u16string existing(ParseKey(ini.lines[*line])->key);
    ini.lines[*line] = existing + u"=" + std::u16string(value);
  } else {
    size_t at = section->second;
    while (at > section->first + 1 && Trim(ini.lines[at - 1]).empty()) --at;
    ini.lines.insert(ini.lines.begin() + static_cast<ptrdiff_t>(at),
                     std::u16string(key) + u"=" + std::u16string(value));
  }
  if ((rc = Save(path, ini)) != ERROR_SUCCESS) return Fail(rc);
  return TRUE;
}
