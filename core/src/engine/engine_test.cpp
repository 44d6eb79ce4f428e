#include "engine/engine.hpp"

#include <gtest/gtest.h>

namespace tav {
namespace {
TEST(Engine, Placeholder) { SUCCEED(); }
}  // namespace
}  // namespace tav
