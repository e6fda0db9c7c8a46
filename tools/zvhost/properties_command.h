// The names of the page pictures `zvhost properties` writes, and the
// one-page printer selection it opens.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "sheet_actions.h"

namespace zvhost {

// The file name of a page's picture: "page-NN-TITLE.png", NN its position
// from 01, every character of the title but letters, digits, '-' and '_'
// made '_'.
std::string PagePictureName(int nPosition, const std::u16string& title);

// `properties PRINTER --dialog single-page-select` (single_page_select_command.cpp):
// the one-page printer selection of the printer's printer-interface library;
// headless its picture goes into `dir` and the actions (null: none) run on
// it. The exit code of the properties command.
int RunSinglePageSelection(const std::string& printer, const std::optional<std::filesystem::path>& dir,
                           const std::vector<SheetAction>* actions, bool window, std::ostream& out,
                           std::ostream& err);

}  // namespace zvhost
