// The form-to-tray dialog: the listed and installed sources, the forms a
// source offers (paper sizes by mask, custom sizes by limits, sorted by
// name), the labels, what OK, Cancel and a failed initialisation write to
// "JtFormToTray", and a stored value of another entry count.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "finishing/dialogs/tests/dialogs_fixture.h"
#include "framework/custom_paper_list.h"
#include "framework/modeldata/record.h"
#include "platform/commctrl_treeview.h"
#include "platform/winuser_listbox.h"
#include "uifeat/form_assign_dlg.h"

namespace {

using namespace formassign;

// Printer data that keeps what the dialog writes.
class FormPrinterData : public dlgtest::DialogPrinterData {
 public:
  int nWrites = 0;
  bool SetPrinterRegData(LPCSTR name, DWORD type, LPCVOID pData, DWORD cb) override {
    ++nWrites;
    if (type != REG_BINARY) return false;
    const auto* p = static_cast<const BYTE*>(pData);
    values[name].assign(p, p + cb);
    return true;
  }
};
using Printer = dlgtest::PrinterOf<FormPrinterData>;

struct SourceSpec {
  WORD kind = 1;
  WORD nameId = 1401;
  ULONGLONG sizes = 0x7;
  WORD maxLength = 4318, minLength = 1480, maxWidth = 2970, minWidth = 900;  // tenths of a millimetre
  BYTE custom = 1;
};

struct ModelSpec {
  std::vector<SourceSpec> sources;
  INT paperSizes = 8;  // named as kSizeNames says
  // Entry-code records: {combination, source mask}.
  std::vector<std::pair<DWORD, DWORD>> codes = {{0, 0xFFFFFFFFu}};
  bool customToTray = true;
};

// Four sources of the stand-in's names (MP tray, cassettes 1 to 3) and the
// unlisted one (kind 7) at record 2.
ModelSpec FiveSources() {
  ModelSpec m;
  m.sources = {{1, 1401}, {1, 1402}, {7, 1406}, {1, 1403}, {1, 1404}};
  return m;
}

// The paper sizes' names: Letter, Legal, Executive, A4, A5, B5 (JIS),
// Envelope #10, A3, then ids without a text.
WORD SizeName(size_t k) {
  constexpr WORD kSizeNames[] = {1101, 1102, 1103, 1105, 1106, 1107, 1108, 1116};
  return k < std::size(kSizeNames) ? kSizeNames[k] : static_cast<WORD>(1200 + k);
}

void Build(Printer& p, const ModelSpec& m) {
  if (m.customToTray) p.HBits(190, {2});
  for (size_t k = 0; k < static_cast<size_t>(m.paperSizes); ++k) {
    const size_t r = p.Add(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(k), MD_MEDIA_SIZE_SIZE);
    p.R<WORD>(r, offsetof(MDMediaSizeRecord, wStringId), SizeName(k));
  }
  for (size_t j = 0; j < m.sources.size(); ++j) {
    const SourceSpec& s = m.sources[j];
    const size_t r = p.Add(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(j), MD_PAPER_SOURCE_SIZE);
    p.R<WORD>(r, offsetof(MDPaperSourceRecord, wStringId), s.nameId);
    p.R<WORD>(r, offsetof(MDPaperSourceRecord, wValueId), s.kind);
    p.R<ULONGLONG>(r, offsetof(MDPaperSourceRecord, qwMediaSizes), s.sizes);
    p.R<WORD>(r, offsetof(MDPaperSourceRecord, sMaxLength), s.maxLength);
    p.R<WORD>(r, offsetof(MDPaperSourceRecord, sMinLength), s.minLength);
    p.R<WORD>(r, offsetof(MDPaperSourceRecord, sMaxWidth), s.maxWidth);
    p.R<WORD>(r, offsetof(MDPaperSourceRecord, sMinWidth), s.minWidth);
    p.R<BYTE>(r, offsetof(MDPaperSourceRecord, bCustomPaper), s.custom);
  }
  for (size_t i = 0; i < m.codes.size(); ++i) {
    const size_t r = p.Add(MD_SECTION_ENTRY_CODE, static_cast<WORD>(i), MD_ENTRY_CODE_SIZE);
    p.R<DWORD>(r, offsetof(MDEntryCodeRecord, dwCombination), m.codes[i].first);
    p.R<DWORD>(r, offsetof(MDEntryCodeRecord, dwInputCode), m.codes[i].second);
  }
  p.Load();
}

std::vector<BYTE> Entries(std::initializer_list<std::pair<WORD, WORD>> entries) {
  std::vector<BYTE> bytes;
  for (const auto& [source, form] : entries) {
    const FormToTrayEntry e{source, form};
    const BYTE* b = reinterpret_cast<const BYTE*>(&e);
    bytes.insert(bytes.end(), b, b + sizeof(e));
  }
  return bytes;
}

struct Custom {
  const char* name;
  int32_t width, length, unit;
};
// The custom sizes as the Layout dialogs store them (narrow records).
void StoreCustomSizes(Printer& p, const std::vector<Custom>& sizes) {
  std::vector<BYTE> data(sizes.size() * kCustomPaperNarrowSize, 0);
  for (size_t i = 0; i < sizes.size(); ++i) {
    BYTE* r = data.data() + i * kCustomPaperNarrowSize;
    std::memcpy(r, sizes[i].name, std::strlen(sizes[i].name));
    std::memcpy(r + 32, &sizes[i].width, 4);
    std::memcpy(r + 36, &sizes[i].length, 4);
    std::memcpy(r + 40, &sizes[i].unit, 4);
  }
  p.pd.SetDword(kCustomPaperCountValue, static_cast<DWORD>(sizes.size()));
  p.pd.values[kCustomPaperDataValue] = data;
  p.Main()->CustomPaper.dwUnit |= 1u << 4;
}

std::vector<HTREEITEM> TreeItems(HWND tree) {
  std::vector<HTREEITEM> items;
  for (auto h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); h;
       h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h))))
    items.push_back(h);
  return items;
}
std::u16string TreeText(HWND tree, HTREEITEM item) {
  WCHAR text[128] = {};
  TVITEMW it{};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = text;
  it.cchTextMax = 128;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  return text;
}
std::vector<std::u16string> TreeTexts(HWND dlg) {
  HWND tree = GetDlgItem(dlg, kSourceTree);
  std::vector<std::u16string> texts;
  for (HTREEITEM h : TreeItems(tree)) texts.push_back(TreeText(tree, h));
  return texts;
}
// Chooses the n-th source of the tree as a user does.
void ChooseSource(HWND dlg, size_t n) {
  HWND tree = GetDlgItem(dlg, kSourceTree);
  const auto items = TreeItems(tree);
  ASSERT_LT(n, items.size());
  zv::ui::ClickTreeViewItem(tree, items[n]);
  zv::ui::PumpUntilIdle();
}
// The form list's entries: {text, item data}.
std::vector<std::pair<std::u16string, LPARAM>> FormList(HWND dlg) {
  HWND list = GetDlgItem(dlg, kFormList);
  std::vector<std::pair<std::u16string, LPARAM>> out;
  const auto texts = zv::ui::ListItems(list);
  for (size_t i = 0; i < texts.size(); ++i)
    out.emplace_back(texts[i], static_cast<LPARAM>(SendMessageW(list, LB_GETITEMDATA, i, 0)));
  return out;
}
std::vector<BYTE> Stored(Printer& p) {
  auto it = p.pd.values.find(kValueName);
  return it == p.pd.values.end() ? std::vector<BYTE>{} : it->second;
}

// Runs the dialog with a script; its answer.
INT_PTR RunDialog(Printer& p, const std::function<void(HWND)>& script, WORD* pTemplate = nullptr) {
  dlgtest::ModalScript s(script);
  CFormAssignDlg dlg;
  const INT_PTR r = dlg.DoModal(s.Owner(), p.Main(), &p.sets);
  EXPECT_TRUE(s.Ran());
  if (pTemplate) *pTemplate = s.Template();
  return r;
}

TEST(FormToTrayDialog, ListedAndInstalledSourcesAndWhatOkWrites) {
  struct Case {
    const char* what;
    DWORD installedCode;  // setup +36
    std::vector<std::pair<DWORD, DWORD>> codes;
    std::vector<std::u16string> tree;
  };
  const Case cases[] = {
      // Bits 0, 2 and 4: bit 2 is the unlisted record's and is skipped, so
      // records 0 and 4 are installed, records 1 and 3 are not.
      {"bits 0, 2, 4", 0, {{0, 0x15}}, {u"MP Tray: <None>", u"Cassette 3: <None>"}},
      {"the entry code of the setup", 5, {{0, 0x1}, {5, 0x1B}},
       {u"MP Tray: <None>", u"Cassette 1: <None>", u"Cassette 2: <None>", u"Cassette 3: <None>"}},
      {"no entry code matches: record 0", 6, {{0, 0x2}, {5, 0x1B}}, {u"Cassette 1: <None>"}},
      {"no entry-code record", 0, {}, {}},
  };
  for (const Case& c : cases) {
    Printer p;
    ModelSpec m = FiveSources();
    m.codes = c.codes;
    Build(p, m);
    p.Setup().dwInstalledOptions = c.installedCode;
    std::vector<std::u16string> tree;
    std::u16string caption;
    bool listShown = true;
    WORD tmpl = 0;
    const INT_PTR r = RunDialog(
        p,
        [&](HWND dlg) {
          caption = zv::ui::Text(dlg);
          tree = TreeTexts(dlg);
          listShown = IsWindowVisible(GetDlgItem(dlg, kFormList)) != FALSE;
          zv::ui::Click(GetDlgItem(dlg, IDOK));
        },
        &tmpl);
    EXPECT_EQ(tmpl, kTemplate) << c.what;
    EXPECT_EQ(caption, u"Form Assignment") << c.what;
    EXPECT_EQ(r, IDOK) << c.what;
    EXPECT_EQ(tree, c.tree) << c.what;
    EXPECT_FALSE(listShown) << c.what;
    // No stored value: one entry per listed source, installed or not.
    EXPECT_EQ(Stored(p), Entries({{0, 0}, {1, 0}, {3, 0}, {4, 0}})) << c.what;
  }
}

TEST(FormToTrayDialog, FormsOfASource) {
  struct Case {
    const char* what;
    ULONGLONG sizes;
    BYTE custom;
    bool customToTray;
    INT paperSizes;
    std::vector<Custom> customs;
    std::vector<std::pair<std::u16string, LPARAM>> list;
  };
  const std::vector<Custom> unsorted = {
      {"b4x", 2500, 3530, 2}, {"A1", 2000, 2500, 2}, {"a2", 5000, 6000, 2}};  // a2 is too wide
  const Case cases[] = {
      {"bits 0 and 2", 0x5, 1, true, 8, {}, {{u"None", 0}, {u"Letter", 1}, {u"Executive", 3}}},
      {"no paper size", 0, 1, true, 8, {}, {{u"None", 0}}},
      {"a bit beyond the paper sizes", 0x101, 1, true, 8, {}, {{u"None", 0}, {u"Letter", 1}}},
      {"custom sizes sorted by name, numbered whether or not they fit", 0x1, 1, true, 20, unsorted,
       {{u"None", 0}, {u"Letter", 1}, {u"A1", 21}, {u"b4x", 23}}},
      {"the source takes no custom size", 0x1, 0, true, 20, unsorted, {{u"None", 0}, {u"Letter", 1}}},
      {"the model assigns no custom size", 0x1, 1, false, 20, unsorted, {{u"None", 0}, {u"Letter", 1}}},
  };
  for (const Case& c : cases) {
    Printer p;
    ModelSpec m;
    m.sources = {{1, 1401, c.sizes, 4318, 1480, 2970, 900, c.custom}, {7, 1406}};
    m.paperSizes = c.paperSizes;
    m.customToTray = c.customToTray;
    Build(p, m);
    if (!c.customs.empty()) StoreCustomSizes(p, c.customs);
    std::vector<std::pair<std::u16string, LPARAM>> list;
    bool shown = false;
    std::vector<int> selection;
    RunDialog(p, [&](HWND dlg) {
      ChooseSource(dlg, 0);
      shown = IsWindowVisible(GetDlgItem(dlg, kFormList)) != FALSE;
      list = FormList(dlg);
      selection = zv::ui::ListSelection(GetDlgItem(dlg, kFormList));
    });
    EXPECT_TRUE(shown) << c.what;
    EXPECT_EQ(list, c.list) << c.what;
    EXPECT_EQ(selection, std::vector<int>{0}) << c.what;  // form 0 is assigned
    EXPECT_TRUE(Stored(p).empty()) << c.what;              // closed by Cancel
  }
}

TEST(FormToTrayDialog, CustomSizeLimits) {
  Source s;
  s.wMaxLength = 2794;
  s.wMinLength = 1000;
  s.wMaxWidth = 2159;
  s.wMinWidth = 1000;
  struct Case {
    const char* what;
    WORD maxLength;
    DWORD width, length, unit;
    bool fits;
  };
  const Case cases[] = {
      // 2794 x 3.937 + 0.5 = 11000.478 thousandths of an inch.
      {"inch, at the maximum length", 2794, 8500, 11000, 0, true},
      {"inch, a tenth of a millimetre less", 2793, 8500, 11000, 0, false},
      {"inch, below the minimum width (1000 -> 3937.5)", 2794, 3937, 11000, 0, false},
      {"inch, at the minimum width", 2794, 3938, 11000, 0, true},
      {"tenths, at both limits", 2794, 2159, 2794, 2, true},
      {"tenths, one above", 2794, 2159, 2795, 2, false},
      {"another unit counts as tenths", 2794, 1000, 1000, 7, true},
  };
  for (const Case& c : cases) {
    s.wMaxLength = c.maxLength;
    CustomSize size{u"x", c.width, c.length, c.unit};
    EXPECT_EQ(CustomSizeFits(size, s), c.fits) << c.what;
  }
}

// A form chosen in the list shows in the source's label at once, is written
// on OK and reads back in the dialog; Cancel writes nothing; choosing the
// form the source has changes nothing and paints nothing.
TEST(FormToTrayDialog, ChoosingAFormRoundTrip) {
  Printer p;
  ModelSpec m = FiveSources();
  m.sources[0].sizes = 0x1F;
  m.sources[3].sizes = 0x3;
  Build(p, m);
  p.pd.values[kValueName] = Entries({{3, 2}});
  std::vector<std::u16string> before, after;
  RunDialog(p, [&](HWND dlg) {
    before = TreeTexts(dlg);
    ChooseSource(dlg, 2);  // record 3, form 2 (Legal)
    EXPECT_EQ(zv::ui::ListSelection(GetDlgItem(dlg, kFormList)), std::vector<int>{2});
    ChooseSource(dlg, 0);
    ASSERT_TRUE(zv::ui::SelectListItem(GetDlgItem(dlg, kFormList), 3));  // Executive
    after = TreeTexts(dlg);
    fintest::DialogSnapshot(dlg, "dialog-form-to-tray", "periphery");
    zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
  });
  ASSERT_EQ(before.size(), 4u);
  EXPECT_EQ(before[0], u"MP Tray: <None>");
  EXPECT_EQ(before[2], u"Cassette 2: <Legal>");
  EXPECT_EQ(after[0], u"MP Tray: <Executive>");
  EXPECT_EQ(Stored(p), Entries({{3, 2}})) << "Cancel writes nothing";

  // Again with OK.
  RunDialog(p, [&](HWND dlg) {
    ChooseSource(dlg, 0);
    ASSERT_TRUE(zv::ui::SelectListItem(GetDlgItem(dlg, kFormList), 4));  // A4, form 4
    zv::ui::Click(GetDlgItem(dlg, IDOK));
  });
  EXPECT_EQ(Stored(p), Entries({{0, 4}, {1, 0}, {3, 2}, {4, 0}}));
  // It reads back; the same form again paints nothing.
  std::vector<int> selection;
  std::u16string label;
  int paints = -1;
  RunDialog(p, [&](HWND dlg) {
    ChooseSource(dlg, 0);
    selection = zv::ui::ListSelection(GetDlgItem(dlg, kFormList));
    label = TreeTexts(dlg)[0];
    static int s_paints = 0;
    static WNDPROC s_old = nullptr;
    s_paints = 0;
    HWND tree = GetDlgItem(dlg, kSourceTree);
    s_old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
          if (msg == WM_PAINT) ++s_paints;
          return CallWindowProcW(s_old, h, msg, w, l);
        })));
    // The list has the focus (the tree shows its selection unfocused),
    // then tells of a choice of the form the source has.
    HWND list = GetDlgItem(dlg, kFormList);
    SetFocus(list);
    zv::ui::PumpUntilIdle();
    s_paints = 0;
    auto chosen = [&] {
      SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(kFormList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      zv::ui::PumpUntilIdle();
    };
    chosen();
    paints = s_paints;
    // A different form paints the tree again.
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    chosen();
    EXPECT_GT(s_paints, 0);
    EXPECT_EQ(TreeTexts(dlg)[0], u"MP Tray: <Letter>");
    SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_old));
    zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
  });
  EXPECT_EQ(selection, std::vector<int>{4});
  EXPECT_EQ(label, u"MP Tray: <A4>");
  EXPECT_EQ(paints, 0);
}

TEST(FormToTrayDialog, TheCloseBoxWritesNothing) {
  Printer p;
  Build(p, FiveSources());
  bool gone = false;
  const INT_PTR r = RunDialog(p, [&](HWND dlg) {
    ChooseSource(dlg, 0);
    ASSERT_TRUE(zv::ui::SelectListItem(GetDlgItem(dlg, kFormList), 1));
    SendMessageW(dlg, WM_CLOSE, 0, 0);
    zv::ui::PumpUntilIdle();
    gone = !IsWindow(dlg) || !IsWindowVisible(dlg);
  });
  EXPECT_TRUE(gone);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(p.pd.nWrites, 0);
}

// Stored values of another entry count, custom sizes in labels, and the
// failed initialisations.
TEST(FormToTrayDialog, StoredValuesAndFailures) {
  struct Case {
    const char* what;
    std::vector<BYTE> stored;
    bool noSources;
    bool noPaperSizes;
    std::vector<Custom> customs;
    std::vector<std::u16string> tree;
    std::vector<BYTE> afterOk;
  };
  const std::vector<BYTE> none;
  const Case cases[] = {
      {"fewer entries, an unknown source, a duplicate and a remainder",
       [] {
         auto v = Entries({{4, 3}, {9, 5}, {4, 1}, {0, 2}});
         v.push_back(0xAB);
         return v;
       }(),
       false, false, {},
       {u"MP Tray: <Legal>", u"Cassette 1: <None>", u"Cassette 2: <None>", u"Cassette 3: <Executive>"},
       Entries({{0, 2}, {1, 0}, {3, 0}, {4, 3}})},
      {"more entries than sources", Entries({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}), false, false,
       {},
       {u"MP Tray: <Letter>", u"Cassette 1: <Letter>", u"Cassette 2: <Letter>", u"Cassette 3: <Letter>"},
       Entries({{0, 1}, {1, 1}, {3, 1}, {4, 1}})},
      {"a custom size shows its name, an index beyond them none", Entries({{0, 9}, {1, 10}, {3, 11}}), false, false,
       {{"Postcard", 1000, 1480, 2}, {"Banner", 2100, 12000, 2}},
       {u"MP Tray: <Banner>", u"Cassette 1: <Postcard>", u"Cassette 2: <None>", u"Cassette 3: <None>"},
       Entries({{0, 9}, {1, 10}, {3, 11}, {4, 0}})},
      {"a value of three bytes counts as none", {1, 0, 2}, false, false, {},
       {u"MP Tray: <None>", u"Cassette 1: <None>", u"Cassette 2: <None>", u"Cassette 3: <None>"},
       Entries({{0, 0}, {1, 0}, {3, 0}, {4, 0}})},
      {"no paper source: an empty tree, OK writes nothing", Entries({{0, 1}}), true, false, {}, {},
       Entries({{0, 1}})},
      {"no paper size: an empty tree, OK writes what was read", Entries({{3, 2}}), false, true, {}, {},
       Entries({{0, 0}, {1, 0}, {3, 2}, {4, 0}})},
  };
  for (const Case& c : cases) {
    Printer p;
    ModelSpec m = FiveSources();
    if (c.noSources) m.sources.clear();
    if (c.noPaperSizes) m.paperSizes = 0;
    Build(p, m);
    if (!c.stored.empty()) p.pd.values[kValueName] = c.stored;
    if (!c.customs.empty()) StoreCustomSizes(p, c.customs);
    std::vector<std::u16string> tree;
    const INT_PTR r = RunDialog(p, [&](HWND dlg) {
      tree = TreeTexts(dlg);
      zv::ui::Click(GetDlgItem(dlg, IDOK));
    });
    EXPECT_EQ(r, IDOK) << c.what;
    EXPECT_EQ(tree, c.tree) << c.what;
    EXPECT_EQ(Stored(p), c.afterOk) << c.what;
  }
}

}  // namespace
