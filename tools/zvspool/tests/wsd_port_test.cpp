// `zvspool add-port WSD-NAME --wsd-address ADDRESS`: a WSD port whose device
// Function Discovery lists with the address.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/com.h"
#include "platform/function_discovery.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace {

// The address texts of the instance that names the port, as a caller walks
// the PnP category.
std::vector<std::u16string> AddressesOf(const std::u16string& port) {
  // A failed query also returns an empty list, so an empty result proves a port absent only
  // alongside a lookup that succeeds.
  std::vector<std::u16string> out;
  IFunctionDiscovery* fd = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FunctionDiscovery, nullptr, CLSCTX_ALL, IID_IFunctionDiscovery,
                              reinterpret_cast<void**>(&fd))))
    return out;
  // These start as null because the chained calls stop at the first failure, and the releases
  // below test for it.
  IFunctionInstanceCollectionQuery* q = nullptr;
  IFunctionInstanceCollection* c = nullptr;
  DWORD n = 0;
  if (SUCCEEDED(fd->CreateInstanceCollectionQuery(kFdCategoryPnp, nullptr, TRUE, nullptr, nullptr, &q)) &&
      SUCCEEDED(q->Execute(&c)) && SUCCEEDED(c->GetCount(&n))) {
    for (DWORD i = 0; i < n; ++i) {
      IFunctionInstance* inst = nullptr;
      IPropertyStore* store = nullptr;
      if (FAILED(c->Item(i, &inst)) || FAILED(inst->OpenPropertyStore(STGM_READ, &store))) continue;
      PROPVARIANT name, addr;
      store->GetValue(PROPERTYKEY{kFdPnpNameSet, 2}, &name);
      store->GetValue(PKEY_PNPX_IpAddress, &addr);
      // The type is checked before the text pointer is read, since the value is a union and
      // pwszVal means something only for VT_LPWSTR. The address is copied into the list before
      // PropVariantClear frees it.
      if (name.vt == VT_LPWSTR && port == name.pwszVal && addr.vt == VT_LPWSTR) out.push_back(addr.pwszVal);
      PropVariantClear(&name);
      PropVariantClear(&addr);
      store->Release();
      inst->Release();
    }
  }
  if (c) c->Release();
  if (q) q->Release();
  fd->Release();
  return out;
}

TEST(WsdPort, TheDeviceIsListedWithItsAddress) {
  // COM must be initialized before AddressesOf creates its object, and stays so until the cleanup
  // at the end.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  std::ostringstream out, err;
  ASSERT_EQ(zvspool::Run({"add-port", "WSD-1234", "--wsd-address", "127.0.0.1:1161"}, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "WSD port WSD-1234 -> device at 127.0.0.1:1161\n");
  // Comparing the whole list also catches a device listed twice for the same port.
  EXPECT_EQ(AddressesOf(u"WSD-1234"), std::vector<std::u16string>{u"127.0.0.1:1161"});
  EXPECT_TRUE(AddressesOf(u"WSD-9999").empty());
  std::ostringstream out2, err2;
  EXPECT_EQ(zvspool::Run({"add-port", "WSD-1", "--wsd-address"}, out2, err2), 2);
  // The device instance, named "wsd-" plus the port name, and the port are removed separately, so
  // that neither is left for later tests in this process.
  zv::fd::RemovePnpInstance(u"wsd-WSD-1234");
  zv::spooler::DeletePort(u"WSD-1234");
  CoUninitialize();
}

}  // namespace
