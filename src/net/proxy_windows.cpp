// curl.h (through proxy.h) brings winsock2.h, which must come before windows.h.
// clang-format off
#include "net/proxy.h"
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include "sys/os/utf16.h"

namespace recomp::net {
namespace {

// A string that WinHTTP handed out, freed with GlobalFree.
struct GlobalText {
  LPWSTR text = nullptr;
  GlobalText() = default;
  GlobalText(const GlobalText&) = delete;
  GlobalText& operator=(const GlobalText&) = delete;
  ~GlobalText() {
    if (text != nullptr) GlobalFree(text);
  }
  std::string utf8() const { return text != nullptr ? sys::narrow(text) : std::string{}; }
};

// Whether the environment names a proxy, which libcurl then takes itself.
bool environmentNamesAProxy() {
  for (const wchar_t* name :
       {L"http_proxy", L"HTTPS_PROXY", L"https_proxy", L"ALL_PROXY", L"all_proxy"}) {
    if (GetEnvironmentVariableW(name, nullptr, 0) > 1) return true;  // its length and NUL
  }
  return false;
}

}  // namespace

void useSystemProxy(CURL* curl, std::string_view url) {
  if (environmentNamesAProxy()) return;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return;
  GlobalText pac, proxies, bypass;  // a PAC script's address is only freed: it is not run
  pac.text = config.lpszAutoConfigUrl;
  proxies.text = config.lpszProxy;
  bypass.text = config.lpszProxyBypass;
  if (proxies.text == nullptr) return;
  const std::string_view scheme = url.starts_with("https:") ? "https" : "http";
  const ProxyChoice choice = proxyFromSettings(scheme, proxies.utf8(), bypass.utf8());
  if (choice.proxy.empty()) return;
  curl_easy_setopt(curl, CURLOPT_PROXY, choice.proxy.c_str());
  if (!choice.noProxy.empty()) curl_easy_setopt(curl, CURLOPT_NOPROXY, choice.noProxy.c_str());
}

}  // namespace recomp::net
