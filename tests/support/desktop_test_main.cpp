#include <gtest/gtest.h>

#include "platform/desktop/desktop_backend.h"

// The desktop's own tests run on the desktop backend, as the player does.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    platform::install_backend(platform::desktop::backend());
    return RUN_ALL_TESTS();
}
