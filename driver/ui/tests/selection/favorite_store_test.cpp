// The per-user favourite printer tree and the favourite data list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/strings.h"
#include "selection_fixture.h"
#include "ui/favorite_store.h"

namespace {

using namespace zv::selection;

// Makes a stored record whose host and serial number derive from ip: "1" gives "host-1" and "SN1".
// With port false the text is cut at the PORT tag, which loses nothing else because PORT is the
// last element.
std::u16string Record(const std::u16string& nick, const std::u16string& model, const std::u16string& ip,
                      bool port = true) {
  DeviceEntry d;
  d.model = model;
  d.address = ip;
  d.hostName = u"host-" + ip;
  d.serial = u"SN" + ip;
  d.type = u"2-Sided Printing / Colour";
  d.portName = ip;
  std::u16string r = MakeRecordText(nick, d);
  if (!port) r = r.substr(0, r.find(u"<PORT>"));
  return r;
}

// Builds a folder through InsertPrinterItem, so that its printers get their labels from the
// records' nick names. They share one model and address; the label is what tells them apart.
FavoriteItem Folder(const std::u16string& name, std::vector<std::u16string> printers) {
  FavoriteItem f;
  f.label = name;
  for (const std::u16string& p : printers) InsertPrinterItem(&f.children, Record(p, u"ZV M4125", u"10.0.0.1"));
  return f;
}

// Goes through a temporary list because InsertPrinterItem fills a list; the result is a complete
// item with label and record, ready for the root.
FavoriteItem Printer(const std::u16string& nick) {
  std::vector<FavoriteItem> v;
  InsertPrinterItem(&v, Record(nick, u"ZV M4125", u"10.0.0.9"));
  return v[0];
}

// The tree as text: folders as "[name: a, b]", printers by label.
std::string Shape(const FavoriteTree& t) {
  std::string s;
  for (const FavoriteItem& i : t.items) {
    if (!s.empty()) s += " ";
    if (i.bPrinter) {
      s += zv::Utf16ToUtf8(i.label);
      continue;
    }
    // Labels are separated by blanks: folder A with a1 and a2 gives "[A: a1 a2]", an empty folder
    // gives "[Empty:]". One level of children is written, which is as deep as these trees go.
    s += "[" + zv::Utf16ToUtf8(i.label) + ":";
    for (const FavoriteItem& c : i.children) s += " " + zv::Utf16ToUtf8(c.label);
    s += "]";
  }
  return s;
}

// The helpers below reach the registry directly, beside LoadFavorites and SaveFavorites. That lets
// a test check the stored layout itself, or store something SaveFavorites would refuse, instead of
// merely seeing that saving and loading agree.
class FavoriteStoreTest : public seltest::SelectionFixture {
 protected:
  FavoriteTree Load() {
    FavoriteTree t;
    LoadFavorites(pd_.get(), &t);
    return t;
  }
  std::u16string Key() { return FavoritesKeyPath(pd_.get()); }
  // An empty sub means the favourites key itself and not a key below it.
  bool KeyExists(const std::u16string& sub) {
    HKEY h = nullptr;
    const std::u16string path = sub.empty() ? Key() : Key() + u"\\" + sub;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  }
  // The caller closes the returned key. Missing parent keys are made by the same call, so a path
  // of two levels such as "Default\Unorganized" needs no earlier step.
  HKEY Create(const std::u16string& sub) {
    HKEY h = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (Key() + u"\\" + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              ERROR_SUCCESS);
    return h;
  }
  // The size is in bytes and counts the terminating zero: "Big" is stored as (3 + 1) * 2 = 8
  // bytes.
  static void SetText(HKEY h, const std::u16string& name, const std::u16string& text) {
    ASSERT_EQ(RegSetValueExW(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
  }
  static void SetTotal(HKEY h, DWORD n) {
    ASSERT_EQ(RegSetValueExW(h, u"Total", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4), ERROR_SUCCESS);
  }
  // Gives "-" when the key or the value is missing, so that a missing value differs from an empty
  // one.
  std::u16string Text(const std::u16string& sub, const std::u16string& name) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (Key() + u"\\" + sub).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return u"-";
    WCHAR sz[1200] = {};
    // Two bytes of the zeroed buffer are held back, so the text ends in a zero even if the stored
    // data does not. A value over 2398 bytes makes the query fail and reads as "-".
    DWORD cb = sizeof sz - 2, type = 0;
    const LONG rc = RegQueryValueExW(h, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(sz), &cb);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::u16string(sz) : u"-";
  }
};

// The path names no root key: the helpers pass HKEY_CURRENT_USER beside it.
TEST_F(FavoriteStoreTest, TheKeyIsPerPrinterAndPerUser) {
  EXPECT_EQ(Key(), u"SOFTWARE\\Morvade Quel\\Select Laser\\Favorite Printers");
}

// Each row is saved, loaded, saved and loaded again. Root printers have no folder of their own, so
// they are stored under the key "Default"; a user's folder of that name therefore loses its
// identity and its printers come back at the root.
TEST_F(FavoriteStoreTest, TreesComeBackFromASave) {
  struct Case {
    const char* name;
    std::vector<FavoriteItem> items;
    std::string loaded;
    std::string again = "";  // after a second save, when it differs
  } cases[] = {
      {"empty", {}, ""},
      {"an empty folder survives", {Folder(u"Empty", {})}, "[Empty:]"},
      {"root printers between folders come after them",
       {Printer(u"R1"), Folder(u"A", {u"a1", u"a2"}), Printer(u"R2"), Folder(u"B", {u"b1"})},
       "[A: a1 a2] [B: b1] R1 R2"},
      {"a folder named Default loads as root printers", {Folder(u"Default", {u"d1", u"d2"}), Folder(u"X", {u"x"})},
       "d1 d2 [X: x]", "[X: x] d1 d2"},
      {"equal labels in two folders are both kept", {Folder(u"A", {u"same"}), Folder(u"B", {u"same"})},
       "[A: same] [B: same]"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FavoriteTree t;
    t.items = c.items;
    // The rows share one store, so each save also has to clear away what the row before it left.
    ASSERT_TRUE(SaveFavorites(pd_.get(), &t, true));
    EXPECT_TRUE(KeyExists(u""));
    FavoriteTree back = Load();
    EXPECT_EQ(Shape(back), c.loaded);
    // Saved again, the tree is stable; root printers stand in "Default".
    ASSERT_TRUE(SaveFavorites(pd_.get(), &back, true));
    const std::string again = Shape(Load());
    // Only the "Default" row changes on the second round. Its first load gives "d1 d2 [X: x]",
    // because the folder stood first; now d1 and d2 are root printers and are loaded after the
    // folders, which gives "[X: x] d1 d2".
    EXPECT_EQ(again, c.again.empty() ? c.loaded : c.again);
    bool rootPrinters = false;
    for (const FavoriteItem& i : back.items) rootPrinters = rootPrinters || i.bPrinter;
    // The key must be there exactly when the tree just saved has root printers. The last row has
    // none and follows one that has, so its save must remove the key.
    EXPECT_EQ(KeyExists(u"Default"), rootPrinters);
    if (rootPrinters) {
      EXPECT_EQ(Text(u"Default", u"FolderName"), u"Default");
    }
  }
}

// Names exist for 1 to 999; 0 and 1000 give an empty name, which is how callers learn that there
// is no number left.
TEST_F(FavoriteStoreTest, KeysAndValuesAreNumberedWithThreeDigits) {
  const struct {
    int n;
    const char16_t* folder;
    const char16_t* printer;
  } names[] = {{1, u"001_FavFolder", u"001_Printer"},
               {10, u"010_FavFolder", u"010_Printer"},
               {100, u"100_FavFolder", u"100_Printer"},
               {999, u"999_FavFolder", u"999_Printer"},
               {1000, u"", u""},
               {0, u"", u""}};
  for (const auto& n : names) {
    EXPECT_EQ(FolderKeyName(n.n), n.folder);
    EXPECT_EQ(PrinterValueName(n.n), n.printer);
  }
  // A hundred empty folders put "Many" at position 101, and its tenth printer at 010. The number
  // is the position in the saved tree, as F10 under 010 shows.
  FavoriteTree t;
  for (int i = 1; i <= 100; ++i) t.items.push_back(Folder(u"F" + zv::Utf8ToUtf16(std::to_string(i)), {}));
  std::vector<std::u16string> many;
  for (int i = 1; i <= 10; ++i) many.push_back(u"p" + zv::Utf8ToUtf16(std::to_string(i)));
  t.items.push_back(Folder(u"Many", many));
  ASSERT_TRUE(SaveFavorites(pd_.get(), &t, true));
  EXPECT_EQ(Text(u"010_FavFolder", u"FolderName"), u"F10");
  EXPECT_EQ(Text(u"100_FavFolder", u"FolderName"), u"F100");
  EXPECT_EQ(GetElement(Text(u"101_FavFolder", u"010_Printer"), u"NickName"), u"p10");
}

TEST_F(FavoriteStoreTest, ItemsPastTheNumbersOrOverTheLengthsAreLeftOutBothWays) {
  // Stored: a folder with Total 1001 (values 999 and 1000 exist), a value
  // of 600 characters and an element of 300 characters.
  HKEY h = Create(u"001_FavFolder");
  SetText(h, u"FolderName", u"Big");
  // Total claims more values than the numbering allows, and most of them do not exist. Loading has
  // to pass over the gaps and still reach 999.
  SetTotal(h, 1001);
  SetText(h, u"999_Printer", Record(u"last", u"ZV M4125", u"10.0.0.1"));
  SetText(h, u"1000_Printer", Record(u"past", u"ZV M4125", u"10.0.0.1"));
  // This record and the next are too long in different ways, the first through its nick name and
  // the second through its model. Both are dropped while their neighbour 003 is kept.
  SetText(h, u"001_Printer", Record(std::u16string(600, u'n'), u"ZV M4125", u"10.0.0.1"));
  SetText(h, u"002_Printer", Record(u"x", std::u16string(300, u'm'), u"1"));
  SetText(h, u"003_Printer", Record(u"ok", u"ZV M4125", u"10.0.0.1"));
  RegCloseKey(h);
  FavoriteTree t = Load();
  // "ok" is number 3 and "last" number 999, so the order shown is that of the numbers. "past" is
  // absent because 1000 is no valid number.
  EXPECT_EQ(Shape(t), "[Big: ok last]");
  for (const FavoriteItem& p : t.items[0].children) EXPECT_LE(p.record.size(), kMaxRecordChars);

  // Saving: a renamed label over 259 characters and the 1000th root printer
  // are refused; the others are kept.
  FavoriteTree s;
  for (int i = 1; i <= 1000; ++i) s.items.push_back(Printer(u"r" + zv::Utf8ToUtf16(std::to_string(i))));
  s.items.push_back(Folder(u"F", {u"keep", u"long"}));
  // The record still says "long"; the label alone is changed. Since saving writes the label as the
  // nick name, the label's length is what gets the printer refused.
  s.items.back().children[1].label = std::u16string(300, u'L');
  ASSERT_TRUE(SaveFavorites(pd_.get(), &s, true));
  EXPECT_EQ(GetElement(Text(u"Default", u"999_Printer"), u"NickName"), u"r999");
  EXPECT_EQ(Text(u"Default", u"1000_Printer"), u"-");
  const FavoriteTree back = Load();
  ASSERT_FALSE(back.items.empty());
  // Folders load before root printers, so the folder saved last stands first. Wrapping it in a
  // tree of its own lets Shape print it without the 999 printers.
  EXPECT_EQ(Shape(FavoriteTree{u"", {back.items[0]}}), "[F: keep]");
  // One folder and 999 root printers.
  EXPECT_EQ(back.items.size(), 1000u);
}

// The label replaces the nick name, the other elements keep their text, and a missing or empty
// PORT is filled from the address. Before Vista a missing port gets the prefix "IP_" if the
// address is numeric, while a host name is taken as it is. The row with the empty port cuts out 8
// characters, the length of its address, from just behind the 6 characters of the tag.
TEST_F(FavoriteStoreTest, SavedRecordsTakeTheLabelAndGainAPort) {
  struct Case {
    const char* name;
    std::u16string record;
    bool vista;
    std::u16string port;
  } cases[] = {
      {"a stored port", Record(u"n", u"M", u"10.0.0.5"), true, u"10.0.0.5"},
      {"an empty port takes the address", Record(u"n", u"M", u"10.0.0.5").replace(
                                              Record(u"n", u"M", u"10.0.0.5").find(u"<PORT>") + 6, 8, u""),
       true, u"10.0.0.5"},
      {"no port element, Vista", Record(u"n", u"M", u"10.0.0.5", false), true, u"10.0.0.5"},
      {"no port element before Vista", Record(u"n", u"M", u"10.0.0.5", false), false, u"IP_10.0.0.5"},
      {"no port element before Vista, a host name", Record(u"n", u"M", u"printer7", false), false, u"printer7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string out = BuildRecordText(u"Renamed", c.record, c.vista);
    EXPECT_EQ(GetElement(out, u"NickName"), u"Renamed");
    EXPECT_EQ(GetElement(out, u"Model"), u"M");
    EXPECT_EQ(GetElement(out, u"Serial"), GetElement(c.record, u"Serial"));
    EXPECT_EQ(GetElement(out, u"PORT"), c.port);
  }
  // Element order and tag names.
  EXPECT_EQ(Record(u"N", u"M", u"1"),
            u"<NickName>N</NickName><Model>M</Model><IP>1</IP><Host>host-1</Host><Contact></Contact>"
            u"<Location></Location><Serial>SN1</Serial><Type>2-Sided Printing / Colour</Type><PORT>1</PORT>");
}

// A printer without a nick name is labelled by its model, and a taken label gets the first free
// number. Labels are compared without regard to case, and among root printers only: the equal
// label inside folder F does not count, so the first printer keeps the bare model name. "zv m4125"
// then finds both the bare name and (1) taken and becomes (2).
TEST_F(FavoriteStoreTest, HandedOverPrintersGetTheFirstFreeLabel) {
  FavoriteTree t;
  t.items.push_back(Folder(u"F", {u"ZV M4125"}));  // not a root printer
  const std::u16string noNick = Record(u"", u"ZV M4125", u"10.0.0.1");
  std::vector<std::u16string> labels;
  for (const std::u16string& r : {noNick, noNick, Record(u"zv m4125", u"x", u"1"), noNick})
    labels.push_back(t.items[AddFavorite(&t, r)].label);
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"ZV M4125", u"ZV M4125 (1)", u"zv m4125 (2)", u"ZV M4125 (3)"}));
}

// Printers stored one level below "Default" come in as root printers. The old key is deleted by
// the import, and that is what makes the second call return false instead of adding the printers
// twice.
TEST_F(FavoriteStoreTest, TheOlderLayoutIsImportedOnceUnderTheRoot) {
  HKEY h = Create(u"Default\\Unorganized");
  SetTotal(h, 2);
  SetText(h, u"001_Printer", Record(u"old1", u"M", u"10.0.0.1"));
  SetText(h, u"002_Printer", Record(u"old2", u"M", u"10.0.0.2"));
  RegCloseKey(h);
  FavoriteTree t;
  EXPECT_TRUE(ImportUnorganized(pd_.get(), &t));
  EXPECT_EQ(Shape(t), "old1 old2");
  EXPECT_FALSE(KeyExists(u"Default\\Unorganized"));
  EXPECT_FALSE(ImportUnorganized(pd_.get(), &t));
}

TEST_F(FavoriteStoreTest, TheFavouriteDataListKeepsSevenFields) {
  std::vector<DeviceEntry> list(3);
  for (int i = 0; i < 3; ++i) {
    list[i].address = u"10.0.0." + zv::Utf8ToUtf16(std::to_string(i));
    list[i].type = u"t";
    list[i].portName = u"never stored";
  }
  ASSERT_TRUE(WriteFavoriteDataList(pd_.get(), list));
  // The entries hold a few characters each and still take 4680 apiece, so their stored size does
  // not follow their text. Changing that size would shift the later entries for a reader.
  EXPECT_EQ(Value(kFavoriteDataValue).size(), 3u * 4680u);
  const std::vector<DeviceEntry> back = ReadFavoriteDataList(pd_.get());
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].address, u"10.0.0.2");
  EXPECT_EQ(back[0].type, u"t");
  // The port name was set before writing and is empty after reading: it is not among the stored
  // fields.
  EXPECT_TRUE(back[0].portName.empty());
}

}  // namespace
