#include "view/rows_view.hpp"
#include <gtest/gtest.h>
TEST(X,Y){}
