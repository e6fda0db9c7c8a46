// The driver-access exchange of the print-management server: one SOAP 1.1
// operation, "GetDriverAccessData", whose request and reply both carry a
// list of key/value texts. Shared by the policy module (the client) and
// zvpolicyd (the server stand-in).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace policy_soap {

using Items = std::vector<std::pair<std::string, std::string>>;  // UTF-8, in order

// The service namespace and the two service paths.
inline constexpr char kServiceNamespace[] = "http://morvade-quel.example/ws/user_manager/DriverAccess";
inline constexpr char kUserNamePath[] = "/ws/user_manager/DriverAccess/DriverAccessServiceUsername";
inline constexpr char kWindowsPath[] = "/ws/user_manager/DriverAccess/DriverAccessServiceWindows";
inline constexpr char kSoapAction[] =
    "\"http://morvade-quel.example/ws/user_manager/DriverAccess/DriverAccessService/GetDriverAccessData\"";

// Request items.
inline constexpr char kUserName[] = "PM.Username";
inline constexpr char kPassword[] = "PM.Password";
inline constexpr char kIsWindowsAuth[] = "PM.IsWindowsAuth";
inline constexpr char kRequestSiteServer[] = "PM.RequestSiteServer";
inline constexpr char kClientIp[] = "PM.ClientIP";

// Reply items.
inline constexpr char kErrorCode[] = "DriverAccess.ErrorCode";        // "Success", "ServiceFault", "AccountLockedFault"
inline constexpr char kMasterServerFail[] = "DriverAccess.MasterServerFail";  // "1": the master server is down
inline constexpr char kCredential[] = "DriverAccess.Credential";      // the user's credential text
inline constexpr char kPolicyPrefix[] = "Policy.";                    // "Policy.<id>": a policy value

// Limits of what either side reads: larger texts are refused.
inline constexpr size_t kMaxBodyBytes = 256 * 1024;
inline constexpr size_t kMaxItems = 512;
inline constexpr size_t kMaxTextBytes = 4096;

// The password as the exchange carries it: & " ' < > and the Latin letters
// and signs of the table as character references. UTF-8 in and out.
std::string EscapePassword(std::string_view password);
// Text content escaped for XML (& < > " ').
std::string EscapeText(std::string_view text);

// The request body: no declaration, no white space between elements.
std::string BuildRequest(const Items& items);
// The reply body of the server.
std::string BuildReply(const Items& items);

// Reads the key/value entries ("KeyValueOfstringstring" elements with a
// "Key" and a "Value" child, any namespace prefix) of a request or reply
// body, character references decoded. A repeated key keeps its first value.
// False for a body that is not well-formed enough to read, over the limits,
// or without the operation element ("GetDriverAccessData" for a request,
// "GetDriverAccessDataResult" for a reply).
bool ReadRequest(std::string_view body, Items* out);
bool ReadReply(std::string_view body, Items* out);

// The value of a key, or null.
const std::string* Find(const Items& items, std::string_view key);

// Base64 (standard alphabet, padded) and its reverse (false for bad input).
std::string Base64(std::string_view bytes);
bool FromBase64(std::string_view text, std::string* out);

// Decodes the XML character and entity references of a text; false for a
// bad reference.
bool DecodeReferences(std::string_view text, std::string* out);

}  // namespace policy_soap
