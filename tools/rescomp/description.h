// The resource compiler: reads a resource description and produces the
// resource table a module exports (layout in platform/resources.h).
//
// Description files are UTF-8 text, one statement per line. Keywords are
// matched without case; blank lines and lines starting with "#" are skipped.
// Numbers are decimal or hexadecimal ("0x409"). A text is one or more quoted
// strings ("..." with the escapes \\ \" \n \r \t \0 \xHH \uHHHH), joined.
//
//   VERSION 2.2.4.37              file version (default: the build's
//                                 version); also the product version
//   PRODUCTVERSION 2.2.4.37       product version
//   FILEFLAGS n | FILEOS n | FILETYPE n | FILESUBTYPE n
//   TRANSLATION 0x409 1200        language and code page of the version
//                                 texts (default 0x409, 1200)
//   VALUE CompanyName "text"      a version text; FileVersion,
//                                 ProductVersion, OriginalFilename and
//                                 InternalName have defaults
//   LANGUAGE 0x407                language of the resources that follow
//                                 (default 0x409)
//   STRINGTABLE                   string table entries, one per line
//     101 "text"
//   END
//   RESOURCE <type> <name> <data> one resource
//
// <type> is a number, an RT_ name (RT_RCDATA, RT_DIALOG, ...) or a string
// name (a word or a quoted text, e.g. Strings); <name> a number or a string
// name; "#12" is the id 12. String names are stored in upper case. <data>
// is one of
//   FILE path                     the file's bytes (relative to the
//                                 description's folder)
//   TEXT "..."                    the text as UTF-8 bytes (\xHH: one byte)
//   WTEXT "..."                   the text as UTF-16 LE, no terminator
//   HEX 00 01 ff ...              bytes
//   BEGIN [UTF16]                 the following lines up to a line "END",
//                                 each ended by CR LF: UTF-8 bytes, or with
//                                 UTF16 UTF-16 LE after a byte order mark
//
// DIALOG, DIALOGEX, MENU, MENUEX, ACCELERATORS, ICON and BITMAP statements
// take the forms of Windows resource scripts: see rc_statements.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::rescomp {

struct ResId {
  bool isString = false;
  uint16_t id = 0;
  std::u16string name;  // upper case
};

struct Resource {
  ResId type;
  ResId name;
  uint16_t language = 0x0409;
  std::vector<uint8_t> data;
};

struct VersionInfo {
  uint16_t file[4] = {0, 0, 0, 0};
  uint16_t product[4] = {0, 0, 0, 0};
  bool fileSet = false;
  bool productSet = false;
  uint32_t fileFlags = 0;
  uint32_t fileOS = 0x00040004;  // VOS_NT_WINDOWS32
  uint32_t fileType = 2;         // VFT_DLL
  uint32_t fileSubtype = 0;
  uint16_t language = 0x0409;
  uint16_t codePage = 1200;
  std::vector<std::pair<std::u16string, std::u16string>> values;  // in order
};

struct StringEntry {
  uint16_t language = 0;
  uint16_t id = 0;
  std::u16string text;
};

struct Description {
  VersionInfo version;
  std::vector<StringEntry> strings;
  std::vector<Resource> resources;
};

// Reads a file named by FILE; false when it cannot be read.
using FileReader = std::function<bool(const std::filesystem::path& path, std::vector<uint8_t>* data)>;

// Parses a description. `name` is used in messages; FILE paths are taken
// relative to `folder` and added to *files. On error returns false with
// "<name>:<line>: <message>" in *error.
bool ParseDescription(std::string_view text, const std::string& name, const std::filesystem::path& folder,
                      const FileReader& read, Description* out, std::string* error,
                      std::vector<std::filesystem::path>* files = nullptr);

// "4.2.0.40" (one to four numbers up to 65535).
bool ParseVersion(std::string_view text, uint16_t out[4]);

// Fills in the defaults of the version texts for a module file name.
// The version texts every table holds unless its description gives them:
// FileVersion, ProductVersion, OriginalFilename and InternalName from the
// version and the file name, then `extra` (name, text) in order.
void AddVersionDefaults(VersionInfo* info, const std::string& fileName,
                        const std::vector<std::pair<std::u16string, std::u16string>>& extra = {});

// The version block (see platform/verinfo.h); false when it exceeds 65535
// bytes.
bool BuildVersionBlock(const VersionInfo& info, std::vector<uint8_t>* out, std::string* error);

// The resource table of all resources, the string tables and the version
// block. False on duplicates.
bool BuildTable(const Description& d, std::vector<uint8_t>* out, std::string* error);

// C++ source that defines the table under its exported name.
std::string TableSource(const std::vector<uint8_t>& table);

}  // namespace zv::rescomp
