#include <gtest/gtest.h>

#include "platform/headless/headless.h"

// The tests run on the headless side: no display, a scripted picker and recorded dialogs.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    platform::install_backend(platform::headless::backend());
    return RUN_ALL_TESTS();
}
