#pragma once

// What views, commands and other controllers use of the playback controller: the transport
// commands, the recording flow and the flags that make edits refuse while something records.
// It is the transport's listener; the document controller registers it with each new document's
// transport and removes it before the engine lets go of the old one.
#include "Controller/Selection/SelectedItems.h"
#include "Time/ITransport.h"
#include "Time/Time.h"

#include <cstdint>

namespace pryx
{
class Transport;

class IPlaybackController : public ITransport::Listener
{
public:
    ~IPlaybackController() override = default;

    // The engine's transport; null without an engine.
    virtual Transport* GetTransport() const = 0;
    // Moves the transport position; refused (Result_State, nothing moves) while something records.
    virtual int32_t SetNowTime(const Time& time, int32_t mode, bool snap) = 0;
    virtual bool HasAudioOutputDevice() const = 0;
    // The Play/Stop command: false when the toggle failed, otherwise whether the transport plays
    // (a pending start counts).
    virtual bool TogglePlayback(bool modifier) = 0;
    // True when the transport is stopped afterwards; with confirm the user may keep it playing.
    virtual bool StopPlayback(bool confirm) = 0;
    virtual TimeRange GetLoopRange() const = 0;

    virtual void SetSamplerPlaying(bool playing) = 0;
    virtual bool IsSamplerPlaying() const = 0;

    virtual bool CanRecord() const = 0;
    virtual int32_t Record() = 0;
    virtual int32_t StopRecording() = 0;
    virtual bool IsRecording(bool includeSampler) const = 0;
    virtual void SetSamplerRecording(bool recording) = 0;

    // Settings "LoopRecordingAsGroup" and "MutePreviousTakes" (both true when absent).
    virtual bool GetLoopRecordingAsGroup() const = 0;
    virtual void SetLoopRecordingAsGroup(bool group) = 0;
    virtual bool GetMutePreviousTakes() const = 0;
    virtual void SetMutePreviousTakes(bool mute) = 0;

    // The transport's start count at which the current "Automation Recording" transaction began.
    virtual int32_t GetAutomationRecordingPass() const = 0;
    virtual void SetAutomationRecordingPass(int32_t pass) = 0;

    // Setting "EngineThreadMode" (1 when absent).
    virtual void SetEngineThreadMode(int32_t mode) = 0;
    virtual int32_t GetEngineThreadMode() const = 0;
};
} // namespace pryx
