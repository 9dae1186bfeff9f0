#include "PryxShared/Features/UpdateManager.h"

namespace pz::Features
{
UpdateManager& UpdateManager::GetInstance()
{
    static UpdateManager instance;
    return instance;
}
} // namespace pz::Features
