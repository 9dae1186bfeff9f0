#pragma once

// What the project asks of the application: the track kinds it cannot make itself, the numbering
// setting and the document's changed mark. Tests hand the project their own.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace pryx
{
class IPryxTrack;
class IProcessorGraph;
class IProjectFileParts;
class MixerSource;

class IProjectServices
{
public:
    virtual ~IProjectServices() = default;

    // A new audio (1), MIDI (2) or bus (8) track on the graph; empty when the kind cannot be made.
    virtual std::shared_ptr<IPryxTrack> CreateTrack(int32_t kind, std::shared_ptr<IProcessorGraph> graph) = 0;
    // The master bus: a bus track over an existing mixer source.
    virtual std::shared_ptr<IPryxTrack> CreateMasterBus(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<MixerSource> mixer) = 0;
    // The "TrackNumberingIsIndexed" setting.
    virtual bool IsTrackNumberingIndexed() = 0;
    // The model controller's changed mark of the document.
    virtual bool IsDocumentChanged() = 0;
    virtual void SetDocumentChanged(bool changed) = 0;

    // Project files: the parts other subsystems own (none: files cannot be written or read yet).
    virtual IProjectFileParts* GetFileParts() { return nullptr; }
    // Load progress of the online-project controller; without a progress window nothing is shown.
    virtual void SetLoadProgressText(const juce::String&) {}
    virtual void SetLoadProgress(int64_t done, int64_t total) {}
    // The "ShowLanesWithActiveAutomation " setting (false when absent).
    virtual bool GetShowLanesWithActiveAutomation() { return false; }
    // The model controller's reaction to changed attributes of the open project.
    virtual void AttributesChanged() {}
    // Files with the track-template extension skip the after-load work.
    virtual juce::String GetTrackTemplateExtension() { return "qok"; }
};

// Makes the track kinds with the process-wide track services, reads the numbering setting from the
// settings, and has no document.
class DefaultProjectServices : public IProjectServices
{
public:
    std::shared_ptr<IPryxTrack> CreateTrack(int32_t kind, std::shared_ptr<IProcessorGraph> graph) override;
    std::shared_ptr<IPryxTrack> CreateMasterBus(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<MixerSource> mixer) override;
    bool IsTrackNumberingIndexed() override;
    bool IsDocumentChanged() override { return false; }
    void SetDocumentChanged(bool) override {}
};

std::shared_ptr<IProjectServices> GetProjectServices();
void SetProjectServices(std::shared_ptr<IProjectServices> services);
} // namespace pryx
