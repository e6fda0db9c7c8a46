// The names of the page pictures `zvhost properties` writes.
#pragma once

#include <string>

namespace zvhost {

// The file name of a page's picture: "page-NN-TITLE.png", NN its position
// from 01, every character of the title but letters, digits, '-' and '_'
// made '_'.
std::string PagePictureName(int nPosition, const std::u16string& title);

}  // namespace zvhost
