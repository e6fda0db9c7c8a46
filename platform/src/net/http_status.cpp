#include "net/http_status.h"

namespace zv::net {

bool ReadStatusLine(std::string_view line, long* pCode) {
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n")
    line.remove_suffix(2);
  else if (!line.empty() && line.back() == '\n')
    line.remove_suffix(1);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (line.size() < 12 || line.substr(0, 5) != "HTTP/" || !digit(line[5]) || line[6] != '.' || !digit(line[7]) ||
      line[8] != ' ' || !digit(line[9]) || !digit(line[10]) || !digit(line[11]))
    return false;
  if (line.size() > 12 && line[12] != ' ') return false;
  for (char c : line.substr(12))
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return false;
  const long code = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
  if (code < 100) return false;
  *pCode = code;
  return true;
}

}  // namespace zv::net
