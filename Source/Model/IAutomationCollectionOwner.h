#pragma once

// A processor whose output pins carry automatable parameters, each pin with the automation
// collection of its parameters. The track reaches its processors' automations through it.
#include <vector>

namespace pryx
{
class AutomationCollection;

class IAutomationCollectionOwner
{
public:
    virtual ~IAutomationCollectionOwner() = default;
    // In pin order.
    virtual std::vector<AutomationCollection*> GetOutputAutomationCollections() = 0;
};
} // namespace pryx
