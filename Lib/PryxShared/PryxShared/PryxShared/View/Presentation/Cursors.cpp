#include "PryxShared/View/Presentation/Cursors.h"

#include "PryxShared/View/Presentation/ImageCache.h"

namespace pz::View::Presentation::Cursors
{
namespace
{
// White bodies with black outlines read on light and dark backgrounds alike.
const char pencilPicture[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
<path d="M2.5 31l2-8.5L22 5l5 5L9.5 27.5z" fill="#ffffff" stroke="#000000" stroke-width="1.2"/>
<path d="M4.5 22.5l5 5M19 8l5 5" fill="none" stroke="#000000" stroke-width="1"/>
<path d="M2.5 31l1.2-5 3.8 3.8z" fill="#000000"/></svg>)";

const char brushPicture[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
<path d="M17 11.5L27.5 1l3.5 3.5L20.5 15z" fill="#ffffff" stroke="#000000" stroke-width="1.2"/>
<path d="M15 13.5l3.5 3.5c-1 5-5 9-8 11.5c-2.5 2-5.5 2.5-8 2.5c1.5-2 1.5-5 3-8c1.5-3 4.5-7.5 9.5-9.5z" fill="#000000" stroke="#ffffff" stroke-width="1"/></svg>)";

const char zoomPicture[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
<circle cx="13" cy="13" r="9" fill="#ffffff" stroke="#000000" stroke-width="2"/>
<path d="M19.5 19.5l9 9" fill="none" stroke="#000000" stroke-width="3.5"/>
<path d="M9 13h8M13 9v8" fill="none" stroke="#000000" stroke-width="1.5"/></svg>)";

const char linePointerPicture[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
<path d="M1.5 1v3M1.5 7v3M1.5 13v3M1.5 19v3M1.5 25v3" fill="none" stroke="#000000" stroke-width="1.5"/>
<path d="M8 4v20l5-5 4 9 3-1.5-4-8.5h7z" fill="#ffffff" stroke="#000000" stroke-width="1.2"/></svg>)";

const char scissorsPicture[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
<path d="M16 0.5v2M16 5v2M16 9.5v2" fill="none" stroke="#000000" stroke-width="1.5"/>
<path d="M12 13l8 10M20 13l-8 10" fill="none" stroke="#000000" stroke-width="2"/>
<circle cx="10" cy="26.5" r="3.5" fill="#ffffff" stroke="#000000" stroke-width="1.5"/>
<circle cx="22" cy="26.5" r="3.5" fill="#ffffff" stroke="#000000" stroke-width="1.5"/></svg>)";

const char eraserPicture[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
<path d="M2.5 24l16-16 9 9-12 12h-8z" fill="#ffffff" stroke="#000000" stroke-width="1.2"/>
<path d="M2.5 24l5.5-5.5 9 9-1.5 1.5h-8z" fill="#000000"/></svg>)";

const char handPicture[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
<path d="M9 29c-2-3-5-7-6-10c-0.5-1.5 1.5-2.5 2.5-1.5l3.5 4V6c0-2 3-2 3 0v9V3.5c0-2 3-2 3 0V15V5c0-2 3-2 3 0v10V8c0-2 3-2 3 0v12c0 4-1.5 7-3 9z" fill="#ffffff" stroke="#000000" stroke-width="1.2"/></svg>)";

constexpr std::string_view AsView(const char* text, size_t sizeWithNul)
{
    return { text, sizeWithNul - 1 };
}
} // namespace

std::string_view GetPicture(int32_t kind)
{
    switch (kind)
    {
        case Pencil: return AsView(pencilPicture, sizeof(pencilPicture));
        case Brush: return AsView(brushPicture, sizeof(brushPicture));
        case Zoom: return AsView(zoomPicture, sizeof(zoomPicture));
        case LinePointer: return AsView(linePointerPicture, sizeof(linePointerPicture));
        case Scissors: return AsView(scissorsPicture, sizeof(scissorsPicture));
        case Eraser: return AsView(eraserPicture, sizeof(eraserPicture));
        case Hand: return AsView(handPicture, sizeof(handPicture));
        default: return {};
    }
}

juce::Point<int> GetHotSpot(int32_t kind, int width, int height)
{
    switch (kind)
    {
        // Tools that work at their tip, lower left.
        case Pencil:
        case Brush:
        case Eraser: return { static_cast<int>(0.08 * width), height - 1 };
        // The centre of the lens.
        case Zoom: return { static_cast<int>(0.4047619 * width), static_cast<int>(0.4047619 * height) };
        default: return { width / 2, height / 2 };
    }
}

juce::MouseCursor Make(int32_t kind)
{
    const auto picture = GetPicture(kind);
    if (picture.empty())
        return juce::MouseCursor(juce::MouseCursor::NormalCursor);

    constexpr int size = 32;
    juce::Image image(juce::Image::ARGB, size, size, true);
    if (auto drawable = ImageCache::GetSvgImage(picture.data(), picture.size()))
    {
        juce::Graphics g(image);
        drawable->drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    const auto hotSpot = GetHotSpot(kind, image.getWidth(), image.getHeight());
    return juce::MouseCursor(juce::ScaledImage(image, 1.0), hotSpot);
}
} // namespace pz::View::Presentation::Cursors
