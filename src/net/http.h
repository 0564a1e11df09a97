// HTTP GET with a streamed body.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "net/ca_store.h"

namespace recomp::net {

// What the server says about a body before its first byte.
struct BodyStart {
  long status = 0;               // 200, or 206 for the asked-for range
  std::uint64_t announced = 0;   // the body's size (of a 206: the range's); 0 when not sent
  std::uint64_t rangeStart = 0;  // of a 206: where its Content-Range begins
  // What identifies this copy of the file for a later If-Range: its ETag when it has one, else
  // its Last-Modified; "" when neither.
  std::string validator;
  bool ranges = false;  // the server takes byte ranges (Accept-Ranges: bytes)
};

struct GetOptions {
  // Limit on the whole exchange; zero means none.
  std::chrono::milliseconds timeout{0};
  // Set from another thread to abort the transfer; checked at least once a second.
  const std::atomic<bool>* cancel = nullptr;
  // Sent as the User-Agent header when not empty.
  std::string userAgent;
  // Extra request headers, "Name: value".
  std::vector<std::string> headers;
  // Certificate authorities to check https servers with in place of the system's.
  std::optional<CaStore> caStore;
  // Told, as a 200 (or asked-for 206) response's body arrives, how many of its bytes came so
  // far and the size the server announced (0 when it sent none). Called on the calling thread,
  // often: several times a second and after new data.
  std::function<void(std::uint64_t received, std::uint64_t total)> onProgress{};
  // A transfer that receives no byte for this long (connecting included) is dropped with a
  // network error; zero means no limit. Checked at least once a second.
  std::chrono::milliseconds stallAfter{0};
  // Asks for the body from byte `from` on (Range), when the server's copy still has the
  // validator `ifRange` (If-Range: else it sends the whole body with 200); 0 asks for all.
  std::uint64_t from = 0;
  std::string ifRange;
  // Told once, before the first byte of the body, what the server says about it; an error ends
  // the transfer with that error.
  std::function<Status(const BodyStart&)> onBodyStart{};
};

struct Response {
  long status = 0;
  std::string statusText;  // the code and its reason phrase: "404 Not Found"
  // The server's Retry-After in seconds, when it sent one as a number.
  std::optional<std::chrono::seconds> retryAfter;
};

// Sends a GET for `url`, following up to 10 redirects, with certificates verified. A request
// that starts on https follows redirects to https only (any other ends it with an error naming
// both addresses); one that starts on http follows redirects to http and https. The body of a
// 200 response (or a 206 when a range was asked for) goes to `onBody` piece by piece; the body
// of any other status is not read. A
// transport error (Fault::network when trying again may help, such as a refused or dropped
// connection or a stall; a certificate that does not verify, a refused redirect or too many
// redirects do not say), an error from `onBody` or `onBodyStart` (its own fault) or a cancel
// (Fault::cancelled) ends the call with that error.
Result<Response> get(std::string_view url, const GetOptions& options,
                     const std::function<Status(std::string_view)>& onBody);

// The reason phrase of a status code ("Not Found" for 404), for responses that carry none.
std::string_view reasonPhrase(long status);

}  // namespace recomp::net
