// The web API client's listener lists.
#include "PryxShared/Online/ApiClient.h"

#include <gtest/gtest.h>

namespace
{
using pz::ZBAPI::ApiClient;

struct LoginListener : ApiClient::IZBAPILoginStateListener {};
struct ProgressListener : pz::ZBAPI::IZBAPIProgressListener {};

TEST(ApiClient, ListenersAreRegisteredOnceAndRemovedFully)
{
    auto& client = ApiClient::GetInstance();
    LoginListener login;
    ProgressListener progress;

    client.AddLoginStateListener(&login);
    client.AddLoginStateListener(&login);
    client.AddProgressListener(&progress);
    client.AddLoginStateListener(nullptr);
    EXPECT_TRUE(client.HasLoginStateListener(&login));
    EXPECT_TRUE(client.HasProgressListener(&progress));
    EXPECT_FALSE(client.HasLoginStateListener(nullptr));

    // One removal undoes a repeated add: a listener must not outlive its object in the list.
    client.RemoveLoginStateListener(&login);
    EXPECT_FALSE(client.HasLoginStateListener(&login));
    EXPECT_TRUE(client.HasProgressListener(&progress));
    client.RemoveProgressListener(&progress);
    EXPECT_FALSE(client.HasProgressListener(&progress));
}
} // namespace
