#include <gtest/gtest.h>

#include <iostream>

#include "console/console_fixture.h"

namespace kesto::testing {
namespace {

TEST(ConsoleScreen, Dump) {
    ConsoleHost h;
    h.Type("\x1b", 150);
    h.Run();
    for (auto& r : h.Screen()) std::cout << "|" << r << "|\n";
}

}  // namespace
}  // namespace kesto::testing
