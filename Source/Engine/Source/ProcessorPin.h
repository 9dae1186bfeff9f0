#pragma once

#include "Engine/Source/RoutingInfo.h"

#include <memory>

namespace pryx
{
class ProcessorPin
{
public:
    explicit ProcessorPin(bool withRouting) : routing(withRouting ? std::make_shared<RoutingInfo>() : nullptr) {}

    std::shared_ptr<RoutingInfo> GetRoutingInfo() const { return routing; }

private:
    std::shared_ptr<RoutingInfo> routing;
};
} // namespace pryx
