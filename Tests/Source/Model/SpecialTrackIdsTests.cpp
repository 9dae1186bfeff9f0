#include "Model/SpecialTrackIds.h"

#include <gtest/gtest.h>

namespace
{
using namespace pryx;

TEST(SpecialTrackIds, ClassifyTheThreeLanesAndNothingElse)
{
    struct Case
    {
        const char* text;
        int32_t kind;
        int32_t index;
    };
    // Dashes and letter case carry no meaning in the ids.
    const Case cases[] {
        { "aefa93059d24465fb700a6e4ebb61066", 6, -3 },
        { "547CC585-9CE8-4AAE-8603-CDA8BC108F84", 7, -2 },
        { "547cc5859ce84aae8700a6e4ebb61066", 8, -1 },
        { "547cc5859ce84aae8700a6e4ebb61067", 0, 0 },
        { "00000000000000000000000000000000", 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const juce::Uuid id(c.text);
        EXPECT_EQ(SpecialTrackIds::KindOf(id), c.kind);
        EXPECT_EQ(SpecialTrackIds::IndexOf(id), c.index);
        EXPECT_EQ(SpecialTrackIds::IsSpecial(id), c.kind != 0);
    }
    EXPECT_EQ(SpecialTrackIds::Arranger().toString(), "aefa93059d24465fb700a6e4ebb61066");
    EXPECT_EQ(SpecialTrackIds::Lyrics().toString(), "547cc5859ce84aae8603cda8bc108f84");
    EXPECT_EQ(SpecialTrackIds::Tempo().toString(), "547cc5859ce84aae8700a6e4ebb61066");
}
} // namespace
