// Handing the chosen certificate authorities to a transfer.
#include "net/ca_setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace recomp::net {
namespace {

using ::testing::HasSubstr;

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Hands a curl handle no store at all and checks that this fails for https, with a message naming
// the places searched, but passes for a transfer that is not https.
TEST(CaSetup, WithoutAStoreOnlyHttpsFailsAndSaysWhereItLooked) {
  const Handle curl{curl_easy_init(), &curl_easy_cleanup};
  ASSERT_TRUE(curl);
  const Status secure = useFoundCaStore(curl.get(), std::nullopt, true);
  ASSERT_FALSE(secure);
  EXPECT_THAT(secure.error().message(), HasSubstr("no certificate authorities"));
  // Taken from the live list, so a place added there must show up in the message too.
  for (const auto place : usualCaFiles())
    EXPECT_THAT(secure.error().message(), HasSubstr(std::string{place}));
  EXPECT_THAT(secure.error().message(), HasSubstr("SSL_CERT_FILE"));
  EXPECT_TRUE(useFoundCaStore(curl.get(), std::nullopt, false));
}

}  // namespace
}  // namespace recomp::net
