/* A module built for another major version of the SDK: spctool must refuse it before it registers. */
#include <stdint.h>

unsigned TavrinPlugInSdkVersion(void) {
    return 990000;
}

int32_t RegisterTavrinPlugIns(uintptr_t context, void* callback) {
    (void)context;
    (void)callback;
    return 0;
}
