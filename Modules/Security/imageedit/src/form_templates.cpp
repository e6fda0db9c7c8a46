#include "imageedit/form_templates.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "imageedit/context.h"
#include "imageedit/draw_kit.h"
#include "imageedit/mie_file.h"
#include "imageedit/objects.h"
#include "imageedit/sheet.h"
#include "platform/screen.h"
#include "platform/debug.h"
#include "platform/profile_ansi.h"
#include "platform/winuser.h"

namespace mie {
namespace {

constexpr size_t kPathChars = 260;

std::string ReadString(const std::string& section, const std::string& key, DWORD capacity, const char* list) {
  std::string text(capacity, '\0');
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", text.data(), capacity, list);
  text.resize(n < capacity ? n : capacity - 1);
  return text;
}

int ReadInt(const std::string& section, const std::string& key, const char* list) {
  const UINT v = GetPrivateProfileIntA(section.c_str(), key.c_str(), 0, list);
  return v > 0x7FFFFFFFu ? 0 : static_cast<int>(v);
}

// a + b, held within the 32-bit range.
LONG Sum(LONG a, LONG b) { return static_cast<LONG>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX)); }

std::string Numbered(const char* format, int n) {
  char text[32] = {};
  const int len = std::snprintf(text, sizeof text, format, n);
  return len > 0 && static_cast<size_t>(len) < sizeof text ? std::string(text, static_cast<size_t>(len)) : std::string();
}

}  // namespace

std::string FormDrawingPath(const std::string& outputFolder, const std::string& formName, int index) {
  const bool bPlain = !formName.empty() && formName.find_first_of("\\/:") == std::string::npos &&
                      formName.find("..") == std::string::npos &&
                      outputFolder.size() + 1 + formName.size() + 4 < kPathChars;
  std::string name = bPlain ? formName : Numbered("***** %03d *****", index + 1);
  // A file name holds none of these (the unnamed forms' asterisks among them).
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32 || std::strchr("*?\"<>|", c)) c = '_';
  return outputFolder + "\\" + name + ".mie";
}

void BuildTemplates(CCPESheetWnd* sheet, const char* listPath, const char* outputFolder, const char* settingsFile) {
  if (!sheet || !listPath || !outputFolder) return;
  MieEditContext* document = sheet->Document;
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  std::string folder = listPath;
  const size_t slash = folder.find_last_of('\\');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
  const int forms = ReadInt("BASE_INFO", "FORM_NUM", listPath);
  for (int i = 0; i < forms; ++i) {
    const std::string section = "FORM_" + Numbered("%03d", i);
    sheet->ClearObjects();
    // The picture keeps its size at the page's top-left corner.
    const std::string picture = folder + "\\" + ReadString(section, "FORM_FILE", kPathChars, listPath);
    if (sheet->InsertObject(kObjImage, picture.c_str(), false)) {
      CPEFrame& f = sheet->Objects.back()->Props.Frame;
      f.SetRect(RECT{0, 0, static_cast<LONG>(f.Right - f.Left), static_cast<LONG>(f.Bottom - f.Top)});
    }
    for (const FormFieldStem& field : kFormFieldStems) {
      int type = field.Type;
      if (!sheet->InsertObject(kObjField, &type, false)) continue;
      CCPEObject& object = *sheet->Objects.back();
      const std::string stem = field.Stem;
      const std::string face = ReadString(section, stem + "_FONT", 32, listPath);
      const size_t cut = std::min(face.size(), sizeof object.Props.FaceName - 1);
      std::memset(object.Props.FaceName, 0, sizeof object.Props.FaceName);
      std::memcpy(object.Props.FaceName, face.data(), cut);
      const int fp = ReadInt(section, stem + "_FP", listPath);
      const int64_t points = dpi > 0 ? static_cast<int64_t>(fp) * 72 / dpi : 0;
      object.Props.FontSize = static_cast<int>(std::min(points * object.BaseFactor(), 2147483647.0));
      object.Props.FillOn = 0;
      object.Props.FillPattern = stem == "C_NAME" ? 0 : kFillNone;
      RECT r{ReadInt(section, stem + "_LEFT", listPath), ReadInt(section, stem + "_TOP", listPath), 0, 0};
      if (stem == "COMMENT") {
        // The comment's right and bottom are edges, not a size.
        r.right = ReadInt(section, "COMMENT_RIGHT", listPath);
        r.bottom = ReadInt(section, "COMMENT_BOTTOM", listPath);
      } else {
        r.right = Sum(r.left, ReadInt(section, stem + "_WIDTH", listPath));
        r.bottom = Sum(r.top, ReadInt(section, stem + "_HEIGHT", listPath));
      }
      CPEFrame& f = object.Props.Frame;
      f.SetRect(r);
      if (document && document->RightToLeft) {
        const RECT set = f.GetFrameRect();
        const LONG left = static_cast<LONG>(std::clamp<int64_t>(static_cast<int64_t>(document->PageWidth) - set.right,
                                                                INT32_MIN, INT32_MAX));
        f.SetRect(RECT{left, set.top, Sum(left, static_cast<LONG>(std::clamp<int64_t>(
                                                    static_cast<int64_t>(set.right) - set.left, INT32_MIN, INT32_MAX))),
                       set.bottom});
        object.Props.Alignment = 0;
      }
    }
    const std::string path = FormDrawingPath(outputFolder, ReadString(section, "FORM_NAME", kPathChars, listPath), i);
    MieFile(sheet).Save(path.c_str());  // a failure shows its own message
    if (!WritePrivateProfileStringA(section.c_str(), "CPF_PATH", path.c_str(), listPath))
      OutputDebugStringA("VQIEDIT: CPF_PATH could not be written into the form-template list\n");
    if (settingsFile && !WritePrivateProfileStringA("CPFLIST", Numbered("File%d", i).c_str(), path.c_str(), settingsFile))
      OutputDebugStringA("VQIEDIT: the template list could not be written into the settings file\n");
  }
  if (screen) ReleaseDC(nullptr, screen);
}

}  // namespace mie
