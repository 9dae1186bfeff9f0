#pragma once

// The update manager. No update check exists yet: it holds the choice of the test endpoint.
#include <atomic>

namespace pz::Features
{
class UpdateManager
{
public:
    static UpdateManager& GetInstance();

    // Answers the previous value.
    bool SetUseTestEndpoint(bool use) { return useTestEndpoint.exchange(use); }
    bool GetUseTestEndpoint() const { return useTestEndpoint; }

private:
    UpdateManager() = default;

    std::atomic<bool> useTestEndpoint { false };
};
} // namespace pz::Features
