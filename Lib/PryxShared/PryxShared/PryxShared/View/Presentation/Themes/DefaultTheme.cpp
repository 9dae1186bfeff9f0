#include "PryxShared/View/Presentation/Themes/DefaultTheme.h"

namespace pz::View::Presentation::Themes
{
namespace
{
struct PaletteEntry
{
    int32_t id;
    juce::uint32 argb;
};

// Also the look and feel's fixed named colours.
constexpr PaletteEntry kFixedColours[] = {
    { 100, 0x00000000u }, { 101, 0x00000000u }, { 10016, 0xFF000000u }, { 10017, 0xFFFFFFFFu },
    { 10018, 0xFF808080u }, { 10019, 0xFFFF0000u }, { 10020, 0xFF00FF00u }, { 10021, 0xFF0000FFu },
    { 10022, 0xFF00FFFFu }, { 10023, 0xFFFF00FFu }, { 10024, 0xFFFFFF00u }, { 10025, 0xFFFFA500u },
    { 10026, 0xFF800080u }, { 10027, 0xFFA52A2Au }, { 10028, 0xFFFFC0CBu }, { 10029, 0xFFEE82EEu },
};

constexpr PaletteEntry kPaletteColours[] = {
    // The ten editable entries.
    { 10000, 0xFF242424u }, { 10001, 0xFFBDBDBDu }, { 10002, 0xFF3D3D3Du }, { 10003, 0xFFBDBDBDu },
    { 10004, 0xFF242424u }, { 10005, 0xFFBDBDBDu }, { 10006, 0xFF3D3D3Du }, { 10007, 0xFFBDBDBDu },
    { 10008, 0xFF33AFFEu }, { 10009, 0xFF14285Bu },
    // Fixed.
    { 10011, 0xFF3D3D3Du }, { 10012, 0xFF4F4F4Fu }, { 10013, 0xFF121212u }, { 10014, 0xFF1E1E1Eu },
    { 10015, 0xFF3D3D3Du }, { 10030, 0xFF727272u }, { 10031, 0xFF505050u }, { 10032, 0xFF353535u },
    { 10033, 0xFF1E1E1Eu }, { 10034, 0xFF000000u }, { 10035, 0xFF5AABF8u }, { 10036, 0xFF59C071u },
    { 10037, 0xFFEA5655u }, { 10038, 0xFFFFD618u }, { 10039, 0xFFEA73EAu }, { 10053, 0xFFFBFAF2u },
    { 10076, 0xFF222222u }, { 10082, 0xFFA6A6A6u }, { 10083, 0xFF878787u }, { 10085, 0xFFB4B4B4u },
    { 10089, 0xFFCBCBCBu }, { 10092, 0xFF560D32u }, { 10101, 0xFF2B2B2Bu }, { 10103, 0xFF555555u },
    { 10107, 0xFF2F2F2Fu }, { 10108, 0xFF606060u }, { 10109, 0xFFFF6633u }, { 10110, 0xFFE6BD7Du },
    { 10111, 0xFF7C7C7Cu }, { 10114, 0xFF4A2525u }, { 10115, 0xFFFFFF77u }, { 10120, 0xFF4A4A4Au },
    { 10121, 0xFFEEEEEEu }, { 10122, 0xFF0A0A0Fu }, { 10124, 0xFF2C455Cu }, { 10125, 0xFF818181u },
    { 10126, 0xFF64DCDCu }, { 10127, 0xFFEADADAu }, { 10128, 0xFFFFFF20u }, { 10130, 0xFF4E5158u },
    { 10132, 0xFFBDBDBDu }, { 10139, 0xFF00FFFFu }, { 10145, 0xFFFF4020u }, { 10149, 0xFF6088A5u },
    { 10159, 0xFF6C6C6Cu }, { 10161, 0xFFD9D9D9u }, { 10162, 0xFFB4E4A9u }, { 10163, 0xFFCFB98Au },
    { 10165, 0xFF282524u }, { 10166, 0xFFA0A0A0u }, { 10174, 0xFF63F07Bu }, { 10175, 0xFFFFB066u },
    { 10176, 0xFF38393Bu }, { 10178, 0xFF333230u }, { 10179, 0xFFFE585Cu }, { 10180, 0xFF0078D7u },
    { 10182, 0xFF262829u }, { 10183, 0xFF798084u }, { 10184, 0xFFF2A155u },
};

struct IdRange
{
    int32_t first;
    int32_t last;
};

// The keys of the view block 4001-5222.
constexpr IdRange kViewRanges[] = {
    { 4001, 4044 }, { 4060, 4113 }, { 4115, 4162 }, { 4165, 4234 },
    { 4240, 4357 }, { 4366, 4781 }, { 4790, 5063 }, { 5065, 5222 },
};

class TableBuilder
{
public:
    TableBuilder(ElementTable& t, const Palette& p) : table(t), palette(p) {}

    void P(int32_t id, int32_t paletteId, int32_t op = None, float amount = 0.0f)
    {
        table.insert_or_assign(id, ColorValue::Palette(paletteId, op, amount));
    }
    void E(int32_t id, int32_t elementId, int32_t op = None, float amount = 0.0f)
    {
        table.insert_or_assign(id, ColorValue::Element(elementId, op, amount));
    }
    void L(int32_t id, juce::uint32 argb) { table.insert_or_assign(id, ColorValue::Literal(argb)); }
    void L(int32_t id, juce::uint32 argb, int32_t op, float amount)
    {
        table.insert_or_assign(id, ColorValue::Literal(argb, op, amount));
    }
    void B(int32_t id, ColorRef source, ColorRef operand, float amount)
    {
        table.insert_or_assign(id, ColorValue::Blend(source, operand, amount));
    }
    void S(int32_t id, int32_t paletteId, std::initializer_list<ColorStep> steps)
    {
        table.insert_or_assign(id, ColorValue::Steps(paletteId, steps));
    }
    void C(int32_t id, juce::Colour colour) { table.insert_or_assign(id, ColorValue { std::nullopt, colour }); }

    juce::Colour Pal(int32_t id) const { return GetPaletteColourIn(palette, id, None, 0.0f); }

private:
    ElementTable& table;
    const Palette& palette;
};

void AddGeneralRows(TableBuilder& t)
{
    const auto P = [&t](int32_t id, int32_t p, int32_t op = None, float a = 0.0f) { t.P(id, p, op, a); };
    const auto E = [&t](int32_t id, int32_t e, int32_t op = None, float a = 0.0f) { t.E(id, e, op, a); };
    const auto L = [&t](int32_t id, juce::uint32 argb, int32_t op = None, float a = 0.0f) {
        if (op == None)
            t.L(id, argb);
        else
            t.L(id, argb, op, a);
    };
    P(0, 10000);
    P(1, 10002);
    P(2, 10000);
    P(3, 10011);
    P(4, 10001);
    P(5, 10003);
    P(6, 10002);
    L(7, 0xFF747474u);
    P(8, 10001);
    P(101, 101);
    P(2000, 10008);
    P(2001, 10000);
    P(2002, 10001);
    P(2003, 10002);
    P(2004, 10003);
    P(2005, 10004);
    P(2006, 10005);
    P(2007, 10006);
    P(2008, 10007);
    P(2009, 10008);
    P(2010, 10009);
    P(2013, 10000);
    P(2014, 10001);
    P(2015, 10000);
    P(2016, 10000);
    E(2017, 2029);
    P(2018, 10001);
    P(2019, 10008);
    L(2020, 0xFFFFFFFFu);
    P(2021, 10003);
    P(2022, 10008);
    P(2023, 10002);
    P(2024, 10033);
    L(2025, 0xFFFFFFFFu, WithAlpha, 0.1f);
    E(2026, 2029, WithAlpha, 0.7f);
    L(2028, 0xFF2D7FD0u);
    L(2029, 0xFFEBEBEBu);
    E(2030, 3);
    E(2031, 3);
    L(2032, 0xFF747474u);
    L(2033, 0xFFE17460u);
    L(2034, 0xFF5AABF8u);
    L(2035, 0xFF5AABF8u);
    L(2036, 0xFF5AABF8u, WithAlpha, 0.2f);
    L(2037, 0xFF5AABF8u, WithAlpha, 0.075f);
    L(2038, 0xFF5AABF8u, WithAlpha, 0.5f);
    L(2039, 0xFF5AABF8u, WithAlpha, 0.5f);
    L(2040, 0xFF35E081u, WithAlpha, 0.2f);
    L(2041, 0xFF35E081u);
    P(2042, 10000);
    P(2043, 10001);
    E(2044, 2029);
    E(2045, 3029);
    E(2046, 4037);
    E(2047, 5160);
    P(2048, 10011);
    P(2049, 10001);
    P(2050, 10000);
    P(2051, 10000);
    P(2052, 10000);
    P(2053, 10003);
    P(2054, 10001);
    P(2055, 10033);
    P(2056, 10110);
    P(2057, 10006);
    P(2058, 10006);
    P(2059, 10007);
    P(2060, 10007);
    P(2061, 10001);
    E(2062, 4191);
    E(2063, 4195);
    P(2064, 10016);
    P(2065, 10002, Darker, 0.05f);
    P(2066, 10003, WithAlpha, 0.2f);
    P(2067, 10003);
    P(2068, 10003, WithAlpha, 0.5f);
    P(2069, 10003, WithAlpha, 0.2f);
    P(2070, 10003, WithAlpha, 0.7f);
    P(2071, 101);
    P(2072, 10002, Contrast, 0.5f);
    P(2073, 10003);
    P(2074, 10003, WithAlpha, 0.7f);
    P(2075, 10008);
    P(2076, 10003, WithAlpha, 0.5f);
    P(2077, 10003, WithAlpha, 0.1f);
    P(2078, 10003, WithAlpha, 0.7f);
    P(2079, 10003);
    P(2080, 10003, WithAlpha, 0.5f);
    L(2081, 0xFFFFD618u);
    E(0x1000102, 4);
    E(0x1000103, 6);
    P(0x1000200, 10002);
    E(0x1000201, 4);
    E(0x1000202, 2028);
    E(0x1000203, 4);
    E(0x1000204, 4);
    P(0x1000205, 10002);
    E(0x1000206, 1);
    L(0x1000207, 0x00000000u);
    L(0x1000280, 0x00000000u);
    E(0x1000281, 4);
    L(0x1000282, 0x00000000u);
    E(0x1000283, 7);
    E(0x1000284, 6);
    L(0x1000285, 0x00000000u);
    E(0x1000400, 2023);
    E(0x1000440, 2036);
    E(0x1000441, 2035);
    E(0x1000500, 2015);
    E(0x1000540, 2032);
    E(0x1000541, 4);
    E(0x1000542, 6);
    E(0x1000601, 2002);
    E(0x1000700, 2001);
    E(0x1000800, 2002);
    E(0x1000900, 2004, WithAlpha, 0.2f);
    P(0x1000A00, 10003);
    L(0x1000AF0, 0xFFFFFFFFu);
    L(0x1000AF1, 0xFF000000u);
    P(0x1000B00, 10002);
    P(0x1000C00, 10012);
    P(0x1000E00, 10003);
    E(0x1001200, 3039);
    E(0x1001300, 3046);
    E(0x1001310, 3046);
    E(0x1001311, 3046);
    E(0x1001312, 3039);
    L(0x1001B00, 0xFFFFFFFFu);
    L(0x1001C00, 0xFF000000u);
    E(0x1002800, 2);
    E(0x1002810, 2030);
    E(0x1002820, 4);
    E(0x1003200, 2013);
    L(0x1003220, 0x00000000u);
    E(0x1003800, 2026);
    E(0x1003810, 1, Darker, 0.12f);
    E(0x1003820, 3);
    E(0x1003830, 1, Darker, 0.05f);
    L(0x1004000, 0xFFFFFFFFu);
    L(0x1004001, 0xFFFFFFFFu);
    E(0x1004010, 4);
    E(0x1004013, 6);
    E(0x1005000, 3071);
    E(0x1005001, 3072);
    E(0x1005002, 3075);
    E(0x1005003, 3073, WithAlpha, 0.5f);
    E(0x1005004, 3074, WithAlpha, 0.5f);
    L(0x1005005, 0xFFFFFFFFu);
    L(0x1005006, 0x80000000u);
    E(0x1005700, 2015);
    E(0x1005701, 2014);
    E(0x1005813, 2026);
    E(0x1005815, 2029);
    E(0x1006501, 4);
    E(0x30000000, 2015);
    E(0x30000001, 2015);
    E(0x30000100, 2014);
    E(0x30000101, 2029);
    E(0x30000102, 2029);
    E(0x30000200, 2015);
    E(0x30000300, 2026);
    P(0x30000400, 10013);
    E(0x30000401, 2013);
    L(0x30000500, 0x00000000u);
    E(0x30000501, 2014);
    L(0x30000502, 0x00000000u);
    E(0x30000503, 4);
    E(0x30000504, 2039);
    L(0x30000600, 0x00000000u);
    L(0x30000601, 0x00000000u);
    E(0x30000602, 2026);
    E(0x30000603, 2029);
    P(0x30000604, 100);
    P(0x30000605, 100);
    P(0x30000606, 100);
    P(0x30000607, 100);
    L(0x30000608, 0x00000000u);
    L(0x30000609, 0x00000000u);
    E(0x3000060A, 2033);
    E(0x3000060B, 2034);
    E(0x3000060C, 0);
    E(0x30000700, 2015);
    E(0x30000701, 2000);
    L(0x30000702, 0xFF121212u);
    E(0x30000703, 2000);
    E(0x30000800, 2013);
    E(0x30000801, 0);
    E(0x40000000, 2015);
    E(0x40000001, 4);
    E(0x40000002, 2000);
    L(3001, 0xFF5AABF8u, WithAlpha, 0.2f);
    L(3002, 0xFF5AABF8u);
    L(3003, 0xFF35E081u);
    E(3004, 3003, WithAlpha, 0.2f);
    L(3005, 0xFFFFFFFFu);
    E(3006, 3005, WithAlpha, 0.2f);
    L(3007, 0xFFFE505Du);
    E(3008, 3027);
    P(3009, 10017, WithAlpha, 0.1f);
    L(3010, 0xFF35E081u);
    L(3011, 0xFFFE505Du);
    L(3012, 0xFF242424u);
    L(3013, 0xFF3A3A3Au, Brighter, 0.1f);
    L(3014, 0xFF3A3A3Au);
    L(3015, 0xFFEEEEEEu);
    P(3016, 10001);
    L(3017, 0xFFEEEEEEu, WithAlpha, 0.1f);
    L(3018, 0xFFEEEEEEu);
    L(3019, 0xFFEEEEEEu);
    L(3020, 0xFFEEEEEEu);
    L(3021, 0xFF2F2F33u);
    L(3022, 0xFFA9A9A9u);
    L(3023, 0xFF5A5A5Au);
    L(3024, 0xFFFF8626u);
    L(3025, 0xFF35E081u);
    L(3026, 0xFFFE505Du);
    L(3027, 0xFF5AABF8u);
    P(3028, 10000);
    P(3029, 10011);
    P(3030, 10011);
    P(3031, 10001);
    L(3032, 0xFF121212u);
    L(3033, 0xFF1E1E1Eu);
    L(3034, 0xFF3D3D3Du);
    L(3035, 0xFF121212u, ContrastPreferLighter, 0.01f);
    L(3036, 0xFF3D3D3Du);
    L(3037, 0x0274D6FFu);
    P(3038, 10002);
    L(3039, 0xFFFFFFFFu, WithAlpha, 0.1f);
    L(3040, 0xFF000000u, WithAlpha, 0.2f);
    L(3041, 0xFFFFFFFFu, WithAlpha, 0.1f);
    L(3042, 0xFF5AABF8u);
    L(3043, 0xFFB8BD79u);
    L(3044, 0xFF5AABF8u);
    L(3045, 0xFFEA73EAu);
    L(3046, 0xFFEEEEEEu);
    P(3047, 10000);
    P(3048, 10001, WithAlpha, 0.03f);
    L(3049, 0xFF222222u);
    P(3050, 10015);
    L(3051, 0xFF333333u);
    L(3052, 0xFF252525u);
    L(3053, 0x0274D6FFu);
    L(3054, 0xFF5AABF8u);
    L(3055, 0xFF5AABF8u);
    L(3056, 0xFFFE505Du);
    L(3057, 0xFF747474u);
    P(3058, 10013);
    P(3059, 10001, WithAlpha, 0.03f);
    L(3060, 0xFF909090u);
    L(3061, 0xFF606060u);
    L(3062, 0xFF505050u);
    L(3063, 0xFF4D4D4Du);
    L(3064, 0xFF303030u);
    L(3065, 0xFF272727u);
    L(3066, 0xFF121212u);
    L(3067, 0xFFFFFFFFu, WithAlpha, 0.5f);
    L(3068, 0xFFDDDDDDu, WithAlpha, 0.5f);
    L(3069, 0xFF2F2F33u);
    L(3070, 0xFF4D4D52u);
    L(3071, 0xFFFFFFFFu);
    L(3072, 0xFF18191Au);
    L(3073, 0xFFC4C4C4u);
    L(3074, 0xFF5AABF8u);
    L(3075, 0xFF000000u);
    L(3076, 0xFF4D4D52u);
    L(3077, 0xFF4D4D52u);
    E(3078, 3026, WithAlpha, 0.6f);
    L(3079, 0xFF6495EDu);
    L(3080, 0xFF3546E0u);
    L(3081, 0xFFFFFFFFu);
    L(3082, 0xFF242424u);
    L(3083, 0xFF3D3D3Du);
    L(3084, 0xFFEBEBEBu);
    L(3085, 0xFFBDBDBDu);
    L(3086, 0xFF949494u);
    L(3087, 0xFF666666u);
    L(3088, 0xFF5AABF8u);
    L(3089, 0xFFE5484Du);
    L(3090, 0xFFF35858u);
    L(3091, 0xFF4F4F4Fu);
    L(3092, 0xFF000000u);
    L(3093, 0xFFFFFFFFu);
    L(3094, 0xFFFFFFFFu);
    L(3095, 0xFF000000u);
    L(3096, 0xFF848484u);
    L(3097, 0xFF2C2C2Cu);
    L(3098, 0xFF5C5C5Cu);
    P(3099, 10035);
    L(3100, 0xFFFFFFFFu);
    L(3101, 0xFF2BC5FFu);
    P(3102, 10035);
    L(3103, 0xFF4490CCu);
    P(3104, 10036);
    L(3105, 0xFF6E6E6Eu);
    L(3106, 0xFFE9BA54u);
    E(3107, 3083, Brighter, 0.2f);
    E(3108, 3094, WithAlpha, 0.45f);
    E(3109, 3095, WithAlpha, 0.45f);}

void AddViewRows(TableBuilder& t, bool buttonBackgrounds, bool faderTrackFill)
{
    // Views that have no colours of their own yet follow a surface pair: even ids the background,
    // odd ids the foreground of surfaces 1 to 4 in turn.
    for (const auto& range : kViewRanges)
        for (int32_t id = range.first; id <= range.last; ++id)
            t.P(id, 10000 + 2 * ((id / 2) % 4) + (id % 2));

    // A knob's value arc and a slider bar's fill mark the value: the accent, with its foreground
    // for the text the fill passes under.
    t.P(4074, 10008);
    t.P(4344, 10008);
    t.P(4345, 10009);

    // The catalogue's elements.
    t.P(4002, 10000);
    t.P(4003, 10008);
    t.P(4004, 10001);
    t.P(4005, 10002);
    t.P(4006, 10003);
    t.P(4007, 10004);
    t.P(4008, 10005);
    t.P(4009, 10006);
    t.P(4010, 10007);
    t.E(4013, 4007);
    t.E(4014, 4008);
    t.P(4015, 10004);
    t.P(4016, 10005);
    t.P(4017, 10002, Darker, 0.325f);
    t.P(4018, 10003);
    t.P(4019, 10004);
    t.P(4020, 10005);
    t.P(4021, 10002, Darker, 0.325f);
    t.P(4022, 10003);
    t.P(4023, 10004);
    t.P(4024, 10005);
    t.E(4025, 4844);
    t.P(4026, 10036);
    t.P(4027, 10008);
    t.P(4028, 10038);
    t.P(4029, 10039);
    t.P(4030, 10007);
    t.P(4031, 10037);
    t.P(4032, 10035);
    for (int32_t id = 4033; id <= 4036; ++id)
        t.E(id, 4844);
    t.E(4037, 4017, Darker, 0.3f);
    t.P(4038, 10007, WithAlpha, 0.6f);
    t.E(4039, 4017, Darker, 0.2f);
    t.E(4040, 4017, Darker, 0.3f);
    t.P(4041, 10007, WithAlpha, 0.6f);
    t.B(4042, PaletteRef(10016), ElementRef(4043), 0.2f);
    t.P(4043, 10006, LightnessDown, 0.5f);
    t.P(4844, 10007);

    // Other views.
    t.B(4080, ElementRef(4076), PaletteRef(10001), 0.2f);
    t.B(4102, PaletteRef(10003), PaletteRef(10002), 0.7f);
    t.E(4172, 4010, MultiplyAlpha, 0.75f);
    t.B(4248, ElementRef(4017), ElementRef(4018), 0.25f);
    t.P(4374, 10008, LightnessUp, 0.125f);
    t.E(4439, 100);
    t.P(4474, 10036, WithBrightness, 0.4f);

    // Rows that follow the appearance options.
    const bool on = buttonBackgrounds;
    on ? t.P(4011, 10004) : t.P(4011, 101);
    on ? t.P(4012, 10005) : t.E(4012, 4006);
    on ? t.P(4064, 10004) : t.P(4064, 100);
    on ? t.P(4065, 10005) : t.E(4065, 4006);
    on ? t.E(4327, 4019) : t.P(4327, 101);
    on ? t.E(4328, 4020) : t.E(4328, 4018);
    on ? t.E(4605, 4023) : t.P(4605, 101);
    on ? t.E(4606, 4024) : t.E(4606, 4022);
    t.P(4650, faderTrackFill ? 10031 : 10033);
    for (int32_t id : { 5095, 5099, 5103, 5111, 5115, 5176, 5180 })
        t.P(id, on ? 10004 : 101);
    for (int32_t id : { 5100, 5104, 5112, 5116 })
        t.P(id, on ? 10005 : 10003);
    for (int32_t id : { 5177, 5181 })
        t.P(id, on ? 10005 : 10007);

    // Rows worked out from the current palette.
    const float surfaceBrightness = t.Pal(10000).getPerceivedBrightness();
    t.C(4152, t.Pal(10006).contrasting(1.0f));
    t.C(4473, t.Pal(10036).withBrightness(0.15f * surfaceBrightness + 0.15f));
    t.C(4476, t.Pal(10008).withBrightness(0.15f * surfaceBrightness + 0.3f));
    t.C(4478, t.Pal(10037).withBrightness(0.15f * surfaceBrightness + 0.2f));
    t.C(4894, t.Pal(10002).contrasting(0.5f));
    const bool sameSurfaces = t.Pal(10006).getPerceivedBrightness() == t.Pal(10002).getPerceivedBrightness();
    t.C(5093, sameSurfaces ? t.Pal(10003) : t.Pal(10002));
    t.C(5127, sameSurfaces ? t.Pal(10004) : t.Pal(10002));
    t.C(5128, sameSurfaces ? t.Pal(10005) : t.Pal(10003));

    // Rows with two steps.
    t.S(5085, 10006, { Step(Darker, 0.75f), Step(WithAlpha, 0.75f) });
    t.S(5172, 10003, { Step(WithBrightness, 0.5f), BlendStep(PaletteRef(10038), 0.5f) });
    t.S(5173, 10003, { Step(WithBrightness, 0.5f), BlendStep(PaletteRef(10035), 0.5f) });
}
} // namespace

const Palette& GetDefaultPalette()
{
    static const Palette palette = [] {
        Palette p;
        for (const auto& entry : kFixedColours)
            p.emplace(entry.id, juce::Colour(entry.argb));
        for (const auto& entry : kPaletteColours)
            p.emplace(entry.id, juce::Colour(entry.argb));
        return p;
    }();
    return palette;
}

ElementTable BuildDefaultTable(const Palette& palette, bool showButtonBackgrounds, bool showFaderTrackFill)
{
    ElementTable table;
    TableBuilder builder(table, palette);
    AddGeneralRows(builder);
    AddViewRows(builder, showButtonBackgrounds, showFaderTrackFill);
    return table;
}
} // namespace pz::View::Presentation::Themes
