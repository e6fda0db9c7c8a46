// The local security policy: primary-domain information from the setting
// "DomainName".
#include "platform/lsa.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/handles.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace {

constexpr ULONG kMrMidNotFound = 317;
constexpr char16_t kWorkgroup[] = u"WORKGROUP";

class PolicyObject : public zv::handles::HandleObject {
 public:
  explicit PolicyObject(ACCESS_MASK access) : access_(access) {}
  ACCESS_MASK Access() const { return access_; }

 private:
  ACCESS_MASK access_;
};

// A domain SID of the form S-1-5-21-a-b-c, its three sub-authorities made
// from the domain name, so that one name always gives one SID.
constexpr size_t kSidBytes = 8 + 4 * 4;

void MakeDomainSid(const std::u16string& name, BYTE* sid) {
  DWORD h[3] = {2166136261u, 16777619u, 0x9E3779B9u};
  for (char16_t c : zv::ToUpper(name)) {
    for (DWORD& v : h) v = (v ^ c) * 16777619u + 1;
  }
  sid[0] = 1;  // revision
  sid[1] = 4;  // sub-authority count
  std::memset(sid + 2, 0, 6);
  sid[7] = 5;  // NT authority
  const DWORD sub[4] = {21, h[0], h[1], h[2]};
  std::memcpy(sid + 8, sub, sizeof(sub));
}

}  // namespace

NTSTATUS LsaOpenPolicy(PLSA_UNICODE_STRING SystemName, PLSA_OBJECT_ATTRIBUTES, ACCESS_MASK DesiredAccess,
                       PLSA_HANDLE PolicyHandle) {
  if (!PolicyHandle) return STATUS_INVALID_PARAMETER;
  *PolicyHandle = nullptr;
  if (SystemName && SystemName->Length != 0) return STATUS_INVALID_PARAMETER;
  HANDLE h = zv::handles::Register(std::make_unique<PolicyObject>(DesiredAccess));
  if (!h) return STATUS_NO_MEMORY;
  *PolicyHandle = h;
  return STATUS_SUCCESS;
}

NTSTATUS LsaQueryInformationPolicy(LSA_HANDLE PolicyHandle, POLICY_INFORMATION_CLASS InformationClass,
                                   PVOID* Buffer) {
  if (!Buffer) return STATUS_INVALID_PARAMETER;
  *Buffer = nullptr;
  auto policy = zv::handles::LookupAs<PolicyObject>(PolicyHandle);
  if (!policy) return STATUS_INVALID_HANDLE;
  if (InformationClass != PolicyPrimaryDomainInformation) return STATUS_INVALID_PARAMETER;
  if (!(policy->Access() & POLICY_VIEW_LOCAL_INFORMATION)) return STATUS_ACCESS_DENIED;

  const std::string domain = zv::settings::Get(zv::lsa::kDomainNameSetting).value_or("");
  const bool member = !domain.empty();
  std::u16string name = member ? zv::Utf8ToUtf16(domain) : std::u16string(kWorkgroup);
  if (name.size() > 0x7FFE) name.resize(0x7FFE);

  // One block: the record, the name with its terminator, the SID.
  const size_t cbName = (name.size() + 1) * sizeof(char16_t);
  const size_t cbBlock = sizeof(POLICY_PRIMARY_DOMAIN_INFO) + cbName + (member ? kSidBytes : 0);
  BYTE* block = static_cast<BYTE*>(std::calloc(1, cbBlock));
  if (!block) return STATUS_NO_MEMORY;
  auto* info = reinterpret_cast<POLICY_PRIMARY_DOMAIN_INFO*>(block);
  auto* text = reinterpret_cast<char16_t*>(block + sizeof(POLICY_PRIMARY_DOMAIN_INFO));
  std::memcpy(text, name.data(), name.size() * sizeof(char16_t));
  info->Name.Buffer = text;
  info->Name.Length = static_cast<USHORT>(name.size() * sizeof(char16_t));
  info->Name.MaximumLength = static_cast<USHORT>(cbName);
  if (member) {
    BYTE* sid = block + sizeof(POLICY_PRIMARY_DOMAIN_INFO) + cbName;
    MakeDomainSid(name, sid);
    info->Sid = sid;
  }
  *Buffer = info;
  return STATUS_SUCCESS;
}

NTSTATUS LsaFreeMemory(PVOID Buffer) {
  std::free(Buffer);
  return STATUS_SUCCESS;
}

NTSTATUS LsaClose(LSA_HANDLE ObjectHandle) {
  if (!zv::handles::LookupAs<PolicyObject>(ObjectHandle)) return STATUS_INVALID_HANDLE;
  zv::handles::Close(ObjectHandle);
  return STATUS_SUCCESS;
}

ULONG LsaNtStatusToWinError(NTSTATUS Status) {
  switch (Status) {
    case STATUS_SUCCESS:
      return 0;
    case STATUS_ACCESS_DENIED:
      return ERROR_ACCESS_DENIED;
    case STATUS_INVALID_HANDLE:
      return ERROR_INVALID_HANDLE;
    case STATUS_INVALID_PARAMETER:
      return ERROR_INVALID_PARAMETER;
    case STATUS_NO_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return kMrMidNotFound;
  }
}
