#include "PryxShared/Online/ApiClient.h"

#include <algorithm>

namespace pz::ZBAPI
{
namespace
{
template <typename T>
void AddOnce(std::vector<T*>& list, T* item)
{
    if (item != nullptr && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

template <typename T>
void RemoveAll(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
} // namespace

ApiClient& ApiClient::GetInstance()
{
    static ApiClient instance;
    return instance;
}

void ApiClient::SetProductId(const std::string& id)
{
    const std::lock_guard<std::mutex> lock(accountLock);
    productId = id;
}

std::string ApiClient::GetProductId() const
{
    const std::lock_guard<std::mutex> lock(accountLock);
    return productId;
}

void ApiClient::SetProductCode(const std::string& code)
{
    const std::lock_guard<std::mutex> lock(accountLock);
    productCode = code;
}

std::string ApiClient::GetProductCode() const
{
    const std::lock_guard<std::mutex> lock(accountLock);
    return productCode;
}

void ApiClient::SetClientKey(const std::string& key)
{
    const std::lock_guard<std::mutex> lock(accountLock);
    clientKey = key;
}

std::string ApiClient::GetClientKey() const
{
    const std::lock_guard<std::mutex> lock(accountLock);
    return clientKey;
}

void ApiClient::SetRefreshToken(const std::string& token)
{
    const std::lock_guard<std::mutex> lock(accountLock);
    refreshToken = token;
}

std::string ApiClient::GetRefreshToken() const
{
    const std::lock_guard<std::mutex> lock(accountLock);
    return refreshToken;
}

bool ApiClient::IsSignedIn() const
{
    const std::lock_guard<std::mutex> lock(accountLock);
    return ! refreshToken.empty();
}

void ApiClient::SetUserName(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(accountLock);
    userName = name;
}

std::string ApiClient::GetUserName() const
{
    const std::lock_guard<std::mutex> lock(accountLock);
    return userName;
}

void ApiClient::SetUserId(const std::string& id)
{
    const std::lock_guard<std::mutex> lock(accountLock);
    userId = id;
}

std::string ApiClient::GetUserId() const
{
    const std::lock_guard<std::mutex> lock(accountLock);
    return userId;
}

// The client sends no requests yet, so none can be active or queued.
bool ApiClient::IsRequestInProgress() const { return false; }

ApiClient::RequestStatus ApiClient::RequestGenreList(std::string&) const { return RequestStatus::Offline; }

void ApiClient::SetAbortRequests(bool abort) { abortRequests = abort; }

void ApiClient::AddLoginStateListener(IZBAPILoginStateListener* listener)
{
    const std::lock_guard<std::mutex> lock(listenerLock);
    AddOnce(loginStateListeners, listener);
}

void ApiClient::RemoveLoginStateListener(IZBAPILoginStateListener* listener)
{
    const std::lock_guard<std::mutex> lock(listenerLock);
    RemoveAll(loginStateListeners, listener);
}

bool ApiClient::HasLoginStateListener(const IZBAPILoginStateListener* listener) const
{
    const std::lock_guard<std::mutex> lock(listenerLock);
    return std::find(loginStateListeners.begin(), loginStateListeners.end(), listener) != loginStateListeners.end();
}

void ApiClient::AddProgressListener(IZBAPIProgressListener* listener)
{
    const std::lock_guard<std::mutex> lock(listenerLock);
    AddOnce(progressListeners, listener);
}

void ApiClient::RemoveProgressListener(IZBAPIProgressListener* listener)
{
    const std::lock_guard<std::mutex> lock(listenerLock);
    RemoveAll(progressListeners, listener);
}

bool ApiClient::HasProgressListener(const IZBAPIProgressListener* listener) const
{
    const std::lock_guard<std::mutex> lock(listenerLock);
    return std::find(progressListeners.begin(), progressListeners.end(), listener) != progressListeners.end();
}
} // namespace pz::ZBAPI
