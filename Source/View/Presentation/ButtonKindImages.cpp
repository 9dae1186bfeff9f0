// The names and pictures of the program's button kinds.
#include "Model/TrackIconTable.h"
#include "View/Presentation/PryxLookAndFeel.h"

namespace pryx::View::Presentation
{
namespace
{
using pz::View::Presentation::ImageCache;

// Drawn black on an invisible 16-unit square; pure green marks parts that must stay see-through.
#define PRYX_BUTTON_ICON(body)                                                                                         \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"                     \
    "<rect width=\"16\" height=\"16\" opacity=\"0\"/>"                                                               \
    "<g fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" body  \
    "</g></svg>"
#define FILLED " fill=\"#000\" stroke=\"none\" "

constexpr char letterS[] = PRYX_BUTTON_ICON("<path d=\"M11 4.5C10.3 3.5 9.3 3 8 3 6.3 3 5 3.9 5 5.3c0 3 6 1.9 6 5.2 0 1.5-1.4 2.5-3.1 2.5-1.4 0-2.5-.5-3.2-1.6\"/>");
constexpr char letterM[] = PRYX_BUTTON_ICON("<path d=\"M3.5 13V3l4.5 7 4.5-7v10\"/>");
constexpr char filledCircle[] = PRYX_BUTTON_ICON("<circle cx=\"8\" cy=\"8\" r=\"5\"" FILLED "/>");
constexpr char headphones[] = PRYX_BUTTON_ICON(
    "<path d=\"M2.5 10V8a5.5 5.5 0 0 1 11 0v2\"/><rect x=\"2\" y=\"9\" width=\"3\" height=\"5\" rx=\"1\"" FILLED "/>"
    "<rect x=\"11\" y=\"9\" width=\"3\" height=\"5\" rx=\"1\"" FILLED "/>");
constexpr char microphone[] = PRYX_BUTTON_ICON(
    "<rect x=\"5.5\" y=\"1.5\" width=\"5\" height=\"8\" rx=\"2.5\"" FILLED "/><path d=\"M3.5 7.5a4.5 4.5 0 0 0 9 0M8 12v2.5M5.5 14.5h5\"/>");
constexpr char pianoKeyboard[] = PRYX_BUTTON_ICON(
    "<rect x=\"1.5\" y=\"3\" width=\"13\" height=\"10\" rx=\"1\"/><path d=\"M5.8 9v4M10.2 9v4\"/>"
    "<path" FILLED "d=\"M4.6 3h2.4v6H4.6zM9 3h2.4v6H9z\"/>");
constexpr char plus[] = PRYX_BUTTON_ICON("<path d=\"M8 3v10M3 8h10\"/>");
constexpr char power[] = PRYX_BUTTON_ICON("<path d=\"M5 4.2a5 5 0 1 0 6 0M8 2v6\"/>");
constexpr char chevronRight[] = PRYX_BUTTON_ICON("<path stroke-width=\"2\" d=\"M6 3.5L10.5 8 6 12.5\"/>");
constexpr char chevronDown[] = PRYX_BUTTON_ICON("<path stroke-width=\"2\" d=\"M3.5 6L8 10.5 12.5 6\"/>");
constexpr char chevronUp[] = PRYX_BUTTON_ICON("<path stroke-width=\"2\" d=\"M3.5 10L8 5.5l4.5 4.5\"/>");
constexpr char thinChevronRight[] = PRYX_BUTTON_ICON("<path stroke-width=\"1\" d=\"M6 2.5L11.5 8 6 13.5\"/>");
constexpr char thinChevronLeft[] = PRYX_BUTTON_ICON("<path stroke-width=\"1\" d=\"M10 2.5L4.5 8l5.5 5.5\"/>");
constexpr char tag[] = PRYX_BUTTON_ICON(
    "<path" FILLED "d=\"M2 2.5V8l6.5 6.5 6-6L8 2H2.5z\"/><circle cx=\"5\" cy=\"5\" r=\"1.3\" fill=\"#00ff00\" stroke=\"none\"/>");
constexpr char magnifier[] = PRYX_BUTTON_ICON("<circle cx=\"6.5\" cy=\"6.5\" r=\"4\"/><path d=\"M9.5 9.5L14 14\"/>");
constexpr char cross[] = PRYX_BUTTON_ICON("<path d=\"M4 4l8 8M12 4l-8 8\"/>");
constexpr char pencil[] = PRYX_BUTTON_ICON("<path d=\"M2.5 13.5l.8-3.3 7.9-7.9 2.5 2.5-7.9 7.9zM9.6 3.9l2.5 2.5\"/>");
constexpr char twoPanes[] = PRYX_BUTTON_ICON("<rect x=\"2\" y=\"2\" width=\"12\" height=\"12\" rx=\"1\"/><path d=\"M2 8h12\"/>");
constexpr char threePanes[] = PRYX_BUTTON_ICON(
    "<rect x=\"2\" y=\"2\" width=\"12\" height=\"12\" rx=\"1\"/><path d=\"M2 6h12M2 10h12\"/>");
constexpr char threeLines[] = PRYX_BUTTON_ICON("<path d=\"M2.5 4h11M2.5 8h11M2.5 12h11\"/>");
constexpr char computerKeyboard[] = PRYX_BUTTON_ICON(
    "<rect x=\"1\" y=\"4\" width=\"14\" height=\"8\" rx=\"1\"/><path d=\"M4 10h8\"/>"
    "<path" FILLED "d=\"M3.3 6h1.4v1.4H3.3zM6 6h1.4v1.4H6zM8.6 6h1.4v1.4H8.6zM11.3 6h1.4v1.4h-1.4z\"/>");
constexpr char eyeSlash[] = PRYX_BUTTON_ICON(
    "<path d=\"M1.5 8S4 3.5 8 3.5 14.5 8 14.5 8 12 12.5 8 12.5 1.5 8 1.5 8z\"/><circle cx=\"8\" cy=\"8\" r=\"2\"" FILLED "/>"
    "<path stroke=\"#00ff00\" stroke-width=\"3\" d=\"M3 14L13 2\"/><path d=\"M2.5 14.5L13.5 1.5\"/>");
constexpr char eyeOpen[] = PRYX_BUTTON_ICON(
    "<path d=\"M1.5 8S4 3.5 8 3.5 14.5 8 14.5 8 12 12.5 8 12.5 1.5 8 1.5 8z\"/><circle cx=\"8\" cy=\"8\" r=\"2\"" FILLED "/>");
constexpr char dpiBox[] = PRYX_BUTTON_ICON(
    "<rect x=\"0.75\" y=\"3\" width=\"14.5\" height=\"10\" rx=\"2\"/>"
    "<path stroke-width=\"1\" d=\"M3 5.5v5h1c1.4 0 2-1 2-2.5S5.4 5.5 4 5.5zM7.5 10.5v-5h1.3c.9 0 1.4.5 1.4 1.3s-.5 1.3-1.4 1.3H7.5M12.5 7.5v3\"/>"
    "<circle cx=\"12.5\" cy=\"5.7\" r=\".7\"" FILLED "/>");
constexpr char folder[] = PRYX_BUTTON_ICON("<path d=\"M1.5 4a1 1 0 0 1 1-1h3.5l1.5 1.5h6a1 1 0 0 1 1 1V12a1 1 0 0 1-1 1h-11a1 1 0 0 1-1-1z\"/>");

template <size_t N>
constexpr std::string_view Text(const char (&svg)[N])
{
    return { svg, N - 1 };
}

// The 16-unit track icons that buttons show as well.
std::string_view TrackIconText(int32_t id)
{
    return GetTrackIconTable().at(id).svg;
}

struct KindImages
{
    std::string_view normal;
    std::string_view on;
};

KindImages ImagesOf(int kind)
{
    switch (kind)
    {
        case 0x10500: return { Text(letterS), {} };
        case 0x10501: return { Text(letterM), {} };
        case 0x10502: return { Text(filledCircle), {} };
        case 0x10503: return { Text(headphones), {} };
        case 0x10506: return { Text(microphone), {} };
        case 0x10507: return { Text(pianoKeyboard), {} };
        case 0x10508: return { Text(plus), {} };
        case 0x1050b: return { Text(power), {} };
        case 0x1050c: return { Text(chevronRight), Text(chevronDown) };
        case 0x1050d: return { Text(thinChevronRight), Text(thinChevronLeft) };
        case 0x1050e: return { Text(power), {} };
        case 0x1050f: return { Text(plus), {} };
        case 0x10510:
        case 0x10511: return { Text(microphone), {} };
        case 0x10512:
        case 0x10513: return { TrackIconText(15), {} };
        case 0x10514: return { Text(plus), {} };
        case 0x10515: return { TrackIconText(13), {} };
        case 0x10516: return { Text(pianoKeyboard), {} };
        case 0x10517: return { TrackIconText(10), {} };
        case 0x10518: return { Text(tag), {} };
        case 0x10519: return { TrackIconText(10), {} };
        case 0x1051a: return { Text(magnifier), {} };
        case 0x1051b:
        case 0x1051c:
        case 0x1051d: return { Text(cross), {} };
        case 0x1051e: return { Text(thinChevronLeft), {} };
        case 0x1051f: return { Text(chevronUp), {} };
        case 0x10520: return { Text(thinChevronRight), {} };
        case 0x10521: return { Text(chevronDown), {} };
        case 0x10522: return { Text(pencil), {} };
        case 0x10523: return { Text(twoPanes), Text(threePanes) };
        case 0x10525: return { Text(threeLines), {} };
        case 0x10527: return { Text(computerKeyboard), {} };
        case 0x10528: return { Text(pianoKeyboard), {} };
        case 0x10529: return { Text(eyeSlash), Text(eyeOpen) };
        case 0x1052a: return { Text(dpiBox), {} };
        case 0x1052b: return { Text(folder), {} };
        default: return {};
    }
}
} // namespace

std::shared_ptr<juce::Drawable> MakeButtonKindIcon(std::string_view svg)
{
    auto drawable = ImageCache::GetSvgImage(svg.data(), svg.size());
    if (drawable == nullptr)
        return nullptr;
    // Authored for light backgrounds, shown on dark buttons.
    drawable->replaceColour(juce::Colour(0xff000000u), juce::Colour(0xffffffffu));
    drawable->replaceColour(juce::Colour(0xff00ff00u), juce::Colour(0x00000000u));
    return drawable;
}

std::vector<std::shared_ptr<juce::Drawable>> PryxLookAndFeel::GetButtonKindImages(int kind)
{
    std::vector<std::shared_ptr<juce::Drawable>> images(8);
    const auto pictures = ImagesOf(kind);
    if (!pictures.normal.empty())
        images[0] = MakeButtonKindIcon(pictures.normal);
    if (!pictures.on.empty())
        images[4] = MakeButtonKindIcon(pictures.on);
    return images;
}

juce::String PryxLookAndFeel::GetButtonKindName(int kind)
{
    switch (kind)
    {
        case 0x10500: return "trackBtnSolo";
        case 0x10501: return "trackBtnMute";
        case 0x10502: return "trackBtnArm";
        case 0x10503: return "trackBtnMonitor";
        case 0x10504: return "trackBtnExpand";
        case 0x10505: return "trackBtnIcon";
        case 0x10509: return "trackColorPaletteButton";
        case 0x1050a: return "checkBoxButton";
        default: return {};
    }
}

void PryxLookAndFeel::DrawChevronDown(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    auto drawable = ImageCache::GetSvgImage(chevronDown, sizeof(chevronDown) - 1);
    if (drawable == nullptr)
        return;
    pz::View::Presentation::SetCurrentColour(*drawable, colour);
    drawable->drawWithin(g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
} // namespace pryx::View::Presentation
