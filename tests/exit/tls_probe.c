/* A library loaded at run time whose thread-local block the loader allocates on first use, as it
 * does for the printing system's libraries behind Qt's print plugin. */
#include <stdlib.h>

/* 40 bytes: a pointer to a block that only this thread-local storage holds, and room. */
__thread void* vq4_probe_block[5];

__attribute__((visibility("default"))) void* vq4_probe_touch(void) {
    vq4_probe_block[0] = malloc(100);
    return vq4_probe_block;
}
