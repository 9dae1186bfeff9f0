#pragma once

// Makes a view an app view: its kind's fixed type id (from Tag::TypeId()) and an instance id of its
// own, fresh for every view made.
#include "PryxShared/View/Docking/IDockableComponent.h"

namespace pz::View::Docking
{
template <typename Tag>
class AppView : public IDockableComponent
{
public:
    static juce::Uuid StaticTypeId() { return Tag::TypeId(); }

    juce::Uuid GetTypeId() const override { return Tag::TypeId(); }
    juce::Uuid GetViewId() const override { return instanceId; }

private:
    const juce::Uuid instanceId;
};
} // namespace pz::View::Docking
