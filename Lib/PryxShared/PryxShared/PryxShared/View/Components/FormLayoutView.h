#pragma once

// A scrolling form: sections stacked top to bottom, each with an optional title and rows of any
// component, separated by a thin rule. Rows refer to their components weakly and hidden rows take
// no room. Sections and rows are only ever appended. Message thread only.
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace pz::View::Components
{
class FormLayoutView : public PryxComponentT<juce::Component>
{
public:
    static constexpr int HeaderHeight = 24;
    static constexpr int SeparatorHeight = 13;
    static constexpr int RowGap = 4;
    static constexpr int MinRowHeight = 24;

    class Section : public PryxComponentT<juce::Component>
    {
    public:
        enum Kind
        {
            Titled = 0,
            Separator = 2,
        };

        Section(const juce::String& title, int kind);

        // height < 1 takes the component's current height; rows are at least 24 high.
        void AddRow(juce::Component& component, int height);
        // A component shown at the right end of the header (36 x 22 when it has no size).
        void SetHeaderComponent(juce::Component* component);
        int GetHeight() const;
        int GetKind() const noexcept { return kind; }
        Label& GetTitleLabel() noexcept { return titleLabel; }

        void resized() override;
        void paint(juce::Graphics& g) override;

    private:
        struct Row
        {
            SafePointer<juce::Component> component;
            int height = MinRowHeight;
        };

        bool HasHeader() const;

        Label titleLabel;
        std::vector<Row> rows;
        SafePointer<juce::Component> headerComponent;
        int kind = Titled;
    };

    FormLayoutView();
    ~FormLayoutView() override;

    void AddSeparator();
    // A separator goes before every section but the first; an empty title gives no header.
    Section& AddSection(const juce::String& title);
    int GetContentHeight() const;
    juce::Viewport& GetViewport() noexcept { return viewport; }
    const std::vector<std::shared_ptr<Section>>& GetSections() const noexcept { return sections; }

    void resized() override;

private:
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::shared_ptr<Section>> sections;
};
} // namespace pz::View::Components
