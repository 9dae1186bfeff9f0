#include "Controller/ClipController.h"

namespace pryx
{
ClipController::CommandTarget::CommandTarget(ClipController& clipController) : controller(clipController) {}

void ClipController::CommandTarget::getAllCommands(juce::Array<juce::CommandID>&) {}

void ClipController::CommandTarget::getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) {}

bool ClipController::CommandTarget::perform(const InvocationInfo&) { return false; }

ClipController::ClipController(PryxController& ownerController) : owner(ownerController), commandTarget(*this) {}

ClipController::~ClipController() = default;
} // namespace pryx
