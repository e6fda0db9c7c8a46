// The document events driven as the graphics engine calls DrvDocumentEvent:
// the all-ones device context's answers (the filter among them), the
// events of an ordinary one without a device context, the checks on the
// outputs the engine hands over, and the per-thread printer-data cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "ui/document_events.h"
#include "ui/entry_points.h"
#include "ui/process_state.h"

namespace {

using zv::ui::DocumentEvent;
using zv::ui::kAllOnesDc;

// A filter with room for n elements, every element 0xEEEEEEEE; one more
// element follows the room, to show nothing is written past it.
struct Filter {
  explicit Filter(UINT room, UINT allocated) : bytes(DocEventFilterSize(room + 1), 0) {
    auto* f = Get();
    f->cbSize = static_cast<UINT>(DocEventFilterSize(room));
    f->cElementsAllocated = allocated;
    for (UINT i = 0; i <= room; ++i) f->aDocEventCall[i] = 0xEEEEEEEEu;
    cb = static_cast<ULONG>(DocEventFilterSize(room));
  }
  DOCEVENT_FILTER* Get() { return reinterpret_cast<DOCEVENT_FILTER*>(bytes.data()); }
  std::vector<BYTE> bytes;
  ULONG cb = 0;
};

TEST(AllOnesDc, TheFilterListsCreateDcPreToStartDocPostWhereThereIsRoom) {
  struct Case {
    UINT room;       // elements the buffer holds
    UINT allocated;  // elements the engine says it allocated
    INT result;
    UINT written;
  };
  for (const Case& c : {Case{13, 13, 1, 13}, Case{16, 16, 1, 13}, Case{5, 5, 0, 5}, Case{0, 0, 0, 0},
                        // The buffer decides when it holds fewer than the engine claims.
                        Case{4, 13, 0, 4}, Case{13, 3, 0, 3}}) {
    SCOPED_TRACE(::testing::Message() << "room " << c.room << ", allocated " << c.allocated);
    Filter filter(c.room, c.allocated);
    EXPECT_EQ(DocumentEvent(nullptr, kAllOnesDc, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, filter.cb, filter.Get()),
              c.result);
    EXPECT_EQ(filter.Get()->cElementsReturned, c.written);
    for (UINT i = 0; i < c.written; ++i) EXPECT_EQ(filter.Get()->aDocEventCall[i], i + 1);
    for (UINT i = c.written; i <= c.room; ++i) EXPECT_EQ(filter.Get()->aDocEventCall[i], 0xEEEEEEEEu) << i;
  }
  // No output at all, or one too small for the header.
  EXPECT_EQ(DocumentEvent(nullptr, kAllOnesDc, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, 0, nullptr), 0);
  Filter tiny(0, 0);
  EXPECT_EQ(DocumentEvent(nullptr, kAllOnesDc, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, 15, tiny.Get()), 0);
}

TEST(AllOnesDc, EveryOtherEventIsAnsweredWithoutTheHandler) {
  for (INT event = 0; event <= 16; ++event) {
    if (event == DOCUMENTEVENT_QUERYFILTER) continue;
    SCOPED_TRACE(event);
    BYTE out[12];
    std::memset(out, 0xEE, sizeof out);
    const bool clears = event == DOCUMENTEVENT_ENDPAGE || event == DOCUMENTEVENT_ENDDOC ||
                        event == DOCUMENTEVENT_ABORTDOC;
    const INT expected = (event >= 1 && event <= 13 && event != DOCUMENTEVENT_STARTPAGE) ? 1 : 0;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(DocumentEvent(nullptr, kAllOnesDc, event, 0, nullptr, sizeof out, out), expected);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    for (size_t i = 0; i < sizeof out; ++i) EXPECT_EQ(out[i], (clears && i < 8) ? 0 : 0xEE) << i;
    // An output of fewer than eight bytes is left alone.
    BYTE small[7];
    std::memset(small, 0xEE, sizeof small);
    DocumentEvent(nullptr, kAllOnesDc, event, 0, nullptr, sizeof small, small);
    for (BYTE b : small) EXPECT_EQ(b, 0xEE);
  }
}

TEST(OrdinaryDc, EventsWithoutADeviceContextFailAndUnknownOnesAreNotSupported) {
  for (INT event : {DOCUMENTEVENT_CREATEDCPOST, DOCUMENTEVENT_RESETDCPRE, DOCUMENTEVENT_STARTDOC,
                    DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDPAGE, DOCUMENTEVENT_DELETEDC, DOCUMENTEVENT_ESCAPE,
                    DOCUMENTEVENT_QUERYFILTER, 0x10000 | DOCUMENTEVENT_STARTPAGE}) {
    SCOPED_TRACE(event);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(DocumentEvent(nullptr, nullptr, event, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  const HDC hdc = reinterpret_cast<HDC>(uintptr_t{0x1234});
  Filter filter(13, 13);
  EXPECT_EQ(DocumentEvent(nullptr, hdc, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, filter.cb, filter.Get()), 0);
  EXPECT_EQ(filter.Get()->aDocEventCall[0], 0xEEEEEEEEu);
  for (INT event : {0, 15, 100})
    EXPECT_EQ(DocumentEvent(nullptr, hdc, event, 0, nullptr, 0, nullptr), 0) << event;
  // Events that only log answer 1.
  for (INT event : {DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDPAGE, DOCUMENTEVENT_ENDDOC, DOCUMENTEVENT_ABORTDOC,
                    DOCUMENTEVENT_STARTDOCPOST})
    EXPECT_EQ(DocumentEvent(nullptr, hdc, event, 0, nullptr, 0, nullptr), 1) << event;
}

TEST(OrdinaryDc, CheckJpegFormatWritesOnlyIntoAnOutputOfFourBytes) {
  const HDC hdc = reinterpret_cast<HDC>(uintptr_t{0x1234});
  DOCEVENT_ESCAPE escape{CHECKJPEGFORMAT, 0, nullptr};
  BYTE out[4];
  std::memset(out, 0xEE, sizeof out);
  // Three bytes: the escape is passed on untouched.
  EXPECT_EQ(DocumentEvent(nullptr, hdc, DOCUMENTEVENT_ESCAPE, sizeof escape, &escape, 3, out), 1);
  for (BYTE b : out) EXPECT_EQ(b, 0xEE);
  // Another escape never touches the output.
  DOCEVENT_ESCAPE other{8, 0, nullptr};
  EXPECT_EQ(DocumentEvent(nullptr, hdc, DOCUMENTEVENT_ESCAPE, sizeof other, &other, sizeof out, out), 1);
  for (BYTE b : out) EXPECT_EQ(b, 0xEE);
  // Four bytes, but a printer without a setup record: not supported, and
  // nothing written.
  EXPECT_EQ(DocumentEvent(nullptr, hdc, DOCUMENTEVENT_ESCAPE, sizeof escape, &escape, sizeof out, out), 0);
  for (BYTE b : out) EXPECT_EQ(b, 0xEE);
  zv::ui::DestroyThreadPrinterCache();
}

class PrinterCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Cache Driver", u"VQUC84RE.DLL", u"LIB.XML", u"VQUU84RE.DLL", {}));
    for (int i = 0; i < 13; ++i) {
      const std::u16string name = u"Cache Printer " + std::u16string(1, static_cast<char16_t>(u'A' + i));
      ASSERT_TRUE(zv::spooler::AddPrinter(name, u"Cache Driver", u"LPT1:"));
      HANDLE h = nullptr;
      ASSERT_TRUE(OpenPrinterW(name.c_str(), &h, nullptr));
      names.push_back(name);
      handles.push_back(h);
    }
    zv::ui::EmptyThreadPrinterCache();
  }
  void TearDown() override {
    // No DllMain runs here: the thread's cache goes as at thread detach.
    zv::ui::DestroyThreadPrinterCache();
    for (HANDLE h : handles) ClosePrinter(h);
    for (const std::u16string& name : names) zv::spooler::DeletePrinter(std::u16string_view(name));
  }
  static bool Cached(HANDLE h) {
    for (const auto& pd : *zv::ui::GetThreadPrinterCache())
      if (pd->GetPrinterHandle() == h) return true;
    return false;
  }
  std::vector<std::u16string> names;
  std::vector<HANDLE> handles;
};

TEST_F(PrinterCacheTest, ThirteenPrintersOnOneThreadDropTheLeastRecentlyUsed) {
  CPrinterData* first = zv::ui::GetPrinterClass(handles[0], nullptr, true, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::u16string(first->GetPrinterName()), names[0]) << "the name comes from the handle";
  for (size_t i = 1; i < 12; ++i) ASSERT_NE(zv::ui::GetPrinterClass(handles[i], nullptr, true, false), nullptr);
  ASSERT_EQ(zv::ui::GetThreadPrinterCache()->size(), 12u);
  // A lookup of the first printer finds it and moves it to the front.
  EXPECT_EQ(zv::ui::GetPrinterClass(handles[0], nullptr, true, true), first);
  EXPECT_EQ(zv::ui::GetThreadPrinterCache()->front().get(), first);
  EXPECT_TRUE(first->GetState() & CPrinterData::kStateWritePermission) << "the permission flag of the lookup";
  EXPECT_EQ(zv::ui::GetPrinterClass(handles[0], nullptr, true, false), first);
  EXPECT_FALSE(first->GetState() & CPrinterData::kStateWritePermission);
  // Printer B is now the least recently used: the thirteenth printer drops it.
  ASSERT_NE(zv::ui::GetPrinterClass(handles[12], nullptr, true, false), nullptr);
  EXPECT_EQ(zv::ui::GetThreadPrinterCache()->size(), 12u);
  EXPECT_FALSE(Cached(handles[1]));
  EXPECT_TRUE(Cached(handles[0]));
  // Used again, B gets a new object, and C (now the oldest) goes.
  ASSERT_NE(zv::ui::GetPrinterClass(handles[1], nullptr, true, false), nullptr);
  EXPECT_TRUE(Cached(handles[1]));
  EXPECT_FALSE(Cached(handles[2]));
  EXPECT_EQ(zv::ui::GetThreadPrinterCache()->size(), 12u);
}

TEST_F(PrinterCacheTest, InTurnTheFirstPrinterIsDeletedWhenTheThirteenthIsBound) {
  for (size_t i = 0; i < 13; ++i) ASSERT_NE(zv::ui::GetPrinterClass(handles[i], nullptr, true, false), nullptr);
  EXPECT_FALSE(Cached(handles[0]));
  for (size_t i = 1; i < 13; ++i) EXPECT_TRUE(Cached(handles[i])) << i;
  // DELETEDC drops the printer's object.
  const HDC hdc = reinterpret_cast<HDC>(uintptr_t{0x1234});
  EXPECT_EQ(DocumentEvent(handles[5], hdc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr), 1);
  EXPECT_FALSE(Cached(handles[5]));
  EXPECT_EQ(zv::ui::GetThreadPrinterCache()->size(), 11u);
}

// The reader's creation-time DEVMODE copy is sized by the first DEVMODE it
// gets; a larger one later is copied only as far as the copy holds.
TEST_F(PrinterCacheTest, TheReadersCreationCopyIsBoundedByItsBuffer) {
  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Program Files\\Reader\\AcroRd32.exe");
  zv::ui::EventValues().creationDevMode.clear();
  auto devmode = [](WORD extra, BYTE fill) {
    std::vector<BYTE> d(sizeof(DEVMODEW) + extra, fill);
    auto* pdm = reinterpret_cast<DEVMODEW*>(d.data());
    pdm->dmSize = sizeof(DEVMODEW);
    pdm->dmDriverExtra = extra;
    return d;
  };
  std::vector<BYTE> small = devmode(16, 0x11), large = devmode(400, 0x22);
  for (std::vector<BYTE>* d : {&small, &large}) {
    DOCEVENT_CREATEDCPRE pre{const_cast<LPWSTR>(u"WINSPOOL"), const_cast<LPWSTR>(names[0].c_str()),
                             reinterpret_cast<DEVMODEW*>(d->data()), FALSE};
    DEVMODEW* pOut = nullptr;
    // The printer has no driver data to merge with: the event fails after
    // taking its copy.
    DocumentEvent(handles[0], nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof pOut, &pOut);
    if (pOut) DocumentEvent(handles[0], reinterpret_cast<HDC>(uintptr_t{1}), DOCUMENTEVENT_CREATEDCPOST,
                            sizeof pOut, &pOut, 0, nullptr);
  }
  const std::vector<BYTE>& copy = zv::ui::EventValues().creationDevMode;
  ASSERT_EQ(copy.size(), small.size());
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), large.begin()));
}

}  // namespace
