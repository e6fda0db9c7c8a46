#include "imageedit/edit_settings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "imageedit/command_entry.h"
#include "platform/profile_ansi.h"

namespace mie {

std::string BaseName(const char* path, bool withExtension) {
  if (!path) return {};
  std::string name(path);
  const size_t folder = name.find_last_of("\\/:");
  if (folder != std::string::npos) name.erase(0, folder + 1);
  if (!withExtension) {
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
  }
  return name;
}

void ReadListValue(const char* value, CPFListEntry* entry) {
  if (!entry) return;
  entry->Path[0] = entry->Title[0] = 0;
  if (!value) return;
  const char* comma = std::strchr(value, ',');
  if (!comma) {
    CopyCut(entry->Path, sizeof(entry->Path), value, SIZE_MAX);
    const std::string title = BaseName(value, false);
    CopyCut(entry->Title, sizeof(entry->Title), title.c_str(), title.size());
    return;
  }
  CopyCut(entry->Title, sizeof(entry->Title), value, static_cast<size_t>(comma - value));
  const char* path = comma + 1;
  const char* second = std::strchr(path, ',');
  CopyCut(entry->Path, sizeof(entry->Path), path, second ? static_cast<size_t>(second - path) : SIZE_MAX);
}

std::vector<CPFListEntry> ReadTemplateList(const char* file) {
  std::vector<CPFListEntry> list;
  for (int n = 0; n < INT_MAX; ++n) {
    char key[32];
    std::snprintf(key, sizeof(key), "File%d", n);
    char value[260] = {};
    GetPrivateProfileStringA(kTemplateSection, key, "", value, sizeof(value), file);
    if (!value[0]) break;
    CPFListEntry entry{};
    ReadListValue(value, &entry);
    list.push_back(entry);
  }
  return list;
}

void WriteTemplateList(const std::vector<CPFListEntry>& list, const char* file) {
  for (size_t i = 0; i < list.size(); ++i) {
    char key[32];
    std::snprintf(key, sizeof(key), "File%zu", i);
    const std::string value = std::string(list[i].Title) + "," + list[i].Path;
    WritePrivateProfileStringA(kTemplateSection, key, value.c_str(), file);
  }
}

void WriteLastEdit(const char* text, const char* file) {
  WritePrivateProfileStringA(kTemplateSection, "LastEdit", text, file);
}

bool ReadPlacement(const char* section, const char* file, int screenWidth, int screenHeight, RECT* placement) {
  const auto read = [&](const char* key, int fallback) {
    return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, file));
  };
  const int64_t x0 = read("Win_X0", 100), x1 = read("Win_X1", 900);
  const int64_t y0 = read("Win_Y0", 100), y1 = read("Win_Y1", 700);
  // The part on the primary screen must have a width and a height.
  const int64_t left = std::max<int64_t>(x0, 0), right = std::min<int64_t>(x1, screenWidth);
  const int64_t top = std::max<int64_t>(y0, 0), bottom = std::min<int64_t>(y1, screenHeight);
  if (right <= left || bottom <= top) return false;
  // The window's size must be an int (x1 - x0 of two ints may not be).
  if (x1 - x0 > INT_MAX || y1 - y0 > INT_MAX) return false;
  *placement = RECT{static_cast<LONG>(x0), static_cast<LONG>(y0), static_cast<LONG>(x1), static_cast<LONG>(y1)};
  return true;
}

void WritePlacement(const char* section, const char* file, const RECT& placement) {
  const struct {
    const char* key;
    LONG value;
  } rows[] = {{"Win_X0", placement.left}, {"Win_X1", placement.right}, {"Win_Y0", placement.top},
              {"Win_Y1", placement.bottom}};
  for (const auto& row : rows) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(row.value));
    WritePrivateProfileStringA(section, row.key, text, file);
  }
}

}  // namespace mie
