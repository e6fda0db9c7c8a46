// The silent auto-configuration: the tool's run, the reading of its
// findings into option states and the saving of the setup record.
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace ac = zv::autoconfig;

namespace {

constexpr DWORD kAutoConfigOnBit = 1u << 17;
constexpr DWORD kDuplexFlag = 1u << 0;

std::string RegName(CApiPrinterData* pData) {
  CHAR buf[16384] = {};
  pData->CopyStringToMultiByte(buf, pData->GetFullPrinterName() ? pData->GetFullPrinterName() : u"", true);
  pData->ConvertPrinterNameToRegPrinterNameA(buf);
  std::string name = buf;
  for (char& c : name)
    if (c == '\\') c = ',';
  return name;
}

// The punch configuration of the setup record from the tool's summary; -1
// keeps the stored value.
int PunchConfiguration(const ReturnValRecord& r) {
  const DWORD n = r.dwPunchUnits, h1 = r.dwPunchHoles1, h2 = r.dwPunchHoles2;
  if ((n == 1 && h1 == 2) || (n >= 2 && h1 + h2 == 2)) return 1;
  if (n >= 2 && ((h1 == 2 && h2 == 3) || (h1 == 3 && h2 == 2))) return 2;
  if (n >= 2 && ((h1 == 2 && h2 == 4) || (h1 == 4 && h2 == 2))) return 3;
  if (n == 0 && h1 == 0 && h2 == 0) return 0;
  return -1;
}

}  // namespace

void CJSACT::SetOemId() {
  if (!m_pPrinterData) return;
  const ModelHeader header(Header());
  if (header.Has(model_header::kOemModel))
    m_pPrinterData->SetUniversalOemId(header.OemNumber());
  else
    m_pPrinterData->SetUniversalOemId(0);
}

void CJSACT::ApplyGenericRule() {
  if (!IsUniversal() || !m_pSetup) return;
  if (!m_pPrinterData->GetUniversalOwnDevice() ||
      (m_pPrinterData->GetUniversalModelFile() && !m_pPrinterData->IsUniversalDriverOff()))
    m_pSetup->dwInstalledOptions = 1;
}

bool CJSACT::ReadFindings(HKEY hKey, const std::string& regName, ac::ToolResults* pResults) {
  if (!ac::ReadToolReturnVal(hKey, &pResults->ret)) {
    DebugPrint("CJSACT::SilentAutoConfig() - FAILED4 - %s- %s\n", regName.c_str(), ac::kReturnValValue);
    return false;
  }
  if (!ac::ReadToolIntrays(hKey, pResults->ret.wIntrayCount, &pResults->intrays)) {
    DebugPrint("CJSACT::SilentAutoConfig() - FAILED5 - %s- %s\n", regName.c_str(), ac::kIntrayValue);
    return false;
  }
  if (!ac::ReadToolOuttrays(hKey, pResults->ret.wOuttrayCount, &pResults->outtrays)) {
    DebugPrint("CJSACT::SilentAutoConfig() - FAILED6 - %s- %s\n", regName.c_str(), ac::kOuttrayValue);
    return false;
  }
  return true;
}

bool CJSACT::SilentAutoConfig(bool bForce, bool bLocalSystem) {
  DebugPrint("CControlSetDevice::SilentAutoConfig\n");
  if (!m_pPrinterData || !m_pSetup) return false;
  const bool bUniversal = IsUniversal();
  const std::string fullName =
      zv::Utf16ToUtf8(m_pPrinterData->GetFullPrinterName() ? m_pPrinterData->GetFullPrinterName() : u"");
  CHAR szTmp[16384];

  // Step 2: the universal driver asks the device itself first.
  if (bUniversal) {
    ReadSnmpSettings();
    m_szModelName[0] = '\0';
    if (DetectOwnModel() && !(m_pPrinterData->IsUniversalDriverOff() && m_pPrinterData->GetDeviceConfigOnce())) {
      if (!IsModelInSupportList(zv::Utf8ToUtf16(m_szModelName).c_str()))
        m_pPrinterData->SetUniversalColorMode(DetectColorModel());
      m_pPrinterData->UpdateUniversalModelDataFile(m_szModelName, 0, 0);
      Init();
      SetOemId();
    }
    m_bToolAllowed = ModelHasToolSupport() && IsJactInstalled() && ShouldJactBeEnabled();
    if (!m_bToolAllowed) {
      DebugPrint(" *** LOG SilentAutoConfig model does not support JACT/JACT2\n");
      m_pPrinterData->SetUniversalColorMode(DetectColorModel());
      m_pPrinterData->SetUniversalOwnDevice(DetectOwnModel());
      CHAR szName[16384];
      CopyString(szName, m_pPrinterData->GetPrinterName() ? m_pPrinterData->GetPrinterName() : u"");
      m_pPrinterData->UpdateUniversalModelDataFile(m_pPrinterData->FindModelInListFileA(szName), 0, 0);
      Init();
      SetOemId();
      ApplyGenericRule();
      return false;
    }
  }

  // Step 3: only on request or with automatic configuration on; a
  // connection only on request.
  if (!bForce && !(m_pSetup->dwOptionFlags & kAutoConfigOnBit)) return false;
  if (!bForce) {
    auto* p4 = reinterpret_cast<PRINTER_INFO_4W*>(m_pPrinterData->GetPrinterInfoW(4));
    if (p4 && p4->pServerName && p4->pServerName[0]) return false;
  }

  // Step 4: stale findings of a printer that still bears its driver's name.
  const std::string regName = RegName(m_pPrinterData);
  if ((IsWindows2000() && !m_pPrinterData->IsUniversalDriverOff()) || !UsesNewerTool()) {
    const std::u16string driver = m_pPrinterData->GetDriverName() ? m_pPrinterData->GetDriverName() : u"";
    if (zv::Utf8ToUtf16(regName) == driver) {
      for (const char* pattern : {"SOFTWARE\\Morvade Quel\\%s", "SOFTWARE\\Morvade Quel\\BIDI Support\\%s"}) {
        char path[1024];
        std::snprintf(path, sizeof(path), pattern, regName.c_str());
        DebugPrint("delete: %s\n", path);
        DebugPrint("*** LOG -- Deleting registry %s\n", path);
        m_pPrinterData->DeleteKey(HKEY_CURRENT_USER, path);
        m_pPrinterData->DeleteKey(HKEY_USERS, (std::string(".Default\\") + path).c_str());
      }
      if (!UsesNewerTool()) {
        HKEY h = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Morvade Quel\\BIDI Support", 0, KEY_ALL_ACCESS, &h) ==
            ERROR_SUCCESS) {
          RegDeleteValueA(h, ac::kStatusValue);
          RegCloseKey(h);
        }
        if (RegOpenKeyExA(HKEY_USERS, ".Default\\SOFTWARE\\Morvade Quel\\BIDI Support", 0, KEY_ALL_ACCESS, &h) ==
            ERROR_SUCCESS) {
          RegDeleteValueA(h, ac::kStatusValue);
          RegCloseKey(h);
        }
      }
    }
  }

  // Step 5: the tool.
  if (!RunJACT(false, bLocalSystem, false, u"", u"", 0)) {
    DebugPrint("CJSACT::SilentAutoConfig() - RunJACT() - FAILED - %s\n", fullName.c_str());
    return false;
  }

  // Step 6: the result key.
  std::u16string nameW = m_pPrinterData->GetFullPrinterName() ? m_pPrinterData->GetFullPrinterName() : u"";
  auto keyFor = [&](const std::u16string& name) {
    std::u16string k = ac::kResultKeyW;
    if (UsesNewerTool()) k += name + u"\\";
    return k;
  };
  HKEY hKey = nullptr;
  std::u16string key = keyFor(nameW);
  if (bLocalSystem) hKey = OpenLocalSystemUserRegW(key.c_str());
  if (!hKey && RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) hKey = nullptr;
  if (!hKey) {
    if (nameW.rfind(u"\\\\", 0) != 0) {
      hKey = OpenLocalSystemUserRegW(key.c_str());
    } else if (UsesNewerTool()) {
      for (char16_t& c : nameW)
        if (c == u'\\') c = u',';
      key = keyFor(nameW);
      if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) hKey = nullptr;
      if (!hKey) hKey = OpenLocalSystemUserRegW(key.c_str());
    }
    if (!hKey) {
      DebugPrint("CJSACT::SilentAutoConfig() - the result key %s cannot be opened\n", zv::Utf16ToUtf8(key).c_str());
      return false;
    }
  }

  // Step 7: the model the tool found.
  std::string model;
  if (!ac::ReadToolModelName(hKey, &model)) {
    DebugPrint("CJSACT::SilentAutoConfig() - FAILED1 - %s- %s\n", regName.c_str(), ac::kModelNameValue);
    RegCloseKey(hKey);
    return false;
  }

  // Step 8: the universal driver's model file follows the reported model.
  if (bUniversal && !model.empty()) {
    CHAR szUniversal[260] = {};
    m_pPrinterData->GetUniversalModelName(szUniversal);
    const bool bOff = m_pPrinterData->IsUniversalDriverOff();
    const bool bOnce = m_pPrinterData->GetDeviceConfigOnce();
    if (!std::strstr(szUniversal, model.c_str()) && bOff && bOnce) {
      RegCloseKey(hKey);
      return false;
    }
    if (bOff && !bOnce) m_pPrinterData->UpdateUniversalModelDataFile(model.c_str(), 0, 0);
    Init();
    SetOemId();
    if (m_pPrinterData->GetUniversalModelFile()) model.clear();
  }

  if (!model.empty()) {
    // Step 9.
    if (bUniversal) m_pModelHeader = m_pPrinterData->GetMDRecord(MD_SECTION_HEADER, 0);
    if (ModelHeader(Header()).OemNumber() == 3 && (model.rfind("A3-", 0) == 0 || model.rfind("A4-", 0) == 0))
      model = model.substr(3);
    std::string container = CopyString(szTmp, m_pPrinterData->GetDriverName() ? m_pPrinterData->GetDriverName() : u"");
    if (bUniversal && m_pPrinterData->IsUniversalDriverOff()) {
      CHAR szUniversal[260] = {};
      container = m_pPrinterData->GetUniversalModelName(szUniversal);
    }
    if (container.find(model) == std::string::npos) {
      if (!bUniversal) {
        DebugPrint("CJSACT::SilentAutoConfig() - FAILED3 - %s- %s\n", regName.c_str(), model.c_str());
        RegCloseKey(hKey);
        return false;
      }
      DebugPrint("CJSACT::SilentAutoConfig() - DIFFERENT MODEL DETECTED!!!- %s- %s\n", regName.c_str(), model.c_str());
      if (m_pPrinterData->IsUniversalDriverOff() && m_pPrinterData->GetDeviceConfigOnce()) {
        RegCloseKey(hKey);
        return false;
      }
    }
    ac::ToolResults r;
    if (bUniversal) {
      if (!ac::ReadToolReturnVal(hKey, &r.ret)) {
        m_pPrinterData->SetUniversalColorMode(false);
        RegCloseKey(hKey);
        return false;
      }
      m_pPrinterData->SetUniversalColorMode(r.ret.nColor != 1);
      CHAR szLast[260] = {};
      m_pPrinterData->GetLastKnownPrinterName(szLast);
      if (model != szLast) m_pPrinterData->ResetPrintTicketCache();
      if (m_pPrinterData->IsUniversalDriverOff() && !m_pPrinterData->GetDeviceConfigOnce())
        m_pPrinterData->UpdateUniversalModelDataFile(model.c_str(), 0, 0);
      m_pPrinterData->SetLastKnownPrinterName(model.c_str());
      m_pPrinterData->SetUniversalOwnDevice(DetectOwnModel());
      if (!Init()) {
        RegCloseKey(hKey);
        return false;
      }
      SetOemId();
      ApplyGenericRule();
    }
    if (!ReadFindings(hKey, regName, &r)) {
      RegCloseKey(hKey);
      return false;
    }
    RegCloseKey(hKey);
    if (!HasOptionTable()) return false;
    m_pSetup->dwInstalledMemory = r.ret.dwMemorySize;
    DebugPrint("%d MB\n", static_cast<int>(r.ret.dwMemorySize));
    SnapMemorySize();
    RecogniseOptions(r);
    const int punch = PunchConfiguration(r.ret);
    if (punch >= 0) m_pSetup->wFinisherType = static_cast<WORD>(punch);
    return true;
  }

  // Step 10: no model reported.
  DebugPrint("CJSACT::SilentAutoConfig() - FAILED2 - %s- %s\n", regName.c_str(), ac::kModelNameValue);
  if (bUniversal) {
    m_pPrinterData->SetUniversalColorMode(DetectColorModel());
    m_pPrinterData->SetUniversalOwnDevice(DetectOwnModel());
    CHAR szName[16384];
    CopyString(szName, m_pPrinterData->GetPrinterName() ? m_pPrinterData->GetPrinterName() : u"");
    std::string chosen;
    if (m_pPrinterData->IsUniversalDriverOff()) {
      CHAR szValue[260] = {};
      DWORD cb = sizeof(szValue) - 1;
      DWORD cbSize = 0;
      if (m_pPrinterData->GetPrinterRegData("UniversalModelName", nullptr, &cbSize) && cbSize == 0) {
        const LPCSTR p = m_pPrinterData->FindModelInListFileA(szName);
        chosen = p ? p : "";
      } else if (m_pPrinterData->GetPrinterRegData("UniversalModelName", szValue, &cb)) {
        chosen = szValue;
      }
    } else {
      const LPCSTR p = m_pPrinterData->FindModelInListFileA(szName);
      chosen = p ? p : "";
    }
    m_pPrinterData->UpdateUniversalModelDataFile(chosen.c_str(), 0, 0);
    CHAR szLast[260] = {};
    m_pPrinterData->GetLastKnownPrinterName(szLast);
    if (!m_pPrinterData->IsUniversalDriverOff() && std::string(szLast) != szName) {
      m_pSetup->dwInstalledOptions = 1;
      m_pSetup->dwInstalledMemory = 4;
      m_pPrinterData->SavePrinterSetup();
    }
    m_pPrinterData->SetLastKnownPrinterName(szName);
    if (!m_pPrinterData->GetDeviceConfigOnce() &&
        (!m_pPrinterData->GetUniversalOwnDevice() ||
         (m_pPrinterData->GetUniversalModelFile() && !m_pPrinterData->IsUniversalDriverOff()))) {
      m_pSetup->dwInstalledOptions = 1;
      m_pPrinterData->SetDeviceConfigOnce(true);
    }
    if (!m_bDeviceAnswers) m_pSetup->dwInstalledOptions = 1;
  }
  Init();
  SetOemId();
  RegCloseKey(hKey);
  return false;
}

bool CJSACT::SaveData(bool bForce) {
  if (!m_pPrinterData || !m_pSetup) return true;
  if (IsUniversal() && !m_bToolAllowed) {
    DebugPrint(" *** LOG SaveData model does not support JACT/JACT2\n");
    return true;
  }
  bool bChanged = false;
  const DWORD dwMask = GetInstalledOptionMask();
  if (dwMask != m_pSetup->dwInstalledOptions) {
    m_pSetup->dwInstalledOptions = dwMask;
    bChanged = true;
  }
  m_pSetup->dwRamDiskSize = static_cast<DWORD>(m_nRamDiskSize);
  if (ModelHeader(Header()).Has(model_header::kDuplexStandard)) m_pSetup->dwOptionFlags |= kDuplexFlag;
  if (bChanged || bForce) m_pPrinterData->SavePrinterSetup();
  return true;
}
