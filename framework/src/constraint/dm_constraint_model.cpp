// Model-level questions of the constraint checker: the model header, the
// setup record, the model's output bins and units, printer-data values and
// the printer's port; never a DEVMODE's settings.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <new>
#include <string>
#include <vector>

#include "dm_constraint_internal.h"
#include "framework/debug.h"
#include "framework/printer_common_data.h"
#include "platform/spooler.h"
#include "platform/strings.h"

using namespace dmc;

namespace {

// A field of an output-unit table entry (36 bytes, record header included).
template <typename T>
T UnitField(const CommonFinisherEntry& unit, DWORD offset) {
  // The zero start value is the answer when the field would run past the entry, so a misfit offset
  // reads as a unit without that feature. The copy goes through memcpy because a field in the byte
  // array may not be aligned for its type.
  T value{};
  if (offset + sizeof(T) <= sizeof(unit.abRecord)) std::memcpy(&value, unit.abRecord + offset, sizeof(T));
  return value;
}

bool DiskModel(const Env& e) { return (e.w.ModelClass() == 3 || e.w.ModelClass() == 5) && e.w.Has(mh::kDeviceStorage); }

// Memory storage: the memory option on a model that keeps jobs in memory.
bool MemoryStorage(const Env& e) {
  // Both the model's flag and option bit 2 are needed. The next line then gives disk precedence:
  // on a disk model with kDiskStorage, setting bit 1 as well as bit 2 makes this false.
  if (!e.w.Has(mh::kMemoryStorage) || !e.S(2)) return false;
  return !(e.w.Has(mh::kDiskStorage) && DiskModel(e) && e.S(1));
}

// Compares the words at 14 and 18 as a pair, not separately: (20, 1) passes while (20, 2) fails.
// Callers test the record for null first.
bool PlainPair(const ModelDataRecord* pBin) {
  const WORD k = ReadMDField<WORD>(pBin, 14), sk = ReadMDField<WORD>(pBin, 18);
  return (k == 0 && sk == 0) || (k == 1 && sk == 1) || (k == 20 && sk == 1) || (k == 45 && sk == 2) ||
         (k == 46 && sk == 1);
}

}  // namespace

// The bins of the table with a test on each bin's unit; bEnabledOnly skips
// bins without their enabled mark.
#define ZV_FOR_EACH_BIN_UNIT(bEnabledOnly, test)                                                \
  do {                                                                                           \
    if (!LoadOutputBinTable() || !LoadOutputUnitTable()) return false;                           \
    for (INT i = 0; i < m_nBins; ++i) {                                                          \
      const CommonRecordEntry& bin = m_pBins[i];                                                 \
      if (!bin.pRecord || ((bEnabledOnly) && !bin.bFlag)) continue;                              \
      const WORD wUnit = ReadMDField<WORD>(bin.pRecord, 16);                                     \
      if (wUnit == 0 || wUnit >= static_cast<WORD>(m_nUnits)) continue;                          \
      const CommonFinisherEntry& unit = m_pUnits[wUnit];                                         \
      if (test) return true;                                                                     \
    }                                                                                            \
    return false;                                                                                \
  } while (0)

bool CDMConstraint::HasStapleFinisher() {
  if (!Env(m_pPrinterData).Ready()) return false;
  // The macro forms the rest of the body and returns on every path; a table that fails to load
  // gives false. Bins naming unit 0 or a unit beyond the table are skipped. Offset 13 is the
  // staple byte, and one enabled bin with a nonzero value is enough.
  ZV_FOR_EACH_BIN_UNIT(true, UnitField<BYTE>(unit, 13) != 0);
}

bool CDMConstraint::IsPunchSupported() {
  const Env e(m_pPrinterData);
  return e.Ready() && e.w.Has(mh::kPunchUnit);
}

bool CDMConstraint::HasOffsetOption() {
  if (!Env(m_pPrinterData).Ready()) return false;
  // Passing false counts bins without the enabled mark too, so this tells what the model's bins
  // offer; IsOffsetAvailable() runs the same test on enabled bins only.
  ZV_FOR_EACH_BIN_UNIT(false, UnitField<BYTE>(unit, 18) != 0);
}

bool CDMConstraint::IsOffsetAvailable() {
  if (!Env(m_pPrinterData).Ready()) return false;
  ZV_FOR_EACH_BIN_UNIT(true, UnitField<BYTE>(unit, 18) != 0);
}

bool CDMConstraint::HasRotateSeparation() {
  const Env e(m_pPrinterData);
  if (!e.Ready() || !e.w.Has(mh::kRotateSeparation) || !LoadOutputBinTable()) return false;
  for (INT i = 0; i < m_nBins; ++i)
    if (m_pBins[i].pRecord && PlainPair(m_pBins[i].pRecord)) return true;
  return false;
}

bool CDMConstraint::IsRotateSeparationAvailable() {
  const Env e(m_pPrinterData);
  if (!e.Ready() || !e.w.Has(mh::kRotateSeparation)) return false;
  // Option bit 1 or 21, or either device storage flag, is enough alone. Bit 2 counts only when the
  // installed memory reaches the model's threshold: with a threshold of 64, a value of 32 fails
  // and 64 passes.
  const bool bStorage = e.S(1) || e.S(21) || (e.S(2) && e.s->dwInstalledMemory >= e.w.RotateSeparationMemory()) ||
                        e.w.Has(mh::kDeviceStorage2) || e.w.Has(mh::kDeviceStorage);
  if (!bStorage || !LoadOutputBinTable()) return false;
  // Unlike HasRotateSeparation(), the matching bin must also be enabled.
  for (INT i = 0; i < m_nBins; ++i)
    if (m_pBins[i].pRecord && m_pBins[i].bFlag && PlainPair(m_pBins[i].pRecord)) return true;
  return false;
}

bool CDMConstraint::IsSeparationSupported() {
  const Env e(m_pPrinterData);
  if (!e.Ready()) return false;
  if (e.w.Has(mh::kRotateSeparation)) return true;
  return HasOffsetOption();
}

bool CDMConstraint::IsPunchRestrictedModel() {
  const Env e(m_pPrinterData);
  // The true argument admits family 79, but only in device class 3; class 2 still accepts just 94
  // and 95.
  return e.Ready() && PunchRestricted(e.DeviceClass(), e.Family(), true);
}

bool CDMConstraint::IsJobStorageSupported() {
  const Env e(m_pPrinterData);
  return e.Ready() && (e.w.Has(mh::kDiskStorage) || (e.w.Has(mh::kJobTabLockWithMemory) && e.w.Has(mh::kMemoryStorage)));
}

bool CDMConstraint::IsJobStorageAvailable() {
  const Env e(m_pPrinterData);
  // The support test comes first because it also establishes that the header and setup record
  // exist. PDL 7 rules storage out whatever is installed.
  if (!IsJobStorageSupported() || e.Pdl() == 7) return false;
  if (!e.w.Has(mh::kDiskStorage)) return e.w.Has(mh::kMemoryStorage) && e.S(2);
  return DiskModel(e) || e.w.Has(mh::kDeviceStorage) || e.S(1) || e.S(21) || (e.w.Has(mh::kMemoryStorage) && e.S(2));
}

bool CDMConstraint::IsJobNameSupported() {
  const Env e(m_pPrinterData);
  return IsJobStorageSupported() && e.w.DeviceCode() != 7;
}

bool CDMConstraint::IsVirtualMailBoxSupported() {
  const Env e(m_pPrinterData);
  // Not a plain negation of IsUserBoxSupported(): with no header or setup record both return
  // false.
  return e.Ready() && !e.w.Has(mh::kUserBox);
}

bool CDMConstraint::IsUserBoxSupported() {
  const Env e(m_pPrinterData);
  return e.Ready() && e.w.Has(mh::kUserBox);
}

bool CDMConstraint::IsVirtualMailBoxAvailable() {
  const Env e(m_pPrinterData);
  if (!IsVirtualMailBoxSupported() || MemoryStorage(e)) return false;
  if (!e.w.Has(mh::kTpdlNewVmb) && e.Pdl() == 3) return false;
  // Without option bit 1, disk models and models with kStoredJobBarcode are refused; others go on
  // to the count below.
  if (!e.S(1) && (DiskModel(e) || e.w.Has(mh::kStoredJobBarcode))) return false;
  DWORD dwCount = 0, cb = sizeof(dwCount);
  // The support test above has ruled out a null printer data pointer. A read that succeeds but
  // reports zero bytes is treated as no count, and a stored count of 0 also means unavailable.
  if (!m_pPrinterData->GetPrinterRegData("JtVMBCount", &dwCount, &cb) || cb == 0) return false;
  return dwCount != 0;
}

bool CDMConstraint::IsUserBoxAvailable() {
  const Env e(m_pPrinterData);
  if (!IsUserBoxSupported() || MemoryStorage(e)) return false;
  // Here kStoredJobBarcode works the other way from the mailbox test: without bit 1 it is
  // required, and bit 21 must be clear.
  if (!e.S(1)) return !DiskModel(e) && e.w.Has(mh::kStoredJobBarcode) && !e.S(21);
  return true;
}

bool CDMConstraint::IsCodeJobAvailable() {
  const Env e(m_pPrinterData);
  return e.Ready() && (e.S(1) || (!DiskModel(e) && !e.w.Has(mh::kStoredJobBarcode)));
}

bool CDMConstraint::IsQuickCopyAvailable() {
  const Env e(m_pPrinterData);
  return e.Ready() && (e.S(1) || e.S(21));
}

bool CDMConstraint::IsStoredJobAvailable() { return IsQuickCopyAvailable(); }

bool CDMConstraint::IsProofHoldAvailable() {
  const Env e(m_pPrinterData);
  if (!e.Ready()) return false;
  if (DiskModel(e)) return e.S(1) || e.S(21) || (e.S(2) && e.w.Has(mh::kMemoryStorage));
  // The disk exception inside MemoryStorage() cannot change this result, since it needs bit 1,
  // which has already answered true.
  return e.S(1) || e.S(21) || MemoryStorage(e);
}

bool CDMConstraint::IsPrivatePrintAvailable() { return IsProofHoldAvailable(); }

bool CDMConstraint::IsLocalPort() {
  if (!m_pPrinterData) return false;
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_5W*>(m_pPrinterData->GetPrinterInfoW(5));
  if (!pInfo || !pInfo->pPortName) return false;
  const std::u16string port(pInfo->pPortName);
  static const char16_t* const kLocal[] = {u"LPT1:", u"LPT2:", u"LPT3:", u"COM1:",
                                           u"COM2:", u"COM3:", u"COM4:", u"FILE:"};
  // These names are settled without asking the spooler. The comparison is exact, including case
  // and the colon.
  for (const char16_t* pszLocal : kLocal)
    if (port == pszLocal) return true;
  DWORD cbNeeded = 0, nReturned = 0;
  // The first call passes no buffer and only obtains the size, so its failure is expected and
  // cbNeeded is tested instead.
  EnumPortsW(nullptr, 2, nullptr, 0, &cbNeeded, &nReturned);
  if (cbNeeded == 0) return false;
  std::vector<BYTE> buffer;
  try {
    buffer.assign(cbNeeded, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The call can still fail if the port list grew since the size was taken; the port then counts
  // as not local.
  if (!EnumPortsW(nullptr, 2, buffer.data(), cbNeeded, &cbNeeded, &nReturned)) return false;
  // The strings the entries point to lie in this same buffer, so it must outlive the loop.
  const auto* pPorts = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < nReturned; ++i) {
    if (!pPorts[i].pPortName || port != pPorts[i].pPortName) continue;
    // A null description becomes an empty string, as a std::u16string must not be built from null.
    // "USB" may appear anywhere in the text, but "Local Port" must be the whole of it. The first
    // entry with the port's name decides, and later ones are not examined.
    const std::u16string description = pPorts[i].pDescription ? pPorts[i].pDescription : u"";
    if (description.find(u"USB") != std::u16string::npos || description == u"Local Port") return true;
    return false;
  }
  return false;
}
