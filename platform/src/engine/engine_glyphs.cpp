// Glyph services of the engine stand-in for strings whose positions the
// caller made: the enumeration hands out the string's own array in one run;
// fonts made by zv::engine::MakeFont have no glyph data.
#include <map>
#include <mutex>

#include "platform/winddi.h"

namespace {

std::mutex g_enumLock;
std::map<const STROBJ*, bool> g_enumDone;  // strings whose run was handed out

}  // namespace

ULONG FONTOBJ_cGetGlyphs(FONTOBJ*, ULONG, ULONG, HGLYPH*, PVOID* ppvGlyph) {
  if (ppvGlyph) *ppvGlyph = nullptr;
  return 0;
}

void STROBJ_vEnumStart(STROBJ* pstro) {
  if (!pstro) return;
  std::lock_guard<std::mutex> lock(g_enumLock);
  g_enumDone[pstro] = false;
}

BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  if (pc) *pc = 0;
  if (ppgpos) *ppgpos = nullptr;
  if (!pstro || !pstro->pgp) return FALSE;
  std::lock_guard<std::mutex> lock(g_enumLock);
  bool& bDone = g_enumDone[pstro];
  if (bDone) return FALSE;
  bDone = true;
  if (pc) *pc = pstro->cGlyphs;
  if (ppgpos) *ppgpos = pstro->pgp;
  return FALSE;
}
