// Where a redirect points, as libcurl will follow it.
#include "net/redirect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace recomp::net {
namespace {

TEST(Redirect, TargetIsResolvedAgainstTheAddressThatSentIt) {
  const std::string base = "https://host.example/owner/repo/archive/abc.zip";
  const struct {
    std::string location;
    std::string address;
    std::string scheme;
  } cases[] = {
      {"/codeload/abc.zip", "https://host.example/codeload/abc.zip", "https"},
      {"other.zip", "https://host.example/owner/repo/archive/other.zip", "https"},
      {"//cdn.example/x.zip", "https://cdn.example/x.zip", "https"},
      {"https://cdn.example:8443/x.zip?t=1", "https://cdn.example:8443/x.zip?t=1", "https"},
      {"http://cdn.example/x.zip", "http://cdn.example/x.zip", "http"},
      {"HTTP://cdn.example/x.zip", "http://cdn.example/x.zip", "http"},
      {"HtTpS://cdn.example/x.zip", "https://cdn.example/x.zip", "https"},
      {"ftp://cdn.example/x.zip", "ftp://cdn.example/x.zip", "ftp"},
      {"file:///etc/passwd", "file:///etc/passwd", "file"},
      {"http://[::1", "http://[::1", ""},  // does not parse: named as sent, no scheme
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    const RedirectTarget target = resolveRedirect(base, c.location);
    EXPECT_EQ(target.address, c.address);
    EXPECT_EQ(target.scheme, c.scheme);
  }
}

TEST(Redirect, LocationHeaderInAnyLetterCase) {
  const struct {
    std::string line;
    std::optional<std::string> value;
  } cases[] = {
      {"Location: https://a.example/x\r\n", "https://a.example/x"},
      {"location:http://a.example/x\r\n", "http://a.example/x"},
      {"LOCATION: \t/x \r\n", "/x"},
      {"Content-Location: http://a.example/x\r\n", std::nullopt},
      {"Locations: x\r\n", std::nullopt},
      {"\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto value = locationOf(c.line);
    EXPECT_EQ(value ? std::optional<std::string>{*value} : std::nullopt, c.value);
  }
}

TEST(Redirect, HttpsIsTheSchemeInAnyLetterCase) {
  EXPECT_TRUE(isHttps("https://github.com"));
  EXPECT_TRUE(isHttps("HTTPS://github.com"));
  EXPECT_FALSE(isHttps("http://127.0.0.1:1/x"));
  EXPECT_FALSE(isHttps("httpsx://host"));
  EXPECT_FALSE(isHttps("github.com/https://"));
}

}  // namespace
}  // namespace recomp::net
