// Turns the outside tool's reports (the summary and the input and output
// unit lists) into the states of the model's device options: the rules and
// the name table both readers use, and the auto-configuration object's
// options as one target of them.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/option_recognition.h"
#include "framework/printer_setup.h"
#include "option_unit_names.h"

namespace zv::autoconfig {

namespace {

constexpr size_t kCompareChars = 31;

bool SameUnit(const std::string& a, const char* b) { return strncasecmp(a.c_str(), b, kCompareChars) == 0; }

std::vector<std::string> Names(const ToolResults& r, int nList) {
  std::vector<std::string> names;
  if (nList == 1)
    for (const IntrayEntry& e : r.intrays) names.push_back(UnitName(e));
  else
    for (const OuttrayEntry& e : r.outtrays) names.push_back(UnitName(e));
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
    case 28:
    case 46: return "   BOOKLET_FOLDER\n";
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

// One walk's state: the reader, the findings and the optional trays left.
struct Walk {
  OptionUnitTarget& t;
  UnitReader reader;
  const ToolResults& r;
  int nShift;
  int nTraysLeft;

  BYTE ReaderCode() const { return static_cast<BYTE>(reader); }
  bool Try(INT i, int nList, const char* pszName, int nStart) {
    const bool bPage = reader == UnitReader::DevicePage;
    const std::vector<std::string> names = Names(r, nList);
    const bool bFirstOfPair = InSet(bPage ? units::kPagePairFirst : units::kPairFirst, pszName);
    for (size_t k = nStart < 0 ? 0 : static_cast<size_t>(nStart); k < names.size(); ++k) {
      if (bFirstOfPair && InSet(bPage ? units::kPagePairSecond : units::kPairSecond, names[k])) break;
      if (SameUnit(names[k], pszName)) {
        MarkUnitInstalled(t, i);
        return true;
      }
    }
    MarkUnitNotInstalled(t, i);
    return false;
  }

  void Input(INT i) {
    const WORD wStringId = t.UnitOptionStringId(i);
    DebugPrint(" Input[%d].Descritiopn = %d  StringID= %d\n", i, t.UnitOptionKind(i), wStringId);
    if (wStringId == 1088) {
      // The n-th optional tray stands for the n-th such option.
      if (nTraysLeft > 0)
        MarkUnitInstalled(t, i);
      else
        MarkUnitNotInstalled(t, i);
      --nTraysLeft;
      return;
    }
    for (size_t k = 0; k < units::kInputRowCount; ++k) {
      const units::InputRow& row = units::kInputRows[k];
      if (row.stringId != wStringId) continue;
      for (size_t c = 0; c < row.count; ++c) {
        const units::InputCandidate& cand = row.candidates[c];
        if (!units::TriedBy(cand.only, ReaderCode())) continue;
        if (cand.unlessListed && HasUnitName(1, r, cand.unlessListed)) continue;
        const int nStart = cand.base ? cand.base - nShift : 0;
        if (Try(i, 1, cand.name, nStart)) return;
      }
      return;
    }
  }

  void Output(INT i) {
    const WORD wKind = t.UnitOptionKind(i);
    const WORD wStringId = t.UnitOptionStringId(i);
    DebugPrint(" Output[%d].Descritiopn = %d  StringID= %d\n", i, wKind, wStringId);
    if (const char* pszLabel = OutputLabel(wKind)) DebugPrint("%s", pszLabel);
    auto duplexRule = [&] {
      if (r.ret.bDuplex)
        MarkUnitInstalled(t, i);
      else
        MarkUnitNotInstalled(t, i);
    };
    switch (wKind) {
      case 5:
        duplexRule();
        return;
      case 7:
        if (wStringId == 1083) {
          if (r.ret.dwPunchUnits == 1 && r.ret.dwPunchHoles1 == 2) ForceUnitInstalled(t, i);
          return;
        }
        if (wStringId == 1084) {
          if (r.ret.dwPunchUnits >= 2 && HolesAre(r.ret, 2, 3)) ForceUnitInstalled(t, i);
          return;
        }
        if (wStringId == 1085) {
          if (r.ret.dwPunchUnits >= 2 && HolesAre(r.ret, 2, 4)) ForceUnitInstalled(t, i);
          return;
        }
        if (wStringId != 1075) return;
        break;
      case 15:
      case 20:
        return;
      case 28:
        if (r.ret.bBookletFolder) ForceUnitInstalled(t, i);
        return;
      case 46:
        if (r.ret.bKind46) ForceUnitInstalled(t, i);
        return;
      default:
        break;
    }
    for (size_t k = 0; k < units::kOutputRowCount; ++k) {
      const units::OutputRow& row = units::kOutputRows[k];
      if (row.kind != wKind) continue;
      for (size_t c = 0; c < row.count; ++c) {
        const units::OutputCandidate& cand = row.candidates[c];
        if (!units::TriedBy(cand.only, ReaderCode())) continue;
        if (cand.onlyFor1 && cand.onlyFor1 != wStringId && cand.onlyFor2 != wStringId) continue;
        if (Try(i, 2, cand.name, 0)) return;
      }
      // Neither unit of a kind-2 option: the duplex byte decides.
      if (wKind == 2) {
        if (reader == UnitReader::DevicePage) DebugPrint("%s", OutputLabel(5));
        duplexRule();
      }
      return;
    }
  }

  void Equipment(INT i) {
    const WORD wKind = t.UnitOptionKind(i);
    const bool bDiskBySize = t.UnitStorageBySize();
    if (wKind == 3) {
      const bool bPresent = r.ret.bHardDisk && (!bDiskBySize || r.ret.dwHardDiskSize > 16384);
      if (bPresent) {
        MarkUnitInstalled(t, i);
        t.HardDiskFound(i);
      } else {
        MarkUnitNotInstalled(t, i);
      }
    } else if (wKind == 4) {
      if (r.ret.dwMemorySize < t.UnitRamDiskMinimum())
        t.RamDiskWithTooLittleMemory(i);
      else if (r.ret.bRamDiskMode == 3)
        t.RamDiskInUse(i, r.ret.wRamDiskSize);
      else if (reader == UnitReader::DevicePage ? t.UnitOptionState(i) == OptionInstalled
                                                : (t.UnitOptionState(i) == OptionInstalled || t.UnitOptionState(i) == OptionStandard))
        t.RamDiskInstalledOtherwise(i);
      else
        t.RamDiskNotInstalledOtherwise(i);
    } else if (wKind == 43) {
      const bool bPresent = bDiskBySize ? r.ret.bHardDisk != 0 : r.ret.bKind43 != 0;
      if (bPresent)
        MarkUnitInstalled(t, i);
      else
        MarkUnitNotInstalled(t, i);
    }
  }
};

}  // namespace

void MarkUnitInstalled(OptionUnitTarget& t, INT i) {
  const WORD wState = t.UnitOptionState(i);
  if (wState == OptionNotInstalled) {
    t.ChangeUnitOption(i, OptionActionToggle);
  } else if (wState == OptionExcluded) {
    t.ChangeUnitOption(i, OptionActionRemove);
    t.ChangeUnitOption(i, OptionActionToggle);
  }
}

void MarkUnitNotInstalled(OptionUnitTarget& t, INT i) {
  if (t.UnitOptionState(i) == OptionInstalled) t.ChangeUnitOption(i, OptionActionToggle);
}

void ForceUnitInstalled(OptionUnitTarget& t, INT i) {
  t.ChangeUnitOption(i, OptionActionRemove);
  t.ChangeUnitOption(i, OptionActionToggle);
}

bool HasUnitName(int nList, const ToolResults& r, const char* pszName) {
  for (const std::string& name : Names(r, nList))
    if (SameUnit(name, pszName)) return true;
  return false;
}

bool MatchUnitName(OptionUnitTarget& target, UnitReader reader, INT nIndex, int nList, const ToolResults& r,
                   const char* pszName, int nStart) {
  Walk walk{target, reader, r, 0, 0};
  return walk.Try(nIndex, nList, pszName, nStart);
}

int FirstCassetteShift(const ToolResults& r) {
  const std::vector<std::string> in = Names(r, 1);
  if (!in.empty() && (strcasecmp(in[0].c_str(), "Cassette 1") == 0 || strcasecmp(in[0].c_str(), "Default Cassette") == 0))
    return 1;
  return (in.size() > 1 && strcasecmp(in[1].c_str(), "Cassette 1") == 0) ? 0 : 1;
}

int OptionalTrayCount(const ToolResults& r) {
  int n = 0;
  for (const std::string& name : Names(r, 1))
    if (name != "Multi Purpose Tray" && name != "MP Tray" && name != "Default Cassette" && name != "Bypass Tray" &&
        name != "Tray1")
      ++n;
  return n;
}

bool PunchUnitKindOf(const ReturnValRecord& ret, WORD* pwKind) {
  const DWORD p = ret.dwPunchUnits;
  const DWORD a = ret.dwPunchHoles1, b = ret.dwPunchHoles2;
  WORD wKind = 0;
  if (p == 1 && a == 2)
    wKind = 1;
  else if (p >= 2 && static_cast<uint64_t>(a) + b == 2)
    wKind = 1;
  else if (p >= 2 && HolesAre(ret, 2, 3))
    wKind = 2;
  else if (p >= 2 && HolesAre(ret, 2, 4))
    wKind = 3;
  else if (p == 0 && a == 0 && b == 0)
    wKind = 0;
  else
    return false;
  *pwKind = wKind;
  return true;
}

void RecogniseOptionUnits(OptionUnitTarget& target, UnitReader reader, const ToolResults& r) {
  const INT nOptions = target.UnitOptionCount();
  std::vector<INT> order;
  INT nLast = -1;
  const bool bLastTrayLast = reader == UnitReader::SilentRun && target.VisitsLastTrayOptionLast();
  for (INT i = 0; i < nOptions; ++i) {
    if (bLastTrayLast && nLast < 0 && target.UnitOptionStringId(i) == 6818)
      nLast = i;
    else
      order.push_back(i);
  }
  if (nLast >= 0) order.push_back(nLast);

  const int nTrays = OptionalTrayCount(r);
  Walk walk{target, reader, r, FirstCassetteShift(r), nTrays};
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass counts the optional trays afresh, so that both give the
    // trays to the same options.
    walk.nTraysLeft = nTrays;
    for (INT i : order) {
      const WORD wPath = target.UnitOptionPath(i);
      DebugPrint(" Input[%d].pSetup->Path = %d\n", i, wPath);
      if (wPath == 1)
        walk.Input(i);
      else if (wPath == 2)
        walk.Output(i);
      else if (wPath == 3)
        walk.Equipment(i);
      if (reader == UnitReader::SilentRun && target.UnitOptionStringId(i) == 6818) break;
    }
  }
}

}  // namespace zv::autoconfig

namespace ac = zv::autoconfig;

// The object's own option table as the recognition's target.
class CJSACT::UnitTarget final : public ac::OptionUnitTarget {
 public:
  explicit UnitTarget(CJSACT& act) : a_(act) {}
  INT UnitOptionCount() const override { return a_.m_pOptions && a_.m_pSetup ? a_.m_nOptions : 0; }
  WORD UnitOptionPath(INT i) const override { return a_.m_pOptions[i].pRecord->wPath; }
  WORD UnitOptionKind(INT i) const override { return a_.Kind(i); }
  WORD UnitOptionStringId(INT i) const override { return a_.m_pOptions[i].pRecord->wStringId; }
  WORD UnitOptionState(INT i) const override { return a_.OptionState(i); }
  void ChangeUnitOption(INT i, INT nAction) override { a_.SetOptionState(i, nAction); }
  bool UnitStorageBySize() const override { return ModelHeader(a_.Header()).Has(model_header::kHardDiskBySize); }
  WORD UnitRamDiskMinimum() const override { return a_.HeaderWord(52); }
  void HardDiskFound(INT) override { a_.m_pSetup->dwOptionFlags &= ~(1u << 2); }
  void RamDiskWithTooLittleMemory(INT i) override {
    a_.DisableRamDiskForHardDisk();
    a_.SetOptionState(i, OptionActionMakeUnavailable);
    a_.MakeRamDiskUnavailable();
  }
  void RamDiskInUse(INT i, WORD wSizeMB) override {
    a_.m_nRamDiskSize = wSizeMB;
    a_.DisableRamDiskForHardDisk();
    a_.m_pSetup->dwOptionFlags |= 1u << 2;
    ac::ForceUnitInstalled(*this, i);
  }
  void RamDiskInstalledOtherwise(INT i) override {
    a_.DisableRamDiskForHardDisk();
    a_.SetOptionState(i, OptionActionToggle);
  }
  void RamDiskNotInstalledOtherwise(INT i) override { RamDiskWithTooLittleMemory(i); }
  bool VisitsLastTrayOptionLast() const override { return a_.m_nDeviceClass == 3 && a_.m_nModelFamily >= 62; }

 private:
  CJSACT& a_;
};

bool CJSACT::MatchOptionUnit(INT nIndex, int nList, const ac::ToolResults& r, const char* pszName, int nStart) {
  if (!m_pOptions || !m_pSetup || nIndex < 0 || nIndex >= m_nOptions) return false;
  UnitTarget target(*this);
  return ac::MatchUnitName(target, ac::UnitReader::SilentRun, nIndex, nList, r, pszName, nStart);
}

bool CJSACT::FindOptionUnit(int nList, const ac::ToolResults& r, const char* pszName) {
  return ac::HasUnitName(nList, r, pszName);
}

void CJSACT::RecogniseOptions(const ac::ToolResults& r) {
  if (!m_pOptions || !m_pSetup) return;
  UnitTarget target(*this);
  ac::RecogniseOptionUnits(target, ac::UnitReader::SilentRun, r);
}
