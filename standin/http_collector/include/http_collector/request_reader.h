// The collector's reading of one HTTP/1.1 request and its log line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http_collector {

struct HttpRequest {
  std::string method;
  std::string target;
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, as sent
  std::string body;
};

enum class ReadResult { kIncomplete, kComplete, kBad };

// Limits of a request: larger ones are refused.
inline constexpr size_t kMaxHeaderBytes = 64 * 1024;
inline constexpr size_t kMaxBodyBytes = 1024 * 1024;

// Reads the request at the start of `data`: the request line, the header
// lines up to the blank line, and a body of Content-Length bytes (none
// without it). kIncomplete while more bytes are needed; kBad for anything
// else than a plain request (chunked bodies, folded or unnamed header lines,
// a bad or repeated Content-Length, bytes over the limits). On kComplete
// *out holds the request and *consumed its length.
ReadResult ReadRequest(std::string_view data, HttpRequest* out, size_t* consumed);

// One JSON line (without the line end):
// {"method":"...","path":"...","version":"...","headers":[["name","value"],...],"body":"..."}
// Bytes outside printable ASCII are written as \u00XX of the byte.
std::string ToJsonLine(const HttpRequest& request);

// Appends `text` as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace http_collector
