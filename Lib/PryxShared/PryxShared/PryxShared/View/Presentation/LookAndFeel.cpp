#include "PryxShared/View/Presentation/LookAndFeel.h"

#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include <array>

namespace pz::View::Presentation
{
namespace
{
const juce::Identifier styleIdProperty("pryxStyleId");

// The framework's dark scheme, in the order of its UIColour entries.
constexpr std::array<uint32_t, 9> darkScheme { 0xff323e44u, 0xff263238u, 0xff323e44u, 0xff8e989bu, 0xffffffffu,
                                               0xff42a2c8u, 0xffffffffu, 0xff181f22u, 0xffffffffu };

void Store(LookAndFeel::ColourTable& table, int32_t id, juce::Colour colour)
{
    if (id >= 0)
        table[id] = colour;
}

juce::Colour ShiftContrast(juce::Colour colour, float k, juce::Colour reference)
{
    const float x = 1.0f / (1.0f + k);
    const auto base = reference.isTransparent() ? colour : reference;
    const bool lighten = base.getBrightness() < 0.5f;
    const auto shift = [x, lighten](juce::uint8 c) {
        const float shifted = lighten ? 255.0f - (255.0f - static_cast<float>(c)) * x : static_cast<float>(c) * x;
        return static_cast<juce::uint8>(shifted);
    };
    return juce::Colour(shift(colour.getRed()), shift(colour.getGreen()), shift(colour.getBlue()), colour.getAlpha());
}
} // namespace

std::optional<int32_t> FindStyleId(const juce::Component& component)
{
    if (const auto* value = component.getProperties().getVarPointer(styleIdProperty))
        return static_cast<int32_t>(static_cast<int>(*value));
    return std::nullopt;
}

LookAndFeel::LookAndFeel()
{
    setUsingNativeAlertWindows(true);
}

LookAndFeel::~LookAndFeel()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void LookAndFeel::SetDefaultColourScheme()
{
    themeTable.clear();
    for (size_t i = 0; i < darkScheme.size(); ++i)
        themeTable[static_cast<int32_t>(i)] = juce::Colour(darkScheme[i]);
    initialiseColours();
}

void LookAndFeel::initialiseColours()
{
    AddFixedColours(themeTable);
    for (const auto& [id, colour] : GetThemeColours())
        Store(themeTable, id, colour);

    const auto entry = [this](int32_t id) {
        const auto found = themeTable.find(id);
        return found != themeTable.end() ? found->second : juce::Colour();
    };
    setColourScheme(ColourScheme(entry(0), entry(1), entry(2), entry(3), entry(4), entry(5), entry(6), entry(7),
                                 entry(8)));

    for (const auto& [id, colour] : GetDerivedColours(themeTable))
        Store(themeTable, id, colour);
    for (const auto& [id, colour] : themeTable)
        setColour(id, colour);
}

void LookAndFeel::ApplyTheme()
{
    SetDefaultColourScheme();
    // The element colours win over fixed and derived ones under the same id.
    for (const auto& [id, colour] : GetThemeColours())
        if (id >= 0)
            setColour(id, colour);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent(i))
            window->sendLookAndFeelChange();
}

const LookAndFeel::ColourTable& LookAndFeel::GetThemeColours()
{
    static ColourTable colours;
    auto& scheme = Themes::ColorScheme::GetInstance();
    ColourTable fresh;
    for (const auto& [id, value] : scheme.GetElementTable())
        fresh.emplace_hint(fresh.end(), id, scheme.GetElementColour(id));
    colours = std::move(fresh);
    return colours;
}

std::vector<std::pair<int32_t, juce::Colour>> LookAndFeel::GetDerivedColours(const ColourTable& table)
{
    // The named fixed colours under the theme ids that carry them.
    static const std::vector<std::pair<int32_t, int32_t>> sources = [] {
        std::vector<std::pair<int32_t, int32_t>> list { { 100, 100 } };
        for (int32_t i = 0; i < 14; ++i)
            list.emplace_back(4046 + i, 10016 + i);
        return list;
    }();
    std::vector<std::pair<int32_t, juce::Colour>> derived;
    derived.reserve(sources.size());
    for (const auto& [target, source] : sources)
    {
        const auto found = table.find(source);
        derived.emplace_back(target, found != table.end() ? found->second : juce::Colour());
    }
    return derived;
}

const juce::Font& LookAndFeel::GetFontForTextStyle(const Utils::IDpi&, int32_t textStyle)
{
    const auto make = [](float height, int style) { return juce::Font(juce::Font::getDefaultSansSerifFontName(), height, style); };
    static const juce::Font small = make(9.0f, juce::Font::plain);
    static const juce::Font smallBold = make(9.0f, juce::Font::bold);
    static const juce::Font bold = make(12.0f, juce::Font::bold);
    static const juce::Font italic = make(12.0f, juce::Font::italic);
    static const juce::Font regular = make(12.0f, juce::Font::plain);
    switch (textStyle)
    {
        case 2:
        case 11: return small;
        case 3:
        case 12: return smallBold;
        case 5:
        case 15: return bold;
        case 6:
        case 16: return italic;
        default: return regular;
    }
}

const StyleProperties& LookAndFeel::GetStyle(std::optional<int32_t> styleId, int32_t state)
{
    const std::pair<int32_t, int32_t> key { styleId.value_or(0), state };
    if (const auto found = resolvedStyles.find(key); found != resolvedStyles.end())
        return found->second;
    std::set<int32_t> visited;
    return resolvedStyles.emplace(key, ResolveStyle(key.first, state, visited)).first->second;
}

StyleProperties LookAndFeel::ResolveStyle(int32_t styleId, int32_t state, std::set<int32_t>& visited)
{
    if (!visited.insert(styleId).second)
        return {};
    if (!styleTable)
    {
        styleTable = DefaultStyleSheet();
        DefineStyles(*styleTable);
    }
    // A hook that dropped the table is a programming error: value() throws.
    const auto& table = styleTable.value();
    const auto found = table.find(styleId);
    if (found == table.end())
        return {};
    const auto& definition = found->second;
    StyleProperties result;
    if (definition.parent)
        result = ResolveStyle(*definition.parent, state, visited);

    const auto& states = definition.states;
    auto entry = states.find(state);
    if (entry == states.end() && (state & VariantMask) != 0)
        entry = states.find(state & VariantMask);
    if (entry == states.end())
        entry = states.find(1);
    if (entry != states.end())
        result.OverlayWith(entry->second);
    return result;
}

std::shared_ptr<juce::Drawable> LookAndFeel::GetThemedImage(const void* data, size_t size) const
{
    return ImageCache::GetSvgImage(data, size, FindThemeColour(*this, 2021));
}

juce::Colour FindThemeColour(const LookAndFeel& lookAndFeel, int32_t colourId)
{
    const auto& table = lookAndFeel.GetThemeColourTable();
    const auto found = table.find(colourId);
    return found != table.end() ? found->second : juce::Colour();
}

int32_t GetInteractionState(const juce::Component& component)
{
    // isEnabled() is false under a disabled ancestor too.
    if (!component.isEnabled())
        return StateDisabled | 1;
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        if (!source.isDragging())
            continue;
        const auto* under = source.getComponentUnderMouse();
        if (under == &component || component.isParentOf(under))
            return StatePressed | 1;
    }
    if (component.isMouseOver(true))
        return StateMouseOver | 1;
    return StateNormal | 1;
}

int32_t GetToggleState(const juce::Button& button)
{
    return (GetInteractionState(button) & ~VariantMask) | (button.getToggleState() ? 2 : 1);
}

int32_t GetInteractionBits(const juce::Component& component)
{
    return GetInteractionState(component) & InteractionMask;
}

juce::Colour AdjustColourForState(juce::Colour colour, int32_t state, juce::Colour reference)
{
    const int32_t interaction = state & (StateMouseOver | StatePressed | StateDisabled);
    if (colour.isTransparent())
    {
        if (interaction == 0 || reference.isTransparent())
            return {};
        colour = reference;
    }
    if ((state & StateDisabled) != 0)
        return colour.withAlpha(static_cast<juce::uint8>(0x80));
    if ((state & StatePressed) != 0)
        return ShiftContrast(colour, 0.25f, reference);
    if ((state & StateMouseOver) != 0)
        return ShiftContrast(colour, 0.1f, reference);
    return colour;
}

juce::Colour GetStateAdjustedColour(const juce::Component* component, std::optional<int32_t> colourId, int32_t state,
                                    juce::Colour reference)
{
    return AdjustColourForState(ResolveColour(component, colourId), state, reference);
}
} // namespace pz::View::Presentation
