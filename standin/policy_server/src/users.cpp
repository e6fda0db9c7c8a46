#include "policy_server/users.h"

#include <sstream>

namespace policy_server {

bool Users::Parse(std::string_view text, std::string* error) {
  std::vector<User> users;
  std::istringstream in{std::string(text)};
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    User u;
    if (!(words >> u.name)) continue;
    auto fault = [&](const std::string& what) {
      if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
      return false;
    };
    if (!(words >> u.password)) return fault("no password");
    for (std::string w; words >> w;) {
      if (w == "windows") {
        u.windows = true;
        continue;
      }
      const size_t eq = w.find('=');
      if (eq == std::string::npos || eq == 0) return fault("not ID=VALUE: " + w);
      const std::string id = w.substr(0, eq);
      for (char c : id)
        if (c < '0' || c > '9') return fault("not a policy number: " + id);
      u.values.emplace_back(id, w.substr(eq + 1));
    }
    users.push_back(std::move(u));
  }
  users_ = std::move(users);
  return true;
}

const User* Users::Check(std::string_view name, std::string_view password) const {
  for (const User& u : users_)
    if (u.name == name && u.password == password) return &u;
  return nullptr;
}

const User* Users::FindWindows(std::string_view name) const {
  for (const User& u : users_)
    if (u.windows && u.name == name) return &u;
  return nullptr;
}

}  // namespace policy_server
