#pragma once

// The register of persisted classes: chunk id, highest version, whether the table of contents
// indexes it, and the chunk(s) it is written inside. Files written by one build must load in
// another, so these are fixed values; each class's own constants must agree with its row.
#include "UlvoPersistStream.h"

#include <array>
#include <string_view>

namespace pz::UlvoPersist::Catalogue
{
struct PersistedClass
{
    std::string_view className;
    uint32_t chunkId;
    uint16_t maxVersion; // the minimum is 0 for every class
    bool indexed;
    std::string_view inside; // "" for a top-level chunk
};

// Base parts of class families, persisted through a member PryxPersistObject adapter.
inline constexpr std::array Adapters = {
    PersistedClass { "pryx::Track", MakeChunkId("trck"), 1, true, "autk mdtk tkgp tkbs" },
    PersistedClass { "pryx::MediaClip", MakeChunkId("clip"), 1, true, "aclp mclp" },
    PersistedClass { "pryx::Processor", MakeChunkId("proc"), 0, false, "mixs dspp" },
    PersistedClass { "pryx::DSPProcessor", MakeChunkId("dspp"), 0, false, "pchr prch dspb plug" },
    PersistedClass { "pryx::ProcessorChainRack", MakeChunkId("pchr"), 0, false, "erak irak drak" },
    PersistedClass { "pryx::MixerSource", MakeChunkId("mixs"), 0, false, "proj tkbs tkgp midt" },
    PersistedClass { "pryx::ProcessorParameterBase", MakeChunkId("prmb"), 0, false, "mixs dspp ppin" },
    PersistedClass { "pryx::ProcessorPin", MakeChunkId("ppin"), 0, false, "proc opin" },
};

inline constexpr std::array Classes = {
    // Framework and document
    PersistedClass { "pz::UlvoPersist::UlvoPersistTOC", MakeChunkId("toc1"), 0, false, "" },
    PersistedClass { "pz::UlvoPersist::UlvoDocCompatibility", MakeChunkId("docc"), 1, true, "docu" },
    PersistedClass { "pryx::PryxDocument", MakeChunkId("docu"), 0, true, "" },
    PersistedClass { "pryx::Project", MakeChunkId("proj"), 2, true, "docu" },
    PersistedClass { "pryx::Project::ProjectAttributes", MakeChunkId("prat"), 1, true, "proj" },
    PersistedClass { "pryx::Project::ProjectAttributes::ProjectAssets", MakeChunkId("past"), 0, false, "prat" },
    PersistedClass { "pryx::Project::ProjectAttributes::FileAsset", MakeChunkId("fast"), 0, false, "past" },
    PersistedClass { "pryx::Project::ProjectAttributes::Tag", MakeChunkId("itag"), 0, false, "prat" },
    PersistedClass { "pryx::TimeModel", MakeChunkId("timo"), 0, false, "proj" },
    PersistedClass { "pryx::MeterMapPersist", MakeChunkId("mmpm"), 0, false, "timo" },
    PersistedClass { "pryx::MeterMapEntryPersist", MakeChunkId("mmpe"), 0, false, "mmpm" },
    PersistedClass { "pryx::PersistableTime", MakeChunkId("time"), 0, false, "proj clip regn" },
    PersistedClass { "pryx::GridMode", MakeChunkId("snap"), 1, false, "view states" },
    // Tracks and lanes
    PersistedClass { "pryx::AudioTrack", MakeChunkId("autk"), 0, true, "proj" },
    PersistedClass { "pryx::MidiTrack", MakeChunkId("mdtk"), 1, true, "proj" },
    PersistedClass { "pryx::TrackGroup", MakeChunkId("tkgp"), 0, true, "proj" },
    PersistedClass { "pryx::BusTrack", MakeChunkId("tkbs"), 0, true, "proj" },
    PersistedClass { "pryx::AutomationTrackLaneCollection", MakeChunkId("lanc"), 0, true, "trck" },
    PersistedClass { "pryx::AutomationTrackLane", MakeChunkId("alan"), 0, true, "lanc" },
    // Clips, regions, events and automation
    PersistedClass { "pryx::MediaClipVector<pryx::AudioClip>", MakeChunkId("vclp"), 0, true, "autk" },
    PersistedClass { "pryx::MediaClipVector<pryx::MidiClip>", MakeChunkId("vclp"), 0, true, "mdtk" },
    PersistedClass { "pryx::AudioClip", MakeChunkId("aclp"), 0, true, "vclp" },
    PersistedClass { "pryx::MidiClip", MakeChunkId("mclp"), 0, true, "vclp" },
    PersistedClass { "pryx::Region", MakeChunkId("regn"), 0, true, "clip" },
    PersistedClass { "pryx::MidiEventCollection", MakeChunkId("mdcl"), 0, false, "mclp" },
    PersistedClass { "pryx::AutomationCollection", MakeChunkId("autc"), 0, true, "dspp ppin mclp" },
    PersistedClass { "pryx::Automation", MakeChunkId("auto"), 0, true, "autc timo" },
    // Processors, chains, racks, pins and sources
    PersistedClass { "pryx::ProcessorChain", MakeChunkId("prch"), 0, false, "proc pchr" },
    PersistedClass { "pryx::EffectRack", MakeChunkId("erak"), 0, false, "prch" },
    PersistedClass { "pryx::InstrumentRack", MakeChunkId("irak"), 0, false, "prch" },
    PersistedClass { "pryx::DrumRack", MakeChunkId("drak"), 0, false, "prch" },
    PersistedClass { "pryx::NativeDSPProcessor", MakeChunkId("dspb"), 1, true, "prch" },
    PersistedClass { "pryx::PluginProcessor", MakeChunkId("plug"), 0, false, "prch" },
    PersistedClass { "pryx::MIDIFilter", MakeChunkId("midf"), 0, false, "prch" },
    PersistedClass { "pryx::ProcessorOutputPin", MakeChunkId("opin"), 0, false, "proc" },
    PersistedClass { "pryx::RoutingInfo", MakeChunkId("rout"), 1, false, "ppin" },
    PersistedClass { "pryx::AudioTrackSource", MakeChunkId("atrs"), 0, true, "autk" },
    PersistedClass { "pryx::AudioRecorderSource", MakeChunkId("arec"), 0, true, "autk" },
    PersistedClass { "pryx::MidiTrackSource", MakeChunkId("midt"), 0, false, "mdtk" },
    PersistedClass { "pryx::MidiRecorderSource", MakeChunkId("mrcs"), 0, false, "midt" },
    PersistedClass { "pryx::MetronomeProcessorSource", MakeChunkId("mtps"), 0, false, "proj" },
    PersistedClass { "pryx::PreviewBus", MakeChunkId("prev"), 0, true, "" },
    // Arranger (plain numbers) and lyrics
    PersistedClass { "pryx::PryxArrangerModelPersist", 0x103D, 2, false, "proj" },
    PersistedClass { "pryx::PryxSectionPersist", 0x103E, 3, false, "arranger model" },
    PersistedClass { "pryx::PryxArrangementPersist", 0x103F, 1, false, "arranger model" },
    PersistedClass { "pryx::PryxArrangementSectionPersist", 0x1040, 0, false, "arrangement" },
    PersistedClass { "pryx::PryxSectionPoolPersist", 0x1042, 2, false, "arranger model" },
    PersistedClass { "pryx::PryxLyricsModelPersist", MakeChunkId("lyrm"), 0, false, "proj" },
    PersistedClass { "pryx::PryxLyricsLinePersist", MakeChunkId("lyrs"), 0, false, "lyrm" },
    PersistedClass { "pryx::PryxLyricStructPersist", MakeChunkId("lyrS"), 0, false, "lyrm" },
    // View states
    PersistedClass { "pryx::ViewController", MakeChunkId("view"), 2, true, "" },
    PersistedClass { "pryx::View::MainComponent", MakeChunkId("mnci"), 0, true, "view" },
    PersistedClass { "pryx::View::TracksView", MakeChunkId("trvw"), 1, true, "view" },
    PersistedClass { "pryx::View::TrackEditor", MakeChunkId("rmns"), 0, true, "view" },
    PersistedClass { "pryx::View::TrackEditorFrame", MakeChunkId("tivw"), 0, true, "view" },
    PersistedClass { "pryx::View::AudioClipEditor", MakeChunkId("aciv"), 0, true, "view" },
    PersistedClass { "pryx::View::AudioClipEditorFrame", MakeChunkId("acfv"), 0, true, "view" },
    PersistedClass { "pryx::View::PianoRollView", MakeChunkId("prvw"), 0, true, "view" },
    PersistedClass { "pryx::View::PRVFrame", MakeChunkId("civw"), 0, true, "view" },
    PersistedClass { "pryx::View::PRVEventPane", MakeChunkId("prve"), 0, true, "view" },
    PersistedClass { "pryx::View::LyricsPrompterFrame", MakeChunkId("lvvw"), 0, true, "view" },
    PersistedClass { "pryx::View::MultiviewInspector", MakeChunkId("mviv"), 0, true, "view" },
    PersistedClass { "pryx::View::SidePanelView", MakeChunkId("spvi"), 0, true, "view" },
    PersistedClass { "pryx::View::PryxViewStatePersistObject<pryx::View::TimelinePane>", MakeChunkId("tlvw"), 1, false, "timeline pane state" },
    PersistedClass { "pryx::View::PryxViewStatePersistObject<pryx::View::PRVController>", MakeChunkId("prvx"), 2, false, "piano-roll controller state" },
    PersistedClass { "pz::View::Persistence::PryxViewStatePersistObject<pz::View::Docking::DockingContainer>", MakeChunkId("dcnt"), 0, true, "docking container state" },
    PersistedClass { "pz::View::Docking::DockingContainerViewState::DockInfo", MakeChunkId("dkin"), 0, false, "dcnt" },
};

// The row of a class by its qualified name, or nullptr.
constexpr const PersistedClass* Find(std::string_view className)
{
    for (const auto& entry : Adapters)
        if (entry.className == className)
            return &entry;
    for (const auto& entry : Classes)
        if (entry.className == className)
            return &entry;
    return nullptr;
}
} // namespace pz::UlvoPersist::Catalogue
