// Builds section-table files and model bundles for the universal driver's
// bundle converter, as the maker's tool writes them (all little-endian).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs.h"

namespace udmjtest {

// A file in this process's temporary folder, as a Windows path.
inline std::u16string TempFile(std::u16string_view name) {
  WCHAR folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  std::u16string path(folder);
  if (path.empty() || path.back() != u'\\') path += u'\\';
  return path + std::u16string(name);
}

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
inline uint16_t Get16(const Bytes& b, size_t at) {
  return at + 2 <= b.size() ? static_cast<uint16_t>(b[at] | (b[at + 1] << 8)) : 0;
}
inline uint32_t Get32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(Get16(b, at)) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}
inline void Append(Bytes& b, const void* p, size_t n) {
  b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
}
inline Bytes Sized(size_t n, uint8_t fill = 0) { return Bytes(n, fill); }

// The tag both files begin with: 'UDMJ' as a little-endian number.
inline constexpr char kSignature[4] = {'J', 'M', 'D', 'U'};

class SectionFile {
 public:
  // Adds an item to a table; returns its item number.
  uint32_t Add(uint32_t table, Bytes item) {
    auto& t = tables_[table];
    t.items.push_back(std::move(item));
    return static_cast<uint32_t>(t.items.size() - 1);
  }
  // Adds a 20-byte media-size sub-item; returns its number.
  uint32_t AddSubItem(Bytes sub) {
    sub.resize(20);
    subItems_.push_back(std::move(sub));
    return static_cast<uint32_t>(subItems_.size() - 1);
  }
  // Overrides a directory field after layout (1 count, 2 size, 3 offset, 4 sub-item offset).
  void Override(uint32_t table, int field, uint32_t value) { overrides_[{table, field}] = value; }
  // A table that the directory lists but whose data is not written.
  void Declare(uint32_t table, uint32_t count) { declared_[table] = count; }

  Bytes Build() const {
    Bytes out(kSignature, kSignature + 4);
    const size_t n = tables_.size() + declared_.size();
    Put32(out, 4, n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1);
    Put32(out, 8, 0);
    const size_t dirAt = 12;
    out.resize(dirAt + 20 * n);
    size_t e = 0;
    for (const auto& [id, t] : tables_) {
      Bytes data;
      for (const Bytes& item : t.items) {
        if (id == 3 || id == 12) data.resize((data.size() + 3) / 4 * 4);
        Append(data, item.data(), item.size());
      }
      uint32_t subOffset = 0;
      if (id == 3) {
        data.resize((data.size() + 3) / 4 * 4);
        subOffset = static_cast<uint32_t>(data.size());
        for (const Bytes& s : subItems_) Append(data, s.data(), s.size());
      }
      out.resize((out.size() + 3) / 4 * 4);
      const uint32_t offset = static_cast<uint32_t>(out.size());
      Append(out, data.data(), data.size());
      WriteEntry(out, dirAt + 20 * e++, id, static_cast<uint32_t>(t.items.size()), subOffset, offset,
                 static_cast<uint32_t>(data.size()));
    }
    for (const auto& [id, count] : declared_)
      WriteEntry(out, dirAt + 20 * e++, id, count, 0, static_cast<uint32_t>(out.size()), 4096);
    return out;
  }

 private:
  struct Table {
    std::vector<Bytes> items;
  };
  void WriteEntry(Bytes& out, size_t at, uint32_t id, uint32_t count, uint32_t sub, uint32_t offset,
                  uint32_t size) const {
    const uint32_t values[5] = {id, count, sub, offset, size};
    for (int f = 0; f < 5; ++f) Put32(out, at + 4 * f, values[f]);
    static const int kField[5] = {0, 1, 4, 3, 2};
    for (int f = 1; f < 5; ++f) {
      auto it = overrides_.find({id, kField[f]});
      if (it != overrides_.end()) Put32(out, at + 4 * f, it->second);
    }
  }
  std::map<uint32_t, Table> tables_;
  std::vector<Bytes> subItems_;
  std::map<std::pair<uint32_t, int>, uint32_t> overrides_;
  std::map<uint32_t, uint32_t> declared_;
};

// One model of a bundle: its name and section lists (table id, item numbers).
struct Model {
  std::string name;
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> lists;

  Model& List(uint32_t table, std::vector<uint32_t> items) {
    lists.emplace_back(table, std::move(items));
    return *this;
  }
  Bytes Entry() const {
    Bytes e(16, 0);
    std::memcpy(e.data(), name.data(), name.size() < 12 ? name.size() : 12);
    for (const auto& [table, items] : lists) {
      const size_t at = e.size();
      Put32(e, at, table);
      Put16(e, at + 4, static_cast<uint16_t>(items.size()));
      Put16(e, at + 6, 0);
      for (size_t k = 0; k < items.size(); ++k) Put32(e, at + 8 + 4 * k, items[k]);
    }
    Put32(e, 12, static_cast<uint32_t>(e.size()));
    return e;
  }
};

inline Bytes Bundle(const std::vector<Model>& models) {
  Bytes out(kSignature, kSignature + 4);
  Put32(out, 4, static_cast<uint32_t>(models.size()));
  for (const Model& m : models) {
    const Bytes e = m.Entry();
    Append(out, e.data(), e.size());
  }
  return out;
}

// Items of the variable-size tables.
inline Bytes HeaderItem(uint32_t languageBits, uint16_t version, std::vector<uint16_t> pdls, uint32_t word192 = 0) {
  Bytes b = Sized(432 + 2 * pdls.size());
  Put32(b, 0, languageBits);
  Put16(b, 8, version);
  Put16(b, 46, static_cast<uint16_t>(pdls.size()));
  Put32(b, 192, word192);
  for (size_t k = 0; k < pdls.size(); ++k) Put16(b, 432 + 2 * k, pdls[k]);
  return b;
}
// A media size naming one sub-item per PDL of the model.
inline Bytes MediaSizeItem(uint16_t stringId, const std::vector<uint32_t>& subItems) {
  Bytes b = Sized(24 + 4 * subItems.size());
  Put16(b, 0, stringId);
  Put16(b, 20, static_cast<uint16_t>(subItems.size()));
  for (size_t j = 0; j < subItems.size(); ++j) Put32(b, 24 + 4 * j, subItems[j]);
  return b;
}
// A text table item: (code, text) entries, their count at countAt.
inline Bytes TextTableItem(size_t countAt, const std::vector<std::pair<uint16_t, std::u16string>>& texts) {
  Bytes b = Sized(8 + 6 * texts.size());
  Put16(b, countAt, static_cast<uint16_t>(texts.size()));
  for (size_t k = 0; k < texts.size(); ++k) {
    Put16(b, 8 + 6 * k, texts[k].first);
    Put32(b, 10 + 6 * k, static_cast<uint32_t>(b.size()));
    for (char16_t c : texts[k].second) Put16(b, b.size(), static_cast<uint16_t>(c));
    Put16(b, b.size(), 0);
  }
  Put32(b, 0, static_cast<uint32_t>(b.size()));
  return b;
}
// A string table: its id, then (string id, text) pairs.
inline Bytes StringTableItem(uint16_t id, const std::vector<std::pair<uint16_t, std::u16string>>& texts) {
  Bytes b = TextTableItem(6, texts);
  Put16(b, 4, id);
  return b;
}
// Driver fonts: (font number, name) pairs.
inline Bytes FontTableItem(const std::vector<std::pair<uint16_t, std::u16string>>& fonts) {
  return TextTableItem(4, fonts);
}
// PDL commands: PDL id, type, (code, number or string) entries.
struct Command {
  uint32_t code;
  uint32_t number;
  std::string text;  // used when not empty
};
inline Bytes PdlCommandItem(uint16_t pdl, uint16_t type, const std::vector<Command>& commands) {
  Bytes b = Sized(12 + 8 * commands.size());
  Put16(b, 4, pdl);
  Put16(b, 6, type);
  Put16(b, 8, static_cast<uint16_t>(commands.size()));
  for (size_t k = 0; k < commands.size(); ++k) {
    Put32(b, 12 + 8 * k, commands[k].code);
    if (commands[k].text.empty()) {
      Put32(b, 16 + 8 * k, commands[k].number & 0x7FFFFFFFu);
    } else {
      Put32(b, 16 + 8 * k, 0x80000000u | static_cast<uint32_t>(b.size()));
      Append(b, commands[k].text.c_str(), commands[k].text.size() + 1);
    }
  }
  Put32(b, 0, static_cast<uint32_t>(b.size()));
  return b;
}

}  // namespace udmjtest
