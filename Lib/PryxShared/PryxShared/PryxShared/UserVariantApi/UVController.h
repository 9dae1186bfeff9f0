#pragma once

// The feature-flag client. Fetching flags is not built yet and nothing is requested: it knows
// its product code and holds no flags.
#include <string>

namespace pz::UserVariantApi
{
class UVController
{
public:
    explicit UVController(std::string productCode);
    ~UVController();

    UVController(const UVController&) = delete;
    UVController& operator=(const UVController&) = delete;

    const std::string& GetProductCode() const { return productCode; }

private:
    std::string productCode;
};
} // namespace pz::UserVariantApi
