// The printer setup record of a printer: created with its defaults when none
// is stored, saved with its backup copy and save stamp, read back, completed
// from the backup copy, checked once against "IDTPassword", kept per user by
// clients, and never written over a record of a newer layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kConnection;
using pdtest::kLocalPrinter;

constexpr DWORD kMarkerBits = kAdminFlagIdtChecked;

// A model image with a header record only.
std::vector<BYTE> HeaderOnlyModel() {
  std::vector<BYTE> image(MD_MODEL_HEADER_SIZE, 0);
  const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
  std::memcpy(image.data(), &header, sizeof(header));
  return image;
}

// A printer-data object whose model header and UI language come from the
// test.
class CModelPrinterData : public CPrinterData {
 public:
  CModelPrinterData() {
    std::vector<BYTE> image = HeaderOnlyModel();
    EXPECT_TRUE(SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  }
  ModelDataRecord* GetModelHeader() override { return GetMDRecord(MD_SECTION_HEADER, 0); }
  WORD GetLanguageId() override { return 1033; }
};

// A stored setup record: the size and version words, then a pattern.
std::vector<BYTE> StoredRecord(DWORD cb, DWORD version, BYTE fill) {
  std::vector<BYTE> record(cb, fill);
  std::memcpy(&record[0], &cb, 4);
  std::memcpy(&record[4], &version, 4);
  std::memset(&record[16], 0, 4);  // the IDTPassword marker not yet set
  return record;
}

std::vector<BYTE> Bytes(const PRINTER_SETUP* p) {
  const BYTE* b = reinterpret_cast<const BYTE*>(p);
  return std::vector<BYTE>(b, b + kPrinterSetupSize);
}

class PrinterSetupRecordTest : public pdtest::PrinterFixture {
 protected:
  static void Bind(CPrinterData& pd, const char16_t* printer, bool bPermission = true) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, bPermission, nullptr, false));
  }

  // The registry key of a printer's (or connection's) printer data.
  static std::u16string DataKey(const char16_t* printer) {
    std::u16string name = printer;
    for (char16_t& c : name)
      if (c == u'\\') c = u',';
    return std::u16string(zv::spooler::kPrintersKey) + u"\\" + name + u"\\PrinterDriverData";
  }
  static std::u16string UserKey(const char16_t* printer) {
    std::u16string name = printer;
    for (char16_t& c : name)
      if (c == u'\\') c = u',';
    return std::u16string(pdtest::kPerUserRoot) + u"\\" + name;
  }

  // Values as the registry holds them: written and read behind the object's
  // back, so that the tests see exactly what is stored.
  static void Put(HKEY root, const std::u16string& key, const char16_t* value, const std::vector<BYTE>& data,
                  DWORD type = REG_BINARY) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, value, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  static std::vector<BYTE> Get(HKEY root, const std::u16string& key, const char16_t* value) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
    DWORD cb = 0, type = 0;
    std::vector<BYTE> data;
    if (RegQueryValueExW(h, value, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS) {
      data.resize(cb);
      if (RegQueryValueExW(h, value, nullptr, &type, data.data(), &cb) != ERROR_SUCCESS) data.clear();
    }
    RegCloseKey(h);
    return data;
  }
  static void PutData(const char16_t* printer, const char16_t* value, const std::vector<BYTE>& data) {
    Put(HKEY_LOCAL_MACHINE, DataKey(printer), value, data);
  }
  static std::vector<BYTE> GetData(const char16_t* printer, const char16_t* value) {
    return Get(HKEY_LOCAL_MACHINE, DataKey(printer), value);
  }
  static std::vector<BYTE> GetUser(const char16_t* printer, const char16_t* value) {
    return Get(HKEY_CURRENT_USER, UserKey(printer), value);
  }
};

}  // namespace

// Done when: a printer without stored data gets a complete default record,
// saved as "Setup", backed up as "Setup_Copy" and read back byte for byte.
TEST_F(PrinterSetupRecordTest, DefaultRecordIsSavedBackedUpAndReadBack) {
  std::vector<BYTE> created;
  {
    CModelPrinterData pd;
    Bind(pd, kLocalPrinter);
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    EXPECT_EQ(pSetup->dwSize, kPrinterSetupSize);
    EXPECT_EQ(pSetup->dwVersion, kPrinterSetupVersion);
    EXPECT_EQ(pSetup->bPdlId, 11);  // no PDL module is active
    EXPECT_NE(pSetup->sAdminFlags.dwFlags & kMarkerBits, 0u);
    EXPECT_NE(pSetup->dwSaveDate, 0u);
    EXPECT_EQ(pd.GetPrinterSetup(), pSetup);  // one record per object
    created = Bytes(pSetup);
    EXPECT_EQ(GetData(kLocalPrinter, u"Setup"), created);
    EXPECT_EQ(GetData(kLocalPrinter, u"Setup_Copy"), created);
    ASSERT_NE(pd.GetLoadedPrinterSetup(), nullptr);
    EXPECT_EQ(Bytes(pd.GetLoadedPrinterSetup()), created);
  }
  // Another object, as another process would, reads the same record and
  // leaves the stored one as it is.
  CPrinterData reader;
  Bind(reader, kLocalPrinter);
  PRINTER_SETUP* pRead = reader.GetPrinterSetup();
  ASSERT_NE(pRead, nullptr);
  EXPECT_EQ(Bytes(pRead), created);
  EXPECT_EQ(GetData(kLocalPrinter, u"Setup"), created);
}

// Without write permission, or without a model, nothing is stored; the
// default still serves the object when it could be built.
TEST_F(PrinterSetupRecordTest, DefaultIsNotStoredWithoutPermissionOrModel) {
  {
    CModelPrinterData pd;
    Bind(pd, kLocalPrinter, /*bPermission=*/false);
    ASSERT_NE(pd.GetPrinterSetup(), nullptr);
    EXPECT_FALSE(pd.SavePrinterSetup());
  }
  {
    CPrinterData pd;  // no model data: no default
    Bind(pd, kLocalPrinter);
    EXPECT_EQ(pd.GetPrinterSetup(), nullptr);
  }
  EXPECT_TRUE(GetData(kLocalPrinter, u"Setup").empty());
  EXPECT_TRUE(GetData(kLocalPrinter, u"Setup_Copy").empty());
}

// A short "Setup" takes the bytes behind it from a backup copy of the full
// size only.
TEST_F(PrinterSetupRecordTest, ShortRecordIsCompletedOnlyFromAFullSizeCopy) {
  struct Case {
    const char* what;
    DWORD copySize;  // 0: no copy
    bool completed;
  } cases[] = {
      {"full-size copy", kPrinterSetupSize, true},
      {"shorter copy", 6000, false},
      {"longer copy", kPrinterSetupSize + 4, false},
      {"no copy", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> stored = StoredRecord(4000, kPrinterSetupVersion, 0x11);
    stored[16] = 0;
    std::memcpy(&stored[16], &kMarkerBits, 4);  // nothing to save
    PutData(kLocalPrinter, u"Setup", stored);
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter).c_str(), 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    RegDeleteValueW(h, u"Setup_Copy");
    RegCloseKey(h);
    if (c.copySize) PutData(kLocalPrinter, u"Setup_Copy", StoredRecord(c.copySize, kPrinterSetupVersion, 0x22));

    CPrinterData pd;
    Bind(pd, kLocalPrinter);
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    const std::vector<BYTE> read = Bytes(pSetup);
    EXPECT_TRUE(std::equal(read.begin() + 8, read.begin() + 4000, stored.begin() + 8));
    EXPECT_EQ(read[4000], c.completed ? 0x22 : 0x00);
    EXPECT_EQ(read[kPrinterSetupSize - 1], c.completed ? 0x22 : 0x00);
    EXPECT_EQ(pSetup->dwSize, c.completed ? kPrinterSetupSize : 4000u);
  }
}

// The check against "IDTPassword" runs once per record: it sets the marker
// bits and saves the record; a record that carries the marker is neither
// changed nor saved.
TEST_F(PrinterSetupRecordTest, IdTrackingMarkerIsCheckedOncePerRecord) {
  struct Case {
    const char* what;
    DWORD version;
    bool markerSet;
    std::vector<BYTE> idtPassword;  // empty: no value
    DWORD wantFlags16;              // marker bits of +16
    bool wantFlag1920;
  } cases[] = {
      {"password stored", kPrinterSetupVersion, false, {0, 7, 0}, kAdminFlagIdtChecked | kAdminFlagSecurityLock, true},
      {"zero password", kPrinterSetupVersion, false, {0, 0, 0}, kAdminFlagIdtChecked, false},
      {"no password", kPrinterSetupVersion, false, {}, kAdminFlagIdtChecked, false},
      {"older version, full size", 307, false, {1}, kAdminFlagIdtChecked | kAdminFlagSecurityLock, true},
      {"already checked", kPrinterSetupVersion, true, {1}, kAdminFlagIdtChecked, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> stored = StoredRecord(kPrinterSetupSize, c.version, 0);
    if (c.markerSet) std::memcpy(&stored[16], &kAdminFlagIdtChecked, 4);
    PutData(kLocalPrinter, u"Setup", stored);
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter).c_str(), 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    RegDeleteValueW(h, u"IDTPassword");
    RegCloseKey(h);
    if (!c.idtPassword.empty()) PutData(kLocalPrinter, u"IDTPassword", c.idtPassword);

    CPrinterData pd;
    Bind(pd, kLocalPrinter);
    EXPECT_EQ(pd.HasIdTrackingPassword(), c.wantFlag1920 || (c.markerSet && !c.idtPassword.empty()));
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    const DWORD kMarkers = kAdminFlagIdtChecked | kAdminFlagSecurityLock;
    EXPECT_EQ(pSetup->sAdminFlags.dwFlags & kMarkers, c.wantFlags16);
    EXPECT_EQ((pSetup->sAdminFlags3.dwFlags & kLockWordSecurityLock) != 0, c.wantFlag1920);
    if (c.markerSet) {
      EXPECT_EQ(GetData(kLocalPrinter, u"Setup"), stored);  // not saved again
    } else {
      EXPECT_EQ(GetData(kLocalPrinter, u"Setup"), Bytes(pSetup));
    }
  }
}

// Done when: a stored record of a newer layout is never overwritten, neither
// by the record read from it nor by an older record held in memory.
TEST_F(PrinterSetupRecordTest, NewerLayoutIsNeverOverwritten) {
  const std::vector<BYTE> newer = StoredRecord(kPrinterSetupSize + 64, kPrinterSetupVersion + 1, 0x5A);
  {
    PutData(kLocalPrinter, u"Setup", newer);
    PutData(kLocalPrinter, u"Setup_Copy", newer);
    CPrinterData pd;
    Bind(pd, kLocalPrinter);
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    EXPECT_EQ(pSetup->dwVersion, kPrinterSetupVersion + 1);
    pSetup->bVqpm = 1;
    EXPECT_FALSE(pd.SavePrinterSetup());
  }
  {
    // An object that holds a current record while another process stored
    // a newer one.
    CModelPrinterData pd;
    Bind(pd, kLocalPrinter);
    ASSERT_NE(pd.CreateDefaultSetup(), nullptr);
    EXPECT_FALSE(pd.SavePrinterSetup());
  }
  EXPECT_EQ(GetData(kLocalPrinter, u"Setup"), newer);
  EXPECT_EQ(GetData(kLocalPrinter, u"Setup_Copy"), newer);

  // Only the backup copy is newer: the record is saved, the copy kept.
  PutData(kLocalPrinter, u"Setup", StoredRecord(kPrinterSetupSize, kPrinterSetupVersion, 0));
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  EXPECT_EQ(GetData(kLocalPrinter, u"Setup"), Bytes(pSetup));
  EXPECT_EQ(GetData(kLocalPrinter, u"Setup_Copy"), newer);
}

// The save stamp: the UTC date and time on a local connection.
TEST_F(PrinterSetupRecordTest, LocalSaveStampsTheUtcDateAndTime) {
  zv::clock::ScopedManualClock clock;
  SYSTEMTIME st{2024, 5, 0, 17, 13, 45, 9, 0};
  FILETIME ft{};
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  zv::clock::SetSystemTime((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);

  CModelPrinterData pd;
  Bind(pd, kLocalPrinter);
  PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  EXPECT_EQ(pSetup->dwSaveDate, (2024u << 16) | (5u << 8) | 17u);
  EXPECT_EQ(pSetup->dwSaveTime, (13u << 24) | (45u << 16) | (9u << 8));
}

// A client of a shared printer with dialog mode 0 keeps its record in its
// per-user key: the save stamp counts the saves, "Setup_Copy" and the
// printer data stay untouched, and the next object reads that copy back
// until the printer's own record is saved later.
TEST_F(PrinterSetupRecordTest, ClientKeepsAPerUserCopyWithACountingStamp) {
  std::vector<BYTE> server = StoredRecord(kPrinterSetupSize, kPrinterSetupVersion, 0);
  std::memcpy(&server[16], &kMarkerBits, 4);
  const DWORD date = 0x07E80101, time = 0xFFFFFFFE;
  std::memcpy(&server[4176], &date, 4);
  std::memcpy(&server[4180], &time, 4);
  PutData(kConnection, u"Setup", server);

  {
    CPrinterData pd;
    Bind(pd, kConnection);
    ASSERT_TRUE(pd.IsThisClient());
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    pSetup->bVqpm = 1;
    ASSERT_TRUE(pd.SavePrinterSetup());
    EXPECT_EQ(pSetup->dwSaveTime, 0xFFFFFFFFu);
    ASSERT_TRUE(pd.SavePrinterSetup());
    EXPECT_EQ(pSetup->dwSaveTime, 0u);  // wrapped: one carried into the date word
    EXPECT_EQ(pSetup->dwSaveDate, date + 1);
    EXPECT_EQ(GetUser(kConnection, u"Setup"), Bytes(pSetup));
    EXPECT_EQ(GetData(kConnection, u"Setup"), server);
    EXPECT_TRUE(GetData(kConnection, u"Setup_Copy").empty());
  }
  {
    CPrinterData pd;
    Bind(pd, kConnection);
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    EXPECT_EQ(pSetup->bVqpm, 1);
  }
  // The administrator saves the printer's record later: it wins.
  const DWORD later = date + 0x100;
  std::memcpy(&server[4176], &later, 4);
  PutData(kConnection, u"Setup", server);
  {
    CPrinterData pd;
    Bind(pd, kConnection);
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    EXPECT_EQ(pSetup->bVqpm, 0);
  }
}

// A client's per-user values take part in the record read: the language
// choice, and the user name for a printer reached through a server.
TEST_F(PrinterSetupRecordTest, ClientReadsItsLanguageChoiceAndUserName) {
  std::vector<BYTE> server = StoredRecord(kPrinterSetupSize, kPrinterSetupVersion, 0);
  std::memcpy(&server[16], &kMarkerBits, 4);
  std::memcpy(&server[4986], "Server User", 12);
  PutData(kConnection, u"Setup", server);
  const DWORD on = 1;
  Put(HKEY_CURRENT_USER, UserKey(kConnection), u"IsUserSetChange", {BYTE(on), 0, 0, 0}, REG_DWORD);
  const std::string name = "Erika Musterfrau";
  Put(HKEY_CURRENT_USER, UserKey(kConnection), u"UserName", std::vector<BYTE>(name.begin(), name.end() + 1), REG_SZ);

  CPrinterData pd;
  Bind(pd, kConnection);
  PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  EXPECT_EQ(pSetup->bUserSetChange, 1);
  EXPECT_EQ(pSetup->dwUserLangID, 0u);  // no "UserLangID"
  EXPECT_EQ(std::string(pSetup->szUserName), name);
}

namespace {

// A wide DEVMODE of the current layout whose private area holds the given
// blocks, back to back.
std::vector<BYTE> DevModeWith(const std::vector<std::vector<BYTE>>& blocks) {
  std::vector<BYTE> dm(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  size_t at = kDevModeWPublicSize;
  for (const auto& b : blocks) {
    std::memcpy(&dm[at], b.data(), b.size());
    at += b.size();
  }
  return dm;
}

std::vector<BYTE> Block(WORD id, WORD version, DWORD size, BYTE fill) {
  std::vector<BYTE> b(size, fill);
  const PrivateBlockHeader h{kPrivateBlockSignature, id, 0, version, 0, size};
  std::memcpy(b.data(), &h, sizeof(h));
  return b;
}

}  // namespace

// Block 1001 mirrors the record's PDL settings: an existing block is
// updated in place, a missing one is added on a local connection, and a
// block of an older, smaller layout is left alone.
TEST_F(PrinterSetupRecordTest, PdlSettingsAreMirroredIntoBlock1001) {
  CModelPrinterData pd;
  Bind(pd, kLocalPrinter);
  PRINTER_SETUP* pSetup = pd.CreateDefaultSetup();
  ASSERT_NE(pSetup, nullptr);
  BYTE* r = reinterpret_cast<BYTE*>(pSetup);
  for (DWORD i = 0; i < kPrinterSetupSize; ++i) r[i] = static_cast<BYTE>(i * 7 + 3);

  struct Range {
    DWORD block, record, length;
  } mirrored[] = {{16, 48, 44}, {60, 92, 4},   {64, 192, 8},   {72, 8, 8},      {80, 208, 8},    {88, 216, 8},
                  {96, 224, 8}, {104, 232, 2}, {108, 412, 80}, {188, 492, 528}, {724, 4456, 528}};
  auto expectMirror = [&](const BYTE* pBlock) {
    const PrivateBlockHeader* h = reinterpret_cast<const PrivateBlockHeader*>(pBlock);
    EXPECT_EQ(h->wMainID, kBlockIdPdlSetting);
    EXPECT_EQ(h->wVersion, kPrivateBlockVersion);
    EXPECT_EQ(h->dwSize, kPdlSettingBlockSize);
    for (const Range& m : mirrored) EXPECT_EQ(std::memcmp(pBlock + m.block, r + m.record, m.length), 0) << m.block;
    EXPECT_EQ(pBlock[106], 0xEE);  // not written
  };

  {
    SCOPED_TRACE("existing block");
    std::vector<BYTE> dm = DevModeWith(
        {Block(kBlockIdMain, 346, kMainBlockSize, 0), Block(kBlockIdPdlSetting, 346, kPdlSettingBlockSize, 0xEE)});
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
    pd.SavePrinterSetupPDLToPrivateData();
    const BYTE* pBlock = reinterpret_cast<const BYTE*>(pd.FindPrivateBlock(kBlockIdPdlSetting, 0));
    ASSERT_NE(pBlock, nullptr);
    expectMirror(pBlock);
  }
  {
    SCOPED_TRACE("older, smaller block");
    std::vector<BYTE> dm =
        DevModeWith({Block(kBlockIdMain, 346, kMainBlockSize, 0), Block(kBlockIdPdlSetting, 300, 600, 0xEE),
                     Block(kBlockIdPoster, 346, 304, 0x77)});
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
    pd.SavePrinterSetupPDLToPrivateData();
    EXPECT_EQ(std::memcmp(pd.GetDevModeW(), dm.data(), dm.size()), 0);
  }
  {
    SCOPED_TRACE("missing block, local printer");
    std::vector<BYTE> dm = DevModeWith({Block(kBlockIdMain, 346, kMainBlockSize, 0)});
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
    pd.SetVerifyingForTest(true);
    pd.SavePrinterSetupPDLToPrivateData();
    pd.SetVerifyingForTest(false);
    const BYTE* pBlock = reinterpret_cast<const BYTE*>(pd.FindPrivateBlock(kBlockIdPdlSetting, 0));
    ASSERT_NE(pBlock, nullptr);
    for (const Range& m : mirrored) EXPECT_EQ(std::memcmp(pBlock + m.block, r + m.record, m.length), 0) << m.block;
  }
}
