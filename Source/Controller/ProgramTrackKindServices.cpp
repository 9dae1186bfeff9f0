#include "Controller/ProgramTrackKindServices.h"

#include "Controller/PlaybackController.h"
#include "Controller/PryxAccessors.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"

namespace pryx
{
namespace
{
class ProgramTrackKindServices final : public ITrackKindServices
{
public:
    juce::Uuid GetAutoArmedTrackId() override
    {
        const auto* tracks = GetTrackController();
        return tracks != nullptr ? tracks->GetMonitoredTrackId() : juce::Uuid::null();
    }
    bool IsRecordingEngaged() override
    {
        const auto* playback = GetPlaybackController();
        return playback != nullptr && playback->IsRecording(false);
    }
    void AddSelectionListener(pz::Utils::Listener<ESelectionHint>* listener) override
    {
        if (auto* selection = GetSelectionController(); selection != nullptr && listener != nullptr)
            listener->StartListening(selection);
    }
    void RemoveSelectionListener(pz::Utils::Listener<ESelectionHint>* listener) override
    {
        if (auto* selection = GetSelectionController(); selection != nullptr && listener != nullptr)
            listener->StopListening(selection);
    }
    bool IsTrackSelected(const juce::Uuid& trackId) override
    {
        const auto* selection = GetSelectionController();
        return selection != nullptr && selection->GetSelections().tracks.ContainsItem(juce::Uuid::null(), trackId);
    }
};
} // namespace

std::shared_ptr<ITrackKindServices> MakeProgramTrackKindServices()
{
    return std::make_shared<ProgramTrackKindServices>();
}
} // namespace pryx
