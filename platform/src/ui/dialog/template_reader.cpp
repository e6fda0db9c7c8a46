/*
 * Decodes dialog, menu and accelerator resources into plain structs. The three public readers
 * reset their output, check the pointer's alignment, then pull fields through a Cursor whose
 * position is the only parsing state, so the order of the calls is the byte layout. Helpers just
 * return false when the bytes run out or menus nest too deep; the public readers turn that into
 * the last error through Bad. After a failure the dialog and menu outputs may still hold what was
 * read so far, while the accelerator list is emptied.
 */
#include "ui/dialog/template_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"

namespace zv::ui {
namespace {

constexpr uint32_t kDsSetFont = 0x40;
constexpr uint16_t kMfGrayed = 0x1, kMfDisabled = 0x2, kMfBitmap = 0x4, kMfChecked = 0x8, kMfPopup = 0x10,
                   kMfMenuBarBreak = 0x20, kMfMenuBreak = 0x40, kMfEnd = 0x80, kMfOwnerDraw = 0x100,
                   kMfSeparator = 0x800, kMfHelp = 0x4000;
constexpr uint32_t kMftSeparator = 0x800;

// A cursor over untrusted bytes: every read checks the bytes that remain.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Offset() const { return pos_; }
  // Cannot wrap below zero: pos_ moves only after a check against this value, so it stays at or
  // below size_.
  size_t Remaining() const { return size_ - pos_; }

  bool U8(uint8_t* v) {
    if (Remaining() < 1) return false;
    *v = data_[pos_++];
    return true;
  }
  bool U16(uint16_t* v) {
    if (Remaining() < 2) return false;
    // memcpy reads the value without requiring data_ + pos_ to be aligned for its type.
    std::memcpy(v, data_ + pos_, 2);
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    if (Remaining() < 4) return false;
    std::memcpy(v, data_ + pos_, 4);
    pos_ += 4;
    return true;
  }
  bool S16(int16_t* v) {
    uint16_t u = 0;
    if (!U16(&u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  // Skips to the next multiple of `alignment` from the start; the padding
  // must lie inside.
  bool Align(size_t alignment) {
    // The outer modulo turns a full step into none: at 26 with alignment 4 the pad is 2, at 28 it
    // is 4 % 4 = 0.
    size_t pad = (alignment - pos_ % alignment) % alignment;
    if (Remaining() < pad) return false;
    pos_ += pad;
    return true;
  }
  bool Bytes(size_t count, std::vector<uint8_t>* out) {
    // Comparing with what remains, not pos_ + count with size_, leaves no sum that could overflow.
    if (Remaining() < count) return false;
    out->assign(data_ + pos_, data_ + pos_ + count);
    pos_ += count;
    return true;
  }
  // A terminated UTF-16 text that ends inside.
  bool Text(std::u16string* out) {
    out->clear();
    for (;;) {
      uint16_t c = 0;
      if (!U16(&c)) return false;
      if (c == 0) return true;
      out->push_back(static_cast<char16_t>(c));
    }
  }
  // Peeks at the first unit without moving, because in the text case it is the first character and
  // Text has to read it again. A 0 takes two bytes and means none; 0xFFFF takes four, the second
  // unit being the ordinal.
  bool Name(zv::ui::NameOrOrdinal* out) {
    uint16_t first = 0;
    if (Remaining() < 2) return false;
    std::memcpy(&first, data_ + pos_, 2);
    if (first == 0) {
      pos_ += 2;
      *out = {};
      return true;
    }
    if (first == 0xFFFF) {
      pos_ += 2;
      out->form = NameOrOrdinal::Form::Ordinal;
      out->text.clear();
      return U16(&out->ordinal);
    }
    out->form = NameOrOrdinal::Form::Text;
    out->ordinal = 0;
    return Text(&out->text);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

bool Bad() {
  SetLastError(ERROR_INVALID_DATA);
  return false;
}

int16_t ClampSize(int16_t v) { return v < 0 ? 0 : v; }

bool ReadItem(Cursor* c, bool extended, DialogItem* item) {
  // The forms differ in order as well as in size: extended items put the style last, standard ones
  // put it first.
  if (extended) {
    if (!c->U32(&item->helpId) || !c->U32(&item->exStyle) || !c->U32(&item->style)) return false;
  } else {
    if (!c->U32(&item->style) || !c->U32(&item->exStyle)) return false;
  }
  if (!c->S16(&item->x) || !c->S16(&item->y) || !c->S16(&item->cx) || !c->S16(&item->cy)) return false;
  item->cx = ClampSize(item->cx);
  item->cy = ClampSize(item->cy);
  if (extended) {
    if (!c->U32(&item->id)) return false;
  } else {
    uint16_t id = 0;
    if (!c->U16(&id)) return false;
    item->id = id;
  }
  uint16_t extra = 0;
  // The && chain fixes the reading order, so extra is filled before Bytes uses it.
  return c->Name(&item->cls) && c->Name(&item->text) && c->U16(&extra) &&
         c->Bytes(extra, &item->creationData);
}

// Reads siblings until one carries kMfEnd, so a level holds at least one item. The depth check
// bounds the recursion: callers start at 1, so 32 nested levels pass and a 33rd fails.
bool ReadMenuLevel(Cursor* c, int depth, std::vector<MenuItem>* items) {
  if (depth > kMaxMenuDepth) return false;
  for (;;) {
    MenuItem m;
    uint16_t option = 0;
    if (!c->U16(&option)) return false;
    m.popup = (option & kMfPopup) != 0;
    if (!m.popup) {
      uint16_t id = 0;
      if (!c->U16(&id)) return false;
      m.id = id;
    }
    if (!c->Text(&m.text)) return false;
    m.state = option & (kMfGrayed | kMfDisabled | kMfChecked);
    m.type = option & (kMfBitmap | kMfMenuBarBreak | kMfMenuBreak | kMfOwnerDraw | kMfHelp);
    const uint16_t flags = option & ~kMfEnd;
    // flags leaves out kMfEnd so that a blank item closing its level still counts: option 0x80
    // with id 0 and no text gives flags 0, a separator.
    if (!m.popup && ((flags & kMfSeparator) || (flags == 0 && m.id == 0 && m.text.empty()))) m.type |= kMftSeparator;
    // Children directly follow their popup in the bytes, so they are read before the popup's own
    // end flag is tested.
    if (m.popup && !ReadMenuLevel(c, depth + 1, &m.children)) return false;
    items->push_back(std::move(m));
    if (option & kMfEnd) return true;
  }
}

bool ReadMenuExLevel(Cursor* c, int depth, std::vector<MenuItem>* items) {
  if (depth > kMaxMenuDepth) return false;
  for (;;) {
    MenuItem m;
    uint16_t resInfo = 0;
    // A text can end on any even offset, so each item realigns before its 32-bit fields.
    if (!c->Align(4) || !c->U32(&m.type) || !c->U32(&m.state) || !c->U32(&m.id) || !c->U16(&resInfo) ||
        !c->Text(&m.text))
      return false;
    m.popup = (resInfo & 0x01) != 0;
    if (m.popup) {
      // Only popups carry a help id, after the text and aligned again; reading it for other items
      // would eat into the next one.
      if (!c->Align(4) || !c->U32(&m.helpId)) return false;
      if (!ReadMenuExLevel(c, depth + 1, &m.children)) return false;
    }
    items->push_back(std::move(m));
    if (resInfo & 0x80) return true;
  }
}

}  // namespace

bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate* out) {
  *out = {};
  if (!data || reinterpret_cast<uintptr_t>(data) % 4 != 0) return Bad();
  Cursor c(static_cast<const uint8_t*>(data), size);
  uint16_t w0 = 0, w1 = 0, count = 0;
  // Looks at the first two words without moving the cursor, since in the standard form they are
  // the style. Under 4 bytes both stay 0 and the first U32 below fails.
  if (size >= 4) {
    std::memcpy(&w0, data, 2);
    std::memcpy(&w1, static_cast<const uint8_t*>(data) + 2, 2);
  }
  DialogTemplate& t = *out;
  t.extended = w0 == 1 && w1 == 0xFFFF;
  if (t.extended) {
    if (!c.U16(&w0) || !c.U16(&w1) || !c.U32(&t.helpId) || !c.U32(&t.exStyle) || !c.U32(&t.style)) return Bad();
  } else {
    if (!c.U32(&t.style) || !c.U32(&t.exStyle)) return Bad();
  }
  if (!c.U16(&count) || !c.S16(&t.x) || !c.S16(&t.y) || !c.S16(&t.cx) || !c.S16(&t.cy)) return Bad();
  t.cx = ClampSize(t.cx);
  t.cy = ClampSize(t.cy);
  if (!c.Name(&t.menu) || !c.Name(&t.cls)) return Bad();
  // The title is always a text.
  if (!c.Text(&t.title)) return Bad();
  // The font fields exist in the bytes only when this bit is set; otherwise the items come next.
  if (t.style & kDsSetFont) {
    t.hasFont = true;
    if (!c.U16(&t.font.points)) return Bad();
    if (t.extended) {
      uint8_t italic = 0;
      if (!c.U16(&t.font.weight) || !c.U8(&italic) || !c.U8(&t.font.charset)) return Bad();
      t.font.italic = italic != 0;
    }
    if (!c.Text(&t.font.face)) return Bad();
    t.font.points = static_cast<uint16_t>(std::clamp<int>(t.font.points, 1, kMaxFontPoints));
    t.font.weight = static_cast<uint16_t>(std::min<int>(t.font.weight, kMaxFontWeight));
  }
  // The smallest item takes 24 bytes: no count can promise more items than
  // the bytes left hold.
  constexpr size_t kMinItem = 24;
  // A coarse bound that keeps reserve in proportion to the input: with 50 bytes left, 50 / 24 + 1
  // = 3, so a count of 4 fails here. A count that passes can still fail in the loop.
  if (count > c.Remaining() / kMinItem + 1) return Bad();
  t.items.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    DialogItem item;
    if (!c.Align(4) || !ReadItem(&c, t.extended, &item)) return Bad();
    t.items.push_back(std::move(item));
  }
  return true;
}

bool ReadMenuTemplate(const void* data, size_t size, MenuTemplate* out) {
  *out = {};
  if (!data || reinterpret_cast<uintptr_t>(data) % 2 != 0) return Bad();
  Cursor c(static_cast<const uint8_t*>(data), size);
  uint16_t version = 0, offset = 0;
  if (!c.U16(&version) || !c.U16(&offset)) return Bad();
  if (version == 0) {
    // Items follow the header after `offset` bytes.
    std::vector<uint8_t> skip;
    if (offset % 2 != 0 || !c.Bytes(offset, &skip)) return Bad();
    // Bad runs only when the level fails, and its false becomes the result.
    return ReadMenuLevel(&c, 1, &out->items) || Bad();
  }
  if (version != 1) return Bad();
  out->extended = true;
  // The offset counts from the end of its own field; the help id comes first.
  if (offset < 4 || offset % 4 != 0) return Bad();
  if (!c.U32(&out->helpId)) return Bad();
  std::vector<uint8_t> skip;
  // The help id already used 4 of the offset's bytes: 4 skips nothing, 8 skips 4. The check for
  // offset < 4 above keeps this from wrapping.
  if (!c.Bytes(offset - 4u, &skip)) return Bad();
  return ReadMenuExLevel(&c, 1, &out->items) || Bad();
}

bool ReadAcceleratorTable(const void* data, size_t size, std::vector<Accelerator>* out) {
  out->clear();
  if (!data || reinterpret_cast<uintptr_t>(data) % 2 != 0) return Bad();
  Cursor c(static_cast<const uint8_t*>(data), size);
  for (;;) {
    uint16_t flags = 0, key = 0, cmd = 0, pad = 0;
    if (!c.U16(&flags) || !c.U16(&key) || !c.U16(&cmd) || !c.U16(&pad)) {
      out->clear();
      return Bad();
    }
    // The mask drops the end marker: flags 0x89 is stored as 0x09, then ends the table.
    out->push_back({static_cast<uint8_t>(flags & 0x7F), key, cmd});
    if (flags & 0x80) return true;
  }
}

}  // namespace zv::ui
