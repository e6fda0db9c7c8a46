// The local security policy's primary domain and the memory figures.
#include <gtest/gtest.h>

#include <string>

#include "platform/handles.h"
#include "platform/lsa.h"
#include "platform/settings.h"
#include "platform/sysinfo.h"

namespace {

using zv::settings::ScopedSetting;

std::u16string NameOf(const POLICY_PRIMARY_DOMAIN_INFO* info) {
  return std::u16string(info->Name.Buffer, info->Name.Length / sizeof(char16_t));
}

TEST(Lsa, PrimaryDomainFollowsTheDomainSetting) {
  const size_t handles = zv::handles::OpenCount();
  LSA_HANDLE h = nullptr;
  ASSERT_EQ(LsaOpenPolicy(nullptr, nullptr, POLICY_VIEW_LOCAL_INFORMATION, &h), STATUS_SUCCESS);

  PVOID buffer = nullptr;
  {
    ScopedSetting domain("DomainName", "");
    ASSERT_EQ(LsaQueryInformationPolicy(h, PolicyPrimaryDomainInformation, &buffer), STATUS_SUCCESS);
    const auto* info = static_cast<POLICY_PRIMARY_DOMAIN_INFO*>(buffer);
    EXPECT_EQ(NameOf(info), u"WORKGROUP");
    EXPECT_EQ(info->Sid, nullptr) << "a workgroup has no domain SID";
    LsaFreeMemory(buffer);
  }
  ScopedSetting domain("DomainName", "CORP");
  ASSERT_EQ(LsaQueryInformationPolicy(h, PolicyPrimaryDomainInformation, &buffer), STATUS_SUCCESS);
  const auto* info = static_cast<POLICY_PRIMARY_DOMAIN_INFO*>(buffer);
  EXPECT_EQ(NameOf(info), u"CORP");
  ASSERT_NE(info->Sid, nullptr);
  EXPECT_EQ(static_cast<const BYTE*>(info->Sid)[0], 1) << "SID revision";
  LsaFreeMemory(buffer);

  EXPECT_EQ(LsaClose(h), STATUS_SUCCESS);
  EXPECT_EQ(zv::handles::OpenCount(), handles);
  EXPECT_EQ(LsaClose(h), STATUS_INVALID_HANDLE);
}

TEST(Lsa, RefusalsAndTheirWindowsErrors) {
  LSA_HANDLE h = nullptr;
  ASSERT_EQ(LsaOpenPolicy(nullptr, nullptr, POLICY_LOOKUP_NAMES, &h), STATUS_SUCCESS);
  PVOID buffer = reinterpret_cast<PVOID>(1);
  EXPECT_EQ(LsaQueryInformationPolicy(h, PolicyPrimaryDomainInformation, &buffer), STATUS_ACCESS_DENIED);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(LsaQueryInformationPolicy(h, PolicyAuditLogInformation, &buffer), STATUS_INVALID_PARAMETER);
  LsaClose(h);
  EXPECT_EQ(LsaQueryInformationPolicy(h, PolicyPrimaryDomainInformation, &buffer), STATUS_INVALID_HANDLE);

  WCHAR server[] = u"\\\\other";
  LSA_UNICODE_STRING name{static_cast<USHORT>(sizeof(server) - 2), sizeof(server), server};
  EXPECT_EQ(LsaOpenPolicy(&name, nullptr, POLICY_VIEW_LOCAL_INFORMATION, &h), STATUS_INVALID_PARAMETER);

  EXPECT_EQ(LsaNtStatusToWinError(STATUS_SUCCESS), 0u);
  EXPECT_EQ(LsaNtStatusToWinError(STATUS_ACCESS_DENIED), static_cast<ULONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(LsaNtStatusToWinError(STATUS_INVALID_HANDLE), static_cast<ULONG>(ERROR_INVALID_HANDLE));
}

TEST(SysInfo, MemoryFiguresAreTheMachinesOrTheSettings) {
  MEMORYSTATUS ms{};
  GlobalMemoryStatus(&ms);
  EXPECT_EQ(ms.dwLength, sizeof(ms));
  EXPECT_GT(ms.dwTotalPhys, 0u);
  EXPECT_LE(ms.dwAvailPhys, ms.dwTotalPhys);

  ScopedSetting total("TotalPhysicalMemory", "4294967296");
  ScopedSetting avail("AvailablePhysicalMemory", "1073741824");
  GlobalMemoryStatus(&ms);
  EXPECT_EQ(ms.dwTotalPhys, 4294967296u);
  EXPECT_EQ(ms.dwAvailPhys, 1073741824u);
  EXPECT_EQ(ms.dwMemoryLoad, 75u);
  GlobalMemoryStatus(nullptr);
}

}  // namespace
