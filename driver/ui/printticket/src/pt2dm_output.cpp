// PrintTicket readers of the output bin and of stapling. Stapling depends on
// the tray the sheets go to, so the staple reader applies the ticket's output
// bin itself when no output-bin Feature has been applied yet.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "framework/dm_constraint.h"
#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data_api.h"
#include "pt2dm.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using namespace pt2dm;
using zv::com::ComPtr;

namespace {

// One row ties a private option name to a bin id and, for mail boxes, a tray. Several names may
// share an id: "DestMailbox2FD3" gives id 62 with tray 2, while "DestMailbox2FD" gives id 62 with
// tray 0. ReadOutputBin compares names exactly, case included.
struct BinName {
  const char16_t* name;
  // Compared with the word at offset 14 of an output-bin record. It is not the record's index,
  // which is what wOutputBin stores.
  WORD id;
  // Signed because 0 is a real tray. The reader tests for >= 0 before merging, since -1 cast to
  // WORD would fill the whole field.
  int8_t mailbox;  // the mail-box tray number, -1 for other bins
};

// The bin ids of the driver's output-bin options. "DestSubMultiFInisherFU2"
// is the vocabulary's spelling.
const BinName kBins[] = {
    {u"DestPrinterDefault", 0, -1},      {u"DestTopTray", 1, -1},
    {u"DestSideTray", 2, -1},            {u"DestSideTrayFD", 22, -1},
    {u"DestRearTray", 3, -1},            {u"DestMailbox", 18, -1},
    {u"DestBulkTray", 19, -1},           {u"DestBulkTrayRk27", 47, -1},
    {u"DestBulkTrayFU", 23, -1},         {u"DestDocumentFinisher", 6, -1},
    {u"DestFaceDownTracker", 7, -1},     {u"DestOffsetStacker", 9, -1},
    {u"DestBulkStacker", 10, -1},        {u"DestBookletStitcher2FU", 24, -1},
    {u"DestFinisherQn48FD", 63, -1},     {u"DestBookletStitcher2FD", 25, -1},
    {u"DestMainTray", 16, -1},           {u"DestSubTray", 17, -1},
    {u"DestSubTrayFD", 72, -1},          {u"DestSubTray2FU", 70, -1},
    {u"DestSubTray2FD", 71, -1},         {u"DestFinisher", 4, -1},
    {u"DestMailboxFD", 27, -1},          {u"DestMailboxFU", 26, -1},
    {u"DestInnerTray", 20, -1},          {u"DestJobSeparator", 21, -1},
    {u"DestSideTray2FU", 45, -1},        {u"DestSideTray2FD", 46, -1},
    {u"DestSimpleFinisherFU", 32, -1},   {u"DestSimpleFinisherFD", 33, -1},
    {u"DestMainMultiFinisherFU", 28, -1}, {u"DestMainMultiFinisherFD", 29, -1},
    {u"DestSubMultiFinisherFU", 30, -1}, {u"DestSubMultiFinisherFD", 31, -1},
    {u"DestMultiTray1FU", 35, -1},       {u"DestMultiTray2FU", 36, -1},
    {u"DestMultiTray3FU", 37, -1},       {u"DestMultiTray4FU", 38, -1},
    {u"DestMultiTray5FU", 39, -1},       {u"DestMultiTray1FD", 40, -1},
    {u"DestMultiTray2FD", 41, -1},       {u"DestMultiTray3FD", 42, -1},
    {u"DestMultiTray4FD", 43, -1},       {u"DestMultiTray5FD", 44, -1},
    {u"DestMainMultiFinisherFD2", 59, -1}, {u"DestSimpleFinisherFD2", 60, -1},
    {u"DestSubMultiFInisherFU2", 48, -1}, {u"DestMultiTray1FU2", 49, -1},
    {u"DestMultiTray2FU2", 50, -1},      {u"DestMultiTray3FU2", 51, -1},
    {u"DestMultiTray4FU2", 52, -1},      {u"DestMultiTray5FU2", 53, -1},
    {u"DestMultiTray1FD2", 54, -1},      {u"DestMultiTray2FD2", 55, -1},
    {u"DestMultiTray3FD2", 56, -1},      {u"DestMultiTray4FD2", 57, -1},
    {u"DestMultiTray5FD2", 58, -1},      {u"DestMultiTray1FD3", 64, -1},
    {u"DestMultiTray2FD3", 65, -1},      {u"DestMultiTray3FD3", 66, -1},
    {u"DestMultiTray4FD3", 67, -1},      {u"DestMultiTray5FD3", 68, -1},
    {u"DestMailbox2FD", 62, 0},          {u"DestMailbox2FD2", 62, 1},
    {u"DestMailbox2FD3", 62, 2},         {u"DestMailbox2FD4", 62, 3},
    {u"DestMailbox2FD5", 62, 4},         {u"DestMailbox2FD6", 62, 5},
    {u"DestMailbox2FD7", 62, 6},         {u"DestMailbox2FU", 61, 0},
    {u"DestMailbox2FU2", 61, 1},         {u"DestMailbox2FU3", 61, 2},
    {u"DestMailbox2FU4", 61, 3},         {u"DestMailbox2FU5", 61, 4},
    {u"DestMailbox2FU6", 61, 5},         {u"DestMailbox2FU7", 61, 6},
    {u"DestFoldingTrayTamrel", 34, -1},  {u"DestFoldingTray", 69, -1},
    {u"DestJobSeparator2FD", 73, -1},    {u"DestFinisherTopFD", 74, -1},
    {u"DestUpperLeftFD", 75, -1},
};

// How an output-bin record is chosen.
enum class BinKind : uint8_t { ById, None, Finisher, Sorter, MailBox, Nothing };

// Each record fits exactly one of the four kinds, tested by rank: a mail box outweighs a sorter,
// and a sorter outweighs a finisher. A record with finisher 3, sorter 1 and mailbox 0 is therefore
// a Sorter and not a Finisher. ById and Nothing match no record here.
bool MatchesKind(const ModelDataRecord* p, BinKind kind) {
  const WORD finisher = ReadMDField<WORD>(p, 16);
  const BYTE sorter = ReadMDField<BYTE>(p, 20);
  const WORD mailbox = ReadMDField<WORD>(p, 22);
  switch (kind) {
    case BinKind::None:
      return finisher == 0 && sorter == 0 && mailbox == 0;
    case BinKind::Finisher:
      return finisher != 0 && sorter == 0 && mailbox == 0;
    case BinKind::Sorter:
      return sorter != 0 && mailbox == 0;
    case BinKind::MailBox:
      return mailbox != 0;
    default:
      return false;
  }
}

// The Print Schema writes bin types as qualified names; the local part
// decides.
std::u16string_view LocalPart(std::u16string_view text) {
  // "psk:Finisher" gives "Finisher", and text without a colon is returned whole. The result is a
  // view into the caller's buffer, so that buffer must outlive it.
  const size_t colon = text.rfind(u':');
  return colon == std::u16string_view::npos ? text : text.substr(colon + 1);
}

// Both flags sit in the high byte of wStaple; the low byte holds the staple position.
constexpr WORD kStapleOn = 0x200, kStapleAvailable = 0x100, kStapleBits = kStapleOn | kStapleAvailable;

// Replaces the low byte only, so the flags survive and may be set before or after it: 0x0205 with
// position 3 becomes 0x0203.
void SetStaplePosition(PDMAIN* m, BYTE position) {
  m->Staple.wStaple = static_cast<WORD>((m->Staple.wStaple & 0xFF00u) | position);
}

// The finisher kind of the installed device options (the last match wins).
int FinisherKind(CApiPrinterData* pd, const ModelDataRecord* pHeader) {
  // Answers 0 when no installed code is known here. Only code 21 depends on the model: it gives 3
  // for the listed class and family pairs and 2 otherwise. Codes 31 then 21 end as 2 or 3, never
  // 1.
  const DWORD cls = DeviceClass(pHeader), family = ModelFamily(pHeader);
  static const DWORD kClass3[] = {34, 51, 52, 61, 62, 63, 64, 65};
  int kind = 0;
  for (WORD code : InstalledOptionCodes(pd)) {
    if (code == 31)
      kind = 1;
    else if (code == 13 || code == 24 || code == 35 || code == 42)
      kind = 3;
    else if (code == 21)
      kind = ((cls == 2 && (family == 94 || family == 95)) || (cls == 3 && OneOf(family, kClass3))) ? 3 : 2;
  }
  return kind;
}

}  // namespace

// Works in two steps: the option is first reduced to a bin id or a kind, then the model's
// output-bin records are searched and the index of the match goes into wOutputBin. When no enabled
// record matches, wOutputBin keeps its earlier value.
HRESULT IZvPT2DM::ReadOutputBin(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  ComPtr<IXMLDOMElement> option;
  HRESULT hr = pXml->GetOption(pElement, &option, 0);
  if (hr != S_OK) return hr;
  if (!option) return hr;

  // These defaults also serve as the fallback: a private name absent from kBins, or a BinType that
  // cannot be read, leaves the search looking for id 0, the id of "DestPrinterDefault".
  BinKind kind = BinKind::ById;
  WORD binId = 0;
  WCHAR text[32];
  HRESULT hrValue = ReadScoredText(*this, pXml, option.Get(), u"BinValue", text, 32);
  if (hrValue != S_OK) {
    // The capabilities carry each bin's code as a private BinValue.
    ComPtr<IXMLDOMElement> prop;
    if (pXml->FindScoredProperty(option.Get(), pt::kPriv, u"BinValue", &prop) == S_OK && prop)
      hrValue = ReadValueText(pXml, prop.Get(), text, 32);
  }
  // A numeric BinValue outranks the option's name and type. This path leaves wMailbox alone; only
  // a private name carries a tray number.
  if (hrValue == S_OK) {
    double v = 0;
    // A bin number outside the id's range is not read.
    if (!ParseReal(text, &v) || !TruncateTo(v, &binId)) return S_OK;
  } else {
    FirstOption opt;
    hr = ReadFirstOption(pXml, pElement, &opt);
    if (hr != S_OK) return hr;
    if (opt.where == Where::Private) {
      for (const BinName& row : kBins) {
        if (opt.name != row.name) continue;
        // The top four bits of wMailbox are kept and the low twelve replaced: 0x1005 with
        // "DestMailbox2FD3" becomes 0x1002.
        binId = row.id;
        if (row.mailbox >= 0)
          m->wMailbox = static_cast<WORD>((m->wMailbox & 0xF000u) | static_cast<WORD>(row.mailbox));
        break;
      }
    } else {
      hr = ReadScoredText(*this, pXml, option.Get(), u"BinType", text, 32);
      if (hr == S_OK) {
        // The view points into text, which now holds the BinType. A type that is none of the four
        // becomes Nothing, which skips the record search and leaves the bin as it was.
        const std::u16string_view type = LocalPart(text);
        if (type == u"None")
          kind = BinKind::None;
        else if (type == u"Finisher")
          kind = BinKind::Finisher;
        else if (type == u"MailBox")
          kind = BinKind::MailBox;
        else if (type == u"Sorter")
          kind = BinKind::Sorter;
        else
          kind = BinKind::Nothing;
      }
    }
  }

  CApiPrinterData* pd = PrinterData();
  if (!pd || !pd->GetMDRecord(MD_SECTION_OUTPUT_BIN, 0)) {
    m->wOutputBin = 0;
    return S_FALSE;
  }
  DWORD mask = 0;
  {
    // The common data is needed only to copy out the mask of enabled bins, so it lives in its own
    // block. Bit i of the mask belongs to output-bin record i.
    CPrinterCommonData common(pd);
    mask = ReadMDField<DWORD>(common.GetCurrentEntryCode(), 20);
  }
  // The mask moves one bit per record, so bit 0 always speaks for record i. With mask 0b100 and id
  // 62 at records 0 and 2, record 0 is passed over and wOutputBin becomes 2. Records from 32 on
  // count as disabled, the mask having run out.
  for (WORD i = 0; kind != BinKind::Nothing; ++i) {
    const ModelDataRecord* p = pd->GetMDRecord(MD_SECTION_OUTPUT_BIN, i);
    if (!p) break;
    const bool enabled = (mask & 1u) != 0;
    if (kind == BinKind::ById) {
      if (ReadMDField<WORD>(p, 14) == binId) {
        if (enabled) {
          m->wOutputBin = i;
          break;
        }
        // An empty mask means no later record can be enabled either, so the search ends. Otherwise
        // a later record with the same id may still qualify.
        if (mask == 0) break;
      }
    } else if (enabled && MatchesKind(p, kind)) {
      m->wOutputBin = i;
      break;
    }
    // Every pass that goes on must reach this shift; a continue placed above it would pair records
    // with the wrong bits.
    mask >>= 1;
    // Without this stop the WORD index would wrap from 0xFFFF to 0 and begin again.
    if (i == 0xFFFF) break;
  }
  return hr;
}

// Applies the ticket's output bin before stapling when no output-bin
// Feature has been applied yet: the narrowest scope the ticket holds, by
// the ranked rule.
static void ApplyTicketOutputBin(IZvPT2DM& conv, ZvPTXMLHandler* pXml, DEVMODEW* pDevMode) {
  // Ordered from narrowest to widest, and the second loop relies on it by taking the first Feature
  // it finds.
  static const struct {
    const char16_t* name;
    uint8_t scope;
  } kNames[] = {{u"PageOutputBin", 4}, {u"DocumentOutputBin", 2}, {u"JobOutputBin", 1}};
  // All three names are tested before any is applied. Otherwise a page Feature could be applied
  // here after a job Feature had already been read.
  for (const auto& n : kNames)
    if (conv.IsNameRead(false, pt::Ns::Keywords, n.name)) return;
  for (const auto& n : kNames) {
    ComPtr<IXMLDOMElement> feature;
    if (FindTopFeature(pXml, pt::Ns::Keywords, n.name, &feature) != S_OK || !feature) continue;
    // Only a strictly higher rank is applied: a document Feature (2) is refused when the recorded
    // scope is already 2. The reader's status is dropped, so a failing bin does not stop stapling.
    if (n.scope > conv.ScopeByte(IZvPT2DM::kScopeOutputBin)) {
      conv.SetScopeByte(IZvPT2DM::kScopeOutputBin, n.scope);
      conv.ReadOutputBin(pXml, feature.Get(), pDevMode);
    }
    // Marked even when its rank was refused, so a later staple Feature returns at the first loop.
    // Names not found stay unmarked.
    conv.MarkNameRead(false, pt::Ns::Keywords, n.name);
    return;
  }
}

// Turns stapling off first and on again only for an option name it knows, so any other name ends
// with both flags clear. The low byte then still holds the old position.
HRESULT IZvPT2DM::ReadStaple(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  CDMConstraint* pCheck = EnsureConstraint();
  if (!pCheck) return E_OUTOFMEMORY;
  if (!pCheck->HasStapleFinisher()) {
    m->Staple.wStaple = static_cast<WORD>(m->Staple.wStaple & ~kStapleBits);
    return S_OK;
  }
  FirstOption opt;
  HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  // Cleared before the status is tested, so a failed read or a Feature without an option also
  // leaves stapling off.
  m->Staple.wStaple = static_cast<WORD>(m->Staple.wStaple & ~kStapleBits);
  if (hr != S_OK || !opt.option) return hr;

  CApiPrinterData* pd = PrinterData();
  const ModelDataRecord* pHeader = ModelHeader();
  const std::u16string_view name(opt.name);
  auto on = [&] { m->Staple.wStaple = static_cast<WORD>(m->Staple.wStaple | kStapleOn); };

  if (opt.where == Where::Private) {
    if (name == u"StapleDual") {
      on();
      ApplyTicketOutputBin(*this, pXml, pDevMode);
      SetStaplePosition(m, 3);
    }
  } else if (opt.where == Where::Keywords) {
    const bool dualLeft = name == u"StapleDualLeft", dualRight = name == u"StapleDualRight",
               dualTop = name == u"StapleDualTop", dualBottom = name == u"StapleDualBottom";
    const bool topLeft = name == u"StapleTopLeft", bottomLeft = name == u"StapleBottomLeft",
               topRight = name == u"StapleTopRight", bottomRight = name == u"StapleBottomRight";
    if (name == u"SaddleStitch") {
      on();
      SetStaplePosition(m, 1);
    } else if (dualLeft || dualRight || dualTop || dualBottom) {
      on();
      // Must run before the lookup below, which finds the finisher through wOutputBin; a stale bin
      // would give the wrong finisher record and so the wrong position.
      ApplyTicketOutputBin(*this, pXml, pDevMode);
      BYTE position = 3;
      if (!dualBottom && pd) {
        const ModelDataRecord* pBin = pd->GetMDRecord(MD_SECTION_OUTPUT_BIN, m->wOutputBin);
        const ModelDataRecord* pFinisher =
            pBin ? pd->GetMDRecord(MD_SECTION_FINISHER, ReadMDField<WORD>(pBin, 16)) : nullptr;
        const WORD unit = ::ModelHeader(pHeader).ModelClass();
        // Positions 5, 6 and 7 need all of these conditions; otherwise every dual option shares 3.
        // "StapleDualRight" gives 6 on class 5 with byte 30 nonzero, but 3 on class 2. Bottom
        // never gets here, so 7 means top.
        if (pFinisher && HeaderHas(pHeader, mh::kStapleCount) && ReadMDField<BYTE>(pFinisher, 30) != 0 &&
            (unit == 3 || unit == 5))
          position = dualLeft ? 5 : dualRight ? 6 : 7;
      }
      SetStaplePosition(m, position);
    } else if (topLeft || bottomLeft || topRight || bottomRight) {
      on();
      // The binding comes before the feeding edge and current position are read below, so they are
      // taken as it leaves them. The scope closes only on S_OK; after another status the next
      // corner option tries again.
      if (ScopeByte(kScopeBinding) != kScopeClosed) {
        ComPtr<IXMLDOMElement> binding;
        if ((FindTopFeature(pXml, pt::Ns::Keywords, u"DocumentBinding", &binding) == S_OK && binding) ||
            (FindTopFeature(pXml, pt::Ns::Keywords, u"JobBindAllDocuments", &binding) == S_OK && binding)) {
          if (ReadBinding(pXml, binding.Get(), pDevMode) == S_OK) SetScopeByte(kScopeBinding, kScopeClosed);
        }
      }
      const int kind = FinisherKind(pd, pHeader);
      const BYTE current = static_cast<BYTE>(m->Staple.wStaple & 0xFFu);
      // Top left keeps the DEVMODE's position; a DEVMODE that holds none
      // the ticket writer can name (0 when it never stapled) gets 2, the
      // position the writer names StapleTopLeft: stapling on at no
      // position would be written back as no stapling.
      BYTE position = (current >= 1 && current <= 9) ? current : 2;
      const WORD edge = m->wFeedingEdge;
      if (!topLeft) {
        // Without feeding-edge data, bottom left gets 2 and both right corners get 4.
        if (!HeaderHas(pHeader, mh::kFeedingEdge) || !Has(edge, 9)) {
          position = bottomLeft ? 2 : 4;
        } else {
          // Edge 0x0601 has bit 9 set and splits into L = 1 and B = 1, which counts as a corner
          // for the right-hand options. When L is 4, F takes its place for B = 1 and G for B = 2.
          const DWORD L = edge & 0xFFu, B = BitsOf(edge, 10, 2), F = BitsOf(edge, 12, 2), G = BitsOf(edge, 14, 2);
          if (topRight || bottomRight) {
            const bool corner = (L == 1 && B == 1) || (L == 3 && B == 2) || (L == 4 && F == 1 && B == 1) ||
                                (L == 4 && G == 3 && B == 2);
            // In the corner case kinds 0 and 3 go by the current position: 4 becomes 2, 9 becomes
            // 4, and any other keeps the starting value set above.
            if (topRight) {
              if (!corner)
                position = (kind != 0 && current == 8) ? 2 : 4;
              else if (kind == 1 || kind == 2)
                position = 2;
              else if (current == 4)
                position = 2;
              else if (current == 9)
                position = 4;
            } else {
              if (!corner || (kind != 1 && kind != 2))
                position = 4;
              else
                position = (pd && pd->CheckModelCapability()) ? 4 : 2;
            }
          } else {
            const bool corner = (L == 0 && B == 1) || (L == 2 && B == 2) || (L == 4 && F == 0 && B == 1) ||
                                (L == 4 && G == 2 && B == 2);
            // Kind 3 always moves to 4, kinds 0 and 1 stay at 2, and only kind 2 asks the printer
            // data, with 2 as the answer when there is none.
            if (!corner)
              position = 2;
            else if (kind == 3)
              position = 4;
            else if (kind != 2)
              position = 2;
            else
              position = (pd && pd->CheckModelCapability()) ? 4 : 2;
          }
        }
      }
      SetStaplePosition(m, position);
    }
  }
  // The second flag follows the first in one place for all branches: "SaddleStitch" on 0x0005
  // gives 0x0201 and then 0x0301.
  if (m->Staple.wStaple & kStapleOn) m->Staple.wStaple = static_cast<WORD>(m->Staple.wStaple | kStapleAvailable);
  return hr;
}
