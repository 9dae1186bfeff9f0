#pragma once

#include <cstdint>

namespace pz::View::Help
{
// How the help system asks a view for its topic.
class IHelpProvider
{
public:
    virtual ~IHelpProvider() = default;
    // 0 when the view has no topic.
    virtual int32_t GetHelpTopicId() { return 0; }
};
} // namespace pz::View::Help
