// The scene: colours, highlights, the camera, the layout of the parts for
// the installed options, and drawing the draw list with OpenGL.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

#include "rx3d.h"

namespace zv::rx3d {

namespace {

// Whether a group mask given to SetHighlight/SetObjectColor matches an
// object's groups.
bool Matches(uint32_t mask, uint32_t groups) {
  // A zero mask matches nothing, so callers can pass 0 for the clear or the set half to skip it.
  if (!mask) return false;
  // With bit 0x10000000 in the mask, all of its bits must be present: 0x10000003 matches groups
  // 0x10000007 but not 0x10000001. Without it, one shared bit is enough, but objects that carry
  // 0x10000000 are left out.
  if (mask & 0x10000000u) return (groups & mask) == mask;
  return !(groups & 0x10000000u) && (groups & mask) != 0;
}

// Copies the bytes instead of casting the pointer, because one-byte opcodes leave the floats in
// the geometry stream unaligned.
float F32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

void Material(GLenum what, float r, float g, float b, float a) {
  const GLfloat v[4] = {r, g, b, a};
  glMaterialfv(GL_FRONT, what, v);
}

}  // namespace

// The low byte is red, so 0x000080 gives red 128/255 and no green or blue. Indexes outside 1 to 7
// are ignored.
void CRX3D::SetColor(uint32_t index, uint32_t colour) {
  if (index < 1 || index > 7) return;
  colours[index][0] = static_cast<float>(colour & 0xFF) / 255.0f;
  colours[index][1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  colours[index][2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  // Entry 1 is the background that the window's Render clears to; its alpha keeps the value it
  // had.
  if (index != 1) colours[index][3] = 1.0f;
}

// Marks belong to positions in the draw list, not to objects, so they only make sense for the list
// Layout last built. Clearing comes before setting: an object that matches both masks ends up
// marked.
void CRX3D::SetHighlight(uint32_t clearMask, uint32_t setMask) {
  for (int i = 0; i < drawCount; ++i) {
    const uint32_t g = data.objects[drawList[i]].groups;
    if (Matches(clearMask, g)) highlight[i] = 0;
    if (Matches(setMask, g)) highlight[i] = 1;
  }
}

// Shares the highlight array with SetHighlight. DrawEntry takes 1 as colours[2] and 3 to 7 as the
// colour of that index; other values draw the object in its own material.
void CRX3D::SetObjectColor(uint32_t clearMask, uint32_t setMask, uint16_t colour) {
  for (int i = 0; i < drawCount; ++i) {
    const uint32_t g = data.objects[drawList[i]].groups;
    if (Matches(clearMask, g)) highlight[i] = 0;
    if (Matches(setMask, g)) highlight[i] = static_cast<uint8_t>(colour);
  }
}

// Distance 0 gives control back to the current camera. A negative distance still applies the
// angles but keeps baseDistance, for example the one Layout computed.
void CRX3D::SetCamera(float distance, float angleX, float angleY) {
  if (distance == 0.0f) {
    cameraMode = 0;
    return;
  }
  cameraMode = 2;
  if (distance >= 0.0f) baseDistance = distance;
  explicitAngleX = angleX;
  explicitAngleY = angleY;
}

void CRX3D::SetDistance(float distance) { baseDistance = distance; }

// DrawScene negates the Y angle in this mode, which shows the opposite side at the same distance
// and tilt.
void CRX3D::ShowLeftSide() { cameraMode = 3; }

void CRX3D::ResetCamera() {
  currentDistance = baseDistance;
  currentAngleX = 30.0f;
  currentAngleY = -30.0f;
}

void CRX3D::SetOption(uint32_t flags) {
  viewOptions = flags;
  // Instant mode keeps only the low four flag bits and adds kResetCamera, so anything else the
  // caller passed is dropped.
  if (flags & kInstant) {
    viewOptions = (flags & 0x0F) | kResetCamera;
    ResetCamera();
  } else if (flags & kResetCamera) {
    ResetCamera();
  }
}

void CRX3D::SetupLighting() {
  // The enabled flag doubles as a "done" mark in the GL context, so the light is set up once per
  // context.
  if (glIsEnabled(GL_LIGHTING)) return;
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
  const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // A fourth component of 0 makes this a direction, not a point. GL transforms it by the
  // model-view matrix in force at this call, so it must run before DrawScene applies the camera
  // for the light to stay with the viewer.
  const GLfloat position[4] = {-1.0f, 10.0f, 50.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}

void CRX3D::Project() {
  glMatrixMode(GL_PROJECTION);
  SetupLighting();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glPolygonMode(GL_FRONT, GL_FILL);
  // gluPerspective multiplies the current matrix, so without this reset the projection would
  // compound with each frame.
  glLoadIdentity();
  // The aspect stays 1 whatever the picture's shape.
  gluPerspective(45.0, 1.0, 0.2, 5.0);
  glViewport(0, 0, width, height);
  // DrawScene relies on the model-view matrix being selected here.
  glMatrixMode(GL_MODELVIEW);
}

// Follows cursor to active entry to alert to camera and checks the index at each step. Null means
// there is no usable camera, and callers then keep their own view.
const CameraRecord* CRX3D::CurrentCamera() const {
  if (activeCount <= 0 || cursor < 0 || cursor >= activeCount) return nullptr;
  const uint16_t e = active[cursor];
  if (e >= data.alerts.size()) return nullptr;
  const uint16_t c = data.alerts[e].camera;
  return c < data.cameras.size() ? &data.cameras[c] : nullptr;
}

void CRX3D::CameraFromCurrentAlert() {
  if (const CameraRecord* c = CurrentCamera()) {
    currentDistance = c->distance;
    currentAngleX = c->angleX;
    currentAngleY = c->angleY;
  }
}

// --- Layout -----------------------------------------------------------------

void CRX3D::Append(uint16_t object) {
  // Extra objects are dropped once the list is full. The 0xFFFF end mark follows the last entry,
  // so drawList needs room for kMaxDrawList + 1 values.
  if (drawCount >= kMaxDrawList || object >= data.objects.size()) return;
  drawList[drawCount++] = object;
  drawList[drawCount] = 0xFFFF;
}

// Removes only the last entry whose groups equal the value exactly; a shared bit is not enough.
// Entry 0 is never removed.
void CRX3D::RemoveGroup(uint32_t groups) {
  for (int i = drawCount - 1; i >= 1; --i) {
    if (data.objects[drawList[i]].groups != groups) continue;
    std::memmove(drawList + i, drawList + i + 1, sizeof(uint16_t) * static_cast<size_t>(drawCount - i - 1));
    --drawCount;
    drawList[drawCount] = 0xFFFF;
    return;
  }
}

// Turns the parts into a draw list and places their objects. It reads each object's y as a height
// and overwrites it with a position, so it must run once on freshly loaded data; a second run
// would take positions for heights.
void CRX3D::Layout() {
  drawCount = 0;
  drawList[0] = 0xFFFF;
  // Running edges: D moves down and U up from the base part, A and B hold the next x on either
  // side, S7 and S8 the next y of two separate stacks, CA and CB the extents that give xCentre.
  // Each part builds on those before it, so the order of data.parts matters.
  float D = 0, U = 0, A = 0, B = 0, S7 = 0, S8 = 0, CA = 0, CB = 0;
  const uint32_t o = options;
  std::vector<ObjectRecord>& objs = data.objects;
  const auto boxOf = [&](const ObjectRecord& r) -> const float* {
    for (const ListSlot& s : data.lists)
      if (s.id == r.listId) return s.box;
    return data.lists[0].box;
  };
  for (const PartRecord& part : data.parts) {
    uint32_t m = part.optionMask;
    // Bit 0x4000 narrows the mask to the bits of 0x315: 0x4104 becomes 0x104, while 0x4008 becomes
    // 0, which means the part is always included.
    if (m & 0x4000) m &= 0x315;
    if (m && !(m & o)) continue;
    if (!part.count || part.objects[0] >= objs.size()) continue;
    const uint16_t objIndex = part.objects[0];
    ObjectRecord& obj = objs[objIndex];
    const bool hasAlt = part.count > 1 && part.objects[1] < objs.size();
    const uint16_t altIndex = hasAlt ? part.objects[1] : objIndex;
    ObjectRecord& alt = objs[altIndex];
    const float h = obj.y;
    const float* box = boxOf(obj);
    const auto addList = [&] {
      for (int k = 0; k < part.count; ++k) Append(part.objects[k]);
    };
    // Places an object below what is already there: with D at -0.10 and a height of 0.05, D and y
    // both become -0.15.
    const auto stack = [&](ObjectRecord& r) {
      D -= r.y;
      r.y = D;
    };
    const auto noteKind1 = [&] {
      if (kind1Count < 8) kind1Ids[kind1Count++] = obj.listId;
    };
    switch (part.kind) {
      // The base part sets D, A and B for the kinds that stack on or beside it, so it has to come
      // before them.
      case 0:
        obj.y = -h;
        D = -h;
        A = obj.x;
        B = -obj.x;
        obj.x = 0;
        obj.z = 0;
        if (obj.level == 1) {
          CA = box[0];
          CB = box[1];
        }
        addList();
        break;
      case 1:
        stack(obj);
        noteKind1();
        addList();
        break;
      case 2:
      case 22:
        obj.y = D;
        addList();
        break;
      // Grows upward: heights 0.05 and 0.04 are placed at y 0 and 0.05, leaving U at 0.09.
      case 4:
        obj.y = U;
        U += h;
        addList();
        break;
      // Each part starts where the last one ended: after a base with x 0.2, a width of 0.1 is
      // placed at -0.2 and moves B to -0.3.
      case 5: {
        const float w = obj.x;
        obj.x = B;
        B -= w;
        obj.y = -h;
        addList();
        break;
      }
      case 6: {
        const float w = obj.x;
        obj.x = A;
        A -= w;
        obj.y = -h;
        addList();
        break;
      }
      // Starts the S7 stack at this part's height; kind 23 parts then pile up on it. Kinds 8 and
      // 20 do the same with S8 for kinds 9 and 21.
      case 7:
        S7 = h;
        obj.y = D;
        if (obj.level == 1) CA += box[0];
        kind7Id = obj.listId;
        addList();
        break;
      case 8:
        S8 = h;
        obj.y = D;
        if (obj.level == 1) CB += box[1];
        kind8Id = obj.listId;
        addList();
        break;
      case 9:
      case 21:
        obj.y = S8;
        S8 += h;
        addList();
        break;
      case 10:
        if (o & 0x1100) {
          RemoveGroup(0x800);
          if (o & 0x100) stack(obj);
        }
        addList();
        break;
      case 11:
        // Replaces whatever was appended last, so the result depends on which part comes just
        // before this one in data.parts.
        if ((o & 0x1000) && drawCount > 0) {
          drawList[drawCount - 1] = objIndex;
          if (hasAlt) Append(altIndex);
        }
        break;
      case 12:
        if (o & 0x700000) {
          // The group goes even when neither option value below matches; then nothing takes its
          // place.
          RemoveGroup(0x80000);
          if ((o & 0x3F) == 3) {
            stack(obj);
            Append(objIndex);
          } else if ((o & 0x3F) == 15 && hasAlt) {
            stack(alt);
            Append(altIndex);
          }
        }
        break;
      case 13:
        if ((o & 0x1000) && drawCount > 0) drawList[drawCount - 1] = objIndex;
        break;
      case 14:
      case 15:
        if (!(o & 0x30C)) {
          stack(obj);
          Append(objIndex);
        }
        break;
      case 16: {
        const uint32_t n = o & 0x0F;
        if (n == 7 || n == 15) {
          stack(obj);
          Append(objIndex);
        } else if ((n == 1 || n == 3) && hasAlt) {
          stack(alt);
          Append(altIndex);
        }
        break;
      }
      case 17:
        if (o & 0x200000) break;
        if (o & 0x18000) {
          obj.z -= 0.12f;
          obj.y -= 0.07f;
        }
        addList();
        break;
      case 18:
        if (o & 0x700000) {
          RemoveGroup(0x80000);
          if ((o & 0x0F) == 1 || (o & 0x0F) == 3) {
            stack(obj);
            Append(objIndex);
          }
        }
        break;
      case 20:
        S8 = h;
        obj.y = -h;
        if (obj.level == 1) CB += box[1];
        addList();
        break;
      case 23:
        obj.y = S7;
        S7 += h;
        addList();
        break;
      case 25: {
        const uint32_t n = o & 0x0F;
        if (n == 3) {
          const uint32_t f = o & 0xF00;
          // Compares the whole 0xF00 field, not single bits: 0x100 and 0x300 block the part, 0x500
          // does not.
          if (f != 0x100 && f != 0x300 && f != 0x900) {
            stack(obj);
            Append(objIndex);
          }
        } else if (n == 1 && hasAlt) {
          stack(alt);
          Append(altIndex);
        }
        break;
      }
      default:
        addList();
        break;
    }
  }
  // Raises the top if the S8 stack is taller than the main one: with D -0.4, U 0.1 and S8 0.6, U
  // becomes 0.2.
  if (S8 > U - D) U = D + S8;
  // Centres the device on y 0; the example's -0.4 to 0.2 becomes -0.3 to 0.3. Only level 1 moves,
  // since deeper levels are drawn inside their parent's matrix and follow it.
  for (ObjectRecord& r : objs)
    if (r.level == 1) r.y += -(D + U) / 2.0f;
  xCentre = (CA + CB) / 2.0f;
  // Taller devices are viewed from further away: D -0.4 and U 0.2 give 0.6 + 0.5 * 1.4 = 1.3.
  baseDistance = 0.6f - (D - U / 2.0f) * 1.4f;
}

// --- Drawing -----------------------------------------------------------------

bool CRX3D::ModelColour(float green, float out[4]) const {
  // The negated test also rejects NaN. Both limits must hold before the cast, because converting
  // an out-of-range float to an integer is undefined.
  if (!(green >= 0.0f) || green > 65535.0f) return false;
  const size_t index = static_cast<size_t>(colourBase) + static_cast<size_t>(green);
  if (index >= data.colours.size()) return false;
  const ColourRecord& c = data.colours[index];
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
  return true;
}

// Runs a byte stream of opcodes, each followed by a payload of fixed size, until opcode 1 or 13 or
// the end of the data. Unknown opcodes count as having no payload.
void CRX3D::Interpret(const std::vector<uint8_t>& g, size_t at, bool coloured) {
  bool inPrimitive = false;
  while (at < g.size()) {
    const uint8_t op = g[at++];
    if (op == 1 || op == 13) break;
    size_t n = 0;
    switch (op) {
      case 0: n = 2; break;
      case 2: n = 4; break;
      case 4: case 5: case 6: case 8: n = 12; break;
      case 9: n = 48; break;
      default: break;
    }
    // Stops at a payload cut short by the end of the data, before anything reads it.
    if (n > g.size() - at) break;
    const uint8_t* p = g.data() + at;
    at += n;
    switch (op) {
      case 2: {
        uint32_t type;
        std::memcpy(&type, p, 4);
        // glBegin calls must not nest, so a second start inside an open primitive is ignored.
        if (type <= GL_POLYGON && !inPrimitive) {
          glBegin(type);
          inPrimitive = true;
        }
        break;
      }
      case 3:
        if (inPrimitive) glEnd();
        inPrimitive = false;
        break;
      case 4:
        glNormal3f(F32(p), F32(p + 4), F32(p + 8));
        break;
      case 5:
        glVertex3f(F32(p), F32(p + 4), F32(p + 8));
        break;
      case 6: {
        Material(GL_AMBIENT, 0.2f, 0.2f, 0.2f, 1.0f);
        Material(GL_SPECULAR, 0, 0, 0, 1.0f);
        Material(GL_EMISSION, 0, 0, 0, 1.0f);
        const float r = F32(p);
        float c[4];
        // A first value above 1 is no red level but marks a palette reference: 2.0 followed by 3.0
        // means entry colourBase + 3. It is skipped for a coloured object so that its highlight
        // stays.
        if (r <= 1.0f)
          Material(GL_DIFFUSE, r, F32(p + 4), F32(p + 8), 1.0f);
        else if (!coloured && ModelColour(F32(p + 4), c))
          glMaterialfv(GL_FRONT, GL_DIFFUSE, c);
        break;
      }
      case 9:
        Material(GL_AMBIENT, 0.2f, 0.2f, 0.2f, 1.0f);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, reinterpret_cast<const GLfloat*>(p));
        glMaterialfv(GL_FRONT, GL_SPECULAR, reinterpret_cast<const GLfloat*>(p + 16));
        glMaterialfv(GL_FRONT, GL_EMISSION, reinterpret_cast<const GLfloat*>(p + 32));
        break;
      default:
        break;
    }
  }
  // Closes a primitive the stream left open, as most GL calls are invalid before glEnd.
  if (inPrimitive) glEnd();
}

void CRX3D::DrawList(uint16_t id, bool coloured) {
  for (const ListSlot& s : data.lists) {
    if (s.id == id) {
      Interpret(data.geometry, s.start, coloured);
      return;
    }
  }
  // The marker comes from the extra geometry only if the loaded data has no list with that id.
  if (id == kMarkerList && extraGeometry) Interpret(*extraGeometry, 0, coloured);
}

// Draws one entry with its children and also advances its motion by one step, so motion speed
// depends on how often the scene is drawn.
void CRX3D::DrawEntry(int i) {
  const ObjectRecord& obj = data.objects[drawList[i]];
  glPushMatrix();
  glTranslatef(obj.x, obj.y, obj.z);
  const int8_t d = motionState[i];
  // State 1 counts up and -1 counts down. At 30 the state becomes 2, which holds the end position;
  // below 0 it becomes 0, at rest.
  int step = motionStep[i] + d;
  bool applied;
  if (step >= 30) {
    motionState[i] = 2;
    step = 30;
    applied = true;
  } else if (step < 0) {
    motionState[i] = 0;
    step = 0;
    applied = false;
  } else {
    applied = d != 0;
  }
  motionStep[i] = static_cast<int8_t>(step);
  const MotionRecord* motion = motionIndex[i] < data.motions.size() ? &data.motions[motionIndex[i]] : nullptr;
  if (applied && motion) {
    // Step 15 gives t 0.5, so a 90 degree motion stands at 45. Slide and turn both use x, y and z,
    // as an offset and as an axis.
    const float t = static_cast<float>(step) / 30.0f;
    if (motion->flags & 0x01) glTranslatef(motion->x * t, motion->y * t, motion->z * t);
    if (motion->flags & 0x02) glRotatef(motion->angle * t, motion->x, motion->y, motion->z);
  }
  drawn |= uint64_t{1} << i;
  // Later entries with a higher level are children, up to the first that is not. They are drawn
  // before the matrix is popped and so move with this object. For levels 1, 2, 3, 2 the first
  // entry draws the second and fourth, and the second draws the third.
  for (int j = i + 1; j < drawCount; ++j) {
    if (data.objects[drawList[j]].level <= obj.level) break;
    if (!(drawn & (uint64_t{1} << j))) DrawEntry(j);
  }
  // Children change the GL material, so this object's own is set after they are drawn.
  Material(GL_AMBIENT, 0.2f, 0.2f, 0.2f, 1.0f);
  Material(GL_SPECULAR, 0, 0, 0, 1.0f);
  bool coloured = true;
  const float* c = nullptr;
  // The motion colour wins over a highlight while the object moves out, and once it is fully out.
  if (applied && motion && (motion->flags & 0x04) && (motionState[i] == 1 || motionState[i] == 2))
    c = colours[3];
  else if (highlight[i] >= 3 && highlight[i] <= 7)
    c = colours[highlight[i]];
  else if (highlight[i] == 1)
    c = colours[2];
  if (c) {
    glMaterialfv(GL_FRONT, GL_DIFFUSE, c);
  } else {
    coloured = false;
    const MaterialEntry* m = nullptr;
    for (const MaterialEntry& e : data.materials)
      if (e.listId == obj.listId) {
        m = &e;
        break;
      }
    float mc[4];
    if (!m)
      Material(GL_DIFFUSE, 1.0f, 0.95f, 0.95f, 1.0f);
    else if (m->r <= 1.0f)
      Material(GL_DIFFUSE, m->r, m->g, m->b, 1.0f);
    else if (m->r <= 2.0f && ModelColour(m->g, mc))
      glMaterialfv(GL_FRONT, GL_DIFFUSE, mc);
  }
  DrawList(obj.listId, coloured);
  glPopMatrix();
}

void CRX3D::DrawScene() {
  if (data.objects.empty() || data.geometry.size() <= 1) return;
  // Cleared for each frame; the loop below uses it to skip entries already drawn as children.
  drawn = 0;
  glPushMatrix();
  if (cameraMode == 2) {
    glTranslatef(0, 0, -baseDistance);
    glRotatef(explicitAngleX, 1, 0, 0);
    glRotatef(explicitAngleY, 0, 1, 0);
  } else {
    glTranslatef(0, 0, -currentDistance);
    glRotatef(currentAngleX, 1, 0, 0);
    glRotatef(cameraMode == 3 ? -currentAngleY : currentAngleY, 0, 1, 0);
  }
  glPushMatrix();
  // GL applies the last transform first: vertices are centred, then turned, then pushed away from
  // the eye.
  glTranslatef(-xCentre, 0, 0);
  for (int i = 0; i < drawCount; ++i)
    if (!(drawn & (uint64_t{1} << i))) DrawEntry(i);
  // A camera at exactly 0, 0, 0 has no marker.
  if (const CameraRecord* cam = CurrentCamera(); cam && (cam->x != 0 || cam->y != 0 || cam->z != 0)) {
    glPushMatrix();
    glTranslatef(cam->x, cam->y, cam->z);
    DrawList(kMarkerList, false);
    glPopMatrix();
  }
  glPopMatrix();
  glPopMatrix();
}

}  // namespace zv::rx3d
