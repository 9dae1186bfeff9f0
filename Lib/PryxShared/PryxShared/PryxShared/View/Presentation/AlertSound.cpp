#include "PryxShared/View/Presentation/AlertSound.h"

#include <utility>

namespace pz::View::Presentation
{
namespace
{
int suppressionCount = 0;

AlertBeep& CurrentBeep()
{
    static AlertBeep beep;
    return beep;
}
} // namespace

int GetAlertSuppressionCount()
{
    return suppressionCount;
}

ScopedAlertSuppression::ScopedAlertSuppression()
{
    ++suppressionCount;
}

ScopedAlertSuppression::~ScopedAlertSuppression()
{
    --suppressionCount;
}

AlertBeep SetAlertBeep(AlertBeep beep)
{
    return std::exchange(CurrentBeep(), std::move(beep));
}

const AlertBeep& GetAlertBeep()
{
    return CurrentBeep();
}
} // namespace pz::View::Presentation
