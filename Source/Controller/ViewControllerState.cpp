// The views' layout saved with the project: the chunk "view" after the document's own chunk.
#include "Controller/ViewController.h"

#include "View/MainComponent.h"
#include "View/PianoRoll/PRVController.h"
#include "View/ViewStates.h"

#include <array>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Controller/ViewControllerState";

// True when the stream's next chunk is a whole "view" chunk; the position is left as it was.
bool NextChunkIsViewState(pz::UlvoPersist::IBasicStream& stream, uint64_t& chunkStart, uint64_t& chunkSize)
{
    uint32_t chunkId = 0;
    return stream.Tell(&chunkStart) == pz::Result_Success && pz::UlvoPersist::PeekChunkHeader(stream, chunkSize, chunkId)
        && chunkId == ViewController::ChunkId;
}

// Puts the exchanged states back to the views' own when the exchange ends, also by an exception.
struct ExchangedStatesScope
{
    ExchangedStatesScope(View::ViewStates*& slotToSet, View::ViewStates& states) : slot(slotToSet) { slot = &states; }
    ~ExchangedStatesScope() { slot = nullptr; }
    View::ViewStates*& slot;
};
} // namespace

void ViewController::ApplyViewState()
{
    auto& s = *viewStates;
    s.mainComponent.ApplyPendingOrDefault();
    s.docking.ApplyPendingOrDefault();
    s.sidePanel.ApplyPendingOrDefault();
    s.tracksView.ApplyPendingOrDefault();
    s.tracksTimeline.ApplyPendingOrDefault();
    if (prvController != nullptr)
        prvController->ApplyViewState();
    else
        s.pianoRollControllerDefault.ApplyPendingOrDefault();
    s.pianoRollFrame.ApplyPendingOrDefault();
    s.pianoRollView.ApplyPendingOrDefault();
    s.eventPane.ApplyPendingOrDefault();
    s.pianoRollTimeline.ApplyPendingOrDefault();
    s.clipEditorFrame.ApplyPendingOrDefault();
    s.clipEditor.ApplyPendingOrDefault();
    s.trackEditorFrame.ApplyPendingOrDefault();
    s.trackEditor.ApplyPendingOrDefault();
    s.lyricsPrompterFrame.ApplyPendingOrDefault();
}

pz::Result ViewController::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (mainComponent == nullptr && exchangedStates == nullptr)
        return pz::Result_Error;
    // Versions 0 and 1 hold nothing this build reads: an old layout is stepped over.
    if (version != ViewStateVersion)
        return pz::Result_Success;

    const bool headless = exchangedStates != nullptr;
    auto& s = headless ? *exchangedStates : *viewStates;
    pz::UlvoPersist::UlvoPersistStream& pianoRollController
        = prvController != nullptr && ! headless ? static_cast<pz::UlvoPersist::UlvoPersistStream&>(prvController->GetViewState())
                                                 : s.pianoRollControllerDefault;

    const std::array<pz::UlvoPersist::UlvoPersistStream*, 8> before = {
        &s.mainComponent, &s.docking,           &s.sidePanel,      &s.tracksView,
        &s.tracksTimeline, &pianoRollController, &s.pianoRollFrame, &s.pianoRollView,
    };
    const std::array<pz::UlvoPersist::UlvoPersistStream*, 6> after = {
        &s.eventPane, &s.pianoRollTimeline, &s.clipEditorFrame, &s.clipEditor, &s.trackEditorFrame, &s.trackEditor,
    };

    // A fixed record between the piano-roll states; read back into scratch and ignored.
    int64_t recordSize = 14;
    uint32_t recordId = pz::UlvoPersist::MakeChunkId("prvc");
    uint16_t recordVersion = 0;

    if (ddx.IsSaving())
    {
        for (auto* item : before)
            ddx.Xfer(item);
        ddx.Xfer(recordSize);
        ddx.Xfer(recordId);
        ddx.Xfer(recordVersion);
        for (auto* item : after)
            ddx.Xfer(item);
        ddx.Xfer(s.lyricsPrompterFrame);
        return pz::Result_Success;
    }

    // On a load the first state that fails ends the exchange; the rest keep their defaults.
    for (auto* item : before)
        if (ddx.Xfer(item) != pz::Result_Success)
            return pz::Result_Success;
    ddx.Xfer(recordSize);
    ddx.Xfer(recordId);
    ddx.Xfer(recordVersion);
    for (auto* item : after)
        if (ddx.Xfer(item) != pz::Result_Success)
            return pz::Result_Success;
    ddx.Xfer(s.lyricsPrompterFrame);
    return pz::Result_Success;
}

pz::Result ViewController::OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (! ddx.IsSaving() && exchangedStates == nullptr)
    {
        ApplyViewState();
        viewStateModified = false;
    }
    return pz::Result_Success;
}

pz::Result ViewController::PersistViewState(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    auto* stream = ddx.GetStream();
    if (stream == nullptr)
        return pz::Result_Error;

    if (! ddx.IsSaving())
    {
        uint64_t start = 0;
        uint64_t size = 0;
        if (! NextChunkIsViewState(*stream, start, size))
            return pz::Result_Success;
        if (mainComponent == nullptr)
        {
            stream->Seek(start + size);
            return pz::Result_Error;
        }
        if (const pz::Result r = ddx.Xfer(this); r != pz::Result_Success)
        {
            // The project is read already; a damaged layout only costs the views their layout.
            pz::Error::LogResult(r, SourcePath, "pryx::ViewController::PersistViewState", __LINE__);
            ApplyViewState();
            viewStateModified = false;
        }
        return pz::Result_Success;
    }

    if (mainComponent != nullptr)
        return ddx.Xfer(this);

    // Without views the file still gets a complete layout: the defaults.
    View::ViewStates defaults;
    pz::Result r = pz::Result_Success;
    {
        ExchangedStatesScope scope(exchangedStates, defaults);
        r = ddx.Xfer(this);
    }
    if (r != pz::Result_Success)
    {
        pz::Error::LogResult(r, SourcePath, "pryx::ViewController::PersistViewState", __LINE__);
        return pz::Result_BadWrite;
    }
    return pz::Result_Error;
}
} // namespace pryx
