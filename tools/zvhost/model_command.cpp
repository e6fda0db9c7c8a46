// `zvhost model`: compiles a model file the way the driver does and shows
// what it holds, or why it cannot be used.
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "host_text.h"
#include "framework/modeldata/image.h"
#include "framework/modeldata/record.h"
#include "framework/modeldata/xml_parser.h"
#include "platform/strings.h"

namespace zvhost {
namespace {

// Compiles one model file into an in-memory image, then prints the image's size and the entry
// count of each section below that has entries. The table fixes both the order and the wording of
// that list, so a section without a row here is not reported even when the image holds it. A file
// that does not compile gives one message on err and kExitFailed, with nothing written to out.
struct SectionName {
  UINT section;
  const char* name;
};

constexpr SectionName kSections[] = {
    {MD_SECTION_HEADER, "model header"},      {MD_SECTION_DEVICE_OPTION, "device options"},
    {MD_SECTION_MEDIA_SIZE, "paper sizes"},   {MD_SECTION_MEDIA_TYPE, "media types"},
    {MD_SECTION_PAPER_SOURCE, "paper sources"}, {MD_SECTION_OUTPUT_BIN, "output bins"},
    {MD_SECTION_RESOLUTION, "resolutions"},   {MD_SECTION_ENTRY_CODE, "entry codes"},
    {MD_SECTION_DRIVER_FONT, "driver fonts"}, {MD_SECTION_BINARY_TABLE, "binary tables"},
    {MD_SECTION_PDL_COMMAND, "PDL commands"}, {MD_SECTION_MEMORY, "memory"},
    {MD_SECTION_FINISHER, "finishers"},       {MD_SECTION_MAILBOX, "mail boxes"},
    {MD_SECTION_PDL_QUALITY, "PDL qualities"}, {MD_SECTION_MEDIA_SIZE_PDL, "printable areas"},
    {MD_SECTION_RAMDISK, "RAM disk"},
};

}  // namespace

int CmdModel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    return UsageError(err, "model needs exactly one model file.");
  }
  std::u16string path = zv::Utf8ToUtf16(args[1]);
  CModelDataImage image;
  std::u16string reason;
  LONG line = 0;
  if (!CompileXMLModelFileEx(path.c_str(), &image, &reason, &line)) {
    err << "zvhost: the model file \"" << args[1] << "\" cannot be used";
    if (line > 0) err << " (line " << line << ")";
    err << ": " << (reason.empty() ? std::string("no model data") : zv::Utf16ToUtf8(reason)) << "\n";
    return kExitFailed;
  }
  out << "Model file \"" << args[1] << "\": " << image.GetSize() << " bytes of model data.\n";
  for (const SectionName& s : kSections) {
    INT count = image.Count(s.section);
    if (count > 0) out << "  " << s.name << ": " << count << "\n";
  }
  return kExitOk;
}

}  // namespace zvhost
