#include "PryxShared/Utils/LazyListenerList.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct Entry
{
    int id = 0;
};

TEST(LazyListenerList, ConcurrentFirstRegistrationsMakeOneList)
{
    for (int round = 0; round < 50; ++round)
    {
        pz::Utils::LazyListenerList<Entry> list;
        std::vector<Entry> entries(4);
        std::vector<std::thread> threads;
        for (auto& e : entries)
            threads.emplace_back([&list, &e] { list.Add(&e); });
        for (auto& t : threads)
            t.join();
        ASSERT_TRUE(list.IsCreated());
        ASSERT_EQ(list.Size(), entries.size());
        for (auto& e : entries)
            ASSERT_TRUE(list.Contains(&e));
    }
}

TEST(LazyListenerList, NestedWalksEachSeeRemovalsOnce)
{
    pz::Utils::LazyListenerList<Entry> list;
    Entry a { 1 }, b { 2 }, c { 3 };
    for (auto* e : { &a, &b, &c })
        list.Add(e);

    std::vector<int> outer, inner;
    list.CallAll([&](Entry& e) {
        outer.push_back(e.id);
        if (e.id == 1)
        {
            // A walk started inside a call; removing b there is seen by both walks.
            list.CallAll([&](Entry& n) {
                inner.push_back(n.id);
                if (n.id == 1)
                    list.Remove(&b);
            });
        }
    });
    EXPECT_EQ(outer, (std::vector<int> { 1, 3 }));
    EXPECT_EQ(inner, (std::vector<int> { 1, 3 }));
}
} // namespace
