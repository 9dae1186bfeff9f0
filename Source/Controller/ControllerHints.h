#pragma once

#include <cstdint>

namespace pryx
{
// Notifications of the top controller, the model controller and the plug-in controller.
// Only the values sent so far have names; the others belong to the controllers that send them.
enum EControllerHint : int32_t
{
    EControllerHint_ApiProgress = 20,       // payload: pryx::ProgressInfo
    EControllerHint_TransferEnded = 21,     // no payload
    EControllerHint_LoginFlowChanged = 32,  // payload: int32_t, the login flow or -1
};
} // namespace pryx
