#include "Controller/SelectionController.h"

namespace pryx
{
SelectionController::SelectionController() = default;
SelectionController::~SelectionController() = default;
} // namespace pryx
