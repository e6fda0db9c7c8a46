// The stand-in user-interface resource module as the driver finds it: its
// templates read through the dialog manager's reader with the controls the
// tab and dialog bases' tests name, its texts, pictures and XML descriptions
// are where the driver looks, and each export records its arguments.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/resource_module_api.h"
#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "ui/dialog/template_reader.h"

namespace {

// Opens the resource module once and checks its contents from the outside. Resource and Template
// find an entry by type and id. The first hands back raw bytes for the string, picture, bitmap and
// XML checks, while the second parses a dialog for ExpectItems to compare with a table of wanted
// controls. The last test calls three exports and compares the shared call log with the arguments
// passed, so it clears that log before and after.
constexpr uint32_t kWsChild = 0x40000000, kWsPopup = 0x80000000, kWsCaption = 0x00C00000;
constexpr uint32_t kDsSetFont = 0x40, kDsControl = 0x400;
constexpr uint32_t kWsExLayoutRtl = 0x00400000;

// The static handle is loaded on the first call and reused, so the tests and helpers look at the
// same loaded module. It isn't released here, which keeps pointers from LockResource usable.
HMODULE Module() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_RESOURCE_MODULE_PATH).c_str());
  return h;
}

// The resource's bytes, or empty.
std::string Resource(LPCWSTR type, WORD id) {
  // A missing resource becomes an empty string rather than a failure here; the size and prefix
  // checks in the callers then fail on it.
  HRSRC r = FindResourceW(Module(), MAKEINTRESOURCEW(id), type);
  if (!r) return {};
  HGLOBAL g = LoadResource(Module(), r);
  const char* p = static_cast<const char*>(LockResource(g));
  // The explicit size matters because the bytes may hold zeros, at which a plain C string would
  // stop.
  return p ? std::string(p, SizeofResource(Module(), r)) : std::string();
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void.
// After a missing resource the caller goes on with a default-constructed template.
zv::ui::DialogTemplate Template(WORD id) {
  zv::ui::DialogTemplate t;
  HRSRC r = FindResourceW(Module(), MAKEINTRESOURCEW(id), RT_DIALOG);
  EXPECT_NE(r, nullptr) << id;
  if (!r) return t;
  const void* p = LockResource(LoadResource(Module(), r));
  EXPECT_TRUE(zv::ui::ReadDialogTemplate(p, SizeofResource(Module(), r), &t)) << id;
  return t;
}

// One expected control. The style is compared only under typeMask, so a row with mask 0, such as
// the edit box 32113, checks the class but no kind bits.
struct Want {
  uint32_t id;
  const char* cls;     // a class name, or "#<ordinal>"
  uint32_t typeMask;   // the bits of the control's kind
  uint32_t type;
};

// Ordinals are written in decimal, so a button's 0x80 becomes "#128", the form used in the tables
// below.
std::string ClassOf(const zv::ui::DialogItem& item) {
  if (item.cls.IsOrdinal()) return "#" + std::to_string(item.cls.ordinal);
  return zv::Utf16ToUtf8(item.cls.text);
}

// The equal count together with a lookup of each wanted id rules out extra controls as well as
// missing ones, whatever order the template lists them in.
void ExpectItems(const zv::ui::DialogTemplate& t, const std::vector<Want>& want) {
  ASSERT_EQ(t.items.size(), want.size());
  // Points into t.items, so the template must stay unchanged while the map is in use.
  std::map<uint32_t, const zv::ui::DialogItem*> byId;
  for (const auto& item : t.items) byId[item.id] = &item;
  for (const Want& w : want) {
    SCOPED_TRACE(w.id);
    ASSERT_TRUE(byId.count(w.id));
    const zv::ui::DialogItem& item = *byId[w.id];
    EXPECT_EQ(ClassOf(item), w.cls);
    // For a radio button, the style's low four bits must equal 9; its other style bits may vary
    // freely.
    EXPECT_EQ(item.style & w.typeMask, w.type);
    EXPECT_EQ(item.style & kWsChild, kWsChild);
    // Inside the template, with a size.
    EXPECT_GT(item.cx, 0);
    EXPECT_GT(item.cy, 0);
    EXPECT_GE(item.x, 0);
    EXPECT_GE(item.y, 0);
    EXPECT_LE(item.x + item.cx, t.cx);
    EXPECT_LE(item.y + item.cy, t.cy);
  }
}

// Button 0x80, Edit 0x81, Static 0x82, ComboBox 0x85.
const std::vector<Want> kPageItems = {
    {32110, "#128", 0xF, 0x3},   // BS_AUTOCHECKBOX
    {32111, "#128", 0xF, 0x9},   // BS_AUTORADIOBUTTON
    {32112, "#128", 0xF, 0x9},
    {32113, "#129", 0, 0},
    {32114, "msctls_updown32", 0, 0},
    {32115, "#133", 0x3, 0x3},   // CBS_DROPDOWNLIST
    {32116, "#130", 0x1F, 0xE},  // SS_BITMAP
    {32117, "#130", 0x1F, 0x0},  // SS_LEFT
    {32118, "#128", 0xF, 0x7},   // BS_GROUPBOX
};
// Ids 1 and 2 are the standard IDOK and IDCANCEL, and the first must be the default button.
const std::vector<Want> kDialogItems = {
    {1, "#128", 0xF, 0x1},  // BS_DEFPUSHBUTTON
    {2, "#128", 0xF, 0x0},
    {32120, "SysListView32", 0x3, 0x1},  // LVS_REPORT
    {32121, "#130", 0x1F, 0x0},
};

TEST(ResourceModule, TestPageAndItsRightToLeftTwin) {
  ASSERT_NE(Module(), nullptr);
  for (WORD id : {32100, 32101}) {
    SCOPED_TRACE(id);
    zv::ui::DialogTemplate t = Template(id);
    EXPECT_EQ(t.cx, 240);
    EXPECT_EQ(t.cy, 150);
    EXPECT_EQ(t.style & (kWsChild | kDsControl | kDsSetFont), kWsChild | kDsControl | kDsSetFont);
    // Just the twin, 32101, may carry the right-to-left layout bit; the page itself must have it
    // clear.
    EXPECT_EQ(t.exStyle & kWsExLayoutRtl, id == 32101 ? kWsExLayoutRtl : 0u);
    ExpectItems(t, kPageItems);
  }
  // The twin keeps the same coordinates because Windows does the mirroring from the layout style.
  // Positions mirrored in the template too would be flipped twice.
  zv::ui::DialogTemplate page = Template(32100), twin = Template(32101);
  ASSERT_EQ(page.items.size(), twin.items.size());
  for (size_t i = 0; i < page.items.size(); ++i) {
    const auto& a = page.items[i];
    const auto& b = twin.items[i];
    // Comparing whole vectors makes a failure print all four numbers of both rectangles.
    EXPECT_EQ((std::vector<int>{a.x, a.y, a.cx, a.cy}), (std::vector<int>{b.x, b.y, b.cx, b.cy})) << a.id;
  }
  // The up-down sits at the right of its edit box, as its buddy.
  const zv::ui::DialogItem* edit = nullptr;
  const zv::ui::DialogItem* updown = nullptr;
  for (const auto& item : page.items) {
    if (item.id == 32113) edit = &item;
    if (item.id == 32114) updown = &item;
  }
  ASSERT_TRUE(edit && updown);
  EXPECT_EQ(updown->x, edit->x + edit->cx);
  EXPECT_EQ(updown->y, edit->y);
  EXPECT_EQ(updown->cy, edit->cy);
  // The picture shows bitmap 32100.
  for (const auto& item : page.items)
    if (item.id == 32116) {
      EXPECT_TRUE(item.text.IsOrdinal());
      EXPECT_EQ(item.text.ordinal, 32100);
    }
}

TEST(ResourceModule, TestDialogAndItsRightToLeftTwin) {
  for (WORD id : {32102, 32103}) {
    SCOPED_TRACE(id);
    zv::ui::DialogTemplate t = Template(id);
    EXPECT_EQ(t.style & (kWsPopup | kWsCaption), kWsPopup | kWsCaption);
    EXPECT_EQ(t.exStyle & kWsExLayoutRtl, id == 32103 ? kWsExLayoutRtl : 0u);
    // Both templates carry the same title, so the twin is also expected to say S32102.
    EXPECT_EQ(t.title, u"S32102");
    ExpectItems(t, kDialogItems);
  }
}

TEST(ResourceModule, StringsPicturesBitmapAndXml) {
  // The English "Strings" table: no header on its first line, then the
  // [0409] section with "S<id>" for 32100 to 32130.
  std::string text = Resource(u"Strings", 170);
  // rfind with position 0 can match at the start alone, so this is a prefix test.
  ASSERT_EQ(text.rfind("\n[0409]\n", 0), 0u);
  // The search starts at 1 to skip the newline before [0409] itself. If no other section follows,
  // next is npos and any entry found still lies below it.
  const size_t next = text.find("\n[", 1);
  for (int id = 32100; id <= 32130; ++id) {
    // The leading newline ties the id to the start of a line, so 32100 can't match inside a longer
    // number.
    const std::string entry = "\n" + std::to_string(id) + " \"S" + std::to_string(id) + "\"";
    const size_t at = text.find(entry);
    EXPECT_NE(at, std::string::npos) << id;
    EXPECT_LT(at, next) << id;
  }

  // PNGS 32100: 48 x 48 with alpha (colour type 6); 32101: 100 x 60 opaque (2).
  const struct {
    WORD id;
    uint32_t width, height;
    int colourType;
  } pictures[] = {{32100, 48, 48, 6}, {32101, 100, 60, 2}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.id);
    std::string png = Resource(u"PNGS", p.id);
    // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes, which covers every fixed
    // offset read below.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // PNG numbers are big-endian: bytes 00 00 00 30 give 48. The cast to uint8_t keeps a byte of
    // 0x80 or more from being sign-extended where char is signed.
    auto be32 = [&](size_t at) {
      return (uint32_t{static_cast<uint8_t>(png[at])} << 24) | (uint32_t{static_cast<uint8_t>(png[at + 1])} << 16) |
             (uint32_t{static_cast<uint8_t>(png[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(png[at + 3])};
    };
    EXPECT_EQ(be32(16), p.width);
    EXPECT_EQ(be32(20), p.height);
    EXPECT_EQ(png[25], p.colourType);
  }

  // Bitmap 32100: a DIB without the file header.
  std::string bmp = Resource(RT_BITMAP, 32100);
  ASSERT_GE(bmp.size(), 40u);
  // The first field of a BITMAPINFOHEADER is its own size, 40, stored little-endian. The length 4
  // is needed because the literal contains zeros.
  EXPECT_EQ(bmp.substr(0, 4), std::string("\x28\0\0\0", 4));

  for (WORD id : {2528, 2529, 2530}) EXPECT_EQ(Resource(u"XML", id).rfind("<?xml", 0), 0u) << id;
}

TEST(ResourceModule, ExportsRecordTheirArguments) {
  auto relayout = reinterpret_cast<PFN_RELAYOUTDLG_CONTROLS>(GetProcAddress(Module(), kReLayOutDlgControlsExport));
  auto big = reinterpret_cast<PFN_CALLBIGHELP>(GetProcAddress(Module(), kCallBigHelpExport));
  auto small = reinterpret_cast<PFN_CALLSMALLHELP>(GetProcAddress(Module(), kCallSmallHelpExport));
  ASSERT_TRUE(relayout && big && small);
  zv::ui::ClearCallLog();
  // Wider than 32 bits, so a pointer cut short on its way to the log would show up in the
  // comparison.
  void* owner = reinterpret_cast<void*>(uintptr_t{0x7f00c0de0000});
  EXPECT_TRUE(relayout(reinterpret_cast<HWND>(uintptr_t{0x10004}), 32100, owner));
  EXPECT_TRUE(big(reinterpret_cast<HANDLE>(uintptr_t{0x2000a}), 1071, 32110, owner));
  EXPECT_TRUE(small(reinterpret_cast<HWND>(uintptr_t{0x3000c}), 11152, nullptr));
  // The order is that of the calls above; handles and pointers are logged in hexadecimal, ids in
  // decimal, and a null owner as 0x0.
  const std::vector<zv::ui::LoggedCall> want = {
      {"ReLayOutDlg_Controls", "0x10004, 32100, 0x7f00c0de0000"},
      {"CallBigHelp", "0x2000a, 1071, 32110, 0x7f00c0de0000"},
      {"CallSmallHelp", "0x3000c, 11152, 0x0"},
  };
  EXPECT_EQ(zv::ui::ReadCallLog(), want);
  zv::ui::ClearCallLog();
  EXPECT_TRUE(zv::ui::ReadCallLog().empty());
}

}  // namespace
