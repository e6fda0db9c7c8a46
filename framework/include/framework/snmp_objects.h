// The SNMP objects the driver asks of a device, as numeric dotted text (the
// SNMP library reads no MIB files, so no object is named).
//
// The maker's objects stand under one private-enterprise arc. The driver uses
// 1.3.6.1.4.1.32473, the enterprise number set aside for documentation
// (RFC 5612): every object of the maker is written once here, so another arc
// is a change of this file only.
#pragma once

#define ZV_SNMP_ENTERPRISE_ARC ".1.3.6.1.4.1.32473"

namespace zv::snmp {

inline constexpr char kEnterpriseArc[] = ZV_SNMP_ENTERPRISE_ARC;

// prtMediaPathType of the Printer MIB (RFC 3805) for media paths 2 and 3 of
// device 1: 3 long-edge binding duplex, 4 short-edge binding duplex.
inline constexpr char kMediaPath2Type[] = ".1.3.6.1.2.1.43.13.4.1.9.1.2";
inline constexpr char kMediaPath3Type[] = ".1.3.6.1.2.1.43.13.4.1.9.1.3";
inline constexpr int kLongEdgeDuplex = 3;
inline constexpr int kShortEdgeDuplex = 4;

// The maker's storage table, row 1.2, columns 2 to 4 (storage kind, medium,
// state): a hard disk answers 7 or 5, 4 and 0 or 1; a RAM disk 7, 3 and 0.
inline constexpr char kStorageKind[] = ZV_SNMP_ENTERPRISE_ARC ".43.20.1.1.2.1.2";
inline constexpr char kStorageMedium[] = ZV_SNMP_ENTERPRISE_ARC ".43.20.1.1.3.1.2";
inline constexpr char kStorageState[] = ZV_SNMP_ENTERPRISE_ARC ".43.20.1.1.4.1.2";

// The device-identity object: the maker's model-name object, which the
// maker's devices answer and a print-management server does not.
inline constexpr char kModelName[] = ZV_SNMP_ENTERPRISE_ARC ".1.1.1.0";
// The maker's host-name objects (the network unit's name first, the
// system's name second) and serial-number object, which the printer
// selection asks before and after the standard objects.
inline constexpr char kHostName[] = ZV_SNMP_ENTERPRISE_ARC ".1.2.1.0";
inline constexpr char kSecondHostName[] = ZV_SNMP_ENTERPRISE_ARC ".1.2.2.0";
inline constexpr char kSerialNumber[] = ZV_SNMP_ENTERPRISE_ARC ".1.1.3.0";

// The Host Resources MIB's memory size (KB) and the Printer MIB's input and
// output names of device 1 (the index follows) and the type of the third
// marker supply (3 toner, 21 toner cartridge: a colour device).
inline constexpr char kMemorySize[] = ".1.3.6.1.2.1.25.2.2.0";
inline constexpr char kInputNamePrefix[] = ".1.3.6.1.2.1.43.8.2.1.13.1.";
inline constexpr char kOutputNamePrefix[] = ".1.3.6.1.2.1.43.9.2.1.7.1.";
inline constexpr char kThirdSupplyType[] = ".1.3.6.1.2.1.43.11.1.1.5.1.3";
// The printer status of device 1 (hrPrinterStatus): any answer means the
// device answers.
inline constexpr char kPrinterStatus[] = ".1.3.6.1.2.1.25.3.5.1.1.1";

// The maker's finishing objects: punch units and the hole counts of the
// first two, the booklet folder and the options of kinds 43 and 46 (1 when
// fitted), and the hard disk's size in MB (storage row 1.2, column 5).
inline constexpr char kPunchUnits[] = ZV_SNMP_ENTERPRISE_ARC ".43.30.1.0";
inline constexpr char kPunchHoles1[] = ZV_SNMP_ENTERPRISE_ARC ".43.30.2.0";
inline constexpr char kPunchHoles2[] = ZV_SNMP_ENTERPRISE_ARC ".43.30.3.0";
inline constexpr char kBookletFolder[] = ZV_SNMP_ENTERPRISE_ARC ".43.30.4.0";
inline constexpr char kOptionKind43[] = ZV_SNMP_ENTERPRISE_ARC ".43.30.5.0";
inline constexpr char kOptionKind46[] = ZV_SNMP_ENTERPRISE_ARC ".43.30.6.0";
inline constexpr char kStorageSize[] = ZV_SNMP_ENTERPRISE_ARC ".43.20.1.1.5.1.2";

}  // namespace zv::snmp
