// Apart from the controls' tests: the table's headers and the controls' headers do not mix.

#include "data/TqTable.h"
#include "ui/pages/Table_Status_Sink.h"

#include <gtest/gtest.h>

namespace {

TEST(Table_Status_Sink, ATableIsFoundAndOtherComponentsAreNot)
{
    TComponent module(nullptr);
    auto* table = new TqTable(&module);
    auto* other = new TComponent(&module);
    EXPECT_EQ(Table_Status_Sink(table), &table->rt_SB_Msg_Ptr);
    EXPECT_EQ(Table_Status_Sink(other), nullptr);
    EXPECT_EQ(Table_Status_Sink(nullptr), nullptr);
}

}  // namespace
