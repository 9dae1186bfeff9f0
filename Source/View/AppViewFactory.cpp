#include "View/AppViewFactory.h"

#include "View/ClipEditor/AudioClipEditorFrame.h"
#include "View/Docking/MainDockingContainers.h"
#include "View/Inspector/TempoTrackInspectorComponent.h"
#include "View/Inspector/TrackEditorFrame.h"
#include "View/Lyrics/LyricsPrompterFrame.h"
#include "View/PianoRoll/PRVFrame.h"
#include "View/SidePanel/SidePanelView.h"
#include "View/Toolbar/MainToolbar.h"
#include "View/Toolbar/StatusBar.h"
#include "View/TracksView/TracksView.h"
#include "View/VirtualMIDIController/VirtualMIDIControllerView.h"

namespace pryx::View
{
namespace
{
template <typename View, typename Tag>
void Add(std::map<juce::Uuid, AppViewFactory::Maker>& makers)
{
    makers[Tag::TypeId()] = [] { return std::static_pointer_cast<pz::View::Docking::IDockableComponent>(std::make_shared<View>()); };
}
} // namespace

AppViewFactory::AppViewFactory()
{
    Add<ProjectViewDockingContainer, ProjectViewContainerAppViewTypeId>(makers);
    Add<LyricsPrompterFrame, LyricsPrompterAppViewTypeId>(makers);
    Add<TrackEditorFrame, TrackEditorAppViewTypeId>(makers);
    Add<PRVFrame, PianoRollAppViewTypeId>(makers);
    Add<AudioClipEditorFrame, AudioClipEditorAppViewTypeId>(makers);
    Add<SidePanelView, SidePanelAppViewTypeId>(makers);
    Add<MainToolbar, MainToolbarAppViewTypeId>(makers);
    Add<StatusBar, StatusBarAppViewTypeId>(makers);
    Add<VirtualMIDIControllerView, VirtualMIDIControllerAppViewTypeId>(makers);
    Add<Inspector::TempoTrackInspectorComponent, TempoInspectorAppViewTypeId>(makers);
    Add<TracksView, TracksViewAppViewTypeId>(makers);
    // The title bar's id is known so saved layouts keep its entry; its view comes with the window.
    makers[AppTitleBarAppViewTypeId::TypeId()] = nullptr;
}

std::shared_ptr<pz::View::Docking::IDockableComponent> AppViewFactory::CreateView(const juce::Uuid& typeId)
{
    const auto found = makers.find(typeId);
    if (found == makers.end() || found->second == nullptr)
        return nullptr;
    return found->second();
}

void AppViewFactory::SetMaker(const juce::Uuid& typeId, Maker maker) { makers[typeId] = std::move(maker); }
} // namespace pryx::View
