#pragma once

// The program's start screen controller, one per process.
#include "PryxShared/Features/StartScreen/StartScreenControllerBase.h"

class PryxStartScreenController : public pz::Features::StartScreen::StartScreenControllerBase
{
public:
    // Created on first use.
    static PryxStartScreenController& GetInstance();

private:
    PryxStartScreenController() = default;
};
