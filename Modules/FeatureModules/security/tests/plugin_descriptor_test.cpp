// The plug-in descriptor the security module hands out (built in the
// framework for every feature module): its answers before and after the
// host gives it printer data and a resource module, and its table of
// virtual operations.
#include "framework/plugin_module_v3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "printer_data_model_test_support.h"
#include "security/security_module.h"
#include "vtable_slots.h"

namespace {

// Printer data whose string service answers "Text <id>".
class StringsPrinterData : public mdtest::CTestPrinterData {
 public:
  // The size offered is kept in lastCch so that a test can check what the descriptor passed on.
  // The copy includes the terminator but the result does not: for id 8200, ten characters are
  // written and 9 is returned.
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    lastCch = cchBuffer;
    const std::u16string text = u"Text " + zv::Utf8ToUtf16(std::to_string(uStringId));
    std::memcpy(pszBuffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<INT>(text.size());
  }
  UINT lastCch = 0;
};

CPlugInModuleV3 MakeDescriptor() {
  // 0x1234 is no loaded module; the tests only compare the handle as a value.
  return CPlugInModuleV3(reinterpret_cast<HINSTANCE>(0x1234), kSecurityPlugInName, kSecurityPlugInTitleId,
                         kSecurityPlugInTipId, kSecurityPlugInPictureId);
}

// A caller that works through the virtual table finds an operation by its position, so adding,
// removing or reordering virtual functions in the interface breaks such callers. GetString follows
// the destructor's two entries and therefore has to be entry 4.
TEST(SecurityPlugInDescriptor, SlotsOfTheInterface) {
  using zv::test::SlotOf;
  EXPECT_EQ(SlotOf(&CApiPlugInModule_110::GetSDKVersion), 0u);
  EXPECT_EQ(SlotOf(&CApiPlugInModule_110::GetFreeRoutine), 1u);
  // The destructor takes entries 2 and 3.
  zv::test::ExpectConsecutiveSlots(
      {ZV_SLOT_OF(CPlugInModuleV3, GetString), ZV_SLOT_OF(CPlugInModuleV3, GetBitmap),
       ZV_SLOT_OF(CPlugInModuleV3, Set), ZV_SLOT_OF(CPlugInModuleV3, ShowSettings),
       ZV_SLOT_OF(CPlugInModuleV3, GetPrivateDataId), ZV_SLOT_OF(CPlugInModuleV3, GetPicture)},
      4);
}

TEST(SecurityPlugInDescriptor, AnswersBeforeAndAfterSet) {
  CPlugInModuleV3 d = MakeDescriptor();
  EXPECT_EQ(d.GetSDKVersion(), 0u);
  EXPECT_EQ(d.GetModuleInstance(), reinterpret_cast<HINSTANCE>(0x1234));
  EXPECT_EQ(d.GetResourceInstance(), nullptr);
  EXPECT_EQ(d.GetPrinterData(), nullptr);

  struct Case {
    const char* name;
    DWORD kind;
    bool printerData;  // after Set(1)
    INT result;
    std::u16string wide;  // expected wide text; empty: the buffer stays as it was
  };
  // The two "before Set" rows fail for want of printer data. Kinds 4 and 0 do have printer data,
  // so there the untouched buffer comes from the kind alone. The last two rows also pin the title
  // and tip ids, 8200 and 8232.
  const Case cases[] = {
      {"title before Set", 2, false, 0, u""},
      {"tip before Set", 3, false, 0, u""},
      {"other kind", 4, true, 0, u""},
      {"kind 0", 0, true, 0, u""},
      {"title", 2, true, 0, u"Text 8200"},
      {"tip", 3, true, 0, u"Text 8232"},
  };
  StringsPrinterData pd;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh descriptor for each row, or the printer data set by one row would still be there in
    // the next.
    CPlugInModuleV3 desc = MakeDescriptor();
    if (c.printerData) {
      // Set takes the address of a pointer without knowing its type, so the conversion to the base
      // class must be made here, before the address is taken.
      CApiPrinterData* p = &pd;
      desc.Set(kPlugInSetPrinterData, &p);
      EXPECT_EQ(desc.GetPrinterData(), &pd);
    }
    WCHAR buffer[kPlugInTextChars];
    // The filler tells a buffer that was never written from one that was given an empty text.
    for (WCHAR& w : buffer) w = u'#';
    // The result is 0 even when a text is delivered; the 9 returned by the string service is not
    // passed on.
    EXPECT_EQ(desc.GetString(c.kind, buffer), c.result);
    if (c.wide.empty()) {
      EXPECT_EQ(buffer[0], u'#');
    } else {
      EXPECT_EQ(std::u16string(buffer), c.wide);
      EXPECT_EQ(pd.lastCch, kPlugInTextChars);
    }
  }

  char name[kPlugInModuleNameChars];
  std::memset(name, '#', sizeof(name));
  // Unlike title and tip, the name is narrow text, needs no printer data and returns its length
  // with the terminator.
  EXPECT_EQ(d.GetString(kPlugInStringName, name), 12) << "\"SecurityPkg\" and the terminator";
  EXPECT_STREQ(name, "SecurityPkg");
  EXPECT_EQ(d.GetString(kPlugInStringName, nullptr), 0);

  // A name beyond 31 characters is cut.
  CPlugInModuleV3 longName(nullptr, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 1, 2, 3);
  // Of the 36 characters, 31 are kept, the 26 letters and "01234"; the terminator makes 32.
  EXPECT_EQ(longName.GetString(kPlugInStringName, name), 32);
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");

  PlugInPrivateDataId id{7, 9};
  EXPECT_FALSE(d.GetPrivateDataId(&id));
  EXPECT_EQ(id.wId, 7);
  EXPECT_EQ(id.wSize, 9);
  d.ShowSettings(nullptr, 0, 0);
  // Unknown kinds and null values change nothing.
  d.Set(3, nullptr);
  // A known kind with a null value, then an unknown kind with a real address: either one alone
  // must be enough for Set to ignore the call.
  d.Set(kPlugInSetPrinterData, nullptr);
  d.Set(9, &pd);
  EXPECT_EQ(d.GetPrinterData(), nullptr);
  EXPECT_EQ(d.GetResourceInstance(), nullptr);
}

TEST(SecurityPlugInDescriptor, BitmapAndPictureFromTheResourceModule) {
  // Created with new because the free routine releases it at the end of the test.
  CPlugInModuleV3* d = new CPlugInModuleV3(nullptr, kSecurityPlugInName, kSecurityPlugInTitleId,
                                           kSecurityPlugInTipId, kSecurityPlugInPictureId);
  EXPECT_EQ(d->GetBitmap(), nullptr) << "no resource module yet";
  EXPECT_EQ(d->GetPicture(), nullptr);

  HMODULE hResources = LoadLibraryW(zv::Utf8ToUtf16(ZV_SECURITY_RESMODULE_PATH).c_str());
  ASSERT_NE(hResources, nullptr) << zv::loader::LastLoadError();
  HINSTANCE hInstance = hResources;
  d->Set(kPlugInSetResourceModule, &hInstance);
  EXPECT_EQ(d->GetResourceInstance(), hInstance);

  struct Case {
    const char* name;
    HBITMAP (CPlugInModuleV3::*get)();
  };
  for (const Case& c : {Case{"bitmap", &CPlugInModuleV3::GetBitmap}, Case{"picture", &CPlugInModuleV3::GetPicture}}) {
    SCOPED_TRACE(c.name);
    HBITMAP h = (d->*c.get)();
    ASSERT_NE(h, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(h, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    // The name is turned into a std::string because == on two char pointers would compare
    // addresses.
    EXPECT_EQ(bm.bmWidth, std::string(c.name) == "bitmap" ? 16 : 48);
    EXPECT_GT(bm.bmHeight, 0);
    // Each call hands the bitmap over to the caller, who has to delete it.
    DeleteObject(h);
  }

  // A picture id whose "PNGS" resource is no PNG, and one without any.
  for (WORD wId : {WORD{50203}, WORD{50299}}) {
    CPlugInModuleV3 other(nullptr, "x", 1, 2, wId);
    other.Set(kPlugInSetResourceModule, &hInstance);
    EXPECT_EQ(other.GetPicture(), nullptr) << wId;
    if (wId == 50299) {
      EXPECT_EQ(other.GetBitmap(), nullptr);
    }
  }

  // The free routine releases the object (ASan checks that nothing leaks).
  PFN_PLUGIN_FREE_MODULE pfnFree = d->GetFreeRoutine();
  ASSERT_NE(pfnFree, nullptr);
  // The descriptor is gone after this call and must not be used again. The resource module whose
  // handle it holds is unloaded only afterwards.
  pfnFree(d);
  FreeLibrary(hResources);
}

}  // namespace
