#include "PryxShared/Platform/ProtectedStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace pz::Platform::ProtectedStore
{
namespace
{
std::mutex memoryLock;
std::map<std::string, std::string> memoryStore;

const SecretSchema* Schema()
{
    static const SecretSchema schema = {
        "com.quarlon.Ostra.Secret", SECRET_SCHEMA_NONE,
        { { "name", SECRET_SCHEMA_ATTRIBUTE_STRING }, { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &schema;
}

// Without a session bus GLib would try to start one; the store is then simply unavailable.
bool SessionBusAvailable()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == 0)
        return false;
    struct stat info {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}
} // namespace

std::string Load(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(memoryLock);
        if (auto it = memoryStore.find(name); it != memoryStore.end())
            return it->second;
    }
    if (!SessionBusAvailable())
        return {};

    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "name", name.c_str(), nullptr);
    if (error != nullptr)
        g_error_free(error);
    if (secret == nullptr)
        return {};
    std::string result(secret);
    secret_password_free(secret);
    return result;
}

bool Store(const std::string& name, const std::string& secret)
{
    bool persisted = false;
    if (SessionBusAvailable())
    {
        GError* error = nullptr;
        if (secret.empty())
        {
            secret_password_clear_sync(Schema(), nullptr, &error, "name", name.c_str(), nullptr);
            persisted = error == nullptr;
        }
        else
        {
            persisted = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, ("Ostra " + name).c_str(),
                                                   secret.c_str(), nullptr, &error, "name", name.c_str(), nullptr);
            persisted = persisted && error == nullptr;
        }
        if (error != nullptr)
            g_error_free(error);
    }

    std::lock_guard<std::mutex> lock(memoryLock);
    if (persisted)
        memoryStore.erase(name);
    else
        memoryStore[name] = secret;
    return persisted;
}
} // namespace pz::Platform::ProtectedStore
