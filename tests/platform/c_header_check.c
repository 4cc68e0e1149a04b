/* The C headers of the platform layer compile as C, and QL_HWND may be
 * declared again with the same typedef (as other public headers do). */
#include "ql/platform.h"

typedef struct ql_window *QL_HWND;

int ql_c_header_check(void)
{
    QL_WINDOW_OPS ops = {0, 0, 0, 0};
    QL_HWND w = ql_window_create(&ops, 0);
    QL_FRAME frame = {QL_FMT_I420, 2, 2, {0, 0, 0}, {2, 1, 1}};
    QL_DC dc = {0, 0, 0, 0, QL_FMT_RGB24};
    int live = ql_is_window(w);
    int presented = ql_window_present(w, &frame, 0, 0, 2, 2);
    ql_window_destroy(w);
    ql_message_box("text", "caption");
    return live == 1 && presented == 0 && dc.format == QL_FMT_RGB24 && ql_is_window(w) == 0;
}
