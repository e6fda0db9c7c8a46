// The editor's settings file: the main window's placement and the template
// list, the drawings of the work folder with a display title each (section
// "CPFLIST", keys "File0", "File1", ... without gaps, "LastEdit" the entry
// saved last).
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct CPFListEntry {
  char Path[260];
  char Title[256];
};

namespace mie {

inline constexpr const char* kTemplateSection = "CPFLIST";

// The base name of a path: the text after the last backslash, slash or drive
// colon; without the extension (from the last dot) unless asked for.
std::string BaseName(const char* path, bool withExtension);

// A template-list value: "title,path" (anything after a second comma is
// ignored) or a bare path titled by its base name. Path keeps at most 259
// characters, Title at most 255.
void ReadListValue(const char* value, CPFListEntry* entry);

// "File0", "File1", ... of the settings file up to the first missing or
// empty key.
std::vector<CPFListEntry> ReadTemplateList(const char* file);
// Writes every entry as "title,path" under "File%d" from 0.
void WriteTemplateList(const std::vector<CPFListEntry>& list, const char* file);
void WriteLastEdit(const char* text, const char* file);

// The saved window rectangle (defaults 100, 100, 900, 700). False when it
// does not overlap the screen of the given size, or its width or height is
// not a positive int: the window then keeps its creation rectangle.
bool ReadPlacement(const char* section, const char* file, int screenWidth, int screenHeight, RECT* placement);
void WritePlacement(const char* section, const char* file, const RECT& placement);

}  // namespace mie
