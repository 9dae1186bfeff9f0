#pragma once

// The parameters one view listens to, each registered once with its asynchronous listener list
// and kept alive while listened to. Views derive from it and override the notifications they
// need. Message thread only.
#include "Engine/Source/ProcessorParameter.h"
#include "Model/UPID.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace pryx::View
{
// 64-bit FNV-1a over the display text's bytes: parameters of one owner mostly differ in it.
struct UPIDHash
{
    size_t operator()(const UPID& upid) const noexcept;
};

class ParameterListener : public IProcessorParameter::AsyncListener
{
public:
    ParameterListener();
    // Looks the parameter up (see FindParameter) and listens to it when found.
    ParameterListener(const juce::Uuid& ownerId, const UPID& upid);
    ~ParameterListener() override;

    ParameterListener(const ParameterListener&) = delete;
    ParameterListener& operator=(const ParameterListener&) = delete;

    // Nothing for an empty pointer or an id already listened to.
    void StartListening(const std::shared_ptr<IProcessorParameter>& parameter);
    // Nothing when the parameter's id is not listened to.
    void StopListening(const std::shared_ptr<IProcessorParameter>& parameter);
    void StartListening(const juce::Uuid& ownerId, const UPID& upid);
    void StopListening(const juce::Uuid& ownerId, const UPID& upid);
    void StopListeningToAll();

    bool IsListeningTo(const UPID& upid) const { return parameters.find(upid) != parameters.end(); }

    void onParameterValueChanged(const UPID& upid, double value) override { juce::ignoreUnused(upid, value); }

    // A null owner finds a project-wide parameter (metronome, master bus), otherwise the owner
    // track's own; empty without a track controller or project.
    static std::shared_ptr<IProcessorParameter> FindParameter(const juce::Uuid& ownerId, const UPID& upid);

private:
    std::unordered_map<UPID, std::shared_ptr<IProcessorParameter>, UPIDHash> parameters;
};
} // namespace pryx::View
