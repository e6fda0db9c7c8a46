// What the printer selection asks a device over SNMP: host name, contact,
// location, serial number, media paths, colour, model and printer status,
// one GET per object through the SNMP library of the driver folder
// (framework/snmp_library.h), with the printer's SNMP settings.
#pragma once

#include <functional>
#include <string>

#include "framework/autoconfig.h"
#include "framework/snmp_library.h"
#include "platform/types.h"
#include "ui/recent_list.h"

class CApiPrinterData;

namespace zv::selection {

// Standard objects (the maker's stand in framework/snmp_objects.h). The two
// media-path objects are passed without their leading dot.
inline constexpr char kSysName[] = ".1.3.6.1.2.1.1.5.0";
inline constexpr char kSysContact[] = ".1.3.6.1.2.1.1.4.0";
inline constexpr char kSysLocation[] = ".1.3.6.1.2.1.1.6.0";
inline constexpr char kPrtSerialNumber[] = ".1.3.6.1.2.1.43.5.1.1.17.1";
inline constexpr char kMediaPath2[] = "1.3.6.1.2.1.43.13.4.1.9.1.2";
inline constexpr char kMediaPath3[] = "1.3.6.1.2.1.43.13.4.1.9.1.3";
inline constexpr char kThirdSupply[] = ".1.3.6.1.2.1.43.11.1.1.5.1.3";
inline constexpr char kHrPrinterStatus[] = ".1.3.6.1.2.1.25.3.5.1.1.1";
inline constexpr char kHrDeviceDescr[] = ".1.3.6.1.2.1.25.3.2.1.3.1";

// The UI strings the answers select.
inline constexpr UINT kStrDuplexPaths = 8482;
inline constexpr UINT kStrNoDuplexPaths = 8481;
inline constexpr UINT kStrColour = 6410;
inline constexpr UINT kStrMonochrome = 8483;
inline constexpr UINT kStrStatusOther = 8413;
inline constexpr UINT kStrStatusIdle = 8450;
inline constexpr UINT kStrStatusPrinting = 8451;
inline constexpr UINT kStrStatusWarmup = 8452;
inline constexpr UINT kStrUnreachable = 8434;

// A reply as a number: its leading decimal digits (0 without); with the
// first-byte rule a 0 becomes the code of the reply's first byte.
int DecodeNumber(const std::string& reply, bool bFirstByteRule);
// The status string an hrPrinterStatus value selects.
UINT StatusStringId(int status);
// 3 (toner) or 21 (toner cartridge): a colour device.
bool IsColourSupply(int supplyType);
// Keeps a serial number made of ASCII letters and digits only; else empty.
std::u16string AlnumSerial(std::u16string_view serial);

class CDeviceQuery {
 public:
  // One GET: (device address, object, value kind, v1 only) -> reply text
  // (empty for none).
  using Asker = std::function<std::string(const std::string& host, const char* oid, int kind, bool bV1Only)>;

  // pData gives the SNMP version (read before each object), the driver
  // folder the library is loaded from and the UI strings; pSnmp the
  // credentials (communities, v3 user).
  CDeviceQuery(CApiPrinterData* pData, const SnmpSettings* pSnmp);
  ~CDeviceQuery();
  CDeviceQuery(const CDeviceQuery&) = delete;
  CDeviceQuery& operator=(const CDeviceQuery&) = delete;

  // Replaces the library (the fuzz targets feed replies of their own).
  void SetAsker(Asker asker) { m_asker = std::move(asker); }

  // One object of the device, the library loaded for the call's duration
  // unless Open() holds it.
  std::string Ask(const std::string& host, const char* oid, int kind, bool bV1Only = false);
  bool Open();
  void Close();

  // The Recently Used page's detail query of one entry: host name, contact,
  // location, serial number and type text.
  void QueryEntryDetails(DeviceEntry* pEntry);
  // The printer status text of an address.
  std::u16string QueryPrinterStatus(const std::u16string& address);
  // The Search page's information: status, then the details (its serial
  // number kept only when alphanumeric, its colour text given).
  void QuerySearchDetails(DeviceEntry* pEntry, bool bColour);
  // The Search page's host name (v1 only): the two maker's objects, sysName.
  std::u16string QueryHostName(const std::u16string& address);
  // The model for Save and Add (v1 only): the maker's model name, else
  // hrDeviceDescr.
  std::u16string QueryModel(const std::u16string& address);
  bool IsColorDevice(const std::u16string& address);

  std::u16string String(UINT id);
  // A reply as UTF-16 text (the dialog's conversion), cut to 259 characters.
  std::u16string ReplyText(const std::string& reply) const;
  std::string Narrow(const std::u16string& text) const;

 private:
  std::u16string TypeText(const std::string& host, bool bColour, bool bAskColour);

  CApiPrinterData* m_pData;
  const SnmpSettings* m_pSnmp;
  Asker m_asker;
  HMODULE m_hLib = nullptr;
  int m_nOpen = 0;
  PFN_GetSnmpRequest m_pfnGet = nullptr;
  PFN_GetSnmpRequestV3 m_pfnGetV3 = nullptr;
};

}  // namespace zv::selection
