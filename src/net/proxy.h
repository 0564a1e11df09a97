// Which proxy a transfer goes through. libcurl itself takes the standard environment variables
// (http_proxy, https_proxy, all_proxy, no_proxy) on every system; on Windows, where users set
// a proxy in the system's settings instead, those settings apply when no variable names one.
// An automatic configuration script (PAC) is not run.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace recomp::net {

// A proxy as libcurl takes it: the address ("" for none) and the hosts reached directly,
// comma-separated.
struct ProxyChoice {
  std::string proxy;
  std::string noProxy;
};

// The choice for a request of `scheme` ("http", "https") from the system's settings as Windows
// writes them: `proxies` is "host:port" for every scheme or "http=host:port;https=host:port";
// `bypass` lists hosts separated by ';' or spaces, "*." prefixes and "<local>" (names without a
// dot) among them.
ProxyChoice proxyFromSettings(std::string_view scheme, std::string_view proxies,
                              std::string_view bypass);

// Points the transfer to `url` at the system's proxy where there is one to take.
void useSystemProxy(CURL* curl, std::string_view url);

}  // namespace recomp::net
