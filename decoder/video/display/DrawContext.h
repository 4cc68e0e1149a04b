// The "device context" a draw callback receives: the composed picture of the
// display just before it is presented. The callback may draw into it.
#pragma once

#include <cstdint>

extern "C" {
typedef struct QL_DRAW_CONTEXT {
    uint8_t *pixels;
    int width;
    int height;
    int stride;  /* bytes */
    int format;  /* 1 = RGB565, 3 = UYVY */
} QL_DRAW_CONTEXT;

typedef void (*QL_DrawCallBackFn)(QL_DRAW_CONTEXT *context, void *user);
}
