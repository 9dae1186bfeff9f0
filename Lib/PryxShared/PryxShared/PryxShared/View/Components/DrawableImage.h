#pragma once

// A component owning one drawable (usually a themed icon), painted fitted into its bounds, inset
// and clipped to a rounded rectangle. Message thread only.
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace pz::View::Components
{
class DrawableImage : public PryxComponentT<juce::Drawable>
{
public:
    DrawableImage();
    explicit DrawableImage(std::unique_ptr<juce::Drawable> drawable);
    DrawableImage(const void* svgText, size_t length);
    ~DrawableImage() override;

    // A copy of the themed picture of this SVG text.
    void SetImage(const void* svgText, size_t length);
    void CreateDrawableImage(const juce::Image& image);
    void SetDrawable(std::unique_ptr<juce::Drawable> newDrawable);
    void SetDrawable(const juce::Drawable& toCopy);
    juce::Drawable* GetDrawable() const noexcept { return drawable.get(); }

    void SetPlacement(int flags);
    void SetCornerRadius(float radius);
    void SetInset(int pixels);
    void SetDefaultInset() { SetInset(4); }
    int GetInset() const noexcept { return inset; }

    // Every direct child shape filled with a solid, opaque colour takes the new colour.
    void SetFillColour(juce::Colour colour);

    void paint(juce::Graphics& g) override;
    void parentHierarchyChanged() override;

    // Forwarded to the owned drawable: call only on an image that has one.
    std::unique_ptr<juce::Drawable> createCopy() const override;
    juce::Path getOutlineAsPath() const override;
    juce::Rectangle<float> getDrawableBounds() const override;

private:
    std::unique_ptr<juce::Drawable> drawable;
    int inset = 0;
    float cornerRadius = 0.0f;
    int placement = 0;
};

// What of the component is not covered by its ancestors' bounds or opaque siblings in front of it,
// as a bounding rectangle in its own coordinates.
juce::Rectangle<int> GetVisibleArea(const juce::Component& component);
} // namespace pz::View::Components
