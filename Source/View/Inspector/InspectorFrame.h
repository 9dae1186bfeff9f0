#pragma once

// Base of the bottom editors (track editor, piano roll, audio clip editor, lyrics prompter): they
// share one remembered height, so the editor that replaces another opens at the same size.
#include "View/StandInView.h"

namespace pryx::View
{
class InspectorFrameHeight
{
public:
    static constexpr int kDefaultHeight = 350;
    static int Get() noexcept { return shared; }
    static void Set(int height) noexcept { shared = height; }

private:
    static inline int shared = kDefaultHeight;
};

template <typename Tag>
class InspectorFrame : public StandInView<Tag>
{
public:
    using StandInView<Tag>::StandInView;

    void resized() override
    {
        // A hidden frame is laid out at zero height; that is not the user's size.
        if (this->getHeight() > 0)
            InspectorFrameHeight::Set(this->getHeight());
    }
};

inline DockAnswers BottomEditorAnswers(const juce::String& title, int32_t order)
{
    return { title, false, true, pz::View::Docking::DockPosition::Bottom, { pz::View::Docking::DockPosition::Bottom },
             order, false };
}
} // namespace pryx::View
