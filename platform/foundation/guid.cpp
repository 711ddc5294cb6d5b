/*
 * Formats an interface identity as braced, upper-case hexadecimal text.
 */
#include "platform/foundation/guid.h"

#include <cstdio>

namespace platform::foundation {

std::string to_string(guid const& id) {
    // Holds 38 characters, braces and hyphens included, and the terminating zero.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.data1, id.data2,
                  id.data3, id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6],
                  id.data4[7]);
    return text;
}

}  // namespace platform::foundation
