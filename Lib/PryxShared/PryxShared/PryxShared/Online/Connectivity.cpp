#include "PryxShared/Online/Connectivity.h"

namespace pz::ZBAPI
{
bool IsInternetReachable(bool, bool)
{
    return false;
}
} // namespace pz::ZBAPI
