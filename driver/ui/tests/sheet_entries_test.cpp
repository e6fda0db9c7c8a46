// DrvDocumentPropertySheets and DrvDevicePropertySheets through the
// library's exports: the size and merge answers without a sheet, the sheet
// function's reasons with a compstui stand-in, the structures compstui gets,
// the start page, SET_RESULT with OK and Cancel, and the callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/winuser.h"
#include "sheet_test_support.h"
#include "ui/ui_manager.h"

namespace {

using sheettest::Compstui;
using sheettest::DevModeBuffer;

// Shared by the tests as the printer that AddPrinter makes and as the name put in the sheet
// headers, so the name checks on the sheet record and on the message box caption compare with this
// same string.
constexpr char16_t kPrinter[] = u"Sheet Printer";

// The tests play compstui's part. They call the exports s_doc and s_dev with a PROPSHEETUI_INFO
// and go through the reasons in compstui's order. INIT leaves a SheetRecord pointer in
// info.UserData, later reasons and the sheet's callback find their state through that pointer, and
// DESTROY sets it back to 0. The same info must therefore be passed from INIT to DESTROY, and a
// test that opens a sheet ends it before its buffers go out of scope.
class SheetEntries : public sheettest::SheetTest {};

// 10392 is the whole DEVMODE: the public part of 220 bytes plus 10172 driver bytes. A call counts
// as a size question when either half of an output request is missing: the first row has a buffer
// but no DM_OUT_BUFFER, and the last two have the flag but no buffer. The size comes back both as
// the return value and in cbOut.
TEST_F(SheetEntries, WithoutCallbackInformationSizeQuestionsAnswerTheFullDevModeAndTouchNoPrinterData) {
  // The printer starts without a setup record. Entry code that went to the printer data would
  // create one, and the check after the loop would find it.
  HANDLE h = AddPrinter(kPrinter, nullptr, /*bSetup=*/false);
  DevModeBuffer out;
  struct Case {
    DWORD fMode;
    bool withOutput;
  } cases[] = {{0, true}, {0, false}, {DM_OUT_BUFFER, false}, {DM_IN_BUFFER | DM_OUT_BUFFER, false}};
  for (const Case& c : cases) {
    DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, c.fMode, nullptr, c.withOutput ? out.get() : nullptr);
    EXPECT_EQ(s_doc(nullptr, reinterpret_cast<LPARAM>(&hdr)), 10392) << c.fMode;
    EXPECT_EQ(hdr.cbOut, 10392u) << c.fMode;
  }
  EXPECT_FALSE(HasValue(h, u"Setup")) << "a size question reads no printer data";
}

// With both the flag and the buffer present the answer is 1, not the size, while cbOut still
// reports the 10392 bytes.
TEST_F(SheetEntries, WithoutCallbackInformationTheDevModeIsMergedAndCopied) {
  HANDLE h = AddPrinter(kPrinter);
  DevModeBuffer in;
  in.get()->dmCopies = 3;
  // The field bit goes with the value, because a DEVMODE member counts as set when dmFields names
  // it.
  in.get()->dmFields |= DM_COPIES;
  DevModeBuffer out;
  // The fill makes unwritten members visible: an untouched dmSize would read 0xABAB instead of
  // 220.
  std::memset(out.bytes.data(), 0xAB, out.bytes.size());
  DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_BUFFER | DM_OUT_BUFFER, in.get(), out.get());
  EXPECT_EQ(s_doc(nullptr, reinterpret_cast<LPARAM>(&hdr)), 1);
  EXPECT_EQ(hdr.cbOut, 10392u);
  EXPECT_EQ(out.get()->dmSize, 220);
  EXPECT_EQ(out.get()->dmDriverExtra, 10172);
  EXPECT_EQ(out.get()->dmCopies, 3);
}

// The shell's DEVMODE without a duplex field keeps its dmDuplex; any other
// set of fields takes the merged duplex (the printer has no duplex unit).
TEST_F(SheetEntries, ADevModeWithFields2F03KeepsItsDuplex) {
  // The rows show that dmFields is compared as a whole value. 0x2F02 and 0x2F01 each lack one bit
  // of 0x2F03, and 0x2F13 has all of its bits plus 0x10, so a test by mask would let the last row
  // keep its duplex. DM_DUPLEX is 0x1000 and is set in none of the four.
  HANDLE h = AddPrinter(kPrinter);
  struct Case {
    DWORD fields;
    bool keeps;
  } cases[] = {{0x2F03, true}, {0x2F02, false}, {0x2F01, false}, {0x2F13, false}};
  for (const Case& c : cases) {
    DevModeBuffer in;
    in.get()->dmFields = c.fields;
    in.get()->dmDuplex = DMDUP_VERTICAL;
    in.get()->dmCopies = 1;
    DevModeBuffer out;
    DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_BUFFER | DM_OUT_BUFFER, in.get(), out.get());
    EXPECT_EQ(s_doc(nullptr, reinterpret_cast<LPARAM>(&hdr)), 1);
    // The rows that do not keep the duplex just require something other than DMDUP_VERTICAL; the
    // test does not fix which value the merge puts there.
    EXPECT_EQ(out.get()->dmDuplex == DMDUP_VERTICAL, c.keeps) << std::hex << c.fields;
  }
}

TEST_F(SheetEntries, PrinterDataThatCannotBeWrittenFailsTheMergeWithInvalidData) {
  // No setup record: making one is the first write, and it is refused.
  HANDLE h = AddPrinter(kPrinter, nullptr, /*bSetup=*/false);
  // The denial comes after AddPrinter, so that adding the printer is not affected and the first
  // refused write falls inside the call under test.
  zv::spooler::DenyPrinterData(std::u16string_view(kPrinter), true);
  DevModeBuffer out;
  DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_OUT_BUFFER, nullptr, out.get());
  // The last error is cleared first, so a code left over from an earlier call cannot satisfy the
  // check below.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(s_doc(nullptr, reinterpret_cast<LPARAM>(&hdr)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

// A merge that refuses the input DEVMODE is a failure the caller sees: 0 with
// the last error set, which the spooler's DocumentProperties turns into -1.
TEST_F(SheetEntries, AMergeThatRefusesTheInputFailsWithInvalidParameter) {
  HANDLE h = AddPrinter(kPrinter);
  // The two sizes lie on either side of the accepted 220. dmDriverExtra keeps its right value in
  // both rows, which leaves dmSize as the sole reason for the refusal.
  struct Case {
    const char* name;
    WORD dmSize;
    WORD dmDriverExtra;
  } cases[] = {
      {"public part of 100 bytes", 100, 10172},
      {"public part of 300 bytes", 300, 10172},
  };
  for (const Case& c : cases) {
    DevModeBuffer in;
    // A public part of 300 bytes with 10172 driver bytes claims 10472, which is 80 more than the
    // full DEVMODE. The 100 spare bytes keep a reader that trusts those sizes inside the buffer.
    // Resizing may move the storage, so get() is called afterwards and no earlier pointer is kept.
    in.bytes.resize(in.bytes.size() + 100, 0);
    in.get()->dmSize = c.dmSize;
    in.get()->dmDriverExtra = c.dmDriverExtra;
    DevModeBuffer out;
    DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_BUFFER | DM_OUT_BUFFER, in.get(), out.get());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(s_doc(nullptr, reinterpret_cast<LPARAM>(&hdr)), 0) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
  }
  // The same DEVMODE of the current size merges.
  DevModeBuffer in;
  // This uses the same printer handle as the refused calls, so a success here also shows that a
  // refusal leaves nothing behind that blocks the next merge.
  DevModeBuffer out;
  DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_BUFFER | DM_OUT_BUFFER, in.get(), out.get());
  EXPECT_EQ(s_doc(nullptr, reinterpret_cast<LPARAM>(&hdr)), 1);
}

// The sizes checked here (128 for COMPROPSHEETUI, 40 for DLGPAGE, 88 for OPTITEM) are those of the
// 64-bit layouts. compstui reads these structures by layout, so a change in packing or member
// order has to fail here.
TEST_F(SheetEntries, InitHandsCompstuiTheSheetStructuresAsItReadsThem) {
  HANDLE h = AddPrinter(kPrinter);
  Compstui c;
  DevModeBuffer out;
  // The mode asks for a sheet but passes no input DEVMODE, so the sheet has to start from the
  // printer's own settings.
  DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_PROMPT | DM_OUT_BUFFER, nullptr, out.get());
  PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
  ASSERT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
  ASSERT_EQ(c.adds, 1);
  ASSERT_EQ(c.sheet.size(), 128u);
  const COMPROPSHEETUI& ui = c.Sheet();
  EXPECT_EQ(ui.Flags, CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK);
  EXPECT_EQ(reinterpret_cast<HMODULE>(ui.hInstCaller), s_module);
  EXPECT_EQ(c.callerName, u"VQPS");
  EXPECT_EQ(c.optItemName, u"Morvade Quel Printing System");
  EXPECT_EQ(ui.pHelpFile, nullptr);
  EXPECT_EQ(ui.IconID, 0u);
  EXPECT_EQ(ui.CallerVersion, 0x100);
  EXPECT_EQ(ui.OptItemVersion, 0x100);
  // There is one option item for each page. The loop below relies on this when it uses the same
  // index for c.pages and c.items.
  EXPECT_EQ(ui.cOptItem, ui.cDlgPage);
  for (ULONG_PTR r : ui.dwReserved) EXPECT_EQ(r, 0u);
  auto* pRecord = reinterpret_cast<zv::ui::SheetRecord*>(info.UserData);
  ASSERT_NE(pRecord, nullptr);
  // compstui hands this value back to the callback, which is how the callback reaches the record
  // of its own sheet.
  EXPECT_EQ(ui.UserData, info.UserData);
  EXPECT_EQ(ui.cDlgPage, pRecord->dwPageCount);
  EXPECT_EQ(std::u16string(pRecord->szPrinterName), kPrinter);
  EXPECT_EQ(pRecord->bApplicationSheet, 1);
  EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(ui.cDlgPage)) << "the add's result";
  for (size_t i = 0; i < c.pages.size(); ++i) {
    const DLGPAGE& p = c.pages[i];
    EXPECT_EQ(p.cbSize, 40);
    EXPECT_NE(p.DlgProc, nullptr);
    // This compares pointers, not text. The tab names lie inside the sheet record, so the record
    // must outlive the pages that compstui shows.
    EXPECT_EQ(p.pTabName, pRecord->szTitles[i]);
    EXPECT_EQ(p.DlgTemplateID, 1153) << "English at 96 dpi on a 1080-pixel desktop";
    const OPTITEM& o = c.items[i];
    EXPECT_EQ(o.cbSize, 88);
    EXPECT_EQ(o.Level, 0);
    // Item i belongs to page i; an item with another index would be attached to the wrong tab.
    EXPECT_EQ(o.DlgPageIdx, i);
    EXPECT_EQ(o.Flags, static_cast<DWORD>(OPTIF_CHANGED));
    EXPECT_EQ(std::u16string(o.pName), u"Test Button");
    EXPECT_EQ(o.UserData, 0u);
    EXPECT_EQ(o.pOptType, nullptr);
  }
  // GET_INFO_HEADER, GET_ICON and reasons compstui does not know.
  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  // A parent that is not null shows that the entry clears the member itself; with a zeroed header
  // an entry that ignored it would pass as well.
  header.hWndParent = reinterpret_cast<HWND>(0x77);
  info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  info.Result = 0;
  EXPECT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_EQ(header.Flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
  EXPECT_EQ(header.pTitle, nullptr);
  EXPECT_EQ(header.hWndParent, nullptr);
  EXPECT_EQ(reinterpret_cast<HMODULE>(header.hInst), s_module);
  EXPECT_EQ(header.IconID, 0u);
  EXPECT_EQ(info.Result, 1u);
  info.Reason = PROPSHEETUI_REASON_GET_ICON;
  // GET_ICON answers 0, while the unknown reason 99 below is accepted with 1. The test of the
  // output colour uses this same difference.
  EXPECT_EQ(s_doc(&info, 0), 0);
  info.Reason = 99;
  EXPECT_EQ(s_doc(&info, 0), 1);
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  EXPECT_EQ(s_doc(&info, TRUE), 1);
  // With the pointer cleared, a second DESTROY would take the path of a sheet that has no record.
  EXPECT_EQ(info.UserData, 0u);
}

// The result is a page index. "ZvTabOptions" 1 with "ZvQPDefault" 0 opens page 1; setting the
// default to 1, or the tab option to 2, gives page 0. Rows with -1 write no printer value, so the
// answer comes from the setup record's flags: bit 8 alone gives page 1, and bit 10 added to it
// gives page 0.
TEST_F(SheetEntries, TheStartPageFollowsTabOptionsQuickPrintDefaultAndTheForcedQuickPrintPolicy) {
  struct Case {
    const char* name;
    int tabOptions;   // -1: no value; else "ZvTabOptions"
    int qpDefault;    // -1: no value
    DWORD setupFlags;  // setup +16
    bool forced;       // pdMain +1816 bit 4
    LPARAM expected;
  } cases[] = {
      {"values 1 and 0", 1, 0, 0, false, 1},
      {"values 1 and 1", 1, 1, 0, false, 0},
      {"value 2", 2, 0, 0, false, 0},
      {"no values, setup bits 8 and 10 clear", -1, -1, 1u << 8, false, 1},
      {"no values, Quick Print default in the setup", -1, -1, (1u << 8) | (1u << 10), false, 0},
      {"forced Quick Print", 1, 0, 0, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DevModeBuffer stored;
    // The forced row has the same values, 1 and 0, as the first row, which expects page 1. Bit 4
    // of this word is thus the one thing that moves the answer to page 0.
    if (k.forced) stored.PutMain<DWORD>(1816, 0x10);
    HANDLE h = AddPrinter(kPrinter, &stored, true,
                          [&](BYTE* setup) { std::memcpy(setup + 16, &k.setupFlags, 4); });
    // A value is written only when the row has one. Writing 0 for a missing value would hide the
    // fallback to the setup record.
    if (k.tabOptions >= 0) {
      ASSERT_TRUE(SetDword(h, u"ZvTabOptions", static_cast<DWORD>(k.tabOptions)));
    }
    if (k.qpDefault >= 0) {
      ASSERT_TRUE(SetDword(h, u"ZvQPDefault", static_cast<DWORD>(k.qpDefault)));
    }
    Compstui c;
    DevModeBuffer out;
    DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_PROMPT | DM_OUT_BUFFER, nullptr, out.get());
    PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
    ASSERT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
    // Exactly one request for a start page is allowed; a second one would move the user to another
    // tab.
    ASSERT_EQ(c.startPages.size(), 1u);
    EXPECT_EQ(c.startPages[0], k.expected);
    EXPECT_EQ(c.startHandle, Compstui::kHandle);
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(s_doc(&info, TRUE), 1);
    // The next round adds a printer under the same name, so this round's handle is closed now. It
    // also leaves m_handles, so that the list does not keep a closed handle.
    ClosePrinter(m_handles.back());
    m_handles.pop_back();
  }
}

// Under explorer.exe the entry adds DM_USER_DEFAULT and writes it into the caller's own header, so
// hdr.fMode is an output here as well. The third row gives an ordinary program that flag from the
// start and also gets bApplicationSheet 0: the record follows the resulting mode, not the
// program's name.
TEST_F(SheetEntries, TheShellsSheetIsAUserDefaultSheetAlsoInTheCallersHeader) {
  HANDLE h = AddPrinter(kPrinter);
  struct Case {
    const char* host;
    DWORD fMode;
    DWORD expectedMode;
    BYTE application;
  } cases[] = {
      {"C:\\Windows\\explorer.exe", DM_IN_PROMPT | DM_OUT_BUFFER, DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT, 0},
      {"C:\\Program Files\\Writer\\writer.exe", DM_IN_PROMPT | DM_OUT_BUFFER, DM_IN_PROMPT | DM_OUT_BUFFER, 1},
      {"C:\\Program Files\\Writer\\writer.exe", DM_IN_PROMPT | DM_USER_DEFAULT, DM_IN_PROMPT | DM_USER_DEFAULT, 0},
  };
  for (const Case& k : cases) {
    // The host image setting lasts until the end of the round, so INIT and DESTROY both see the
    // same program.
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, k.host);
    Compstui c;
    DevModeBuffer out;
    DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, k.fMode, nullptr, out.get());
    PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
    ASSERT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&hdr)), 1) << k.host;
    EXPECT_EQ(hdr.fMode, k.expectedMode) << k.host;
    auto* pRecord = reinterpret_cast<zv::ui::SheetRecord*>(info.UserData);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->bApplicationSheet, k.application) << k.host;
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(s_doc(&info, TRUE), 1);
  }
}

// The stored DEVMODE has 5 copies and the caller passes no input, so a 5 in the output can only
// have come through the sheet's own DEVMODE.
TEST_F(SheetEntries, SetResultCopiesTheSheetsDevModeOnOkOnly) {
  DevModeBuffer stored;
  stored.get()->dmCopies = 5;
  HANDLE h = AddPrinter(kPrinter, &stored);
  for (LRESULT result : {CPSUI_CANCEL, CPSUI_OK}) {
    Compstui c;
    DevModeBuffer out;
    // The pattern and the copy below turn "nothing was written" into a comparison of the whole
    // buffer. It is made twice: after INIT, and again after Cancel.
    std::memset(out.bytes.data(), 0xCD, out.bytes.size());
    const std::vector<BYTE> before = out.bytes;
    DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_PROMPT | DM_OUT_BUFFER, nullptr, out.get());
    PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
    ASSERT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
    ASSERT_EQ(out.bytes, before) << "INIT without DM_IN_BUFFER writes no output";
    SETRESULT_INFO sr{};
    sr.cbSize = sizeof sr;
    sr.Result = result;
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    // 0x99 is neither CPSUI_CANCEL (0) nor CPSUI_OK (1), so the check sees whether the entry
    // really stored the result.
    info.Result = 0x99;
    EXPECT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&sr)), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(result));
    if (result == CPSUI_CANCEL) {
      EXPECT_EQ(out.bytes, before) << "Cancel changes no DEVMODE";
    } else {
      EXPECT_EQ(out.get()->dmSize, 220);
      EXPECT_EQ(out.get()->dmDriverExtra, 10172);
      EXPECT_EQ(out.get()->dmCopies, 5);
      EXPECT_EQ(out.MainAt<DWORD>(1828), 0u);
    }
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(s_doc(&info, TRUE), 1);
  }
  // Without a SETRESULT_INFO the result is Cancel.
  Compstui c;
  DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_OUT_BUFFER);
  PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&hdr));
  info.Result = 0x99;
  // The -1 stands where a pointer to SETRESULT_INFO is expected, so the entry must test the
  // argument before reading through it. The result then goes from 0x99 to 0, which is
  // CPSUI_CANCEL.
  EXPECT_EQ(s_doc(&info, -1), 1);
  EXPECT_EQ(info.Result, 0u);
}

// A DESTROY can arrive when no record was ever made. Both entries have to answer 1 without needing
// a printer handle, and the device entry here even without a header.
TEST_F(SheetEntries, DestroyWithoutUserDataOnlyAnswersOne) {
  Compstui c;
  DOCUMENTPROPERTYHEADER hdr = DocHeader(nullptr, kPrinter, DM_OUT_BUFFER);
  PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_DESTROY, reinterpret_cast<LPARAM>(&hdr));
  EXPECT_EQ(s_doc(&info, TRUE), 1);
  PROPSHEETUI_INFO device = Info(&c, PROPSHEETUI_REASON_DESTROY, 0);
  EXPECT_EQ(s_dev(&device, TRUE), 1);
}

// The answer 1 does not prove that a sheet exists. No page group was added and UserData stayed 0,
// so later code has to look at UserData. The DESTROY that follows then finds no record and still
// answers 1.
TEST_F(SheetEntries, APrintManagementPrinterStopsTheSheetWithOneWhileTheLoginIsNotBuilt) {
  HANDLE h = AddPrinter(kPrinter, nullptr, true, [](BYTE* setup) {
    setup[2832] = 1;
    setup[2833] = 1;
  });
  Compstui c;
  DevModeBuffer out;
  DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_PROMPT | DM_OUT_BUFFER, nullptr, out.get());
  PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
  EXPECT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
  EXPECT_EQ(c.adds, 0);
  EXPECT_EQ(info.UserData, 0u);
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  EXPECT_EQ(s_doc(&info, FALSE), 1);
}

// INIT cleans the caller's own input buffer in place. All bytes from 1040 to 1835 must become 0
// except 1822, which holds the pages per sheet and goes back to 1.
TEST_F(SheetEntries, ASheetsFullInputDevModeLosesItsPrintManagementSettings) {
  HANDLE h = AddPrinter(kPrinter);
  // No directory-policy key: the policy step, which rewrites the markers,
  // does not run.
  zv::registry::DenyAccess(HKEY_CURRENT_USER, std::u16string_view(u"SOFTWARE\\Policies"), false);
  // The denial is lifted in a destructor because a failing ASSERT returns from the test at once,
  // and a plain call at the end would then be skipped.
  struct Allow {
    ~Allow() { zv::registry::ClearDenials(); }
  } allow;
  DevModeBuffer in;
  for (size_t off = 1040; off < 1836; ++off) in.Main()[off] = 0x5A;
  // This is the first byte after the cleared range. It keeps its fill, which shows that the
  // clearing stops at 1835.
  in.Main()[1836] = 0x5A;
  Compstui c;
  DevModeBuffer out;
  DOCUMENTPROPERTYHEADER hdr =
      DocHeader(h, kPrinter, DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER, in.get(), out.get());
  PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
  ASSERT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
  for (size_t off = 1040; off < 1836; ++off) {
    if (off == 1822)
      EXPECT_EQ(in.Main()[off], 1) << off;
    else if (in.Main()[off] != 0)
      ADD_FAILURE() << "byte " << off << " kept";
  }
  EXPECT_EQ(in.Main()[1836], 0x5A) << "the directory-policy markers stay";
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  EXPECT_EQ(s_doc(&info, TRUE), 1);
}

// Without print management the sheet applies the user's directory policies
// to the caller's input DEVMODE.
TEST_F(SheetEntries, WithoutPrintManagementTheDirectoryPoliciesReachTheInputDevMode) {
  // The key is made under the current user, where the entry looks for directory policies, and is
  // closed again before the sheet starts.
  constexpr char16_t kPolicyKey[] = u"SOFTWARE\\Policies\\Morvade Quel\\Print Settings";
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPolicyKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  for (const char16_t* name : {u"Policy Color", u"Policy QuickPrint"}) {
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  }
  // N-up gets 2 where the other policies get 1, so that the check can tell the copied count from a
  // marker that merely says the policy is on.
  const DWORD nup = 2;
  EXPECT_EQ(RegSetValueExW(hKey, u"Policy Nup", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nup), 4),
            ERROR_SUCCESS);
  RegCloseKey(hKey);

  HANDLE h = AddPrinter(kPrinter);
  DevModeBuffer in;
  Compstui c;
  DevModeBuffer out;
  DOCUMENTPROPERTYHEADER hdr =
      DocHeader(h, kPrinter, DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER, in.get(), out.get());
  PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
  EXPECT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
  // The policies are removed before the results are checked. INIT has already copied them into the
  // DEVMODE, and the following tests must not find them in the registry.
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Policies");
  // Forced mono 0x2, forced N-up 0x8, forced Quick Print 0x10.
  EXPECT_EQ(in.MainAt<DWORD>(1816), 0x2u | 0x8u | 0x10u);
  // The count 2 arrives in two places: here as the setting itself, and at 1846 beside the N-up
  // marker.
  EXPECT_EQ(in.MainAt<BYTE>(1822), 2) << "pages per sheet";
  EXPECT_EQ(in.MainAt<BYTE>(1838), 1) << "mono marker";
  EXPECT_EQ(in.MainAt<BYTE>(1839), 1) << "N-up marker";
  EXPECT_EQ(in.MainAt<BYTE>(1846), 2) << "N-up marker value";
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  EXPECT_EQ(s_doc(&info, TRUE), 1);
}

// The colour step runs on entry to the document function, for reasons that answer 1. No INIT is
// needed: the output buffer plays the part of a finished sheet's result.
TEST_F(SheetEntries, OutsidePowerPointTheOutputColourFollowsPdMain) {
  struct Case {
    const char* host;
    SHORT expected;
  } cases[] = {{"C:\\Program Files\\Writer\\writer.exe", DMCOLOR_MONOCHROME},
               {"C:\\Program Files\\Office\\POWERPNT.EXE", DMCOLOR_COLOR}};
  HANDLE h = AddPrinter(kPrinter);
  for (const Case& k : cases) {
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, k.host);
    // The sheet's result: a colour DEVMODE whose pdMain asks for monochrome.
    DevModeBuffer in;
    in.get()->dmColor = DMCOLOR_COLOR;
    in.get()->dmFields |= DM_COLOR;
    // This 2 is pdMain's own code for monochrome. In the public dmColor a 2 is DMCOLOR_COLOR, so
    // the two members must not be copied into each other without a conversion.
    in.PutMain<WORD>(408, 2);
    Compstui c;
    DevModeBuffer out;
    DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_OUT_BUFFER, nullptr, out.get());
    PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_GET_ICON, reinterpret_cast<LPARAM>(&hdr));
    out.bytes = in.bytes;
    EXPECT_EQ(s_doc(&info, 0), 0) << "GET_ICON answers 0: no entry step follows";
    EXPECT_EQ(out.get()->dmColor, DMCOLOR_COLOR);
    // The same buffer goes in again with a reason that answers 1. The colour is now rewritten to
    // monochrome for the writer program, while PowerPoint keeps what dmColor says.
    info.Reason = 99;
    EXPECT_EQ(s_doc(&info, 0), 1);
    EXPECT_EQ(out.get()->dmColor, k.expected) << k.host;
  }
}

TEST_F(SheetEntries, TheDeviceSheetUsesItsTemplateAndSavesTheSetupOnApply) {
  HANDLE h = AddPrinter(kPrinter);
  // Without callback information the device entry answers -1; it has no size question like the one
  // the document entry answers.
  EXPECT_EQ(s_dev(nullptr, 0), -1);
  DEVICEPROPERTYHEADER hdr = DevHeader(h, kPrinter);
  Compstui c;
  PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
  ASSERT_EQ(s_dev(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
  ASSERT_EQ(c.adds, 1);
  for (const DLGPAGE& p : c.pages) EXPECT_EQ(p.DlgTemplateID, 110);
  auto* pRecord = reinterpret_cast<zv::ui::SheetRecord*>(info.UserData);
  ASSERT_NE(pRecord, nullptr);
  EXPECT_EQ(pRecord->bApplicationSheet, 0);
  EXPECT_EQ(std::u16string(pRecord->szPrinterName), kPrinter);
  const COMPROPSHEETUI& ui = c.Sheet();
  ASSERT_NE(ui.pfnCallBack, nullptr);

  // The record is deleted while the sheet is open, so its return after Apply can come only from
  // the callback's save.
  ASSERT_EQ(DeletePrinterDataW(h, u"Setup"), static_cast<DWORD>(ERROR_SUCCESS));
  CPSUICBPARAM p{};
  p.cbSize = sizeof p;
  p.Reason = CPSUICB_REASON_SETACTIVE;
  // The callback gets its sheet through UserData alone, so the parameter block must carry the
  // value that INIT gave compstui.
  p.UserData = ui.UserData;
  EXPECT_EQ(ui.pfnCallBack(&p), CPSUICB_ACTION_NONE);
  // Activating a page must not save. If it did, merely looking through the tabs would write to the
  // printer.
  EXPECT_FALSE(HasValue(h, u"Setup"));
  p.Reason = CPSUICB_REASON_APPLYNOW;
  EXPECT_EQ(ui.pfnCallBack(&p), CPSUICB_ACTION_ITEMS_APPLIED);
  EXPECT_EQ(p.Result, static_cast<ULONG_PTR>(CPSUI_OK));
  EXPECT_TRUE(HasValue(h, u"Setup")) << "Apply saves the device settings";
  EXPECT_EQ(ui.pfnCallBack(nullptr), CPSUICB_ACTION_NONE);

  info.Reason = PROPSHEETUI_REASON_DESTROY;
  EXPECT_EQ(s_dev(&info, TRUE), 1);
}

// A setup record the spooler refuses to save (a printer this computer may
// not change, or a sheet opened without the right to) is never an applied
// sheet: the user is told in a message box over the sheet, and the callback
// answers that nothing was applied.
TEST_F(SheetEntries, ADeviceSheetWhoseSetupCannotBeSavedTellsTheUserAndIsNotApplied) {
  // The two rows reach the same outcome by different ways: in the first the spooler refuses the
  // write, in the second DPS_NOPERMISSION in the header already says that the user may not change
  // the printer.
  struct Case {
    const char* what;
    bool deny;
    DWORD flags;
  } cases[] = {
      {"the spooler refuses the printer's data", true, 0},
      {"a sheet without the right to change the printer", false, DPS_NOPERMISSION},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HANDLE h = AddPrinter(kPrinter);
    DEVICEPROPERTYHEADER hdr = DevHeader(h, kPrinter);
    hdr.Flags = k.flags;
    Compstui c;
    PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
    ASSERT_EQ(s_dev(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
    const COMPROPSHEETUI& ui = c.Sheet();
    ASSERT_NE(ui.pfnCallBack, nullptr);
    // The delete has to come before the denial, while the printer's data can still be changed.
    ASSERT_EQ(DeletePrinterDataW(h, u"Setup"), static_cast<DWORD>(ERROR_SUCCESS));
    if (k.deny) zv::spooler::DenyPrinterData(std::u16string_view(kPrinter), true);
    zv::msgbox::Clear();
    CPSUICBPARAM p{};
    p.cbSize = sizeof p;
    p.Reason = CPSUICB_REASON_APPLYNOW;
    p.UserData = ui.UserData;
    // CPSUICB_ACTION_NO_APPLY_EXIT and a Result of CPSUI_CANCEL go together: the answer to
    // compstui and the stored result must not disagree about whether the settings were kept.
    EXPECT_EQ(ui.pfnCallBack(&p), CPSUICB_ACTION_NO_APPLY_EXIT);
    EXPECT_EQ(p.Result, static_cast<ULONG_PTR>(CPSUI_CANCEL));
    const std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
    // One message per Apply. The box list was cleared just before the callback, so nothing shown
    // during INIT is counted.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, kPrinter);
    EXPECT_NE(shown[0].text.find(u"could not be saved"), std::u16string::npos);
    // Denials are lifted before the look at the record, so its absence means that nothing was
    // saved and not that the read was refused.
    zv::spooler::ClearDenials();
    EXPECT_FALSE(HasValue(h, u"Setup"));
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(s_dev(&info, TRUE), 1);
    zv::msgbox::Clear();
  }
}

// The tab options that open the document sheet on its page after Quick
// Print leave the device sheet on its first page: the device sheet has no
// Quick Print page, and its second page would be activated (and left, which
// saves the setup record) before the user ever chose it.
TEST_F(SheetEntries, TheDeviceSheetOpensOnItsFirstPageWhateverTheTabOptions) {
  // The round with 1 matters most: together with "ZvQPDefault" 0 it opens the document sheet on
  // page 1, and the device sheet must still ask for page 0.
  for (int tabOptions : {1, 0, 2}) {
    SCOPED_TRACE(tabOptions);
    HANDLE h = AddPrinter(kPrinter);
    ASSERT_TRUE(SetDword(h, u"ZvTabOptions", static_cast<DWORD>(tabOptions)));
    ASSERT_TRUE(SetDword(h, u"ZvQPDefault", 0));
    DEVICEPROPERTYHEADER hdr = DevHeader(h, kPrinter);
    Compstui c;
    PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
    ASSERT_EQ(s_dev(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
    ASSERT_EQ(c.startPages.size(), 1u);
    EXPECT_EQ(c.startPages[0], 0);
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(s_dev(&info, TRUE), 1);
    ClosePrinter(m_handles.back());
    m_handles.pop_back();
  }
}

// Unlike the device callback, which answers CPSUICB_ACTION_NONE when a page is activated, this one
// reports the items as applied for each of the three reasons.
TEST_F(SheetEntries, TheDocumentCallbackAppliesEveryReason) {
  HANDLE h = AddPrinter(kPrinter);
  Compstui c;
  DevModeBuffer out;
  DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_PROMPT | DM_OUT_BUFFER, nullptr, out.get());
  PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
  ASSERT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
  const COMPROPSHEETUI& ui = c.Sheet();
  ASSERT_NE(ui.pfnCallBack, nullptr);
  for (WORD reason : {CPSUICB_REASON_APPLYNOW, CPSUICB_REASON_SETACTIVE, CPSUICB_REASON_ABOUT}) {
    CPSUICBPARAM p{};
    p.cbSize = sizeof p;
    p.Reason = reason;
    // The 7 marks a Result that was not written. Only Apply replaces it, with 1 (CPSUI_OK); the
    // other two reasons must leave it alone.
    p.Result = 7;
    EXPECT_EQ(ui.pfnCallBack(&p), CPSUICB_ACTION_ITEMS_APPLIED) << reason;
    EXPECT_EQ(p.Result, reason == CPSUICB_REASON_APPLYNOW ? 1u : 7u) << reason;
  }
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  EXPECT_EQ(s_doc(&info, TRUE), 1);
}

}  // namespace

namespace {

// A printers-folder sheet with an input DEVMODE resets the stored colour
// selection of "ZVColorData2" when the DEVMODE's colour settings no longer
// match the selected entry; an application's sheet leaves it.
TEST_F(SheetEntries, AUserDefaultSheetResetsAColourSelectionThatNoLongerMatches) {
  // The first row is the match, and each of the next three changes one thing to break it, which
  // sets both selections to 0. The last row has the same wrong code 5 as the second but lacks
  // DM_USER_DEFAULT, so the selection stays at 3.
  struct Case {
    const char* name;
    DWORD entryCode;  // the code of entry 3
    DWORD word412;    // pdMain +412
    DWORD word612;    // pdMain +612
    DWORD fMode;
    DWORD expected;   // both selections afterwards
  } cases[] = {
      {"matching entry", 4, 1, 0, DM_IN_PROMPT | DM_IN_BUFFER | DM_USER_DEFAULT, 3},
      {"another code", 5, 1, 0, DM_IN_PROMPT | DM_IN_BUFFER | DM_USER_DEFAULT, 0},
      {"colour correction off", 4, 0, 0, DM_IN_PROMPT | DM_IN_BUFFER | DM_USER_DEFAULT, 0},
      {"a custom adjustment", 4, 1, 7, DM_IN_PROMPT | DM_IN_BUFFER | DM_USER_DEFAULT, 0},
      {"an application's sheet", 5, 1, 0, DM_IN_PROMPT | DM_IN_BUFFER, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    HANDLE h = AddPrinter(kPrinter);
    // The stored block begins with the two selections, at bytes 0 and 4. The codes of the entries
    // start at 1464 with 4 bytes each, so the code of entry 3 lies at 1464 + 12 = 1476.
    std::vector<BYTE> colour(1728, 0);
    const DWORD sel = 3;
    std::memcpy(colour.data(), &sel, 4);
    std::memcpy(colour.data() + 4, &sel, 4);
    std::memcpy(colour.data() + 1464 + 4 * 3, &k.entryCode, 4);
    ASSERT_EQ(SetPrinterDataW(h, u"ZVColorData2", REG_BINARY, colour.data(), 1728), static_cast<DWORD>(ERROR_SUCCESS));
    DevModeBuffer in;
    // Mode 10 stands for code 4, which is what the selected entry is compared with. An entry code
    // of 4 matches, and a 5 causes the reset.
    in.PutMain<WORD>(678, 10);  // colour-data mode 10: code 4
    in.PutMain<DWORD>(412, k.word412);
    in.PutMain<DWORD>(612, k.word612);
    Compstui c;
    // No output buffer is passed and no SET_RESULT follows, so the reset has to happen without the
    // user pressing OK.
    DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, k.fMode, in.get(), nullptr);
    PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
    ASSERT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(s_doc(&info, TRUE), 1);
    std::vector<BYTE> stored(1728, 0);
    DWORD type = 0, needed = 0;
    // The block is read back from the spooler after the sheet has ended, so the check covers what
    // was really stored and not a copy held by the sheet.
    ASSERT_EQ(GetPrinterDataW(h, u"ZVColorData2", &type, stored.data(), 1728, &needed), static_cast<DWORD>(ERROR_SUCCESS));
    DWORD current = 99, kept = 99;
    std::memcpy(&current, stored.data(), 4);
    std::memcpy(&kept, stored.data() + 4, 4);
    EXPECT_EQ(current, k.expected);
    EXPECT_EQ(kept, k.expected);
    ClosePrinter(m_handles.back());
    m_handles.pop_back();
  }
}

}  // namespace
