#include "description.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/resources.h"
#include "platform/verinfo.h"
#include "rc_statements.h"
#include "text_util.h"

namespace zv::rescomp {
namespace {

// A token of a statement: a word or a quoted text, kept both as bytes and as
// UTF-16.
struct Token {
  std::string bytes;
  std::u16string wide;
  bool quoted = false;
};

struct Named {
  const char* name;
  uint16_t id;
};
constexpr Named kTypes[] = {
    {"RT_CURSOR", 1},        {"RT_BITMAP", 2},      {"RT_ICON", 3},        {"RT_MENU", 4},
    {"RT_DIALOG", 5},        {"RT_STRING", 6},      {"RT_FONTDIR", 7},     {"RT_FONT", 8},
    {"RT_ACCELERATOR", 9},   {"RT_RCDATA", 10},     {"RT_MESSAGETABLE", 11}, {"RT_GROUP_CURSOR", 12},
    {"RT_GROUP_ICON", 14},   {"RT_VERSION", 16},    {"RT_DLGINCLUDE", 17}, {"RT_PLUGPLAY", 19},
    {"RT_VXD", 20},          {"RT_ANICURSOR", 21},  {"RT_ANIICON", 22},    {"RT_HTML", 23},
    {"RT_MANIFEST", 24},
};

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  for (size_t pos = 0; pos < s.size();) AppendUtf16(&out, NextUtf8(s, &pos));
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

class Parser {
 public:
  Parser(std::string_view text, const std::string& name, const std::filesystem::path& folder, const FileReader& read,
         Description* out, std::vector<std::filesystem::path>* files)
      : name_(name), folder_(folder), read_(read), out_(out), files_(files) {
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      pos = end + 1;
    }
    if (text.empty() || text.back() == '\n') lines_.pop_back();
  }

  bool Run(std::string* error) {
    for (line_ = 0; line_ < lines_.size(); ++line_) {
      std::vector<Token> tokens;
      if (!Tokenize(lines_[line_], &tokens)) break;
      if (tokens.empty()) continue;
      if (!Statement(tokens)) break;
    }
    if (!error_.empty()) {
      *error = error_;
      return false;
    }
    return true;
  }

 private:
  bool Error(const std::string& message) {
    error_ = name_ + ":" + std::to_string(line_ + 1) + ": " + message;
    return false;
  }

  bool Tokenize(std::string_view line, std::vector<Token>* tokens) {
    size_t pos = 0;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos < line.size() && line[pos] == '#') return true;
    while (pos < line.size()) {
      if (IsBlank(line[pos])) {
        ++pos;
        continue;
      }
      Token t;
      if (line[pos] != '"') {
        size_t end = pos;
        while (end < line.size() && !IsBlank(line[end]) && line[end] != '"') ++end;
        t.bytes = std::string(line.substr(pos, end - pos));
        t.wide = Utf8ToUtf16(t.bytes);
        pos = end;
      } else {
        t.quoted = true;
        ++pos;
        std::string message;
        if (!ReadQuotedText(line, &pos, &t.bytes, &t.wide, &message)) return Error(message);
      }
      tokens->push_back(std::move(t));
    }
    return true;
  }

  static bool Number(const Token& t, uint32_t max, uint32_t* out) {
    if (t.quoted || t.bytes.empty()) return false;
    std::string_view s = t.bytes;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      base = 16;
      s.remove_prefix(2);
    }
    uint64_t v = 0;
    for (char c : s) {
      int d = HexValue(c);
      if (d < 0 || d >= base) return false;
      v = v * base + static_cast<uint64_t>(d);
      if (v > max) return false;
    }
    *out = static_cast<uint32_t>(v);
    return true;
  }

  bool NumberArg(const std::vector<Token>& t, size_t i, uint32_t max, uint32_t* out, const char* what) {
    if (i >= t.size() || !Number(t[i], max, out)) return Error(std::string("expected ") + what);
    return true;
  }

  bool Ends(const std::vector<Token>& t, size_t count) {
    if (t.size() > count) return Error("unexpected \"" + t[count].bytes + "\"");
    return true;
  }

  // The joined quoted texts from t[i] on.
  bool Text(const std::vector<Token>& t, size_t i, Token* out) {
    if (i >= t.size()) return Error("expected a quoted text");
    for (; i < t.size(); ++i) {
      if (!t[i].quoted) return Error("expected a quoted text, not \"" + t[i].bytes + "\"");
      out->bytes += t[i].bytes;
      out->wide += t[i].wide;
    }
    return true;
  }

  bool Id(const Token& t, bool allowTypeNames, ResId* out) {
    uint32_t v = 0;
    if (Number(t, 0xFFFF, &v)) {
      if (v == 0) return Error("resource ids start at 1");
      out->id = static_cast<uint16_t>(v);
      return true;
    }
    if (!t.quoted && !t.bytes.empty() && t.bytes[0] >= '0' && t.bytes[0] <= '9') return Error("bad id " + t.bytes);
    if (allowTypeNames && !t.quoted && Upper(t.bytes).rfind("RT_", 0) == 0) {
      for (const Named& n : kTypes)
        if (Upper(t.bytes) == n.name) {
          out->id = n.id;
          return true;
        }
      return Error("unknown resource type " + t.bytes);
    }
    if (t.wide.empty()) return Error("empty resource name");
    if (t.wide.find(u'\0') != std::u16string::npos) return Error("resource names cannot hold NUL");
    // Lookups compare names without regard to case by the platform's case
    // table; names stay within ASCII, where this tool folds them the same way.
    for (char16_t c : t.wide)
      if (c >= 0x80) return Error("resource names must be ASCII: " + t.bytes);
    // "#123" is how callers name the id 123.
    if (t.wide[0] == u'#' && t.wide.size() > 1 && t.wide.size() <= 6 &&
        t.wide.find_first_not_of(u"0123456789", 1) == std::u16string::npos) {
      uint32_t n = 0;
      for (size_t i = 1; i < t.wide.size(); ++i) n = n * 10 + (t.wide[i] - u'0');
      if (n == 0 || n > 0xFFFF) return Error("bad id " + t.bytes);
      out->id = static_cast<uint16_t>(n);
      return true;
    }
    if (t.wide.size() > 0xFFFF) return Error("resource name too long");
    out->isString = true;
    out->name = Upper(t.wide);
    return true;
  }

  bool Statement(const std::vector<Token>& t) {
    const std::string key = t[0].quoted ? std::string() : Upper(t[0].bytes);
    uint32_t v = 0;
    VersionInfo& ver = out_->version;
    if (key == "VERSION" || key == "PRODUCTVERSION") {
      uint16_t parts[4];
      if (t.size() < 2 || t[1].quoted || !ParseVersion(t[1].bytes, parts)) return Error("expected a version a.b.c.d");
      if (!Ends(t, 2)) return false;
      if (key == "VERSION") {
        std::copy(parts, parts + 4, ver.file);
        ver.fileSet = true;
      } else {
        std::copy(parts, parts + 4, ver.product);
        ver.productSet = true;
      }
      return true;
    }
    if (key == "FILEFLAGS" || key == "FILEOS" || key == "FILETYPE" || key == "FILESUBTYPE") {
      if (!NumberArg(t, 1, 0xFFFFFFFFu, &v, "a number") || !Ends(t, 2)) return false;
      (key == "FILEFLAGS" ? ver.fileFlags : key == "FILEOS" ? ver.fileOS : key == "FILETYPE" ? ver.fileType
                                                                                          : ver.fileSubtype) = v;
      return true;
    }
    if (key == "TRANSLATION") {
      uint32_t cp = 0;
      if (!NumberArg(t, 1, 0xFFFF, &v, "a language") || !NumberArg(t, 2, 0xFFFF, &cp, "a code page") || !Ends(t, 3))
        return false;
      ver.language = static_cast<uint16_t>(v);
      ver.codePage = static_cast<uint16_t>(cp);
      return true;
    }
    if (key == "VALUE") {
      if (t.size() < 2) return Error("expected a value name");
      Token text;
      if (!Text(t, 2, &text)) return false;
      if (t[1].wide.empty() || t[1].wide.find(u'\0') != std::u16string::npos ||
          text.wide.find(u'\0') != std::u16string::npos)
        return Error("version texts cannot hold NUL");
      SetValue(&ver, t[1].wide, text.wide);
      return true;
    }
    if (key == "LANGUAGE") {
      if (!NumberArg(t, 1, 0xFFFF, &v, "a language") || !Ends(t, 2)) return false;
      language_ = static_cast<uint16_t>(v);
      return true;
    }
    if (key == "STRINGTABLE") return Ends(t, 1) && StringTable();
    if (key == "RESOURCE") return ResourceStatement(t);
    if (IsRcStatement(lines_[line_])) return RcStatement();
    return Error("unknown statement \"" + t[0].bytes + "\"");
  }

  // DIALOGEX, MENU, ACCELERATORS, ICON, BITMAP (rc_statements.h).
  bool RcStatement() {
    RcContext context;
    context.folder = folder_;
    context.read = &read_;
    context.files = files_;
    context.language = language_;
    context.nextIconId = &nextIconId_;
    std::string message;
    size_t line = line_;
    const bool ok = ParseRcStatement(lines_, &line, context, &out_->resources, &message);
    line_ = line;
    return ok || Error(message);
  }

  bool StringTable() {
    for (++line_; line_ < lines_.size(); ++line_) {
      std::vector<Token> t;
      if (!Tokenize(lines_[line_], &t)) return false;
      if (t.empty()) continue;
      if (!t[0].quoted && Upper(t[0].bytes) == "END") return Ends(t, 1);
      uint32_t id = 0;
      if (!NumberArg(t, 0, 0xFFFF, &id, "a string id")) return false;
      Token text;
      if (!Text(t, 1, &text)) return false;
      if (text.wide.size() > 0xFFFF) return Error("string too long");
      for (const StringEntry& s : out_->strings)
        if (s.id == id && s.language == language_) return Error("string " + std::to_string(id) + " given twice");
      out_->strings.push_back({language_, static_cast<uint16_t>(id), text.wide});
    }
    return Error("STRINGTABLE without END");
  }

  bool ResourceStatement(const std::vector<Token>& t) {
    if (t.size() < 4) return Error("expected RESOURCE <type> <name> <data>");
    Resource r;
    r.language = language_;
    if (!Id(t[1], true, &r.type) || !Id(t[2], false, &r.name)) return false;
    const std::string form = t[3].quoted ? std::string() : Upper(t[3].bytes);
    if (form == "FILE") {
      if (t.size() < 5) return Error("expected a file name");
      if (!Ends(t, 5)) return false;
      std::filesystem::path path = folder_ / std::filesystem::path(t[4].bytes);
      if (files_) files_->push_back(path);
      if (!read_ || !read_(path, &r.data)) return Error("cannot read " + path.string());
    } else if (form == "TEXT" || form == "WTEXT") {
      Token text;
      if (!Text(t, 4, &text)) return false;
      if (form == "TEXT") {
        r.data.assign(text.bytes.begin(), text.bytes.end());
      } else {
        for (char16_t c : text.wide) {
          r.data.push_back(static_cast<uint8_t>(c & 0xFF));
          r.data.push_back(static_cast<uint8_t>(c >> 8));
        }
      }
    } else if (form == "HEX") {
      for (size_t i = 4; i < t.size(); ++i) {
        const std::string& h = t[i].bytes;
        if (t[i].quoted || h.size() % 2 != 0) return Error("bad hex bytes \"" + h + "\"");
        for (size_t k = 0; k < h.size(); k += 2) {
          int hi = HexValue(h[k]), lo = HexValue(h[k + 1]);
          if (hi < 0 || lo < 0) return Error("bad hex bytes \"" + h + "\"");
          r.data.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
      }
    } else if (form == "BEGIN") {
      bool utf16 = false;
      if (t.size() > 4) {
        if (t[4].quoted || Upper(t[4].bytes) != "UTF16") return Error("expected UTF16 or the end of the line");
        if (!Ends(t, 5)) return false;
        utf16 = true;
      }
      if (!Block(utf16, &r.data)) return false;
    } else {
      return Error("expected FILE, TEXT, WTEXT, HEX or BEGIN");
    }
    out_->resources.push_back(std::move(r));
    return true;
  }

  bool Block(bool utf16, std::vector<uint8_t>* data) {
    const size_t start = line_;
    std::string text;
    for (++line_; line_ < lines_.size(); ++line_) {
      std::string_view l = lines_[line_];
      size_t a = 0, b = l.size();
      while (a < b && IsBlank(l[a])) ++a;
      while (b > a && IsBlank(l[b - 1])) --b;
      if (Upper(l.substr(a, b - a)) == "END") {
        if (!utf16) {
          data->assign(text.begin(), text.end());
        } else {
          std::u16string w = u"\uFEFF" + Utf8ToUtf16(text);
          for (char16_t c : w) {
            data->push_back(static_cast<uint8_t>(c & 0xFF));
            data->push_back(static_cast<uint8_t>(c >> 8));
          }
        }
        return true;
      }
      text.append(l);
      text += "\r\n";
    }
    line_ = start;
    return Error("BEGIN without END");
  }

  static void SetValue(VersionInfo* ver, const std::u16string& key, const std::u16string& text) {
    for (auto& [k, v] : ver->values)
      if (Upper(k) == Upper(key)) {
        v = text;
        return;
      }
    ver->values.emplace_back(key, text);
  }

  std::string name_;
  std::filesystem::path folder_;
  const FileReader& read_;
  Description* out_;
  std::vector<std::filesystem::path>* files_;
  std::vector<std::string_view> lines_;
  size_t line_ = 0;
  uint16_t language_ = 0x0409;
  uint16_t nextIconId_ = 1;
  std::string error_;
};

// ---------------------------------------------------------------------------
// Writing

void Put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void Put(std::vector<uint8_t>* out, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

void PadTo(std::vector<uint8_t>* out, size_t alignment) {
  while (out->size() % alignment != 0) out->push_back(0);
}

// One version node; false when it exceeds 65535 bytes.
bool VersionNode(const std::u16string& key, bool text, const std::vector<uint8_t>& value, uint16_t valueLength,
                 const std::vector<std::vector<uint8_t>>& children, std::vector<uint8_t>* out) {
  out->clear();
  Put16(out, 0);
  Put16(out, valueLength);
  Put16(out, text ? 1 : 0);
  for (char16_t c : key) Put16(out, c);
  Put16(out, 0);
  PadTo(out, 4);
  Put(out, value.data(), value.size());
  for (const std::vector<uint8_t>& child : children) {
    PadTo(out, 4);
    Put(out, child.data(), child.size());
  }
  if (out->size() > 0xFFFF) return false;
  (*out)[0] = static_cast<uint8_t>(out->size() & 0xFF);
  (*out)[1] = static_cast<uint8_t>(out->size() >> 8);
  return true;
}

std::u16string VersionText(const uint16_t v[4]) {
  std::string s = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
                  std::to_string(v[3]);
  return std::u16string(s.begin(), s.end());
}

int Compare(const ResId& a, const ResId& b) {
  if (a.isString != b.isString) return a.isString ? 1 : -1;
  if (!a.isString) return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
  return a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
}

std::string Describe(const ResId& id) {
  if (!id.isString) return std::to_string(id.id);
  std::string s;
  for (char16_t c : id.name) s += c < 0x80 ? static_cast<char>(c) : '?';
  return "\"" + s + "\"";
}

}  // namespace

bool ParseVersion(std::string_view text, uint16_t out[4]) {
  uint16_t parts[4] = {0, 0, 0, 0};
  size_t count = 0;
  size_t pos = 0;
  for (;;) {
    if (count == 4) return false;
    size_t end = text.find('.', pos);
    std::string_view part = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (part.empty() || part.size() > 5) return false;
    uint32_t v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v > 0xFFFF) return false;
    parts[count++] = static_cast<uint16_t>(v);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  std::copy(parts, parts + 4, out);
  return true;
}

bool ParseDescription(std::string_view text, const std::string& name, const std::filesystem::path& folder,
                      const FileReader& read, Description* out, std::string* error,
                      std::vector<std::filesystem::path>* files) {
  Parser parser(text, name, folder, read, out, files);
  return parser.Run(error);
}

void AddVersionDefaults(VersionInfo* info, const std::string& fileName,
                        const std::vector<std::pair<std::u16string, std::u16string>>& extra) {
  if (!info->productSet) std::copy(info->file, info->file + 4, info->product);
  std::u16string file = Utf8ToUtf16(fileName);
  std::u16string stem = file.substr(0, file.rfind(u'.'));
  std::vector<std::pair<std::u16string, std::u16string>> defaults = {
      {u"FileVersion", VersionText(info->file)},
      {u"ProductVersion", VersionText(info->product)},
      {u"OriginalFilename", file},
      {u"InternalName", stem},
  };
  defaults.insert(defaults.end(), extra.begin(), extra.end());
  std::vector<std::pair<std::u16string, std::u16string>> values;
  for (const auto& d : defaults) {
    if (d.second.empty()) continue;
    bool given = false;
    for (const auto& v : info->values) given = given || Upper(v.first) == Upper(d.first);
    if (!given) values.push_back(d);
  }
  values.insert(values.end(), info->values.begin(), info->values.end());
  info->values = std::move(values);
}

bool BuildVersionBlock(const VersionInfo& info, std::vector<uint8_t>* out, std::string* error) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  fixed.dwFileVersionMS = (uint32_t{info.file[0]} << 16) | info.file[1];
  fixed.dwFileVersionLS = (uint32_t{info.file[2]} << 16) | info.file[3];
  const uint16_t* product = info.productSet ? info.product : info.file;
  fixed.dwProductVersionMS = (uint32_t{product[0]} << 16) | product[1];
  fixed.dwProductVersionLS = (uint32_t{product[2]} << 16) | product[3];
  fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
  fixed.dwFileFlags = info.fileFlags;
  fixed.dwFileOS = info.fileOS;
  fixed.dwFileType = info.fileType;
  fixed.dwFileSubtype = info.fileSubtype;
  std::vector<uint8_t> fixedBytes(sizeof fixed);
  std::memcpy(fixedBytes.data(), &fixed, sizeof fixed);

  char table[9];
  std::snprintf(table, sizeof table, "%04x%04x", info.language, info.codePage);
  std::vector<std::vector<uint8_t>> strings;
  for (const auto& [key, text] : info.values) {
    std::vector<uint8_t> value, node;
    for (char16_t c : text) Put16(&value, c);
    Put16(&value, 0);
    if (text.size() + 1 > 0xFFFF || !VersionNode(key, true, value, static_cast<uint16_t>(text.size() + 1), {}, &node))
      return *error = "version text too long", false;
    strings.push_back(std::move(node));
  }
  std::vector<uint8_t> stringTable, stringFileInfo, translation, varFileInfo;
  std::vector<uint8_t> langCp;
  Put16(&langCp, info.language);
  Put16(&langCp, info.codePage);
  bool ok = VersionNode(std::u16string(table, table + 8), true, {}, 0, strings, &stringTable) &&
            VersionNode(u"StringFileInfo", true, {}, 0, {stringTable}, &stringFileInfo) &&
            VersionNode(u"Translation", false, langCp, 4, {}, &translation) &&
            VersionNode(u"VarFileInfo", true, {}, 0, {translation}, &varFileInfo) &&
            VersionNode(u"VS_VERSION_INFO", false, fixedBytes, sizeof fixed, {stringFileInfo, varFileInfo}, out);
  if (!ok) *error = "version information exceeds 65535 bytes";
  return ok;
}

bool BuildTable(const Description& d, std::vector<uint8_t>* out, std::string* error) {
  std::vector<Resource> all = d.resources;
  // String tables: blocks of 16, string id / 16 + 1.
  std::map<std::pair<uint16_t, uint16_t>, std::vector<const StringEntry*>> blocks;  // (language, block)
  for (const StringEntry& s : d.strings) {
    auto& block = blocks[{s.language, static_cast<uint16_t>(s.id / 16 + 1)}];
    block.resize(16, nullptr);
    block[s.id % 16] = &s;
  }
  for (const auto& [key, entries] : blocks) {
    Resource r;
    r.type.id = 6;
    r.name.id = key.second;
    r.language = key.first;
    for (const StringEntry* s : entries) {
      Put16(&r.data, s ? static_cast<uint16_t>(s->text.size()) : 0);
      if (s)
        for (char16_t c : s->text) Put16(&r.data, c);
    }
    all.push_back(std::move(r));
  }
  Resource version;
  version.type.id = 16;
  version.name.id = VS_VERSION_INFO;
  version.language = d.version.language;
  if (!BuildVersionBlock(d.version, &version.data, error)) return false;
  all.push_back(std::move(version));

  std::stable_sort(all.begin(), all.end(), [](const Resource& a, const Resource& b) {
    if (int c = Compare(a.type, b.type)) return c < 0;
    if (int c = Compare(a.name, b.name)) return c < 0;
    return a.language < b.language;
  });
  for (size_t i = 1; i < all.size(); ++i)
    if (Compare(all[i].type, all[i - 1].type) == 0 && Compare(all[i].name, all[i - 1].name) == 0 &&
        all[i].language == all[i - 1].language)
      return *error = "resource " + Describe(all[i].type) + " " + Describe(all[i].name) + " (language " +
                      std::to_string(all[i].language) + ") given twice",
             false;

  using zv::res::TableEntry;
  using zv::res::TableHeader;
  std::vector<uint8_t> t(sizeof(TableHeader) + all.size() * sizeof(TableEntry), 0);
  std::vector<TableEntry> entries(all.size());
  auto putName = [&](const ResId& id, uint16_t flag, uint32_t* field, uint16_t* flags) {
    if (!id.isString) {
      *field = id.id;
      return;
    }
    PadTo(&t, 2);
    *field = static_cast<uint32_t>(t.size());
    *flags |= flag;
    Put16(&t, static_cast<uint16_t>(id.name.size()));
    for (char16_t c : id.name) Put16(&t, c);
  };
  for (size_t i = 0; i < all.size(); ++i) {
    entries[i].language = all[i].language;
    putName(all[i].type, zv::res::kTypeIsString, &entries[i].type, &entries[i].flags);
    putName(all[i].name, zv::res::kNameIsString, &entries[i].name, &entries[i].flags);
  }
  for (size_t i = 0; i < all.size(); ++i) {
    PadTo(&t, zv::res::kDataAlignment);
    entries[i].dataOffset = static_cast<uint32_t>(t.size());
    entries[i].dataSize = static_cast<uint32_t>(all[i].data.size());
    Put(&t, all[i].data.data(), all[i].data.size());
    t.insert(t.end(), zv::res::kDataPadding, 0);
  }
  PadTo(&t, zv::res::kDataAlignment);
  if (t.size() > 0xFFFFFFF0u) return *error = "resources exceed 4 GB", false;
  TableHeader h{zv::res::kTableMagic, zv::res::kTableVersion, sizeof(TableHeader), static_cast<uint32_t>(t.size()),
                static_cast<uint32_t>(all.size()), sizeof(TableHeader), 0};
  std::memcpy(t.data(), &h, sizeof h);
  if (!entries.empty()) std::memcpy(t.data() + sizeof h, entries.data(), entries.size() * sizeof(TableEntry));
  *out = std::move(t);
  return true;
}

std::string TableSource(const std::vector<uint8_t>& table) {
  std::string s;
  s.reserve(table.size() * 3 + 512);
  s += "// Generated by the resource compiler; do not edit.\n";
  s += "extern \"C\" __attribute__((visibility(\"default\"), used, aligned(16))) const unsigned char ";
  s += zv::res::kTableSymbol;
  s += "[" + std::to_string(table.size() + 1) + "] =\n    \"";
  size_t column = 0;
  for (uint8_t b : table) {
    if (column >= 100) {
      s += "\"\n    \"";
      column = 0;
    }
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?') {
      s += static_cast<char>(b);
      column += 1;
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", b);
      s += esc;
      column += 4;
    }
  }
  s += "\";\n";
  return s;
}

}  // namespace zv::rescomp
