#include "protocol/commands.h"
#include "protocol/platform.h"

int main() {
    platform_init();
    while (handle_command()) {
    }
    return 0;
}
