#pragma once

// Which signals fall silent while strips are soloed. Walking upstream from the sink, every
// connection's output pin gets its solo-mute flag: sources that do not carry a soloed signal
// to the sink are muted, while what a soloed strip feeds on its way to the sink, and what feeds
// a soloed strip, stays audible. Runs on the audio thread under the engine lock, only when the
// graph reports that solo states changed.
#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace pryx
{
class Processor;

class SoloResolution
{
public:
    // ownerId: the graph's owner processor, which is never muted as a feeder of the sink.
    explicit SoloResolution(int64_t ownerId) : ownerId(ownerId) {}

    // True when the processor's main output is soloed and connected somewhere.
    static bool HasConnectedSolo(const Processor& processor);

    // Sets the solo-mute flags of every pin the walk from the sink reaches. anySolo: some
    // processor of the graph HasConnectedSolo; without one the walk first searches for a solo.
    void Resolve(Processor& sink, bool anySolo);

    // Both steps over a graph's processors by id; answers the ids of the soloed processors met.
    static std::set<int64_t> Run(Processor& sink, const std::map<int64_t, std::shared_ptr<Processor>>& processors,
                                 int64_t ownerId);

    const std::set<int64_t>& GetSoloedIds() const noexcept { return soloedIds; }

private:
    static bool IsMixingKind(const Processor& processor);
    bool IsMutingKind(const Processor& processor) const;
    void ClearFlagsOnce(Processor& processor);

    bool HasSoloedSource(Processor& processor, std::set<Processor*>* collect);
    void CollectSoloedDownstream(Processor& processor, std::set<Processor*>& collected);
    bool MarkSoloPath(Processor& processor, bool& collect, bool searchOnly);
    bool VisitForSolo(Processor& processor, bool soloBelow, bool collect, bool searchOnly);

    int64_t ownerId;
    std::set<int64_t> soloedIds;
    // Processors whose pins' flags were cleared in this run.
    std::set<Processor*> visited;
    // Processors through which a soloed signal reaches the sink; never muted by solo.
    std::set<Processor*> soloPath;
};
} // namespace pryx
