#include "PryxShared/Online/ApiClient.h"

namespace pz::ZBAPI
{
ApiClient& ApiClient::GetInstance()
{
    static ApiClient instance;
    return instance;
}
} // namespace pz::ZBAPI
