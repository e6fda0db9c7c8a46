// The values of the driver's job properties.
#include "job_properties.h"

#include <cstring>

#include "framework/model_header.h"
#include "framework/modeldata/reg_read.h"
#include "framework/pjl_text.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/identity.h"
#include "platform/registry.h"

namespace pt::jobprops {

namespace {

namespace mh = model_header;

ModelHeader Header(CApiPrinterData* pd) { return ModelHeader(pd ? pd->GetModelHeader() : nullptr); }

const PRINTER_SETUP* Setup(CApiPrinterData* pd) { return pd ? pd->GetPrinterSetup() : nullptr; }

}  // namespace

bool HardDiskSupport(CApiPrinterData* pd) {
  const PRINTER_SETUP* pSetup = Setup(pd);
  return Header(pd).Has(mh::kDeviceStorage) || (pSetup && (pSetup->dwOptionFlags & 0x2));
}

bool RamSupport(CApiPrinterData* pd) {
  const PRINTER_SETUP* pSetup = Setup(pd);
  return Header(pd).Has(mh::kDeviceStorage2) || (pSetup && (pSetup->dwOptionFlags & 0x4));
}

bool NameSize(CApiPrinterData* pd, WORD* pwSize) {
  const ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
  if (!pHeader || !pwSize) return false;
  *pwSize = ModelHeader(pHeader).JobNameSize();
  return true;
}

void UserNameBytes(CApiPrinterData* pd, char* pszName, size_t cbName) {
  if (!pszName || cbName == 0) return;
  pszName[0] = 0;
  std::string name;
  const PRINTER_SETUP* pSetup = Setup(pd);
  const ModelHeader header = Header(pd);
  if (pSetup && pSetup->szUserName[0]) {
    name.assign(pSetup->szUserName, strnlen(pSetup->szUserName, sizeof(pSetup->szUserName)));
    if (name.size() > 259) name.resize(259);
  } else if (header.Has(mh::kCustomFrontMessage)) {
    // The machine's default logon name, when it fits its 31-byte buffer.
    BYTE buffer[31] = {};
    DWORD cb = sizeof(buffer);
    if (RegReadValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                      "DefaultUserName", buffer, &cb) &&
        cb <= sizeof(buffer))
      name.assign(reinterpret_cast<const char*>(buffer), strnlen(reinterpret_cast<const char*>(buffer), cb));
    if (name.size() > 30) name.clear();
  } else if (header.Has(mh::kJobLog)) {
    // The logon session's name.
    char buffer[260] = {};
    DWORD cb = sizeof(buffer);
    if (GetUserNameA(buffer, &cb))
      name.assign(buffer, strnlen(buffer, sizeof(buffer)));
    else
      name = header.JobControlVariant() == 7 ? "Unknown" : "No UserName";
  } else {
    name = "No UserName";
  }
  if (!CPTPCSupport::IsValidPJLString(name.c_str())) name.clear();
  const size_t n = name.size() < cbName - 1 ? name.size() : cbName - 1;
  std::memcpy(pszName, name.data(), n);
  pszName[n] = 0;
}

std::u16string UserNameText(CApiPrinterData* pd, CPTPCSupport* pSupport) {
  char name[260];
  UserNameBytes(pd, name, sizeof(name));
  WCHAR wide[520] = {};
  if (Header(pd).Has(mh::kUnicodeTitle) && CPTPCSupport::IsUnicodeModel() && pSupport) {
    char utf8[1040] = {};
    pSupport->MakeJobName(name, utf8, sizeof(utf8), dynamic_cast<CPrinterData*>(pd), 1);
    CPTPCSupport::CopyString(wide, 520, utf8, 1, 65001);
  } else {
    CPTPCSupport::CopyString(wide, 520, name, 0, 0);
  }
  wide[519] = 0;
  return std::u16string(wide);
}

}  // namespace pt::jobprops
