// The per-type instance count that classes with process-wide shared state derive from.
#include "PryxShared/Utils/RefCounted.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pryx::test::ref_counted
{
struct Counted : pz::Utils::RefCounted<Counted>
{
    int value = 0;
};
struct Other : pz::Utils::RefCounted<Other>
{
};

// Sees the count from inside its own constructor and destructor, as a class deriving last does.
struct Observing : pz::Utils::RefCounted<Observing>
{
    explicit Observing(std::vector<int>& seenCounts) : seen(seenCounts) { seen.push_back(GetInstanceCount()); }
    ~Observing() { seen.push_back(GetInstanceCount()); }
    std::vector<int>& seen;
};

TEST(RefCounted, CountsLiveInstancesPerTypeIncludingCopies)
{
    EXPECT_EQ(Counted::GetInstanceCount(), 0);
    {
        Counted a;
        std::optional<Counted> b(std::in_place);
        Other other;
        EXPECT_EQ(Counted::GetInstanceCount(), 2);
        EXPECT_EQ(Other::GetInstanceCount(), 1);
        Counted copy = a;
        copy = *b; // assignment makes no new instance
        EXPECT_EQ(Counted::GetInstanceCount(), 3);
        b.reset();
        EXPECT_EQ(Counted::GetInstanceCount(), 2);
        std::vector<Counted> many(5);
        EXPECT_EQ(Counted::GetInstanceCount(), 7);
    }
    EXPECT_EQ(Counted::GetInstanceCount(), 0);
    EXPECT_EQ(Other::GetInstanceCount(), 0);
}

TEST(RefCounted, TheFirstAndTheLastInstanceEachSeeOne)
{
    std::vector<int> seen;
    {
        std::optional<Observing> first(std::in_place, seen);
        Observing second(seen);
        first.reset();
    }
    // first built, second built, first gone (second still alive), second gone last.
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 2, 1 }));
}
} // namespace pryx::test::ref_counted
