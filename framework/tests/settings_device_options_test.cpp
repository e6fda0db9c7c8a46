// Installed options, memory, RAM disk and the device check boxes of the
// settings object (features 3000 to 3005 and 3009 to 3016) with the rules
// between options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model_flag_words_support.h"
#include "settings_accessor_fixture.h"

namespace {

using accessortest::AccessorFixture;

struct Option {
  WORD type;
  WORD value;
  DWORD conflicts;
  DWORD requirements;
};

struct DeviceModel {
  std::vector<Option> options;
  std::vector<WORD> memory = {64, 128, 256};
  std::vector<WORD> ramDisk;
  WORD minMemory = 0;
  WORD deduction = 0;
  DWORD h190 = 1u << 7;
  DWORD h194 = 0, h198 = 0, h202 = 0;
};

enum { kAvailable = 1, kInstalled = 2, kExcluded = 3, kNeeds = 4, kFixed = 5 };

class DeviceSettings : public AccessorFixture {
 protected:
  void Use(const DeviceModel& dm) {
    mdtest::ModelImage m;
    const size_t h = m.AddHeader();
    m.Put<WORD>(h + 52, dm.minMemory);
    m.Put<WORD>(h + 188, dm.deduction);
    mdtest::PutFlagWords(m, h, dm);
    WORD i = 0;
    for (const Option& o : dm.options) {
      const size_t at = m.Add(MD_SECTION_DEVICE_OPTION, i++, MD_DEVICE_OPTION_SIZE);
      m.Put<WORD>(at + 12, o.type);
      m.Put<WORD>(at + 14, o.value);
      m.Put<DWORD>(at + 18, o.conflicts);
      m.Put<DWORD>(at + 22, o.requirements);
    }
    AddList(m, MD_SECTION_MEMORY, dm.memory);
    AddList(m, MD_SECTION_RAMDISK, dm.ramDisk);
    auto* pModel = new CMDXData();
    const std::string file = mdtest::CompiledModelFile(m.Bytes());
    ASSERT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
    DriverControlTestAccess::SetModelData(dc_, pModel);
  }
  static void AddList(mdtest::ModelImage& m, WORD section, const std::vector<WORD>& values) {
    if (values.empty()) return;
    const size_t at = m.Add(section, 0, MD_VALUE_LIST_SIZE + 2 * static_cast<DWORD>(values.size()));
    m.Put<WORD>(at + 12, static_cast<WORD>(values.size()));
    for (size_t k = 0; k < values.size(); ++k) m.Put<WORD>(at + 14 + 2 * k, values[k]);
  }
  std::vector<INT> States() {
    std::vector<INT> rec(2 + 3 * 32, 0);
    rec[1] = 32;
    EXPECT_EQ(dc_.GetData(3013, rec.data()), 1);
    std::vector<INT> states;
    for (INT i = 0; i < rec[1]; ++i) states.push_back(rec[2 + 3 * i + 2]);
    return states;
  }
  INT Get(INT id) {
    INT v = -7;
    EXPECT_EQ(dc_.GetData(id, &v), 1) << id;
    return v;
  }
};

TEST_F(DeviceSettings, MemoryTakesTheLargestStepNotAboveTheRequest) {
  Use({});
  struct Row {
    INT request, stored;
  } rows[] = {{100, 64}, {512, 256}, {10, 64}, {128, 128}};
  for (const Row& r : rows) {
    INT v = r.request;
    ASSERT_EQ(dc_.SetData(3000, &v), 1);
    EXPECT_EQ(setup_.dwInstalledMemory, static_cast<DWORD>(r.stored)) << r.request;
    ExpectRecorded("SetMemory", 0);
    EXPECT_EQ(Get(3000), r.stored);
  }
  DeviceModel one;
  one.memory = {64};
  Use(one);
  INT v = 128;
  EXPECT_EQ(dc_.SetData(3000, &v), 0);
  ExpectRecorded("SetMemory", 19);
}

TEST_F(DeviceSettings, RamDiskMaxima) {
  struct Row {
    const char* what;
    WORD deduction;
    std::vector<WORD> ramDisk;
    DWORD memory, flags;
    INT request;
    bool ok;
    DWORD stored, code;
  };
  const Row rows[] = {
      {"deduction 0 caps at memory - 9", 0, {}, 128, 4, 200, true, 119, 13},
      {"below 1 stores 1", 0, {}, 128, 4, 0, true, 1, 0},
      {"within the maximum", 0, {}, 128, 4, 50, true, 50, 0},
      {"deduction 999 from the list", 999, {32, 96, 160}, 128, 4, 500, true, 96, 13},
      {"memory missing from the list", 999, {32, 96, 160}, 100, 4, 20, false, 7, 19},
      {"list too short for the step", 999, {32}, 128, 4, 20, false, 7, 19},
      {"other deduction", 20, {}, 64, 4, 60, true, 44, 13},
      {"maximum below 1", 70, {}, 64, 4, 60, false, 7, 19},
      {"no RAM-disk option", 0, {}, 128, 0, 20, false, 7, 126},
  };
  for (const Row& r : rows) {
    DeviceModel dm;
    dm.deduction = r.deduction;
    dm.ramDisk = r.ramDisk;
    Use(dm);
    setup_.dwInstalledMemory = r.memory;
    setup_.dwOptionFlags = r.flags;
    setup_.dwRamDiskSize = 7;
    INT v = r.request;
    EXPECT_EQ(dc_.SetData(3001, &v), r.ok ? 1 : 0) << r.what;
    EXPECT_EQ(setup_.dwRamDiskSize, r.stored) << r.what;
    EXPECT_EQ(dc_.GetLastErrorCode(), r.code) << r.what;
  }
  // Below the model's minimum memory.
  DeviceModel dm;
  dm.minMemory = 256;
  Use(dm);
  setup_.dwInstalledMemory = 128;
  setup_.dwOptionFlags = 4;
  INT v = 10;
  EXPECT_EQ(dc_.SetData(3001, &v), 0);
  ExpectRecorded("SetRam", 19);
}

TEST_F(DeviceSettings, InstalledOptionsDriveTheDeviceFlags) {
  DeviceModel dm;
  dm.options = {{4, 10, 0, 0}, {1, 11, 0, 0}, {20, 12, 0, 0}, {5, 13, 0, 0}};
  Use(dm);
  INT bits = 0x5;
  ASSERT_EQ(dc_.SetData(3005, &bits), 1);
  EXPECT_EQ(setup_.dwInstalledOptions, 0x5u);
  EXPECT_EQ(setup_.dwOptionFlags, (1u << 2) | (1u << 7));
  EXPECT_EQ(Get(3005), 0x5);
  bits = 0xA;  // the type-4 and type-20 options removed, the duplex unit added
  ASSERT_EQ(dc_.SetData(3005, &bits), 1);
  EXPECT_EQ(setup_.dwOptionFlags, 1u);
  EXPECT_EQ(Get(3002), 4);

  // By kind and id: installing adds, never removes.
  INT rec[3] = {20, 12, 0};
  ASSERT_EQ(dc_.SetData(3009, rec), 1);
  EXPECT_EQ(setup_.dwInstalledOptions, 0xEu);
  INT get[3] = {20, 12, -1};
  ASSERT_EQ(dc_.GetData(3009, get), 1);
  EXPECT_EQ(get[2], 1);
  INT none[3] = {20, 99, 0};
  EXPECT_EQ(dc_.SetData(3009, none), 0);
  ExpectRecorded("SetDeviceCheckboxID", 4);
  EXPECT_EQ(setup_.dwInstalledOptions, 0xEu);

  // The option table needs room for every option.
  std::vector<BYTE> table(8 + 20 * 4, 0xEE);
  INT capacity = 3;
  std::memcpy(table.data() + 4, &capacity, 4);
  EXPECT_EQ(dc_.GetData(3004, table.data()), 0);
  ExpectRecorded("GetDeviceInfoTable", 4);
  EXPECT_EQ(table[8], 0xEE);
  capacity = 4;
  std::memcpy(table.data() + 4, &capacity, 4);
  ASSERT_EQ(dc_.GetData(3004, table.data()), 1);
  EXPECT_EQ(table[8 + 20 * 2], 20);  // option 2's kind
  EXPECT_EQ(table[8 + 20 * 2 + 4], 12);
}

TEST_F(DeviceSettings, ConflictsReleasedOnlyWhenNothingElseExcludes) {
  DeviceModel dm;
  // Options 0 and 1 both exclude option 2.
  dm.options = {{1, 1, 0x4, 0}, {1, 2, 0x4, 0}, {1, 3, 0, 0}};
  Use(dm);
  ASSERT_EQ(dc_.SetData(3012, std::vector<INT>{0}.data()), 1);
  EXPECT_EQ(States(), (std::vector<INT>{kInstalled, kAvailable, kExcluded}));
  ASSERT_EQ(dc_.SetData(3012, std::vector<INT>{1}.data()), 1);
  EXPECT_EQ(States(), (std::vector<INT>{kInstalled, kInstalled, kExcluded}));
  ASSERT_EQ(dc_.SetData(3012, std::vector<INT>{0}.data()), 1);
  EXPECT_EQ(States(), (std::vector<INT>{kAvailable, kInstalled, kExcluded}));
  EXPECT_EQ(setup_.dwInstalledOptions, 0x2u);
  ASSERT_EQ(dc_.SetData(3012, std::vector<INT>{1}.data()), 1);
  EXPECT_EQ(States(), (std::vector<INT>{kAvailable, kAvailable, kAvailable}));
  EXPECT_EQ(setup_.dwInstalledOptions, 0u);
  // Toggling an excluded option changes nothing and succeeds.
  ASSERT_EQ(dc_.SetData(3012, std::vector<INT>{0}.data()), 1);
  ASSERT_EQ(dc_.SetData(3012, std::vector<INT>{2}.data()), 1);
  EXPECT_EQ(States(), (std::vector<INT>{kInstalled, kAvailable, kExcluded}));
  INT bad = 3;
  EXPECT_EQ(dc_.SetData(3012, &bad), 0);
  ExpectRecorded("SetDeviceCheckboxToggleByIndex", 4);
}

TEST_F(DeviceSettings, RequirementsPairRuleAndMemory) {
  struct Row {
    const char* what;
    mdtest::FlagList flags;
    DWORD installed;
    INT state4;
  };
  // Option 4 needs options 2 and 3 (mask bits 2 and 3, left as 3 after two shifts).
  const Row rows[] = {
      {"pair rule, one of them", {model_header::kOptionRequirementRules}, 0x4, kAvailable},
      {"no pair rule, one of them", {}, 0x4, kNeeds},
      {"no pair rule, both", {}, 0xC, kAvailable},
      {"pair rule, neither", {model_header::kOptionRequirementRules}, 0x0, kNeeds},
  };
  for (const Row& r : rows) {
    DeviceModel dm;
    dm.h198 = mdtest::WordOf(r.flags, 198);
    dm.options = {{1, 1, 0, 0}, {1, 2, 0, 0}, {1, 3, 0, 0}, {1, 4, 0, 0}, {1, 5, 0, 0xC}};
    Use(dm);
    setup_.dwInstalledOptions = r.installed;
    ASSERT_TRUE(dc_.CSD_DefineInstallOption()) << r.what;
    EXPECT_EQ(States()[4], r.state4) << r.what;
  }

  // A type-4 option waits for memory even with its needs met.
  DeviceModel dm;
  dm.minMemory = 256;
  dm.options = {{4, 1, 0, 0}};
  Use(dm);
  setup_.dwInstalledOptions = 0;
  setup_.dwInstalledMemory = 128;
  EXPECT_EQ(States()[0], kNeeds);
  setup_.dwInstalledMemory = 256;
  EXPECT_EQ(States()[0], kAvailable);
}

TEST_F(DeviceSettings, FixedOptionsAndTheDuplexFlag) {
  DeviceModel dm;
  dm.h202 = 1u << 4;
  dm.options = {{5, 1, 0, 0}, {1, 2, 0, 0}};
  Use(dm);
  setup_.dwInstalledOptions = 0x3;
  EXPECT_EQ(States(), (std::vector<INT>{kFixed, kFixed}));
  EXPECT_EQ(setup_.dwOptionFlags & 1u, 1u);
  INT rec[2] = {5, 1};
  ASSERT_EQ(dc_.SetData(3011, rec), 1);
  EXPECT_EQ(setup_.dwInstalledOptions, 0x3u);

  dm.h202 = 0;
  Use(dm);
  setup_.dwInstalledOptions = 0;
  setup_.dwOptionFlags = 0;
  ASSERT_TRUE(dc_.CSD_DefineInstallOption());
  ASSERT_EQ(dc_.SetData(3011, rec), 1);
  EXPECT_EQ(setup_.dwOptionFlags & 1u, 1u);
  EXPECT_EQ(setup_.dwInstalledOptions, 0x1u);
  ASSERT_EQ(dc_.SetData(3011, rec), 1);
  EXPECT_EQ(setup_.dwOptionFlags & 1u, 0u);
}

TEST_F(DeviceSettings, StatusBits) {
  DeviceModel dm;
  dm.options = {{1, 1, 0x4, 0}, {1, 2, 0, 0x1}, {1, 3, 0x1, 0}};
  Use(dm);
  setup_.dwInstalledOptions = 0x1;
  struct Row {
    INT id;
    DWORD status;
  } rows[] = {{1, 0x11}, {2, 0x1}, {3, 0x1 | 0x100}};
  for (const Row& r : rows) {
    INT rec[3] = {1, r.id, -1};
    ASSERT_EQ(dc_.GetData(3010, rec), 1);
    EXPECT_EQ(static_cast<DWORD>(rec[2]), r.status) << r.id;
  }
  setup_.dwInstalledOptions = 0;
  INT rec[3] = {1, 2, -1};
  ASSERT_EQ(dc_.GetData(3010, rec), 1);
  EXPECT_EQ(rec[2], 0);
}

TEST_F(DeviceSettings, MemoryAndRamLists) {
  DeviceModel dm;
  dm.deduction = 0;
  Use(dm);
  INT rec[8] = {2};
  EXPECT_EQ(dc_.GetData(3014, rec), 0);
  EXPECT_EQ(rec[0], 3);
  ExpectRecorded("GetMemoryList", 4);
  std::memset(rec, 0, sizeof(rec));
  rec[0] = 8;
  ASSERT_EQ(dc_.GetData(3014, rec), 1);
  WORD values[3];
  std::memcpy(values, &rec[1], sizeof(values));
  EXPECT_EQ(values[0], 64);
  EXPECT_EQ(values[2], 256);
  rec[0] = 8;
  ASSERT_EQ(dc_.GetData(3015, rec), 1);
  std::memcpy(values, &rec[1], sizeof(values));
  EXPECT_EQ(values[0], 55);
  EXPECT_EQ(values[2], 247);

  dm.deduction = 999;
  dm.ramDisk = {32, 96, 160};
  dm.minMemory = 96;
  Use(dm);
  rec[0] = 8;
  ASSERT_EQ(dc_.GetData(3015, rec), 1);
  EXPECT_EQ(rec[0], 3);
  std::memcpy(values, &rec[1], sizeof(values));
  EXPECT_EQ(values[1], 96);
  EXPECT_EQ(Get(3016), 96);

  dm.h190 = 0;  // no RAM disk on the model
  Use(dm);
  rec[0] = 8;
  ASSERT_EQ(dc_.GetData(3015, rec), 1);
  EXPECT_EQ(rec[0], 0);
}

}  // namespace
