#pragma once

// The web API client. No requests are made yet: it holds the connection settings, the test-endpoint
// choices and the account seed that the settings object and the top controller hand it, and the
// listeners that will receive its sign-in and transfer events.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace pz::ZBAPI
{
// Receives the client's transfer progress; every operation may run on the client's own threads.
class IZBAPIProgressListener
{
public:
    virtual ~IZBAPIProgressListener() = default;

    virtual void OnProgressStarted() {}
    virtual void OnProgress(const std::string& file, bool failed, float fraction) {}
    virtual void OnProgressEnded() {}
    virtual void OnRetry(const std::string& file, bool failed) {}
    virtual void OnDownloadFinished(const std::string& projectId, bool cancelled, int result, uint8_t flags) {}
};

class ApiClient
{
public:
    // Receives the client's sign-in state; every operation may run on the client's own threads.
    class IZBAPILoginStateListener
    {
    public:
        virtual ~IZBAPILoginStateListener() = default;

        virtual void OnLoginFlowChanged(int flow) {}
        virtual void OnSignedIn(const std::string& userName, const std::string& userId) {}
        virtual void OnRefreshTokenChanged(const std::string& token) {}
        virtual void OnSignedOut() {}
        virtual void OnSignInFinished(bool failed, int commandId) {}
        virtual void OnUserDataReceived(const std::string& text) {}
    };

    static ApiClient& GetInstance();

    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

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

    void SetProductId(const std::string& id);
    std::string GetProductId() const;
    void SetProductCode(const std::string& code);
    std::string GetProductCode() const;
    void SetClientKey(const std::string& key);
    std::string GetClientKey() const;
    // Held in memory only. An empty token clears the signed-in state.
    void SetRefreshToken(const std::string& token);
    std::string GetRefreshToken() const;
    bool IsSignedIn() const;
    void SetUserName(const std::string& name);
    std::string GetUserName() const;
    void SetUserId(const std::string& id);
    std::string GetUserId() const;

    enum class RequestStatus
    {
        Ok = 0,
        Offline = 1,
    };
    // The service's current genre list as JSON text. No requests are made yet, so it answers
    // Offline and leaves json alone.
    RequestStatus RequestGenreList(std::string& json) const;

    // True while a request is active or queued.
    bool IsRequestInProgress() const;
    // Turning it on cancels and forgets every active request; the client is then shutting down.
    void SetAbortRequests(bool abort);
    bool GetAbortRequests() const { return abortRequests; }

    // Adding a listener twice registers it once; null is ignored.
    void AddLoginStateListener(IZBAPILoginStateListener* listener);
    void RemoveLoginStateListener(IZBAPILoginStateListener* listener);
    bool HasLoginStateListener(const IZBAPILoginStateListener* listener) const;
    void AddProgressListener(IZBAPIProgressListener* listener);
    void RemoveProgressListener(IZBAPIProgressListener* listener);
    bool HasProgressListener(const IZBAPIProgressListener* listener) const;

private:
    ApiClient() = default;

    std::atomic<int> shortRequestTimeoutMs { 15000 };
    std::atomic<int> longRequestTimeoutMs { 30000 };
    std::atomic<int> requestDelayMs { 0 };
    std::atomic<int> loginFlow { 1 };
    std::atomic<bool> useTestRestEndpoints { false };
    std::atomic<bool> useTestAccountsEndpoint { false };
    std::atomic<bool> useTestServiceDeployment { false };
    std::atomic<bool> abortRequests { false };

    mutable std::mutex accountLock;
    std::string productId;
    std::string productCode;
    std::string clientKey;
    std::string refreshToken;
    std::string userName;
    std::string userId;

    mutable std::mutex listenerLock;
    std::vector<IZBAPILoginStateListener*> loginStateListeners;
    std::vector<IZBAPIProgressListener*> progressListeners;
};
} // namespace pz::ZBAPI
