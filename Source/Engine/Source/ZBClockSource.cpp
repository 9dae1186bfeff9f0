#include "Engine/Source/ZBClockSource.h"

#include "Engine/Source/IEngineController.h"
#include "Time/ITransport.h"

namespace pryx
{
ZBClockSource::ZBClockSource(IEngineController* engineController, int32_t rate)
    : sampleRate(rate), engine(engineController)
{
}

ZBClockSource::~ZBClockSource() = default;

bool ZBClockSource::isPlaying()
{
    if (engine == nullptr)
        return false;
    const auto* transport = engine->GetTransport();
    return transport != nullptr && transport->IsPlaying();
}
} // namespace pryx
