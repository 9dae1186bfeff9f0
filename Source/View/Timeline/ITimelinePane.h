#pragma once

// What the views inside a timeline pane ask of it. The timeline pane itself comes with the
// timeline views; until then nothing implements this.
namespace pryx::View
{
class ITimelinePane
{
public:
    virtual ~ITimelinePane() = default;

    // True while the pane shows a placement preview at the pointer.
    virtual bool IsPreviewShown() const = 0;
};
} // namespace pryx::View
