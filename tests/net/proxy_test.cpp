#include "net/proxy.h"

#include <gtest/gtest.h>

namespace recomp::net {
namespace {

TEST(Proxy, TheSystemsSettingsAsLibcurlTakesThem) {
  const struct {
    const char* scheme;
    const char* proxies;
    const char* bypass;
    ProxyChoice want;
  } cases[] = {
      {"https", "proxy:8080", "", {"proxy:8080", ""}},
      {"https", "http=p1:80;https=p2:443", "", {"p2:443", ""}},
      {"http", "http=p1:80;https=p2:443", "", {"p1:80", ""}},
      {"https", "ftp=p3:21 http=p1:80", "", {"", ""}},
      {"https", "p0:3128;https=p2:443", "", {"p2:443", ""}},
      {"https", "", "x", {"", "x"}},
      {"https",
       "proxy:8080",
       "*.corp.example;intranet <local>",
       {"proxy:8080", "corp.example,intranet,localhost,127.0.0.1,::1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string{c.proxies} + " / " + c.bypass);
    const ProxyChoice got = proxyFromSettings(c.scheme, c.proxies, c.bypass);
    EXPECT_EQ(got.proxy, c.want.proxy);
    EXPECT_EQ(got.noProxy, c.want.noProxy);
  }
}

}  // namespace
}  // namespace recomp::net
