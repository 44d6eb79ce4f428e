/*
 * Smoke test that zone_lookup resolves UTC and a named database zone.
 */
#include "engine/zone.hpp"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(ZoneLookup, Smoke) {
  EXPECT_TRUE(zone_lookup("UTC"));
  EXPECT_TRUE(zone_lookup("America/Los_Angeles"));
}

}  // namespace
}  // namespace tav
