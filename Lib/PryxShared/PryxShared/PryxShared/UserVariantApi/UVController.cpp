#include "PryxShared/UserVariantApi/UVController.h"

#include <utility>

namespace pz::UserVariantApi
{
UVController::UVController(std::string code) : productCode(std::move(code)) {}
UVController::~UVController() = default;
} // namespace pz::UserVariantApi
