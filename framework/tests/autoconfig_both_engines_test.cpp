// The cases where the auto-configuration's option table and the settings
// object's option rules agree, run through both: the same model and the same
// toggles give the same states, installed mask and device flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoconfig_test_support.h"
#include "framework/autoconfig.h"
#include "settings_accessor_fixture.h"

namespace {

using actest::Model;

class BothEngines : public accessortest::AccessorFixture {
 protected:
  void SetUp() override {
    accessortest::AccessorFixture::SetUp();
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(pdtest::kDriverName, u"VQUC84RE.DLL", u"AB1234.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPort(actest::kTcpPort, u"Standard TCP/IP Port", u"Standard TCP/IP Port"));
    ASSERT_TRUE(zv::spooler::AddPrinter(actest::kNetPrinter, pdtest::kDriverName, actest::kTcpPort));
    actest::SetToolFolder(true);
  }
  void TearDown() override {
    act_.reset();
    pd_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(actest::kNetPrinter));
    zv::spooler::DeletePort(actest::kTcpPort);
    actest::SetToolFolder(false);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Net Laser\\DsDriver");
    accessortest::AccessorFixture::TearDown();
  }
  void Use(const Model& m, DWORD installed, DWORD memory) {
    image_ = actest::BuildImage(m);
    // The settings object's copy of the model.
    auto* pModel = new CMDXData();
    const std::string file = mdtest::CompiledModelFile(image_.Bytes());
    ASSERT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
    setup_.dwInstalledOptions = installed;
    setup_.dwInstalledMemory = memory;
    setup_.dwOptionFlags = 0;
    DriverControlTestAccess::SetModelData(dc_, pModel);
    // The auto-configuration object's.
    pd_ = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, actest::kNetPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd_->UseImage(image_);
    pd_->UseDevMode(mdtest::MakeDevMode());
    pd_->UseSetup();
    pd_->setup.dwInstalledOptions = installed;
    pd_->setup.dwInstalledMemory = memory;
    act_ = std::make_unique<CJSACT>(pd_.get());
    ASSERT_TRUE(act_->Init());
  }
  std::vector<INT> SettingsStates() {
    std::vector<INT> rec(2 + 3 * 32, 0);
    rec[1] = 32;
    EXPECT_EQ(dc_.GetData(3013, rec.data()), 1);
    std::vector<INT> states;
    for (INT i = 0; i < rec[1]; ++i) states.push_back(rec[2 + 3 * i + 2]);
    return states;
  }
  std::vector<INT> TableStates() {
    std::vector<INT> states;
    for (INT i = 0; i < act_->OptionCount(); ++i) states.push_back(act_->OptionState(i));
    return states;
  }
  void Toggle(INT i) {
    ASSERT_EQ(dc_.SetData(3012, std::vector<INT>{i}.data()), 1);
    act_->SetOptionState(i, OptionActionToggle);
  }
  void ExpectSame(const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(TableStates(), SettingsStates());
    EXPECT_EQ(act_->GetInstalledOptionMask(), setup_.dwInstalledOptions);
    constexpr DWORD kFlags = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 7);
    EXPECT_EQ(pd_->setup.dwOptionFlags & kFlags, setup_.dwOptionFlags & kFlags);
  }

  mdtest::ModelImage image_;
  std::unique_ptr<mdtest::CTestPrinterData> pd_;
  std::unique_ptr<CJSACT> act_;
};

TEST_F(BothEngines, ExclusionsAndTheirRelease) {
  // Options 0 and 1 both exclude option 2; each toggle alike in both.
  Use(Model{.options = {{1, 1, 1, 0x4}, {1, 2, 1, 0x4}, {1, 3, 1}}}, 0, 128);
  ExpectSame("start");
  const INT toggles[] = {0, 1, 0, 1, 0, 2};
  for (INT t : toggles) {
    Toggle(t);
    ExpectSame("toggle " + std::to_string(t));
  }
}

TEST_F(BothEngines, SingleRequirementsKindFlagsAndTheRamDiskMinimum) {
  // A finisher (kind 10) needs the duplex unit (kind 5, option 0); a RAM
  // disk (kind 4) needs its memory minimum; a hard disk (kind 3) and a
  // kind-20 unit set their flags.
  const Model m{.minRamDiskMemory = 128,
                .options = {{5, 1, 2}, {10, 2, 2, 0, 0x1}, {4, 3, 3}, {3, 4, 3}, {20, 5, 2}},
                .memory = {64, 128, 256}};
  for (DWORD memory : {64u, 128u}) {
    SCOPED_TRACE(memory);
    Use(m, 0, memory);
    ExpectSame("start");
    for (INT t : {0, 1, 3, 4, 0, 2}) {
      Toggle(t);
      ExpectSame("toggle " + std::to_string(t));
    }
  }
}

}  // namespace
