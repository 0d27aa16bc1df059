/* Every call the program makes into fcft, behind declarations both C and
 * C++ can read: fcft's own header is C only (array parameters declared
 * [static n], restrict), so these calls are made from C. */
#pragma once

#include <pixman.h>
#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct fcft_font;

/* A glyph as the caption needs it: its pixels (kept in fcft's cache as
 * long as the font lives) and where they go from the pen's position on the
 * baseline, and how far the pen then moves, all in pixels. */
struct fcft_calls_glyph {
    pixman_image_t* pix;
    bool colour; /* pix is the glyph's own colours, not a mask of coverage */
    int x, y;    /* the pixels' left edge from the pen, top edge above the baseline */
    int width, height;
    int advance;
};

bool fcft_calls_init(void);
void fcft_calls_fini(void);

/* The fontconfig match for sans-serif at a size in pixels; NULL when
 * there is none. */
struct fcft_font* fcft_calls_sans(int pixel_size);
void fcft_calls_destroy(struct fcft_font* font);
int fcft_calls_ascent(const struct fcft_font* font);
int fcft_calls_descent(const struct fcft_font* font);

/* The glyph of a code point, in grey antialiasing; false when no font has
 * one. Rasterised on first use, from fcft's cache after. */
bool fcft_calls_rasterize(struct fcft_font* font, uint32_t code_point,
                          struct fcft_calls_glyph* glyph);

#ifdef __cplusplus
}
#endif
