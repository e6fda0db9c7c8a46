// zvpolicyd's users: one a line, "NAME PASSWORD [windows] [ID=VALUE]...",
// '#' starts a comment. ID is a policy number of the driver (1 to 8, 20 to
// 30; 31 offline login allowed, 32 its hours).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace policy_server {

struct User {
  std::string name;
  std::string password;
  bool windows = false;
  std::vector<std::pair<std::string, std::string>> values;  // id, value text
};

class Users {
 public:
  // False (with the line's number and fault in *error) for a bad line.
  bool Parse(std::string_view text, std::string* error);
  // The user whose name and password both match, or null.
  const User* Check(std::string_view name, std::string_view password) const;
  // A user that may come in through the Windows-authentication path.
  const User* FindWindows(std::string_view name) const;
  size_t Count() const { return users_.size(); }

 private:
  std::vector<User> users_;
};

}  // namespace policy_server
