/*
 * Stores the sheet as a binary file and reads it back. A file is a header followed, for each
 * object, by a 16-bit kind and the record that the kind's own Write and Read handle, with picture
 * or text bytes after the record. Load applies the header first, because the objects are read at
 * the scale it leads to, then creates each object from its kind and lets it read itself. Probe
 * stops after checking and applying the header, and Save writes a temporary file that replaces the
 * target at the end. Frames are stored mirrored for right-to-left documents and mirrored back on
 * reading.
 */
#include "imageedit/mie_file.h"

#include <cstring>
#include <string>

#include "imageedit/objects.h"
#include "imageedit/sheet.h"
#include "imageedit/zoom.h"
#include "platform/errors.h"
#include "platform/message_text.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"

namespace {

constexpr char kSignature[] = "VQIEDIT";
constexpr char kOldSignature[] = "WLBXCPEDIT";

// Compares just the characters of the signature, without its terminating zero, so whatever follows
// in the header field is ignored.
bool IsSigned(const MieFileHeader& h, const char* signature) {
  return std::memcmp(h.Signature, signature, std::strlen(signature)) == 0;
}

// The version field is four characters with no terminator, hence the fixed length.
bool IsVersion(const MieFileHeader& h, const char* version) { return std::memcmp(h.Version, version, 4) == 0; }

// A short write counts as failure. The comparison with the full size also fails a size that does
// not fit into a DWORD, since the cast would have cut it.
bool WriteAll(HANDLE file, const void* bytes, size_t size) {
  if (size == 0) return true;
  DWORD written = 0;
  return WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

// At the end of a file ReadFile succeeds with fewer bytes, so the count has to be compared to
// notice a truncated record.
bool ReadAll(HANDLE file, void* bytes, size_t size) {
  if (size == 0) return true;
  DWORD got = 0;
  return ReadFile(file, bytes, static_cast<DWORD>(size), &got, nullptr) && got == size;
}

// Bytes between the file position and its end (0 when unknown).
uint64_t BytesLeft(HANDLE file) {
  LARGE_INTEGER size{}, position{}, zero{};
  // Moving by zero from the current position reports the position without changing it, so a
  // following read goes on where it was.
  if (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, zero, &position, FILE_CURRENT)) return 0;
  return size.QuadPart > position.QuadPart ? static_cast<uint64_t>(size.QuadPart - position.QuadPart) : 0;
}

// A frame as stored: mirrored for a right-to-left document, truncated.
CPEFrame StoredFrame(const CCPEObject& object) {
  // Works on a copy: saving must not mirror the object that is still on the sheet.
  CPEObjProps props = object.Props;
  if (object.Document && object.Document->RightToLeft) CCPEObject::Mirror(&props, object.Document->PageWidth);
  return props.Frame;
}

// The size is that of the whole record, including any bytes the caller writes after it. Style
// values are narrowed to one byte each.
void FillPrefix(const CCPEObject& object, uint32_t size, MieRecordPrefix* prefix) {
  const CPEFrame f = StoredFrame(object);
  prefix->Size = size;
  prefix->BorderOn = static_cast<uint8_t>(object.Props.BorderOn);
  prefix->LineStyle = static_cast<uint8_t>(object.Props.LineStyle);
  prefix->LineWidth = static_cast<uint8_t>(object.Props.LineWidth);
  prefix->LineColour = static_cast<uint8_t>(object.Props.LineColour);
  prefix->Left = static_cast<int32_t>(f.Left);
  prefix->Top = static_cast<int32_t>(f.Top);
  prefix->Right = static_cast<int32_t>(f.Right);
  prefix->Bottom = static_cast<int32_t>(f.Bottom);
  prefix->FillPattern = static_cast<uint8_t>(object.Props.FillPattern);
}

// Style bytes, frame, fill and (after the kind's own fields, by the caller)
// the mirror mapping.
void ReadPrefix(CCPEObject* object, const MieRecordPrefix& prefix) {
  CPEObjProps& p = object->Props;
  p.BorderOn = prefix.BorderOn ? 1 : 0;
  p.LineStyle = prefix.LineStyle;
  p.LineWidth = prefix.LineWidth;
  p.LineColour = prefix.LineColour;
  p.Frame.SetRect(RECT{prefix.Left, prefix.Top, prefix.Right, prefix.Bottom});
  p.FillPattern = prefix.FillPattern;
  // Whether the fill is on is not stored; it follows from the pattern.
  p.FillOn = prefix.FillPattern != kFillNone ? 1 : 0;
}

// Needs Props.Kind to be set already, since Mirror treats lines and boxes differently. On a page
// 1000 wide, a stored frame of 700 to 900 comes back as 100 to 300. The older layout has no usable
// angle and gets 0.
void FinishFrame(CCPEObject* object, bool newLayout, uint16_t rotation) {
  if (object->Document && object->Document->RightToLeft) {
    CCPEObject::Mirror(&object->Props, object->Document->PageWidth);
  }
  object->Props.Frame.SetAngle(newLayout ? rotation : 0);
}

// Packs three flags into one byte, which ReadTextFields unpacks: bold and underline without italic
// give 1 + 4 = 5.
uint8_t StyleBits(const CPEObjProps& p) {
  return static_cast<uint8_t>((p.Bold ? 1 : 0) | (p.Italic ? 2 : 0) | (p.Underline ? 4 : 0));
}

void ReadTextFields(CPEObjProps* p, const char (&face)[128], uint8_t style, uint8_t size, uint8_t colour,
                    uint8_t option, uint8_t alignment) {
  std::memcpy(p->FaceName, face, sizeof(p->FaceName));
  // The stored name may fill the whole field, so the end is forced to zero before anything uses it
  // as a string.
  p->FaceName[sizeof(p->FaceName) - 1] = 0;
  p->Bold = style & 1;
  p->Italic = (style >> 1) & 1;
  p->Underline = (style >> 2) & 1;
  p->FontSize = size;
  p->TextColour = colour;
  p->TextOption = option;
  p->Alignment = alignment;
}

void WriteTextFields(const CPEObjProps& p, char (&face)[128], uint8_t* style, uint8_t* size, uint8_t* colour,
                     uint8_t* option, uint8_t* alignment) {
  std::memcpy(face, p.FaceName, sizeof(face));
  face[sizeof(face) - 1] = 0;
  *style = StyleBits(p);
  *size = static_cast<uint8_t>(p.FontSize);
  *colour = static_cast<uint8_t>(p.TextColour);
  *option = static_cast<uint8_t>(p.TextOption);
  *alignment = static_cast<uint8_t>(p.Alignment);
}

// Falls back to 1.0 for a missing document or zoom, so reading works without a display scale.
double CurrentScale(const MieEditContext* document) {
  return document && document->Zoom ? document->Zoom->GetScale() : 1.0;
}

}  // namespace

// --- records of the kinds -------------------------------------------------

bool CCPELineObj::Write(HANDLE file) {
  MieLineRecord r{};
  const CPEFrame f = StoredFrame(*this);
  // A line has a record of its own: two end points in their drawn order, without fill or rotation.
  r.Size = sizeof(r);
  r.LineStyle = static_cast<uint8_t>(Props.LineStyle);
  r.LineWidth = static_cast<uint8_t>(Props.LineWidth);
  r.LineColour = static_cast<uint8_t>(Props.LineColour);
  r.X1 = static_cast<int32_t>(f.Left);
  r.Y1 = static_cast<int32_t>(f.Top);
  r.X2 = static_cast<int32_t>(f.Right);
  r.Y2 = static_cast<int32_t>(f.Bottom);
  return WriteAll(file, &r, sizeof(r));
}

// The scale and layout arguments are unused because the line record is read the same way for both
// layouts.
bool CCPELineObj::Read(HANDLE file, double, bool) {
  MieLineRecord r{};
  if (!ReadAll(file, &r, sizeof(r))) return false;
  Props.LineStyle = r.LineStyle;
  Props.LineWidth = r.LineWidth;
  Props.LineColour = r.LineColour;
  Props.Frame.SetRect(RECT{r.X1, r.Y1, r.X2, r.Y2});
  if (Document && Document->RightToLeft) {
    Mirror(&Props, Document->PageWidth);
    Props.Frame.SetAngle(0);
  }
  return true;
}

namespace {

bool WriteShape(const CCPEObject& object, HANDLE file) {
  MieShapeRecord r{};
  FillPrefix(object, sizeof(r), &r.Prefix);
  // Only rectangles carry the flag; an ellipse stores 0, and ReadShape leaves its property alone.
  r.RoundCorners = object.Kind() == kObjRect ? static_cast<uint8_t>(object.Props.RoundCorners) : 0;
  r.Rotation = static_cast<uint16_t>(object.Props.Frame.Angle);
  return WriteAll(file, &r, sizeof(r));
}

bool ReadShape(CCPEObject* object, HANDLE file, bool newLayout) {
  MieShapeRecord r{};
  if (!ReadAll(file, &r, sizeof(r))) return false;
  ReadPrefix(object, r.Prefix);
  if (object->Kind() == kObjRect) object->Props.RoundCorners = r.RoundCorners ? 1 : 0;
  FinishFrame(object, newLayout, r.Rotation);
  return true;
}

}  // namespace

bool CCPERectObj::Write(HANDLE file) { return WriteShape(*this, file); }
bool CCPERectObj::Read(HANDLE file, double, bool newLayout) { return ReadShape(this, file, newLayout); }
bool CCPEEllipseObj::Write(HANDLE file) { return WriteShape(*this, file); }
bool CCPEEllipseObj::Read(HANDLE file, double, bool newLayout) { return ReadShape(this, file, newLayout); }

bool CCPEImageObj::Write(HANDLE file) {
  MieImageRecord r{};
  // The stated size covers the fixed record and the picture bytes that follow it.
  FillPrefix(*this, static_cast<uint32_t>(sizeof(r) + data_.size()), &r.Prefix);
  r.DataSize = static_cast<int32_t>(data_.size());
  r.Rotation = static_cast<uint16_t>(Props.Frame.Angle);
  return WriteAll(file, &r, sizeof(r)) && WriteAll(file, data_.data(), data_.size());
}

bool CCPEImageObj::Read(HANDLE file, double scale, bool newLayout) {
  MieImageRecord r{};
  // The older record is shorter. The fields it lacks keep the zeros from the initialiser.
  if (!ReadAll(file, &r, newLayout ? sizeof(r) : kMieOldImageRecord)) return false;
  ReadPrefix(this, r.Prefix);
  FinishFrame(this, newLayout, newLayout ? r.Rotation : 0);
  // Dropping the old bytes first means that a stored size of zero or less leaves an image without
  // data, which still counts as a successful read.
  SetData({});
  if (r.DataSize > 0) {
    // A stated size beyond the file's end fails without being allocated.
    if (static_cast<uint64_t>(r.DataSize) > BytesLeft(file)) return false;
    std::vector<BYTE> bytes(static_cast<size_t>(r.DataSize));
    if (!ReadAll(file, bytes.data(), bytes.size())) return false;
    SetData(std::move(bytes));
    // Prepare comes after SetData because it works on the stored picture, and it gets the scale
    // that Load took from the header.
    Prepare(Document ? Document->TargetDC : nullptr, scale);
  }
  return true;
}

bool CCPETextObj::Write(HANDLE file) {
  const std::string utf8 = mie::AnsiToUtf8(Text());
  MieTextRecord r{};
  // The count includes the terminating zero, so "abc" is stored as 4 bytes; an empty text is
  // stored as 0 with nothing after the record. UTF-8 keeps the file independent of the ANSI code
  // page of the machine that wrote it.
  const int32_t n = utf8.empty() ? 0 : static_cast<int32_t>(utf8.size() + 1);
  FillPrefix(*this, static_cast<uint32_t>(sizeof(r) + n), &r.Prefix);
  WriteTextFields(Props, r.FaceName, &r.Style, &r.FontSize, &r.TextColour, &r.TextOption, &r.Alignment);
  r.TextSize = n;
  r.Rotation = static_cast<uint16_t>(Props.Frame.Angle);
  return WriteAll(file, &r, sizeof(r)) && (n == 0 || WriteAll(file, utf8.c_str(), static_cast<size_t>(n)));
}

bool CCPETextObj::Read(HANDLE file, double, bool newLayout) {
  MieTextRecord r{};
  if (!ReadAll(file, &r, sizeof(r))) return false;
  ReadPrefix(this, r.Prefix);
  ReadTextFields(&Props, r.FaceName, r.Style, r.FontSize, r.TextColour, r.TextOption, r.Alignment);
  FinishFrame(this, newLayout, r.Rotation);
  SetData({});
  if (r.TextSize > 0) {
    // The stated length is checked against the rest of the file before a buffer of that size is
    // allocated.
    if (static_cast<uint64_t>(r.TextSize) > BytesLeft(file)) return false;
    std::string utf8(static_cast<size_t>(r.TextSize), '\0');
    if (!ReadAll(file, utf8.data(), utf8.size())) return false;
    // Cuts the text at its first zero, or keeps the full length when there is none.
    utf8.resize(strnlen(utf8.data(), utf8.size()));
    const std::string ansi = mie::Utf8ToAnsi(utf8);
    if (!ansi.empty()) {
      std::vector<BYTE> bytes(ansi.begin(), ansi.end());
      // The terminator is part of the stored data, as it is after CCPETextObj::Init.
      bytes.push_back(0);
      SetData(std::move(bytes));
    }
  }
  return true;
}

bool CCPEFieldObj::Write(HANDLE file) {
  MieFieldRecord r{};
  FillPrefix(*this, sizeof(r), &r.Prefix);
  WriteTextFields(Props, r.FaceName, &r.Style, &r.FontSize, &r.TextColour, &r.TextOption, &r.Alignment);
  // Only the type of the field is saved; its text is looked up in the document when it is drawn.
  r.FieldType = static_cast<uint8_t>(FieldType());
  r.Rotation = static_cast<uint16_t>(Props.Frame.Angle);
  return WriteAll(file, &r, sizeof(r));
}

bool CCPEFieldObj::Read(HANDLE file, double scale, bool newLayout) {
  MieFieldRecord r{};
  if (!ReadAll(file, &r, newLayout ? sizeof(r) : kMieOldFieldRecord)) return false;
  ReadPrefix(this, r.Prefix);
  ReadTextFields(&Props, r.FaceName, r.Style, r.FontSize, r.TextColour, r.TextOption, r.Alignment);
  FinishFrame(this, newLayout, newLayout ? r.Rotation : 0);
  const int type = r.FieldType;
  // Init rebuilds the data block from the type and leaves the properties read above as they are.
  return Init(kObjField, &type, scale);
}

// --- the file -------------------------------------------------------------

void MieFile::ShowError(UINT stringId) const {
  MieEditContext* document = sheet_->Document;
  if (!document || !document->Interactive) return;
  // Read before any other system call can replace it. The system's own message is preferred, and
  // the string resource is used when there is no error code or no text for it.
  const DWORD error = GetLastError();
  char text[512] = {};
  if (error == 0 ||
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                     sizeof(text), nullptr) == 0) {
    CCPEResLib::LoadString(stringId, text, sizeof(text));
  }
  char caption[260] = {};
  CCPEResLib::LoadString(101, caption, sizeof(caption));
  MessageBoxA(sheet_->Window, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// Changes the document at once, so callers do their checks first. The document must exist. A
// resolution of 0 keeps the current one and its zoom base.
void ApplyHeader(CCPESheetWnd* sheet, const MieFileHeader& h) {
  MieEditContext* document = sheet->Document;
  if (h.Resolution != 0) {
    if (document->Zoom) CCPEZoomInf::SetBase(document->Zoom, h.Resolution);
    document->Resolution = h.Resolution;
  }
  document->PageHeight = h.Height;
  document->PageWidth = h.Width;
}

// The path is in the ANSI code page. Share mode 0 means the open fails while another handle is
// using the file, and others cannot open it until this one is closed.
HANDLE OpenForReading(const char* path) {
  return CreateFileW(reinterpret_cast<LPCWSTR>(zv::MultiByteToU16(CP_ACP, path).c_str()), GENERIC_READ, 0,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// More than a query: on success the page size and resolution of the document change, while the
// objects stay. Only a failed open shows a message.
bool MieFile::Probe(const char* path) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) {
    ShowError(178);
    return false;
  }
  MieFileHeader h{};
  const bool read = ReadAll(file, &h, sizeof(h));
  CloseHandle(file);
  if (!read) return false;
  if (!IsSigned(h, kSignature) && !IsSigned(h, kOldSignature)) return false;
  if (!IsVersion(h, "1.10") && !IsVersion(h, "1.20")) return false;
  ApplyHeader(sheet_, h);
  return true;
}

bool MieFile::Load(const char* path) {
  // The sheet is emptied before the file is opened, so even a missing file leaves no old objects
  // behind.
  sheet_->ClearObjects();
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) {
    ShowError(178);
    return false;
  }
  HCURSOR oldCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  MieFileHeader h{};
  bool ok = ReadAll(file, &h, sizeof(h));
  // This version is refused before the header is applied, so page size and zoom keep their values.
  if (ok && IsSigned(h, kSignature) && IsVersion(h, "1.00")) {
    CloseHandle(file);
    SetCursor(oldCursor ? oldCursor : LoadCursorW(nullptr, IDC_ARROW));
    return false;
  }
  if (ok) {
    // Rotation is read only for this pair of signature and version; other headers that get this
    // far use the older layout and angle 0.
    const bool newLayout = IsSigned(h, kSignature) && IsVersion(h, "1.20");
    ApplyHeader(sheet_, h);
    // Taken after ApplyHeader, which may have moved the zoom base.
    const double scale = CurrentScale(sheet_->Document);
    for (int32_t i = 0; i < h.ObjectCount; ++i) {
      int16_t kind = 0;
      if (!ReadAll(file, &kind, sizeof(kind))) {
        ok = false;
        break;
      }
      // An unknown kind ends the load, as nothing here skips a record by its stated size.
      std::unique_ptr<CCPEObject> object = CCPEObject::Create(sheet_->Document, kind);
      if (!object || !object->Read(file, scale, newLayout)) {
        ok = false;
        break;
      }
      sheet_->Objects.push_back(std::move(object));
    }
  }
  CloseHandle(file);
  // Loading is all or nothing: objects read before the failure are dropped too.
  if (!ok) sheet_->DestroyAll();
  sheet_->Refresh(true);
  sheet_->DiscardSnapshots();
  sheet_->Modified = false;
  SetCursor(oldCursor ? oldCursor : LoadCursorW(nullptr, IDC_ARROW));
  return ok;
}

bool MieFile::Save(const char* path) {
  const std::u16string target = zv::MultiByteToU16(CP_ACP, path);
  // Writing beside the target leaves the existing file untouched until the new one is complete. A
  // leftover temporary file is overwritten.
  const std::u16string temporary = target + u".saving";
  HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(temporary.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ShowError(179);
    sheet_->Modified = true;
    return false;
  }
  HCURSOR oldCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const MieEditContext* document = sheet_->Document;
  MieFileHeader h{};
  // Copies the terminating zero as well, 8 bytes in all, whereas the version below is 4 characters
  // without one.
  std::memcpy(h.Signature, kSignature, sizeof(kSignature));
  std::memcpy(h.Version, "1.20", 4);
  h.HeaderFlag = 1;
  h.Resolution = static_cast<uint16_t>(document->Resolution);
  h.Height = document->PageHeight;
  h.Width = document->PageWidth;
  h.ObjectCount = static_cast<int32_t>(sheet_->Objects.size());
  bool ok = WriteAll(file, &h, sizeof(h));
  for (size_t i = 0; ok && i < sheet_->Objects.size(); ++i) {
    CCPEObject& object = *sheet_->Objects[i];
    const int16_t kind = static_cast<int16_t>(object.Kind());
    ok = WriteAll(file, &kind, sizeof(kind)) && object.Write(file);
  }
  // Must come before the move, because the file was opened without sharing and could not be
  // renamed while open. A failed close counts as a failed save.
  if (!CloseHandle(file)) ok = false;
  if (ok) {
    ok = MoveFileExW(reinterpret_cast<LPCWSTR>(temporary.c_str()), reinterpret_cast<LPCWSTR>(target.c_str()),
                     MOVEFILE_REPLACE_EXISTING) != FALSE;
  }
  if (!ok) {
    DeleteFileW(reinterpret_cast<LPCWSTR>(temporary.c_str()));
    ShowError(179);
  }
  // A failed save keeps the document marked as changed.
  sheet_->Modified = !ok;
  SetCursor(oldCursor ? oldCursor : LoadCursorW(nullptr, IDC_ARROW));
  return ok;
}
