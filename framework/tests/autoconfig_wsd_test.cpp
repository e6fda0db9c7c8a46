// The address behind a WSD port from the platform's Function Discovery
// table: both property orders, address lists, ports no device names, two
// devices, a failing COM set-up, the object's operations, and the address
// reaching the tool's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoconfig_tool_test_support.h"
#include "framework/autoconfig.h"
#include "platform/function_discovery.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "vtable_slots.h"

namespace {

struct Device {
  std::u16string instance, port;
  std::vector<std::u16string> addresses;
  bool bAddressFirst;
};

class WsdDiscovery : public actest::AutoConfigFixture {
 protected:
  void TearDown() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, zv::fd::kPnpTableKey);
    actest::AutoConfigFixture::TearDown();
  }
  void Table(const std::vector<Device>& devices) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, zv::fd::kPnpTableKey);
    for (const Device& d : devices) ASSERT_TRUE(zv::fd::AddPnpInstance(d.instance, d.port, d.addresses, d.bAddressFirst));
  }
};

TEST_F(WsdDiscovery, TheAddressOfTheInstanceThatNamesThePort) {
  struct Case {
    const char* name;
    std::vector<Device> devices;
    const char* port;
    std::u16string address;
  };
  const Case cases[] = {
      {"naming property first", {{u"d1", u"WSD-A", {u"192.0.2.5"}, false}}, "WSD-A", u"192.0.2.5"},
      {"address property first", {{u"d1", u"WSD-A", {u"192.0.2.6"}, true}}, "WSD-A", u"192.0.2.6"},
      {"a list of addresses: the first", {{u"d1", u"WSD-A", {u"192.0.2.7", u"fe80::7"}, false}}, "WSD-A", u"192.0.2.7"},
      {"a list, address first", {{u"d1", u"WSD-A", {u"192.0.2.8", u"fe80::8"}, true}}, "WSD-A", u"192.0.2.8"},
      {"no device names the port", {{u"d1", u"WSD-A", {u"192.0.2.9"}, false}}, "WSD-B", u""},
      {"two devices, address first: the other's address is not taken",
       {{u"d1", u"WSD-A", {u"192.0.2.10"}, true}, {u"d2", u"WSD-B", {u"192.0.2.11"}, true}}, "WSD-B", u"192.0.2.11"},
      {"two devices, naming first", {{u"d1", u"WSD-A", {u"192.0.2.12"}, false}, {u"d2", u"WSD-B", {u"192.0.2.13"}, false}},
       "WSD-A", u"192.0.2.12"},
      {"the device has no address", {{u"d1", u"WSD-A", {}, false}, {u"d2", u"WSD-B", {u"192.0.2.14"}, true}}, "WSD-A",
       u""},
      {"an empty table", {}, "WSD-A", u""},
      {"a long address is cut", {{u"d1", u"WSD-A", {std::u16string(300, u'a')}, false}}, "WSD-A",
       std::u16string(259, u'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table(c.devices);
    WCHAR out[260] = {};
    CJSACT act(nullptr);
    EXPECT_TRUE(act.GetIPAddressFromWSDPort(out, c.port));
    EXPECT_EQ(std::u16string(out), c.address);
  }
}

TEST_F(WsdDiscovery, WithoutComTheLookupFails) {
  Table({{u"d1", u"WSD-A", {u"192.0.2.5"}, false}});
  zv::settings::ScopedSetting fault("ComInitFault", "1");
  WCHAR out[260] = {};
  EXPECT_FALSE(CJSACT(nullptr).GetIPAddressFromWSDPort(out, "WSD-A"));
  EXPECT_EQ(out[0], 0);
}

TEST(WsdDiscoveryObject, OperationsInTheirOrderAndTheReferenceCount) {
  zv::test::ExpectConsecutiveSlots({ZV_SLOT_OF(CWSDDiscovery, QueryInterface), ZV_SLOT_OF(CWSDDiscovery, AddRef),
                                    ZV_SLOT_OF(CWSDDiscovery, Release), ZV_SLOT_OF(CWSDDiscovery, OnUpdate),
                                    ZV_SLOT_OF(CWSDDiscovery, OnError), ZV_SLOT_OF(CWSDDiscovery, OnEvent)},
                                   0);
  auto* d = new CWSDDiscovery;
  void* p = nullptr;
  EXPECT_EQ(d->QueryInterface(IID_IFunctionDiscoveryNotification, &p), S_OK);
  EXPECT_EQ(p, static_cast<IFunctionDiscoveryNotification*>(d));
  EXPECT_EQ(d->QueryInterface(IID_IFunctionDiscovery, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(d->OnUpdate(0, 0, nullptr), S_OK);
  EXPECT_EQ(d->OnError(E_FAIL, 0, nullptr), S_OK);
  EXPECT_EQ(d->OnEvent(0, 0, nullptr), S_OK);
  EXPECT_EQ(d->Release(), 1u);
  EXPECT_EQ(d->Release(), 0u);
}

class WsdToolRun : public actest::ToolRunFixture {
 protected:
  void TearDown() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, zv::fd::kPnpTableKey);
    zv::msgbox::Clear();
    zv::spooler::DeletePrinter(std::u16string_view(u"Wsd Laser"));
    zv::spooler::DeletePort(u"WSD-77");
    actest::ToolRunFixture::TearDown();
  }
};

TEST_F(WsdToolRun, TheWsdPortsAddressReachesTheToolsLine) {
  actest::ScopedEnv noSnmp("ZV_JACT_SNMP_LIBRARY", "/nonexistent/vqDiscover.dll");
  ASSERT_TRUE(zv::spooler::AddPort(u"WSD-77", u"WSD Port", u"WSD Port"));
  ASSERT_TRUE(zv::spooler::AddPrinter(u"Wsd Laser", pdtest::kDriverName, u"WSD-77"));
  ASSERT_TRUE(zv::fd::AddPnpInstance(u"dev-77", u"WSD-77", {u"127.0.0.1:1161"}, true));
  Open(actest::NewerToolModel(), 0, 0, u"Wsd Laser");
  zv::msgbox::ScriptAnswers({zv::msgbox::kStayOpen});
  CJSACT act(pd_.get());
  EXPECT_TRUE(act.RunJACT(false, false, false, u"", u"", 0));
  const auto runs = Records();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].at("device"), "ip");
  EXPECT_EQ(runs[0].at("address"), "127.0.0.1:1161");
  EXPECT_EQ(runs[0].at("community"), "public");
  // Without COM the run fails before the tool starts.
  std::filesystem::remove(record_);
  zv::settings::ScopedSetting fault("ComInitFault", "1");
  EXPECT_FALSE(CJSACT(pd_.get()).RunJACT(false, false, false, u"", u"", 0));
  EXPECT_TRUE(Records().empty());
}

}  // namespace
