#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "vector_import/mesh/small_array.h"

using Meshform::SmallArray;

namespace {

using Ints = SmallArray<int, 3>;

// Past its inline room the array moves to the heap; contents, copies and moves must survive both.
TEST(SmallArrayTest, KeepsItsContentsInlineAndOnTheHeap) {
    for (int size : {0, 1, 3, 4, 9, 40}) {
        SCOPED_TRACE(size);
        std::vector<int> expected;
        Ints values;
        for (int i = 0; i < size; ++i) {
            values.push_back(i * 7);
            expected.push_back(i * 7);
        }
        EXPECT_EQ(values, expected);
        EXPECT_EQ(std::vector<int>(values), expected);
        EXPECT_EQ(values.capacity() == 3, size <= 3);

        Ints copy = values;
        if (size > 0) copy[0] = -1;
        EXPECT_EQ(values, expected);  // the copy owns its own elements

        Ints moved = std::move(copy);
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(moved.size(), static_cast<size_t>(size));

        Ints assigned{5};
        assigned = values;
        EXPECT_EQ(assigned, expected);
        assigned = std::move(moved);
        EXPECT_EQ(assigned.size(), static_cast<size_t>(size));
    }
}

TEST(SmallArrayTest, PushingAnElementOfItselfWhileGrowing) {
    Ints values{1, 2, 3};
    values.push_back(values[0]);  // the source moves with the growth
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_THROW(values.at(4), std::out_of_range);
}

}  // namespace
