/* The calls into fcft, made from C. */
#include "platform/wayland/title_bar/fcft_calls.h"

#include <fcft/fcft.h>
#include <stdio.h>

bool fcft_calls_init(void) {
    /* fcft's own log stays silent: a failure reaches the user as the
     * program's one line. */
    return fcft_init(FCFT_LOG_COLORIZE_NEVER, false, FCFT_LOG_CLASS_NONE);
}

void fcft_calls_fini(void) { fcft_fini(); }

struct fcft_font* fcft_calls_sans(int pixel_size) {
    const char* names[] = {"sans-serif"};
    char attributes[32];
    snprintf(attributes, sizeof attributes, "pixelsize=%d", pixel_size);
    return fcft_from_name(1, names, attributes);
}

void fcft_calls_destroy(struct fcft_font* font) { fcft_destroy(font); }

int fcft_calls_ascent(const struct fcft_font* font) { return font->ascent; }

int fcft_calls_descent(const struct fcft_font* font) { return font->descent; }

bool fcft_calls_rasterize(struct fcft_font* font, uint32_t code_point,
                          struct fcft_calls_glyph* glyph) {
    /* Grey antialiasing: the bar's pixels do not depend on the monitor's
     * subpixel order, which fcft cannot know for a subsurface. */
    const struct fcft_glyph* g = fcft_rasterize_char_utf32(font, code_point, FCFT_SUBPIXEL_NONE);
    if (g == NULL) {
        return false;
    }
    glyph->pix = g->pix;
    glyph->colour = pixman_image_get_format(g->pix) == PIXMAN_a8r8g8b8;
    glyph->x = g->x;
    glyph->y = g->y;
    glyph->width = g->width;
    glyph->height = g->height;
    glyph->advance = g->advance.x;
    return true;
}
