// The local security policy: the one question the driver asks of it is
// whether this computer belongs to a domain.
//
// The setting "DomainName" (environment ZV_DOMAINNAME) names the domain the
// computer is joined to; unset or empty, the computer is in the workgroup
// "WORKGROUP" and its primary-domain information carries no domain SID.
#pragma once

#include "platform/errors.h"
#include "platform/types.h"

using NTSTATUS = LONG;
#define STATUS_SUCCESS (static_cast<NTSTATUS>(0x00000000L))
#define STATUS_INVALID_HANDLE (static_cast<NTSTATUS>(0xC0000008L))
#define STATUS_INVALID_PARAMETER (static_cast<NTSTATUS>(0xC000000DL))
#define STATUS_NO_MEMORY (static_cast<NTSTATUS>(0xC0000017L))
#define STATUS_ACCESS_DENIED (static_cast<NTSTATUS>(0xC0000022L))

// Policy access rights.
#define POLICY_VIEW_LOCAL_INFORMATION 0x00000001u
#define POLICY_LOOKUP_NAMES 0x00000800u

using PSID = void*;
using LSA_HANDLE = PVOID;
using PLSA_HANDLE = LSA_HANDLE*;

struct LSA_UNICODE_STRING {
  USHORT Length;         // bytes, without a terminator
  USHORT MaximumLength;  // bytes
  PWSTR Buffer;
};
using PLSA_UNICODE_STRING = LSA_UNICODE_STRING*;

struct LSA_OBJECT_ATTRIBUTES {
  ULONG Length;
  HANDLE RootDirectory;
  PLSA_UNICODE_STRING ObjectName;
  ULONG Attributes;
  PVOID SecurityDescriptor;
  PVOID SecurityQualityOfService;
};
using PLSA_OBJECT_ATTRIBUTES = LSA_OBJECT_ATTRIBUTES*;

enum POLICY_INFORMATION_CLASS {
  PolicyAuditLogInformation = 1,
  PolicyAuditEventsInformation = 2,
  PolicyPrimaryDomainInformation = 3,
  PolicyPdAccountInformation = 4,
  PolicyAccountDomainInformation = 5,
};

struct POLICY_PRIMARY_DOMAIN_INFO {
  LSA_UNICODE_STRING Name;  // the domain's or the workgroup's name
  PSID Sid;                 // null when the computer is in a workgroup
};
using PPOLICY_PRIMARY_DOMAIN_INFO = POLICY_PRIMARY_DOMAIN_INFO*;

// Opens the policy of the local computer (SystemName null or empty;
// STATUS_INVALID_PARAMETER for another computer or a null handle pointer).
NTSTATUS LsaOpenPolicy(PLSA_UNICODE_STRING SystemName, PLSA_OBJECT_ATTRIBUTES ObjectAttributes,
                       ACCESS_MASK DesiredAccess, PLSA_HANDLE PolicyHandle);
// PolicyPrimaryDomainInformation only (STATUS_INVALID_PARAMETER otherwise),
// and only on a handle opened with POLICY_VIEW_LOCAL_INFORMATION
// (STATUS_ACCESS_DENIED). The answer is one block freed with LsaFreeMemory.
NTSTATUS LsaQueryInformationPolicy(LSA_HANDLE PolicyHandle, POLICY_INFORMATION_CLASS InformationClass,
                                   PVOID* Buffer);
NTSTATUS LsaFreeMemory(PVOID Buffer);
NTSTATUS LsaClose(LSA_HANDLE ObjectHandle);
// The Windows error of a status: 0 for success, ERROR_ACCESS_DENIED,
// ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER, ERROR_NOT_ENOUGH_MEMORY;
// ERROR_MR_MID_NOT_FOUND (317) for any other status.
ULONG LsaNtStatusToWinError(NTSTATUS Status);

namespace zv::lsa {

inline constexpr const char* kDomainNameSetting = "DomainName";

}  // namespace zv::lsa
