#pragma once

// The web API client. No requests are made yet: it holds the connection settings and the
// test-endpoint choices that the settings object and the top controller hand it.
#include <atomic>

namespace pz::ZBAPI
{
class ApiClient
{
public:
    static ApiClient& GetInstance();

    void SetShortRequestTimeoutMs(int ms) { shortRequestTimeoutMs = ms; }
    int GetShortRequestTimeoutMs() const { return shortRequestTimeoutMs; }
    void SetLongRequestTimeoutMs(int ms) { longRequestTimeoutMs = ms; }
    int GetLongRequestTimeoutMs() const { return longRequestTimeoutMs; }
    void SetRequestDelayMs(int ms) { requestDelayMs = ms; }
    int GetRequestDelayMs() const { return requestDelayMs; }
    // 0 = user-name and password dialog, 1 = system browser with a loopback callback.
    void SetLoginFlow(int flow) { loginFlow = flow; }
    int GetLoginFlow() const { return loginFlow; }

    // Each answers the previous value.
    bool SetUseTestRestEndpoints(bool use) { return useTestRestEndpoints.exchange(use); }
    bool SetUseTestAccountsEndpoint(bool use) { return useTestAccountsEndpoint.exchange(use); }
    bool SetUseTestServiceDeployment(bool use) { return useTestServiceDeployment.exchange(use); }
    bool GetUseTestRestEndpoints() const { return useTestRestEndpoints; }
    bool GetUseTestAccountsEndpoint() const { return useTestAccountsEndpoint; }
    bool GetUseTestServiceDeployment() const { return useTestServiceDeployment; }

private:
    ApiClient() = default;

    std::atomic<int> shortRequestTimeoutMs { 15000 };
    std::atomic<int> longRequestTimeoutMs { 30000 };
    std::atomic<int> requestDelayMs { 0 };
    std::atomic<int> loginFlow { 1 };
    std::atomic<bool> useTestRestEndpoints { false };
    std::atomic<bool> useTestAccountsEndpoint { false };
    std::atomic<bool> useTestServiceDeployment { false };
};
} // namespace pz::ZBAPI
