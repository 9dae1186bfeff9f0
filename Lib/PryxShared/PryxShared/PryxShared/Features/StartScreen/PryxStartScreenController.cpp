#include "PryxShared/Features/StartScreen/PryxStartScreenController.h"

PryxStartScreenController& PryxStartScreenController::GetInstance()
{
    static PryxStartScreenController instance;
    return instance;
}
