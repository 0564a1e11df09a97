#include "net/proxy.h"

#include <vector>

namespace recomp::net {
namespace {

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const auto cut = text.find_first_of(separators);
    const std::string_view part = text.substr(0, cut);
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return parts;
}

}  // namespace

ProxyChoice proxyFromSettings(std::string_view scheme, std::string_view proxies,
                              std::string_view bypass) {
  ProxyChoice choice;
  for (const std::string_view entry : split(proxies, "; ")) {
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (choice.proxy.empty()) choice.proxy = std::string{entry};  // every scheme's
    } else if (entry.substr(0, equals) == scheme) {
      choice.proxy = std::string{entry.substr(equals + 1)};  // this scheme's own wins
      break;
    }
  }
  for (std::string_view host : split(bypass, "; ")) {
    // libcurl's list matches a name and everything below it, so "*.corp" becomes "corp";
    // "<local>" (any name without a dot) has no such form and stands for this computer.
    if (host == "<local>") host = "localhost,127.0.0.1,::1";
    while (host.starts_with('*') || host.starts_with('.'))
      host.remove_prefix(1);
    if (host.empty()) continue;
    if (!choice.noProxy.empty()) choice.noProxy += ',';
    choice.noProxy += host;
  }
  return choice;
}

}  // namespace recomp::net
