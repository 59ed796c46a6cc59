#include "protocol/commands.h"
#include "platform/platform.h"

int main() {
    platform_init();
    while (handle_command()) {
    }
    return 0;
}
