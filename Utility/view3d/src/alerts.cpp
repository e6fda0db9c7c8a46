// Alerts, motions and cameras: status codes and alert tables turned into
// active alert entries, their motions with chains and coupled units, the
// cursor over the active alerts, and motions and cameras chosen by id.
#include <algorithm>
#include <cstring>

#include "rx3d.h"

namespace zv::rx3d {

namespace {

// Keeps the hundreds and the lowest set bit among 1, 2, 4 and 8 of the remainder. For 10213 the
// remainder is 13, so the result is 10201; 10212 gives 10204. A remainder with none of these bits,
// such as 16, leaves the code unchanged.
uint16_t LowestBitCode(uint16_t c) {
  const uint16_t h = static_cast<uint16_t>(c / 100 * 100);
  const uint16_t r = static_cast<uint16_t>(c - h);
  for (uint16_t bit : {1, 2, 4, 8})
    if (r & bit) return static_cast<uint16_t>(h + bit);
  return c;
}

}  // namespace

// Folds combined codes into the single code that SetAlert compares with the entries. Codes outside
// the ranges pass through, as do round ones such as 10200.
uint16_t NormaliseStatus(uint16_t c) {
  if ((c >= 10201 && c <= 10298) || (c >= 45101 && c <= 45198) || (c >= 46101 && c <= 46198))
    return LowestBitCode(c);
  // The last two digits are dropped: 11234 becomes 11200.
  if ((c >= 11001 && c <= 11998) || (c >= 41001 && c <= 41998)) return static_cast<uint16_t>(c / 100 * 100);
  if (c >= 31101 && c <= 31198) {
    // The order of these tests is a priority, not lowest bit first: 31107 gives 31104, and 31109
    // gives 31101 because 8 is tried last.
    const uint8_t r = static_cast<uint8_t>(c - 31100);
    if (r & 0x4) return 31104;
    if (r & 0x2) return 31102;
    if (r & 0x1) return 31101;
    if (r & 0x8) return 31108;
  }
  return c;
}

// --- Starting and stopping motions --------------------------------------------

int CRX3D::PositionOf(uint16_t motion) const {
  // Returns the first draw-list slot of the object the motion moves, or -1 if the motion does not
  // exist or its object is not drawn. The motion arrays are indexed by this slot, not by object or
  // motion number.
  if (motion >= data.motions.size()) return -1;
  const uint16_t object = data.motions[motion].object;
  for (int i = 0; i < drawCount; ++i)
    if (drawList[i] == object) return i;
  return -1;
}

// The slot must be valid. Instant mode jumps to the end, step 30, and rests there; otherwise only
// the direction is set, and the object continues from its present step.
void CRX3D::StartEntry(int p, uint16_t k) {
  motionIndex[p] = k;
  if (Instant()) {
    motionStep[p] = 30;
    motionState[p] = 0;
  } else {
    motionState[p] = 1;
  }
}

// Leaves motionIndex alone, so the object returns along the motion it was given.
void CRX3D::SendBack(int p) {
  if (Instant()) {
    motionStep[p] = 0;
    motionState[p] = 0;
  } else {
    motionState[p] = -1;
  }
}

void CRX3D::StartChain(uint16_t m) {
  // Each link moves forward; a chain cannot outgrow the record count.
  for (size_t guard = 0; m < data.motions.size() && guard < data.motions.size(); ++guard) {
    // The high four bits of flags are the distance to the next record: 0x21 on record 5 leads to
    // record 7. Zero ends the chain. Record m itself is left to the caller.
    const uint8_t link = data.motions[m].flags >> 4;
    if (!link) return;
    m = static_cast<uint16_t>(m + link);
    const int p = PositionOf(m);
    if (p < 0) return;
    StartEntry(p, m);
  }
}

void CRX3D::StopChain(uint16_t m) {
  for (size_t guard = 0; m < data.motions.size() && guard < data.motions.size(); ++guard) {
    const uint8_t link = data.motions[m].flags >> 4;
    if (!link) return;
    m = static_cast<uint16_t>(m + link);
    if (m >= data.motions.size()) return;
    const uint16_t object = data.motions[m].object;
    int p = -1;
    // Unlike PositionOf, this wants a slot that has left step 0. The walk ends at the first link
    // without one.
    for (int i = 0; i < drawCount; ++i)
      if (drawList[i] == object && motionStep[i] > 0) {
        p = i;
        break;
      }
    if (p < 0) return;
    SendBack(p);
  }
}

// Starts motion m with its chain and its coupled unit.
void CRX3D::StartMotion(uint16_t m) {
  // If the object is not drawn, nothing starts and currentMotionId keeps its old value.
  const int p = PositionOf(m);
  if (p < 0) return;
  StartChain(m);
  StartEntry(p, m);
  if (m < data.motionIds.size()) currentMotionId = data.motionIds[m];
  // A coupling of 1 or 2 names a unit that must move too, but only if one of the matching option
  // bits is set.
  const float coupling = data.motions[m].coupling;
  uint16_t unit = 0;
  if (coupling == 1.0f && (options & 0x8100000))
    unit = kind8Id;
  else if (coupling == 2.0f && (options & 0x700))
    unit = kind7Id;
  else
    return;
  int q = -1;
  for (int i = 0; i < drawCount; ++i)
    if (data.objects[drawList[i]].listId == unit) {
      q = i;
      break;
    }
  if (q < 0) return;
  int last = -1;
  // The scan runs to the end on purpose: of several motions moving the unit, the last record is
  // used.
  for (size_t k = 0; k < data.motions.size(); ++k) {
    const uint16_t o = data.motions[k].object;
    if (o < data.objects.size() && data.objects[o].listId == unit) last = static_cast<int>(k);
  }
  if (last < 0) return;
  StartEntry(q, static_cast<uint16_t>(last));
}

// --- Alert lists ----------------------------------------------------------------

int32_t CRX3D::ApplyAlertList(const int32_t* list, int32_t n) {
  if (n < 0) n = 0;
  if (n > kMaxAlerts) n = kMaxAlerts;
  const auto valid = [&](int32_t x) { return x >= 0 && static_cast<size_t>(x) < data.alerts.size(); };
  const auto listed = [&](uint16_t a) { return std::find(list, list + n, static_cast<int32_t>(a)) != list + n; };
  // 1. Alerts no longer listed end.
  for (int a = 0; a < activeCount;) {
    const uint16_t e = active[a];
    if (listed(e)) {
      ++a;
      continue;
    }
    const uint16_t m = data.alerts[e].motion;
    const int p = PositionOf(m);
    if (p >= 0) {
      // An object still at step 0 has nothing to undo. Ended alerts are handled before the
      // surviving ones restart, so an object shared by both ends up moving forward.
      if (motionStep[p] > 0) SendBack(p);
      StopChain(m);
    }
    // Closes the gap and keeps the order; a is not advanced, because the next alert now sits in
    // this slot.
    std::memmove(active + a, active + a + 1, sizeof(uint16_t) * static_cast<size_t>(activeCount - a - 1));
    --activeCount;
  }
  // 2. Listed alerts that are active already start again.
  bool handled[kMaxAlerts] = {};
  for (int32_t i = 0; i < n; ++i) {
    // Marking a bad index as handled keeps the append pass from using it.
    if (!valid(list[i])) {
      handled[i] = true;
      continue;
    }
    const uint16_t x = static_cast<uint16_t>(list[i]);
    if (std::find(active, active + activeCount, x) == active + activeCount) continue;
    handled[i] = true;
    const uint16_t m = data.alerts[x].motion;
    const int p = PositionOf(m);
    if (p >= 0) {
      // The chain goes first so that, if a link moves the same object, the alert's own motion
      // keeps the slot.
      StartChain(m);
      StartEntry(p, m);
    }
  }
  // 3. New ones are appended.
  for (int32_t i = 0; i < n; ++i) {
    // Only entries that were not active before this pass arrive here; one listed twice takes two
    // slots.
    if (handled[i] || activeCount >= kMaxAlerts) continue;
    const uint16_t x = static_cast<uint16_t>(list[i]);
    active[activeCount++] = x;
    const uint16_t m = data.alerts[x].motion;
    const int p = PositionOf(m);
    if (p >= 0) {
      StartChain(m);
      StartEntry(p, m);
    }
  }
  // Keeps the cursor on an active alert, or at 0 when there are none, since the cursor methods
  // index with it unchecked.
  if (cursor >= activeCount) cursor = 0;
  if (Instant()) CameraFromCurrentAlert();
  return n;
}

// Activates the first entry that fits the normalised code, plus at most one coupled entry. An
// unsupported family returns 0 and changes nothing.
int32_t CRX3D::SetAlert(uint16_t status) {
  if (family != 1 && family != 2) return 0;
  cursor = 0;
  const uint16_t c = NormaliseStatus(status);
  int32_t list[2];
  int32_t n = 0;
  // Code 0 reports no state: it ends the alerts and matches no entry (the
  // entries of older files all hold code 0).
  for (size_t e = 2; c != 0 && e < data.alerts.size(); ++e) {
    const AlertEntry& a = data.alerts[e];
    if (a.status != c) continue;
    const uint16_t cond = a.condition;
    // A nonzero condition ties the entry to a unit: it is passed over unless that id is among the
    // device's current units.
    if (cond && cond != kind8Id && cond != kind1Ids[0] && cond != kind1Ids[1] && cond != kind1Ids[2]) continue;
    list[n++] = static_cast<int32_t>(e);
    if (a.motion < data.motions.size() && data.motions[a.motion].coupling == 1.0f) {
      for (size_t k = 0; k < data.motions.size() && n < 2; ++k) {
        const MotionRecord& mr = data.motions[k];
        // Looks for the coupled unit's motion with flags exactly 1, then for an alert entry using
        // that motion. If no entry uses it, the search moves to the next motion.
        if (mr.object >= data.objects.size() || data.objects[mr.object].listId != kind8Id || mr.flags != 1) continue;
        for (size_t f = 0; f < data.alerts.size(); ++f)
          if (data.alerts[f].motion == k) {
            list[n++] = static_cast<int32_t>(f);
            break;
          }
        if (n == 2) break;
      }
    }
    break;
  }
  // An unmatched code above 20000 falls back to entry 0 and one from 10001 to 20000 to entry 2.
  // Lower codes leave the list empty, which ends all active alerts.
  if (n == 0) {
    if (c > 20000 && !data.alerts.empty())
      list[n++] = 0;
    else if (c > 10000 && c <= 20000 && data.alerts.size() > 2)
      list[n++] = 2;
  }
  ApplyAlertList(list, n);
  return activeCount;
}

// --- The cursor -------------------------------------------------------------------

uint16_t CRX3D::GetTroubleTipID() {
  if (activeCount <= 0) return 0xFFFF;
  return data.alerts[active[cursor]].tip;
}

uint16_t CRX3D::GoNextError() {
  if (activeCount <= 0) return 0;
  // Wraps from the last alert to the first; GoPrevError wraps the other way.
  cursor = static_cast<int8_t>(cursor + 1 >= activeCount ? 0 : cursor + 1);
  return data.alerts[active[cursor]].tip;
}

uint16_t CRX3D::GoPrevError() {
  if (activeCount <= 0) return 0;
  cursor = static_cast<int8_t>(cursor - 1 < 0 ? activeCount - 1 : cursor - 1);
  return data.alerts[active[cursor]].tip;
}

// An empty model gives 0; a loaded one with no active alert still gives the base class's 0xFFFF.
uint16_t CRX3DErrorTable::GetTroubleTipID() {
  if (data.alerts.empty()) return 0;
  return CRX3D::GetTroubleTipID();
}

namespace {
// Checks the cursor against the array's size, not against activeCount. A cursor outside the array
// selects entry 0, and an entry the model lacks gives 0.
uint16_t TipAt(const ModelData& d, const uint16_t* active, int8_t cursor) {
  const uint16_t e = cursor >= 0 && cursor < kMaxAlerts ? active[cursor] : 0;
  return e < d.alerts.size() ? d.alerts[e].tip : 0;
}
}  // namespace

// Unlike the base version, this does not stop when no alert is active: the cursor goes to 0 and
// slot 0 is read.
uint16_t CRX3DErrorTable::GoNextError() {
  if (data.alerts.empty()) return 0;
  ++cursor;
  if (cursor >= activeCount) cursor = 0;
  return TipAt(data, active, cursor);
}

uint16_t CRX3DErrorTable::GoPrevError() {
  if (data.alerts.empty()) return 0;
  --cursor;
  if (cursor < 0) cursor = static_cast<int8_t>(activeCount > 0 ? activeCount - 1 : 0);
  return TipAt(data, active, cursor);
}

// --- Motions and cameras by id --------------------------------------------------------

uint16_t CRX3D::SetMotionID(uint16_t id) { return SetMotionIDS(&id, 1); }

uint16_t CRX3D::SetMotionIDS(const uint16_t* ids, int32_t count) {
  if (data.version != kVersion41) return kUnknownId;
  // Everything displaced is sent back before the new motions start, so an object in both sets ends
  // up moving forward. A null or empty list therefore only stops motions.
  for (int i = 0; i < drawCount; ++i)
    if (motionStep[i] > 0) SendBack(i);
  if (!ids || count <= 0) return currentMotionId;
  if (count > kMaxAlerts) count = kMaxAlerts;
  for (int32_t n = 0; n < count; ++n) {
    const auto it = std::find(data.motionIds.begin(), data.motionIds.end(), ids[n]);
    // Motions for the earlier ids have already been started when an unknown id ends the call.
    if (it == data.motionIds.end()) return kUnknownId;
    // An id's position in motionIds is also its motion record number.
    StartMotion(static_cast<uint16_t>(it - data.motionIds.begin()));
  }
  return currentMotionId;
}

uint16_t CRX3D::GetMotionID() { return data.version == kVersion41 ? currentMotionId : 0; }

uint16_t CRX3D::SetCameraID(uint16_t id) {
  if (data.version != kVersion41) return kUnknownId;
  const auto it = std::find(data.cameraIds.begin(), data.cameraIds.end(), id);
  if (it == data.cameraIds.end()) return kUnknownId;
  currentCameraId = id;
  // Without instant mode only the id is recorded here, and the view values stay as they are.
  if (Instant()) {
    // Relies on cameras having a record for each position in cameraIds.
    const CameraRecord& c = data.cameras[static_cast<size_t>(it - data.cameraIds.begin())];
    currentDistance = c.distance;
    currentAngleX = c.angleX;
    currentAngleY = c.angleY;
  }
  return id;
}

uint16_t CRX3D::GetCameraID() { return data.version == kVersion41 ? currentCameraId : 0; }

}  // namespace zv::rx3d
