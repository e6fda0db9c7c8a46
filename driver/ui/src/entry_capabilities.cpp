// DrvDeviceCapabilities: one capability per call, answered from a
// printer-data object made for the call (setup record, model data, current
// DEVMODE, printer values). -1 stands for "not available".
#include <cstring>
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "ui/capabilities.h"
#include "ui/entry_points.h"

namespace zv::ui {
namespace {

using caps::kNotAvailable;

constexpr DWORD kSetupDuplexUnit = 1u << 0;
constexpr DWORD kDevModeInBuffer = 8;
constexpr DWORD kHeaderMaxCopies = 176;

// The indexes that need no printer data.
bool NeedsNoPrinterData(WORD wIndex) {
  switch (wIndex) {
    case DC_FILEDEPENDENCIES:
    case DC_TRUETYPE:
    case DC_ORIENTATION:
    case DC_BINADJUST:
    case DC_COLLATE:
    case DC_MANUFACTURER:
    case DC_MODEL:
    case DC_PRINTRATEUNIT:
    case DC_NUP:
      return true;
    default:
      return false;
  }
}

// The label of an index in the answer's debug line; null for the indexes
// that write their own line, and for indexes not handled.
const char* LabelOf(WORD wIndex) {
  switch (wIndex) {
    case DC_FIELDS: return "DC_FIELDS";
    case DC_PAPERS: return "DC_PAPERS";
    case DC_PAPERSIZE: return "DC_PAPERSIZE";
    case DC_BINS: return "DC_BINS";
    case DC_DUPLEX: return "DC_DUPLEX";
    case DC_SIZE: return "DC_SIZE";
    case DC_EXTRA: return "DC_EXTRA";
    case DC_VERSION: return "DC_VERSION";
    case DC_DRIVER: return "DC_DRIVER";
    case DC_BINNAMES: return "DC_BINNAMES";
    case DC_FILEDEPENDENCIES: return "DC_FILEDEPENDENCIES";
    case DC_TRUETYPE: return "DC_TRUETYPE";
    case DC_PAPERNAMES: return "DC_PAPERNAMES";
    case DC_ORIENTATION: return "DC_ORIENTATION";
    case DC_COPIES: return "DC_COPIES";
    case DC_BINADJUST: return "DC_BINADJUST(19)";
    case DC_EMF_COMPLIANT: return "DC_EMF_COMPLIANT(20)";
    case DC_DATATYPE_PRODUCED: return "DC_DATATYPE_PRODUCED(21)";
    case DC_COLLATE: return "DC_COLLATE(22)";
    case DC_MANUFACTURER: return "DC_MANUFACTURER(23)";
    case DC_MODEL: return "DC_MODEL(24)";
    case DC_PERSONALITY: return "DC_PERSONALITY(25)";
    case DC_PRINTRATE: return "DC_PRINTRATE(26)";
    case DC_PRINTRATEUNIT: return "DC_PRINTRATEUNIT(27)";
    case DC_PRINTERMEM: return "DC_PRINTERMEM(28)";
    case DC_MEDIAREADY: return "DC_MEDIAREADY(29)";
    case DC_STAPLE: return "DC_STAPLE(30 )";
    case DC_PRINTRATEPPM: return "DC_PRINTRATEPPM(31)";
    case DC_COLORDEVICE: return "DC_COLORDEVICE(32)";
    case DC_NUP: return "DC_NUP(33)";
    case DC_MEDIATYPENAMES: return "DC_MEDIATYPENAMES(34)";
    case DC_MEDIATYPES: return "DC_MEDIATYPES(35)";
    case caps::kDcZvOutBins: return "DC_ZV_OUTBINS(1001)";
    default: return nullptr;
  }
}

// Whether the printer's directory-service entry says which media are ready.
bool HasMediaReadyValue(LPCWSTR pDeviceName) {
  if (!pDeviceName) return false;
  const std::u16string key =
      u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + std::u16string(pDeviceName) + u"\\DsDriver";
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD cb = 0;
  const bool bHas = RegQueryValueExW(hKey, u"printMediaReady", nullptr, nullptr, nullptr, &cb) == ERROR_SUCCESS;
  RegCloseKey(hKey);
  return bHas;
}

struct CallInputs {
  CPrinterData* pData = nullptr;
  PRINTER_SETUP* pSetup = nullptr;
  DEVMODEW* pDevMode = nullptr;
  ModelDataRecord* pHeader = nullptr;
};

DWORD AnswerFrom(WORD wIndex, const CallInputs& in, LPWSTR pDeviceName, void* pOutput) {
  CPrinterData* pData = in.pData;
  const DEVMODEW* pDm = in.pDevMode;
  switch (wIndex) {
    case DC_FIELDS: return pDm ? pDm->dmFields : kNotAvailable;
    case DC_PAPERS: return caps::DCPapers(pData, pOutput);
    case DC_PAPERSIZE: return caps::DCPaperSize(pData, pOutput);
    case DC_MINEXTENT:
    case DC_MAXEXTENT: return caps::DCExtent(pData, wIndex);
    case DC_BINS: return caps::DCBins(pData, pOutput);
    case DC_DUPLEX: return (in.pSetup->dwOptionFlags & kSetupDuplexUnit) ? 1 : 0;
    case DC_SIZE: return pDm ? pDm->dmSize : kNotAvailable;
    case DC_EXTRA: return pDm ? pDm->dmDriverExtra : kNotAvailable;
    case DC_VERSION: return pDm ? pDm->dmSpecVersion : kNotAvailable;
    case DC_DRIVER: return pDm ? pDm->dmDriverVersion : kNotAvailable;
    case DC_BINNAMES: return caps::DCBinNames(pData, pOutput);
    case DC_ENUMRESOLUTIONS:
      DebugPrint("VQUU84RE.dll: DrvDeviceCapabilities(): DC_ENUMRESOLUTIONS\n");
      return caps::DCEnumResolutions(pData, pOutput);
    case DC_FILEDEPENDENCIES:
      if (pOutput) std::memset(pOutput, 0, sizeof(WCHAR));
      return 0;
    case DC_TRUETYPE: return DCTT_BITMAP | DCTT_DOWNLOAD | DCTT_SUBDEV;
    case DC_PAPERNAMES: return caps::DCPaperNames(pData, pOutput);
    case DC_ORIENTATION: return 90;
    case DC_COPIES: return in.pHeader ? ReadMDField<WORD>(in.pHeader, kHeaderMaxCopies) : kNotAvailable;
    case DC_BINADJUST: return 0;
    case DC_EMF_COMPLIANT: {
      const ModelHeader header(in.pHeader);
      return (header.Has(model_header::kEmfCheckBox) || header.Has(model_header::kEmfSpoolingRow)) ? 1 : 0;
    }
    case DC_DATATYPE_PRODUCED: return 0;
    case DC_COLLATE: return 1;
    case DC_MANUFACTURER: return 0;
    case DC_MODEL: return 0;
    case DC_PERSONALITY: return caps::DCPersonality(pData, in.pHeader, pOutput);
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM: return pData->GetModelDefaults().dwPrintRate;
    case DC_PRINTRATEUNIT: return PRINTRATEUNIT_PPM;
    case DC_PRINTERMEM: return in.pSetup ? in.pSetup->dwInstalledMemory * 1024 : kNotAvailable;
    case DC_MEDIAREADY: return HasMediaReadyValue(pDeviceName) ? 0 : caps::DCMediaReady(pData, pOutput);
    case DC_STAPLE: return pData->GetModelDefaults().bStapler ? 1 : 0;
    case DC_COLORDEVICE: return pData->GetModelDefaults().bColorDevice ? 1 : 0;
    case DC_NUP: return caps::DCNup(pOutput);
    case DC_MEDIATYPENAMES: return caps::DCMediaTypeNames(pData, pOutput);
    case DC_MEDIATYPES: return caps::DCMediaTypes(pData, pOutput);
    case caps::kDcZvOutBins: return caps::DCOutBins(pData, pOutput);
    default: return kNotAvailable;
  }
}

}  // namespace

DWORD caps::Answer(CPrinterData* pData, WORD wIndex, LPWSTR pDeviceName, void* pOutput) {
  CallInputs in;
  if (!NeedsNoPrinterData(wIndex)) {
    if (!pData) return kNotAvailable;
    in.pData = pData;
    in.pSetup = pData->GetPrinterSetup();
    if (!in.pSetup) return kNotAvailable;
    in.pDevMode = pData->GetDevModeW();
    in.pHeader = pData->GetModelHeader();
  }

  const DWORD dwAnswer = AnswerFrom(wIndex, in, pDeviceName, pOutput);
  if (wIndex == DC_MINEXTENT || wIndex == DC_MAXEXTENT) {
    DebugPrint("VQUU84RE.dll: DrvDeviceCapabilities(): DC_MIN/MAXEXTENT(idevcap=%d): %x\n", static_cast<int>(wIndex),
               dwAnswer);
  } else if (const char* pszLabel = LabelOf(wIndex)) {
    DebugPrint("VQUU84RE.dll: DrvDeviceCapabilities(): %s: %d\n", pszLabel, static_cast<int>(dwAnswer));
  } else if (wIndex != DC_ENUMRESOLUTIONS) {
    DebugPrint("VQUU84RE.dll: DrvDeviceCapabilities(): Not handled, iDevCap = %d\n", static_cast<int>(wIndex));
  }
  return dwAnswer;
}

namespace {

DWORD Capabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD wIndex, void* pOutput, DEVMODEW* pDevMode) {
  if (NeedsNoPrinterData(wIndex)) return caps::Answer(nullptr, wIndex, pDeviceName, pOutput);
  std::unique_ptr<CPrinterData> data(new (std::nothrow) CPrinterData());
  if (!data) return kNotAvailable;
  data->Setup(hPrinter, pDeviceName, CPrinterData::kPlatformX64, true, false, nullptr, false);
  if (!data->GetPrinterSetup()) return kNotAvailable;
  // The caller's DEVMODE becomes the current one.
  if (pDevMode)
    data->ProcessDevMode(pDevMode, DWORD{pDevMode->dmSize} + pDevMode->dmDriverExtra, nullptr, 0, kDevModeInBuffer,
                         false);
  return caps::Answer(data.get(), wIndex, pDeviceName, pOutput);
}

}  // namespace

DWORD DeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput, DEVMODEW* pDevMode) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvDeviceCapabilities()", ": hPrinter = %08x",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(hPrinter)));
  try {
    return Capabilities(hPrinter, pDeviceName, iDevCap, pvOutput, pDevMode);
  } catch (...) {
    DebugPrint(" *** DrvDeviceCapabilities() Caught any exception!\n");
    return kNotAvailable;
  }
}

}  // namespace zv::ui
