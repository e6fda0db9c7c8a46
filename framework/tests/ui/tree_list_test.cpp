// The panel's settings tree: where Insert puts nodes, the cut texts, the
// name search with hidden nodes, and the per-user expand state.
#include "framework/ui/tree_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/registry.h"
#include "platform/testpoint.h"
#include "ui_test_support.h"

namespace {

// Follows pNext alone, so children are not listed, and a null start gives an empty vector. The
// tests compare one level of the tree at a time with it.
std::vector<std::u16string> Chain(const TreeListNode* p) {
  std::vector<std::u16string> names;
  for (; p; p = p->pNext) names.emplace_back(p->szName);
  return names;
}

// A null parent puts the node at the end of the top chain; any other parent gets it as the last
// child. The returned pointers belong to the list and are dead after RemoveAll.
TEST(TreeListTest, InsertAppendsToTheTopChainOrAsLastChild) {
  CTreeList list;
  TreeListNode* a = list.Insert(nullptr, u"A", nullptr, kTreeNodeExpanded, 0);
  TreeListNode* b = list.Insert(nullptr, u"B", nullptr, kTreeNodeCollapsed, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // B is already the newest top node here, so A1 landing under A shows that the parent argument
  // decides the place and not the order of the calls.
  TreeListNode* a1 = list.Insert(a, u"A1", u"v1", kTreeNodeSetting, 1);
  list.Insert(a, u"A2", u"v2", kTreeNodeSetting, 1);
  list.Insert(b, u"B1", u"w", kTreeNodeSetting, 1);
  list.Insert(a1, u"A1x", u"deep", kTreeNodeSetting, 2);
  list.Insert(nullptr, u"C", nullptr, kTreeNodeExpanded, 0);
  EXPECT_EQ(list.GetHead(), a);
  EXPECT_EQ(Chain(list.GetHead()), (std::vector<std::u16string>{u"A", u"B", u"C"}));
  EXPECT_EQ(Chain(a->pChild), (std::vector<std::u16string>{u"A1", u"A2"}));
  EXPECT_EQ(Chain(b->pChild), (std::vector<std::u16string>{u"B1"}));
  EXPECT_EQ(Chain(a1->pChild), (std::vector<std::u16string>{u"A1x"}));
  EXPECT_EQ(a1->nLevel, 1);
  EXPECT_EQ(a1->nState, kTreeNodeSetting);
  // The null value given for A is stored as an empty text, so readers of szValue need no null
  // test.
  EXPECT_EQ(std::u16string(a->szValue), u"");
  // From A the walk goes over B to C. A node without a next sibling is its own last sibling, and
  // null gives null.
  EXPECT_EQ(CTreeList::GetLastSibling(a), list.GetHead()->pNext->pNext);
  EXPECT_EQ(CTreeList::GetLastSibling(a1->pChild), a1->pChild);
  EXPECT_EQ(CTreeList::GetLastSibling(nullptr), nullptr);
  list.RemoveAll();
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_NE(list.Insert(nullptr, u"again", nullptr, 0, 0), nullptr);
}

// Node allocation fails while this lives.
struct FailingNodeCreation {
  // The switch is not tied to one list, so it would also fail the inserts of later code if it
  // stayed on. The destructor turns it off even when a failed assertion leaves the scope early.
  FailingNodeCreation() { zv::testpoint::SetFailingForTests(zv::testpoint::kTreeListNodeCreate, true); }
  ~FailingNodeCreation() { zv::testpoint::SetFailingForTests(zv::testpoint::kTreeListNodeCreate, false); }
};

TEST(TreeListTest, AFailedInsertLogsItsLineAndLeavesTheTreeAlone) {
  // These are the different links an insert may have to set: the head, the last top node's pNext,
  // the last child's pNext, and the pChild of a node without children.
  enum Where { kTopOfEmpty, kTop, kGroupWithChildren, kLeaf };
  for (Where where : {kTopOfEmpty, kTop, kGroupWithChildren, kLeaf}) {
    SCOPED_TRACE(where);
    CTreeList list;
    TreeListNode* a = nullptr;
    TreeListNode* a1 = nullptr;
    if (where != kTopOfEmpty) {
      a = list.Insert(nullptr, u"A", nullptr, kTreeNodeExpanded, 0);
      a1 = list.Insert(a, u"A1", u"v1", kTreeNodeSetting, 1);
      list.Insert(nullptr, u"B", nullptr, kTreeNodeCollapsed, 0);
      ASSERT_NE(a1, nullptr);
    }
    // Both top cases pass a null parent; they differ in whether the list already has a head.
    TreeListNode* parent = where == kGroupWithChildren ? a : where == kLeaf ? a1 : nullptr;
    std::vector<std::string> lines;
    {
      FailingNodeCreation failing;
      EXPECT_EQ(CTreeList::CreateNode(u"X", u"x", 0, 0), nullptr);
      // The capture starts after the direct CreateNode call, so the line checked below comes from
      // Insert.
      zv::debug::ScopedCapture capture;
      EXPECT_EQ(list.Insert(parent, u"New", u"n", kTreeNodeSetting, 2), nullptr);
      lines = capture.Take();
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Jt User  : CTreeList::Insert() unsuccessful. CreateNode() failed.\n"}));
    if (where == kTopOfEmpty) {
      EXPECT_EQ(list.GetHead(), nullptr);
    } else {
      // A node must exist before any link to it is set. These checks would find a half-made change
      // in the head, in both chains and in the leaf A1.
      EXPECT_EQ(list.GetHead(), a);
      EXPECT_EQ(Chain(list.GetHead()), (std::vector<std::u16string>{u"A", u"B"}));
      EXPECT_EQ(Chain(a->pChild), (std::vector<std::u16string>{u"A1"}));
      EXPECT_EQ(a1->pChild, nullptr);
      EXPECT_EQ(a1->pNext, nullptr);
      EXPECT_EQ(list.GetHead()->pNext->pChild, nullptr);
    }
    // The next insert succeeds where the failed one would have gone, with
    // no line.
    zv::debug::ScopedCapture capture;
    TreeListNode* made = list.Insert(parent, u"New", u"n", kTreeNodeSetting, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(capture.Take().empty());
    // The new node must end the chain it was meant for: after B at the top, after A1 in the group,
    // and as the only child below the leaf, where it is its own last sibling.
    EXPECT_EQ(CTreeList::GetLastSibling(parent ? parent->pChild : list.GetHead()), made);
  }
}

TEST(TreeListTest, TextsAreCutAt127UnitsOnWholeCharacters) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  const std::u16string a127(127, u'a');
  const std::u16string pair = u"\U0001F600";
  // The emoji takes two UTF-16 units. After 126 letters it would fill units 127 and 128, so it is
  // dropped whole and 126 remain; after 125 letters it ends exactly at 127 and just the z is lost.
  const Case cases[] = {
      {a127, a127},
      {a127 + u"b", a127},
      {std::u16string(126, u'a') + pair, std::u16string(126, u'a')},  // the pair would straddle the cut
      {std::u16string(125, u'a') + pair + u"z", std::u16string(125, u'a') + pair},
      {u"", u""},
  };
  for (const Case& c : cases) {
    // CreateNode links the node into no list, so the caller has to delete it.
    TreeListNode* p = CTreeList::CreateNode(c.text.c_str(), c.text.c_str(), 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p->szName), c.expected);
    EXPECT_EQ(std::u16string(p->szValue), c.expected);
    delete p;
  }
  // Null texts become empty ones, while state and level are stored as given.
  TreeListNode* p = CTreeList::CreateNode(nullptr, nullptr, 1, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->szName[0], 0);
  EXPECT_EQ(p->nState, 1);
  EXPECT_EQ(p->nLevel, 3);
  delete p;
}

TEST(TreeListTest, FindItemDepthFirstWithHiddenNodes) {
  CTreeList list;
  TreeListNode* g1 = list.Insert(nullptr, u"Group", nullptr, kTreeNodeExpanded, 0);
  TreeListNode* hidden = list.Insert(g1, u"Hidden group", nullptr, kTreeNodeExpanded, 1);
  // The mark is set on the group alone. Its child Paper is still passed over when hidden nodes are
  // excluded, so a hidden node takes its whole subtree out of the search.
  hidden->bHidden = 1;
  TreeListNode* inHidden = list.Insert(hidden, u"Paper", u"A4", 0, 2);
  TreeListNode* empty = list.Insert(g1, u"Copies", u"", 0, 1);
  TreeListNode* g2 = list.Insert(nullptr, u"Second", nullptr, kTreeNodeExpanded, 0);
  TreeListNode* later = list.Insert(g2, u"Paper", u"Letter", 0, 1);
  TreeListNode* copies = list.Insert(g2, u"Copies", u"2", 0, 1);
  struct Case {
    TreeListNode* start;
    const char16_t* name;
    bool includeHidden;
    TreeListNode* expected;
  };
  // The search tests the start node, goes down before it goes on, and continues along the start's
  // later siblings. That is how a search from g1 reaches the Paper under g2. It never goes back,
  // so from the last Copies the Paper before it is not found. A node with an empty value does not
  // end the search even if its name matches.
  const Case cases[] = {
      {g1, u"Paper", true, inHidden},
      {g1, u"Paper", false, later},
      {g1, u"Copies", true, copies},  // the first "Copies" has no value
      {g2, u"Paper", false, later},
      {later, u"Paper", false, later},
      {copies, u"Paper", false, nullptr},
      {g1, u"paper", true, nullptr},  // exact names only
      {g1, u"Group", true, nullptr},  // a group has no value
      {nullptr, u"Paper", true, nullptr},
      {g1, nullptr, true, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CTreeList::FindItem(c.start, c.name, c.includeHidden), c.expected)
        << (c.name ? std::string(c.name, c.name + 1) : "null") << " " << c.includeHidden;
  }
  (void)empty;
}

class TreeListExpandTest : public uitest::PrinterHostTest {
 protected:
  // Denials are lifted first, because one left over from a test that stopped early could block the
  // deletion. The key tree is then removed so that no saved state reaches the next test, and the
  // base class takes the printer down last.
  void TearDown() override {
    zv::registry::ClearDenials();
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    uitest::PrinterHostTest::TearDown();
  }
  // A missing key, a missing value, a value longer than four bytes and a value of another type all
  // give false, so a false result alone does not tell which it was.
  static bool ReadDword(const std::u16string& path, const char16_t* name, DWORD* out) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    DWORD type = 0, cb = sizeof(*out);
    const LONG rc = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &cb);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS && type == REG_DWORD;
  }
  // Creates the key if it is missing. A failed assertion in here leaves this helper but not the
  // test that called it.
  static void Write(const std::u16string& path, const char16_t* name, DWORD type, const void* data, DWORD cb) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), cb), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  // Display > {Basic (collapsed) > {Paper, Finish (expanded) > {Staple}}, Nameless group, Colour (collapsed)}
  void Build(CTreeList& list) {
    basic_ = list.Insert(nullptr, u"Basic", nullptr, kTreeNodeCollapsed, 0);
    list.Insert(basic_, u"Paper", u"A4", 0, 1);
    finish_ = list.Insert(basic_, u"Finish", nullptr, kTreeNodeExpanded, 1);
    list.Insert(finish_, u"Staple", u"Off", 0, 2);
    nameless_ = list.Insert(nullptr, u"", nullptr, kTreeNodeExpanded, 0);
    colour_ = list.Insert(nullptr, u"Colour", nullptr, kTreeNodeCollapsed, 0);
  }
  // These point into the list last passed to Build and are valid as long as it lives. A test that
  // builds a second list gets them replaced.
  TreeListNode* basic_ = nullptr;
  TreeListNode* finish_ = nullptr;
  TreeListNode* nameless_ = nullptr;
  TreeListNode* colour_ = nullptr;
};

// The path is put together from a fixed start, the printer's name and the name given to
// SaveExpandState. A group's state is a value in the key of its parent, and its child groups go
// into a subkey with the group's name.
const std::u16string kKey = u"SOFTWARE\\Morvade Quel\\Dialog Laser\\Display";

TEST_F(TreeListExpandTest, SaveThenLoadRoundTrip) {
  CPrinterData* pd = Bind("0x0409");
  {
    CTreeList list;
    Build(list);
    EXPECT_TRUE(CTreeList::SaveExpandState(list.GetHead(), pd, u"Display"));
  }
  DWORD v = 0;
  EXPECT_TRUE(ReadDword(kKey, u"Basic", &v));
  EXPECT_EQ(v, 1u);
  // Finish lies inside Basic, so its value is in the Basic subkey. The stored numbers are the node
  // states themselves, 1 for collapsed and 2 for expanded.
  EXPECT_TRUE(ReadDword(kKey + u"\\Basic", u"Finish", &v));
  EXPECT_EQ(v, 2u);
  EXPECT_TRUE(ReadDword(kKey, u"Colour", &v));
  EXPECT_EQ(v, 1u);
  EXPECT_FALSE(ReadDword(kKey, u"Paper", &v));  // settings keep no state
  EXPECT_FALSE(ReadDword(kKey, u"", &v));       // nor nameless groups

  // The user changed some groups; a string value is ignored.
  const DWORD expanded = 2, collapsed = 1;
  Write(kKey, u"Basic", REG_DWORD, &expanded, sizeof(expanded));
  Write(kKey + u"\\Basic", u"Finish", REG_DWORD, &collapsed, sizeof(collapsed));
  // The size is in bytes: one character and the terminator, two bytes each. The text says 2, so if
  // the type were not checked, Colour might come out expanded.
  Write(kKey, u"Colour", REG_SZ, u"2", 4);
  CTreeList list;
  // The new tree starts with the states Build gives it, Basic collapsed and Finish expanded, so
  // the opposite states found below can only come from the registry.
  Build(list);
  CTreeList::LoadExpandState(list.GetHead(), pd, u"Display");
  EXPECT_EQ(basic_->nState, 2);
  EXPECT_EQ(finish_->nState, 1);
  EXPECT_EQ(colour_->nState, kTreeNodeCollapsed);
  EXPECT_EQ(nameless_->nState, kTreeNodeExpanded);
}

TEST_F(TreeListExpandTest, PrinterNameBackslashesBecomeCommas) {
  // A connection's name has backslashes.
  ASSERT_TRUE(zv::spooler::AddConnection(u"srv", u"Shared Dialog", uitest::kDriver));
  {
    // The printer data lives in its own block so that it is gone before the connection is deleted
    // at the end.
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, u"\\\\srv\\Shared Dialog", CPrinterData::kPlatformX64, true, true, nullptr, false));
    ASSERT_EQ(std::u16string(pd.GetPrinterName()), u"\\\\srv\\Shared Dialog");
    CTreeList list;
    list.Insert(nullptr, u"G", nullptr, kTreeNodeExpanded, 0);
    EXPECT_TRUE(CTreeList::SaveExpandState(list.GetHead(), &pd, u"Sub\\Path"));
    DWORD v = 0;
    // Left as they are, the backslashes of the printer name would each start a new subkey. The
    // name becomes \",,srv,Shared Dialog\", one key, while the backslash in Sub\\Path is kept and
    // does make two levels.
    EXPECT_TRUE(ReadDword(u"SOFTWARE\\Morvade Quel\\,,srv,Shared Dialog\\Sub\\Path", u"G", &v));
    EXPECT_EQ(v, 2u);
    // The state is changed in memory first; otherwise a load that did nothing would pass as well.
    list.GetHead()->nState = 1;
    CTreeList::LoadExpandState(list.GetHead(), &pd, u"Sub\\Path");
    EXPECT_EQ(list.GetHead()->nState, 2);
  }
  zv::spooler::DeletePrinter(std::u16string_view(u"\\\\srv\\Shared Dialog"));
}

TEST_F(TreeListExpandTest, AFailedWriteStopsTheWalk) {
  CPrinterData* pd = Bind("0x0409");
  // Nothing under Basic may be written: Basic itself is stored, its
  // children's key fails, and Colour after it is not reached.
  zv::registry::DenyAccess(HKEY_CURRENT_USER, kKey + u"\\Basic", true);
  CTreeList list;
  Build(list);
  // The walk stores a group, then its children, then the next sibling. A failure below Basic
  // therefore comes after Basic's own value is written and before Colour's turn, and what was
  // written is not taken back.
  EXPECT_FALSE(CTreeList::SaveExpandState(list.GetHead(), pd, u"Display"));
  DWORD v = 0;
  EXPECT_TRUE(ReadDword(kKey, u"Basic", &v));
  EXPECT_FALSE(ReadDword(kKey, u"Colour", &v));
  zv::registry::ClearDenials();
  // A key that cannot be made: nothing at all.
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  // The old values were deleted just before, so a Basic value found afterwards could only come
  // from this second save.
  zv::registry::DenyAccess(HKEY_CURRENT_USER, kKey, true);
  EXPECT_FALSE(CTreeList::SaveExpandState(list.GetHead(), pd, u"Display"));
  zv::registry::ClearDenials();
  EXPECT_FALSE(ReadDword(kKey, u"Basic", &v));
}

TEST_F(TreeListExpandTest, LongPathsAndDeepNestingAreLeftAlone) {
  CPrinterData* pd = Bind("0x0409");
  const std::u16string longPath(240, u'p');
  CTreeList list;
  list.Insert(nullptr, u"G", nullptr, kTreeNodeExpanded, 0);
  // A path that is too long is refused and not shortened, since a cut path could name another key.
  // Loading reports nothing, so the unchanged state of G is the evidence there.
  EXPECT_FALSE(CTreeList::SaveExpandState(list.GetHead(), pd, longPath.c_str()));
  CTreeList::LoadExpandState(list.GetHead(), pd, longPath.c_str());
  EXPECT_EQ(list.GetHead()->nState, kTreeNodeExpanded);

  // Forty nested groups "g": only the first 33 levels are written.
  CTreeList deep;
  TreeListNode* parent = nullptr;
  // Each new node becomes the parent of the next, which gives one chain 40 levels deep.
  for (int i = 0; i < 40; ++i) parent = deep.Insert(parent, u"g", nullptr, kTreeNodeCollapsed, i);
  // Reaching the depth limit is not a failure: the result is true although the deepest groups are
  // not stored.
  EXPECT_TRUE(CTreeList::SaveExpandState(deep.GetHead(), pd, u"D"));
  std::u16string key = u"SOFTWARE\\Morvade Quel\\Dialog Laser\\D";
  int levels = 0;
  DWORD v = 0;
  // Goes one subkey down for each value found and stops at the first gap. Depth counts from 0, so
  // levels 0 up to and including kMaxExpandDepth are stored, one more than the constant.
  while (ReadDword(key, u"g", &v)) {
    ++levels;
    key += u"\\g";
  }
  EXPECT_EQ(levels, CTreeList::kMaxExpandDepth + 1);
}

// Without printer data there is no printer name to build the key from, so saving gives false and
// loading leaves the states as they were.
TEST(TreeListTest, MissingPrinterDataDoesNothing) {
  CTreeList list;
  list.Insert(nullptr, u"G", nullptr, kTreeNodeExpanded, 0);
  EXPECT_FALSE(CTreeList::SaveExpandState(list.GetHead(), nullptr, u"Display"));
  CTreeList::LoadExpandState(list.GetHead(), nullptr, u"Display");
  EXPECT_EQ(list.GetHead()->nState, kTreeNodeExpanded);
}

}  // namespace
