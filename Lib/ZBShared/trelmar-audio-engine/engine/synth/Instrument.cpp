#include "synth/Instrument.h"

#include "core/ErrorReport.h"
#include "transport/Transport.h"

namespace
{
bool usesClock(const std::shared_ptr<Transport>& transport, const std::shared_ptr<zb::ClockSource>& cs)
{
    const std::shared_ptr<ClockSource> own = transport->getClockSource();
    return static_cast<zb::ClockSource*>(own.get()) == cs.get();
}
} // namespace

void Instrument::setTransport(const std::shared_ptr<Transport>& transport)
{
    const std::shared_ptr<zb::ClockSource> cs = getClockSource();
    ZB_ASSERT_AS(!transport || !cs || usesClock(transport, cs),
                 "!transport_ || !cs || transport->getClockSource() == cs", "Instrument::setTransport",
                 "Transport has a different clock source ");
    transport_ = transport;
}
