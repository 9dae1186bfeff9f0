#include "PryxShared/View/Components/DrawableImage.h"

#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

namespace pz::View::Components
{
DrawableImage::DrawableImage() = default;

DrawableImage::DrawableImage(std::unique_ptr<juce::Drawable> owned) : drawable(std::move(owned)) {}

DrawableImage::DrawableImage(const void* svgText, size_t length)
{
    SetImage(svgText, length);
}

DrawableImage::~DrawableImage() = default;

void DrawableImage::SetImage(const void* svgText, size_t length)
{
    // The themed picture as our own copy, so it keeps the record of its current colour.
    const auto* lookAndFeel = dynamic_cast<const Presentation::LookAndFeel*>(&getLookAndFeel());
    const auto iconColour = lookAndFeel != nullptr ? Presentation::FindThemeColour(*lookAndFeel, 2021) : juce::Colour();
    SetDrawable(Presentation::ImageCache::GetImage(svgText, length, iconColour));
}

void DrawableImage::CreateDrawableImage(const juce::Image& image)
{
    auto imageDrawable = std::make_unique<juce::DrawableImage>();
    imageDrawable->setImage(image);
    SetDrawable(std::move(imageDrawable));
}

void DrawableImage::SetDrawable(std::unique_ptr<juce::Drawable> newDrawable)
{
    drawable = std::move(newDrawable);
    repaint();
}

void DrawableImage::SetDrawable(const juce::Drawable& toCopy)
{
    SetDrawable(toCopy.createCopy());
}

void DrawableImage::SetPlacement(int flags)
{
    placement = flags;
    repaint();
}

void DrawableImage::SetCornerRadius(float radius)
{
    cornerRadius = radius;
    repaint();
}

void DrawableImage::SetInset(int pixels)
{
    inset = pixels;
    repaint();
}

void DrawableImage::SetFillColour(juce::Colour colour)
{
    if (drawable == nullptr)
        return;
    for (auto* child : drawable->getChildren())
        if (auto* shape = dynamic_cast<juce::DrawableShape*>(child))
        {
            const auto& fill = shape->getFill();
            if (fill.isColour() && fill.colour.isOpaque())
                shape->setFill(colour);
        }
    repaint();
}

void DrawableImage::paint(juce::Graphics& g)
{
    if (drawable == nullptr)
        return;
    const auto area = juce::Rectangle<int>(inset, inset, juce::jmax(0, getWidth() - 2 * inset),
                                           juce::jmax(0, getHeight() - 2 * inset))
                          .toFloat();
    if (area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state(g);
    juce::Path clip;
    clip.addRoundedRectangle(area, cornerRadius);
    g.reduceClipRegion(clip);
    const auto transform = juce::RectanglePlacement(placement).getTransformToFit(drawable->getDrawableBounds(), area);
    drawable->draw(g, 1.0f, transform);
}

void DrawableImage::parentHierarchyChanged()
{
    // The framework drawable moves itself onto its picture's bounds here; this one keeps its own,
    // but still initialises like every program component.
    const auto bounds = getBounds();
    PryxComponentT<juce::Drawable>::parentHierarchyChanged();
    if (getBounds() != bounds)
        setBounds(bounds);
}

std::unique_ptr<juce::Drawable> DrawableImage::createCopy() const
{
    return drawable->createCopy();
}

juce::Path DrawableImage::getOutlineAsPath() const
{
    return drawable->getOutlineAsPath();
}

juce::Rectangle<float> DrawableImage::getDrawableBounds() const
{
    return getLocalBounds().toFloat();
}

juce::Rectangle<int> GetVisibleArea(const juce::Component& component)
{
    juce::RectangleList<int> visible(component.getLocalBounds());
    const auto* parent = component.getParentComponent();
    if (parent != nullptr)
    {
        const auto parentArea = component.getLocalArea(parent, GetVisibleArea(*parent));
        visible.clipTo(parentArea);
    }
    if (parent != nullptr && !visible.isEmpty())
    {
        const int index = parent->getIndexOfChildComponent(&component);
        for (int i = index + 1; i < parent->getNumChildComponents(); ++i)
        {
            const auto* sibling = parent->getChildComponent(i);
            if (sibling->isVisible() && sibling->isOpaque())
                visible.subtract(component.getLocalArea(parent, sibling->getBounds()));
        }
    }
    return visible.getBounds();
}
} // namespace pz::View::Components
