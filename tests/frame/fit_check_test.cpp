/*
 * Pins the boundary of the size check: 3867 gives 0xFF, 3868 and 0xFFFF give 0x00.
 */
#include <gtest/gtest.h>

#include "module/module.h"

namespace kesto {
namespace {

TEST(FitCheck, AcceptsExactlyTheImageSize) {
    EXPECT_EQ(Module::FitCheck(3867), 0xFF);
    EXPECT_EQ(Module::FitCheck(3868), 0x00);
    EXPECT_EQ(Module::FitCheck(0xFFFF), 0x00);
}

}  // namespace
}  // namespace kesto
