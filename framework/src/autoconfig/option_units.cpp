// Turns the outside tool's reports (the summary and the input and output
// unit lists) into the states of the model's device options.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/printer_setup.h"
#include "option_unit_names.h"

namespace {

namespace units = zv::autoconfig::units;

constexpr size_t kCompareChars = 31;

bool SameUnit(const std::string& a, const char* b) { return strncasecmp(a.c_str(), b, kCompareChars) == 0; }

std::vector<std::string> Names(const zv::autoconfig::ToolResults& r, int nList) {
  std::vector<std::string> names;
  if (nList == 1)
    for (const IntrayEntry& e : r.intrays) names.push_back(zv::autoconfig::UnitName(e));
  else
    for (const OuttrayEntry& e : r.outtrays) names.push_back(zv::autoconfig::UnitName(e));
  return names;
}

bool InSet(const char* const (&set)[2], const std::string& name) {
  return SameUnit(name, set[0]) || SameUnit(name, set[1]);
}

const char* OutputLabel(WORD wKind) {
  switch (wKind) {
    case 5: return "   DUPLEXER\n";
    case 7: return "   PUNCH_UNIT\n";
    case 8: return "   MAILBOX_AND_PUNCH\n";
    case 9: return "   BOOKLET_STITCHER\n";
    case 10: return "   DOCUMENT_FINISHER\n";
    case 11: return "   OFFSET_STACKER\n";
    case 12: return "   SORTER_STACKER\n";
    case 13: return "   VQ_INTERNAL_FINISHER\n";
    case 14: return "   VQ_JOB_SEPARATOR\n";
    case 15: return "   VQ_SIDE_DECK\n";
    case 20: return "   TANDEM_UNIT\n";
    case 21: return "   VQ_INTERNAL_FINISHER_2\n";
    case 24: return "   JT_TOPMOUNT_SORTER\n";
    case 25: return "   MULTI_FINISHER\n";
    case 26: return "   SIMPLE_FINISHER\n";
    case 27: return "   MULTI_TRAY\n";
    case 28: return "   BOOKLET_FOLDER\n";
    case 31:
    case 35:
    case 42: return "   SIMPLE_FINISHER_2\n";
    case 44: return "   MAILBOX_TOP\n";
    default: return nullptr;
  }
}

bool HolesAre(const ReturnValRecord& r, DWORD a, DWORD b) {
  return (r.dwPunchHoles1 == a && r.dwPunchHoles2 == b) || (r.dwPunchHoles1 == b && r.dwPunchHoles2 == a);
}

}  // namespace

bool CJSACT::MatchOptionUnit(INT nIndex, int nList, const zv::autoconfig::ToolResults& r, const char* pszName,
                             int nStart) {
  const std::vector<std::string> names = Names(r, nList);
  const bool bFirstOfPair = InSet(units::kPairFirst, pszName);
  for (size_t i = nStart < 0 ? 0 : static_cast<size_t>(nStart); i < names.size(); ++i) {
    if (bFirstOfPair && InSet(units::kPairSecond, names[i])) break;
    if (SameUnit(names[i], pszName)) {
      MakeSureInstalled(nIndex);
      return true;
    }
  }
  MakeSureRemoved(nIndex);
  return false;
}

bool CJSACT::FindOptionUnit(int nList, const zv::autoconfig::ToolResults& r, const char* pszName) {
  for (const std::string& name : Names(r, nList))
    if (SameUnit(name, pszName)) return true;
  return false;
}

void CJSACT::RunInputRule(INT nIndex, const zv::autoconfig::ToolResults& r, int nShift, int* pnExtraTrays) {
  const MDDeviceOptionRecord* p = m_pOptions[nIndex].pRecord;
  DebugPrint(" Input[%d].Descritiopn = %d  StringID= %d\n", nIndex, p->wDescriptionId, p->wStringId);
  if (p->wStringId == 1088) {
    // The n-th extra tray stands for the n-th such option.
    if (*pnExtraTrays > 0)
      MakeSureInstalled(nIndex);
    else
      MakeSureRemoved(nIndex);
    --*pnExtraTrays;
    return;
  }
  for (size_t k = 0; k < units::kInputRowCount; ++k) {
    const units::InputRow& row = units::kInputRows[k];
    if (row.stringId != p->wStringId) continue;
    for (size_t c = 0; c < row.count; ++c) {
      // The generic large-capacity tray is not tried beside the cassette
      // that reports itself under that name.
      if (row.stringId == 1080 && c + 1 == row.count && FindOptionUnit(1, r, units::kGenericCassette)) return;
      const int nStart = row.candidates[c].base ? row.candidates[c].base - nShift : 0;
      if (MatchOptionUnit(nIndex, 1, r, row.candidates[c].name, nStart)) return;
    }
    return;
  }
}

void CJSACT::RunOutputRule(INT nIndex, const zv::autoconfig::ToolResults& r) {
  const MDDeviceOptionRecord* p = m_pOptions[nIndex].pRecord;
  const WORD wKind = p->wDescriptionId;
  DebugPrint(" Output[%d].Descritiopn = %d  StringID= %d\n", nIndex, wKind, p->wStringId);
  if (const char* pszLabel = OutputLabel(wKind)) DebugPrint("%s", pszLabel);
  auto reinstall = [&] {
    SetOptionState(nIndex, OptionActionRemove);
    SetOptionState(nIndex, OptionActionToggle);
  };
  auto duplexRule = [&] {
    if (r.ret.bDuplex)
      MakeSureInstalled(nIndex);
    else
      MakeSureRemoved(nIndex);
  };
  switch (wKind) {
    case 5:
      duplexRule();
      return;
    case 7:
      if (p->wStringId == 1083) {
        if (r.ret.dwPunchUnits == 1 && r.ret.dwPunchHoles1 == 2) reinstall();
        return;
      }
      if (p->wStringId == 1084) {
        if (r.ret.dwPunchUnits >= 2 && HolesAre(r.ret, 2, 3)) reinstall();
        return;
      }
      if (p->wStringId == 1085) {
        if (r.ret.dwPunchUnits >= 2 && HolesAre(r.ret, 2, 4)) reinstall();
        return;
      }
      if (p->wStringId != 1075) return;
      break;
    case 15:
    case 20:
      return;
    case 28:
      if (r.ret.bBookletFolder) reinstall();
      return;
    case 46:
      if (r.ret.bKind46) reinstall();
      return;
    default:
      break;
  }
  for (size_t k = 0; k < units::kOutputRowCount; ++k) {
    const units::OutputRow& row = units::kOutputRows[k];
    if (row.kind != wKind) continue;
    for (size_t c = 0; c < row.count; ++c) {
      const units::OutputCandidate& cand = row.candidates[c];
      if (cand.onlyFor1 && cand.onlyFor1 != p->wStringId && cand.onlyFor2 != p->wStringId) continue;
      if (MatchOptionUnit(nIndex, 2, r, cand.name, 0)) return;
    }
    // Neither unit of a kind-2 option: the duplex byte decides.
    if (wKind == 2) duplexRule();
    return;
  }
}

void CJSACT::RunEquipmentRule(INT nIndex, const zv::autoconfig::ToolResults& r) {
  const WORD wKind = Kind(nIndex);
  const bool bDiskBySize = HeaderDword(214) & (1u << 26);
  if (wKind == 3) {
    const bool bPresent = r.ret.bHardDisk && (!bDiskBySize || r.ret.dwHardDiskSize > 16384);
    if (bPresent) {
      MakeSureInstalled(nIndex);
      m_pSetup->dwOptionFlags &= ~(1u << 2);
    } else {
      MakeSureRemoved(nIndex);
    }
  } else if (wKind == 4) {
    auto tooLittleMemory = [&] {
      DisableRamDiskForHardDisk();
      SetOptionState(nIndex, OptionActionMakeUnavailable);
      MakeRamDiskUnavailable();
    };
    if (r.ret.dwMemorySize < HeaderWord(52)) {
      tooLittleMemory();
    } else if (r.ret.bRamDiskMode == 3) {
      m_nRamDiskSize = r.ret.wRamDiskSize;
      DisableRamDiskForHardDisk();
      m_pSetup->dwOptionFlags |= 1u << 2;
      SetOptionState(nIndex, OptionActionRemove);
      SetOptionState(nIndex, OptionActionToggle);
    } else if (IsInstalledAt(nIndex)) {
      DisableRamDiskForHardDisk();
      SetOptionState(nIndex, OptionActionToggle);
    } else {
      tooLittleMemory();
    }
  } else if (wKind == 43) {
    const bool bPresent = bDiskBySize ? r.ret.bHardDisk != 0 : r.ret.bKind43 != 0;
    if (bPresent)
      MakeSureInstalled(nIndex);
    else
      MakeSureRemoved(nIndex);
  }
}

void CJSACT::RecogniseOptions(const zv::autoconfig::ToolResults& r) {
  if (!m_pOptions || !m_pSetup) return;
  // One extra source in front of "Cassette 1" moves each based search one
  // place on.
  const std::vector<std::string> in = Names(r, 1);
  int nShift;
  if (!in.empty() && (strcasecmp(in[0].c_str(), "Cassette 1") == 0 || strcasecmp(in[0].c_str(), "Default Cassette") == 0))
    nShift = 1;
  else
    nShift = (in.size() > 1 && strcasecmp(in[1].c_str(), "Cassette 1") == 0) ? 0 : 1;
  int nExtra = 0;
  for (const std::string& name : in)
    if (name != "Multi Purpose Tray" && name != "MP Tray" && name != "Default Cassette" && name != "Bypass Tray" &&
        name != "Tray1")
      ++nExtra;

  std::vector<INT> order;
  INT nLast = -1;
  for (INT i = 0; i < m_nOptions; ++i) {
    if (m_nDeviceClass == 3 && m_nModelFamily >= 62 && nLast < 0 && m_pOptions[i].pRecord->wStringId == 6818)
      nLast = i;
    else
      order.push_back(i);
  }
  if (nLast >= 0) order.push_back(nLast);

  for (int pass = 0; pass < 2; ++pass) {
    int nExtraTrays = nExtra;
    for (INT i : order) {
      const MDDeviceOptionRecord* p = m_pOptions[i].pRecord;
      DebugPrint(" Input[%d].pSetup->Path = %d\n", i, p->wPath);
      if (p->wPath == 1)
        RunInputRule(i, r, nShift, &nExtraTrays);
      else if (p->wPath == 2)
        RunOutputRule(i, r);
      else if (p->wPath == 3)
        RunEquipmentRule(i, r);
      if (p->wStringId == 6818) break;
    }
  }
}
