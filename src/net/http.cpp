#include "net/http.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "net/ca_setup.h"
#include "net/proxy.h"
#include "net/redirect.h"

namespace recomp::net {
namespace {

// What a response's headers say about resuming its body.
struct Resumable {
  std::string etag, lastModified;
  bool ranges = false;
  std::uint64_t rangeStart = 0;
};

struct Transfer {
  const std::function<Status(std::string_view)>* onBody = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  const std::function<void(std::uint64_t, std::uint64_t)>* onProgress = nullptr;
  const std::function<Status(const BodyStart&)>* onBodyStart = nullptr;
  bool bodyStarted = false;
  bool ranged = false;  // a range was asked for: a 206 carries the body too
  Resumable resumable;  // of the newest response
  std::chrono::milliseconds stallAfter{0};
  curl_off_t lastReceived = -1;
  std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
  bool stalled = false;
  std::optional<std::chrono::seconds> retryAfter;  // of the newest response
  CURL* curl = nullptr;
  std::string statusLine;          // of the newest response (redirects replace it)
  std::optional<Error> bodyError;  // what onBody reported
  bool refusedBody = false;        // the final status was not 200
  bool httpsOnly = false;          // the request began on https: redirects must stay there
  std::optional<Error> downgrade;  // a redirect that would have left https
};

// The value of the header `name` (lower case, with its colon) in `line`; nothing for another.
std::optional<std::string_view> headerValue(std::string_view line, std::string_view name) {
  if (line.size() < name.size() ||
      !std::ranges::equal(line.substr(0, name.size()), name,
                          [](char a, char b) { return (a | 0x20) == (b | 0x20); })) {
    return std::nullopt;
  }
  line.remove_prefix(name.size());
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
    line.remove_prefix(1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
    line.remove_suffix(1);
  return line;
}

// "Retry-After: 120" as seconds; the HTTP-date form is not read (the usual waits apply then).
std::optional<std::chrono::seconds> retryAfterOf(std::string_view line) {
  const auto value = headerValue(line, "retry-after:");
  if (!value || value->empty() || value->size() > 9) return std::nullopt;
  long long seconds = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  return std::chrono::seconds{seconds};
}

// Reads the headers that say how a body can be resumed; false for any other.
bool readBodyHeader(Resumable& r, std::string_view line) {
  if (auto etag = headerValue(line, "etag:")) {
    r.etag = std::string{*etag};
    return true;
  }
  if (auto date = headerValue(line, "last-modified:")) {
    r.lastModified = std::string{*date};
    return true;
  }
  if (auto ranges = headerValue(line, "accept-ranges:")) {
    r.ranges = *ranges == "bytes";
    return true;
  }
  if (auto range = headerValue(line, "content-range:")) {
    // "bytes 1200-4999/5000"
    constexpr std::string_view unit = "bytes ";
    r.rangeStart = 0;
    if (range->starts_with(unit)) {
      for (const char c : range->substr(unit.size())) {
        if (c < '0' || c > '9') break;
        r.rangeStart = r.rangeStart * 10 + static_cast<std::uint64_t>(c - '0');
      }
    }
    return true;
  }
  return false;
}

// Whether a failed transfer may go better when tried again: not when the other side cannot be
// trusted or the address leads nowhere.
bool transient(CURLcode rc) {
  switch (rc) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return false;
    default:
      return true;
  }
}

// Checks the Location of a redirect before libcurl follows it, so that the refusal can name
// both addresses; libcurl's own protocol rule stays on as well.
bool redirectStaysSecure(Transfer& t, std::string_view line) {
  if (!t.httpsOnly) return true;
  const auto location = locationOf(line);
  const auto code = t.statusLine.find(' ');
  if (!location || code == std::string::npos || t.statusLine.compare(code + 1, 1, "3") != 0) {
    return true;
  }
  char* from = nullptr;
  curl_easy_getinfo(t.curl, CURLINFO_EFFECTIVE_URL, &from);
  const std::string base = from != nullptr ? from : "";
  const RedirectTarget to = resolveRedirect(base, *location);
  if (to.scheme == "https") return true;
  t.downgrade =
      Error{fmt::format("refused the redirect from {} to {}: it leaves https", base, to.address)};
  return false;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line{data, size * count};
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.remove_suffix(1);
    t.statusLine = std::string{line};
    t.retryAfter.reset();
    t.resumable = Resumable{};
  } else if (auto seconds = retryAfterOf(line)) {
    t.retryAfter = seconds;
  } else if (readBodyHeader(t.resumable, line)) {
    // kept for the body's start
  } else if (!redirectStaysSecure(t, line)) {
    return 0;  // ends the transfer before the redirect is followed
  }
  return size * count;
}

// A 200's body is the download; so is a 206's when a range was asked for.
bool carriesBody(const Transfer& t, long status) {
  return status == 200 || (t.ranged && status == 206);
}

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (!carriesBody(t, status)) {
    t.refusedBody = true;
    return 0;  // ends the transfer; the status is reported instead
  }
  if (!t.bodyStarted) {
    t.bodyStarted = true;
    curl_off_t announced = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    const BodyStart start{
        .status = status,
        .announced = static_cast<std::uint64_t>(std::max<curl_off_t>(announced, 0)),
        .rangeStart = t.resumable.rangeStart,
        .validator = !t.resumable.etag.empty() ? t.resumable.etag : t.resumable.lastModified,
        .ranges = t.resumable.ranges};
    if (t.onBodyStart != nullptr && *t.onBodyStart) {
      if (Status s = (*t.onBodyStart)(start); !s) {
        t.bodyError = s.error();
        return 0;
      }
    }
  }
  if (Status s = (*t.onBody)(std::string_view{data, size * count}); !s) {
    t.bodyError = s.error();
    return 0;
  }
  return size * count;
}

int onProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.cancel != nullptr && t.cancel->load()) return 1;
  if (t.stallAfter.count() > 0) {
    const auto now = std::chrono::steady_clock::now();
    if (received != t.lastReceived) {
      t.lastReceived = received;
      t.lastByte = now;
    } else if (now - t.lastByte >= t.stallAfter) {
      t.stalled = true;
      return 1;
    }
  }
  if (t.onProgress != nullptr && *t.onProgress && received > 0) {
    // A redirect's own body is not the download.
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (carriesBody(t, status)) {
      (*t.onProgress)(static_cast<std::uint64_t>(received),
                      static_cast<std::uint64_t>(std::max<curl_off_t>(total, 0)));
    }
  }
  return 0;
}

// "404 Not Found" from "HTTP/1.1 404 Not Found"; HTTP/2 sends no reason phrase, so the usual
// one is added. libcurl renders an HTTP/2 status as "HTTP/2 404 ", with a space after the code.
std::string statusText(const std::string& line, long status) {
  // For "HTTP/2 404 " the rest after the first space is "404 ", trimmed to "404"; it holds no
  // space, so the phrase is added. Without a status line the number stands in.
  const auto code = line.find(' ');
  std::string text = code == std::string::npos ? std::string{} : line.substr(code + 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  if (text.empty()) text = std::to_string(status);
  if (text.find(' ') == std::string::npos) {
    if (auto phrase = reasonPhrase(status); !phrase.empty()) text += " " + std::string{phrase};
  }
  return text;
}

// curl_global_init has to finish before the first handle is made; call_once makes threads that
// arrive together wait for it.
void initOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string_view reasonPhrase(long status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 410:
      return "Gone";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return {};
  }
}

Result<Response> get(std::string_view url, const GetOptions& options,
                     const std::function<Status(std::string_view)>& onBody) {
  initOnce();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl{curl_easy_init(), &curl_easy_cleanup};
  if (!curl) return fail("http: cannot start a transfer");
  curl_slist* list = nullptr;
  std::vector<std::string> lines = options.headers;
  if (options.from > 0) {
    lines.push_back(fmt::format("Range: bytes={}-", options.from));
    if (!options.ifRange.empty()) lines.push_back("If-Range: " + options.ifRange);
  }
  for (const auto& h : lines) {
    curl_slist* more = curl_slist_append(list, h.c_str());
    if (more == nullptr) {
      curl_slist_free_all(list);
      return fail("http: out of memory");
    }
    list = more;
  }
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers{list, &curl_slist_free_all};

  Transfer t;
  t.onBody = &onBody;
  t.cancel = options.cancel;
  t.onProgress = &options.onProgress;
  t.onBodyStart = &options.onBodyStart;
  t.stallAfter = options.stallAfter;
  t.ranged = options.from > 0;
  t.curl = curl.get();
  char errorText[CURL_ERROR_SIZE] = {};
  const std::string address{url};
  // Code that arrives over https is run, so once there a download never falls back to clear
  // text; plain http is for the loopback test servers.
  t.httpsOnly = isHttps(address);
  CURL* c = curl.get();
  if (auto s = useCaStore(c, options.caStore, t.httpsOnly); !s) {
    return fail(fmt::format("Get \"{}\": {}", address, s.error().message()));
  }
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  useSystemProxy(c, address);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, t.httpsOnly ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  if (options.timeout.count() > 0) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
  }
  if (!options.userAgent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, options.userAgent.c_str());
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode rc = curl_easy_perform(c);
  Response response;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  response.statusText = statusText(t.statusLine, response.status);
  response.retryAfter = t.retryAfter;
  if (t.downgrade) return fail(fmt::format("Get \"{}\": {}", address, t.downgrade->message()));
  if (t.bodyError) return std::unexpected(*t.bodyError);
  if (t.refusedBody || (rc == CURLE_OK && !carriesBody(t, response.status))) return response;
  if (rc == CURLE_ABORTED_BY_CALLBACK && t.stalled) {
    const auto ms = options.stallAfter.count();
    const std::string limit =
        ms % 1000 == 0 ? fmt::format("{} s", ms / 1000) : fmt::format("{} ms", ms);
    return fail(fmt::format("Get \"{}\": no data arrived for {}", address, limit), Fault::network);
  }
  if (rc == CURLE_ABORTED_BY_CALLBACK) {
    return fail(fmt::format("Get \"{}\": cancelled", address), Fault::cancelled);
  }
  if (rc != CURLE_OK) {
    const char* detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
    return fail(fmt::format("Get \"{}\": {}", address, detail),
                transient(rc) ? Fault::network : Fault::unknown);
  }
  return response;
}

}  // namespace recomp::net
