// Reading the program's window and surfaces back on whichever window system
// they are, what the window's last repaint cost, and a look inside the
// classes behind them: for tests and screenshots only, kept out of the
// program and of its interface.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/layered_window.h"
#include "platform/layers.h"
#include "platform/window_system.h"
#include "tests/support/image.h"

namespace testsupport {

// What a repaint painted, to check that a frame repaints only around what
// changed.
struct RepaintStatistics {
    int Rectangles = 0;
    std::int64_t Pixels = 0;
};

// A look inside the program's classes at what tests check and the program
// itself never asks; each class looked into names it its friend. Templates,
// so that a test includes the window system only of the class it looks at.
struct Inspection {
    // Of a window's layers: what their next repaint paints, as things are.
    static RepaintStatistics Waiting(const platform::LayerDamage& layers) {
        RepaintStatistics statistics;
        for (const platform::Rect& r : layers.damage_.Rects()) {
            ++statistics.Rectangles;
            statistics.Pixels += r.Area();
        }
        return statistics;
    }
    // Runs a LayeredWindow's event loop as its Run does, with what each
    // repaint painted noted in last.
    static void Run(platform::LayeredWindow& window, platform::EventHandler& handler,
                    RepaintStatistics& last);
    // Of a LayeredWindow: the period its caption is handed over at, at most.
    static platform::CaptionPacer::Duration CaptionPeriod(const platform::LayeredWindow& window) {
        return window.caption_.Period();
    }
    // Of a LayeredWindow: the composition of its surfaces.
    static const platform::LayerDamage& Layers(const platform::LayeredWindow& window) {
        return window.layers_;
    }
    // Of an ImageSurface: its layer, with the image behind it.
    template <class Surface>
    static const auto& LayerOf(const Surface& surface) {
        return surface.layer_;
    }
    // Of an X11Window or a WaylandWindow: its connection to the server.
    template <class Window>
    static const auto& Connection(const Window& window) {
        return *window.connection_;
    }
    // Of an X11Window: its window on the server.
    template <class Window>
    static auto Id(const Window& window) {
        return window.window_.Get();
    }
    // Of a PixmapImage: the drawing of its window, whose held-back circles
    // must be sent before the pixmap is read. Of Primitives: its connection.
    template <class Image>
    static auto& Drawing(const Image& image) {
        return image.primitives_;
    }
    template <class Primitives>
    static const auto& Server(const Primitives& primitives) {
        return primitives.connection_;
    }
    // Of x11::Colours: the pixel format of a TrueColor screen (none on
    // others), and the connection and colormap that the others' colours
    // are asked of.
    template <class Colours>
    static const auto& Format(const Colours& colours) {
        return colours.format_;
    }
    template <class Colours>
    static auto Colormap(const Colours& colours) {
        return std::pair{colours.connection_, colours.colormap_};
    }
    // Of a WaylandWindow: the buffer it handed to the compositor last, if
    // any, and the rows above the content in its buffers.
    template <class Window>
    static const auto* LatestBuffer(const Window& window) {
        return window.buffers_.latest_;
    }
    template <class Window>
    static int ContentTop(const Window& window) {
        return window.layout_.ContentTop();
    }
    // Of a BufferPool: the buffers it has, and their bytes.
    template <class Pool>
    static std::size_t Count(const Pool& pool) {
        return pool.Count();
    }
    template <class Pool>
    static std::size_t Bytes(const Pool& pool) {
        return pool.Bytes();
    }
    // Of a TiledImage: a pixel, the tiles that hold something other than
    // the background, and the tiles kept for reuse.
    template <class Image>
    static std::uint32_t At(const Image& image, int x, int y) {
        return image.At(x, y);
    }
    template <class Image>
    static std::size_t StoredTiles(const Image& image) {
        return image.StoredTiles();
    }
    template <class Image>
    static std::size_t PooledTiles(const Image& image) {
        return image.PooledTiles();
    }
};

// The client area as the window shows it now (slow). Throws platform::Error
// for a window that cannot be read back as it is laid out.
Image Capture(const platform::Window& window);
// The inner image of a surface as it is now (slow).
Image Capture(const platform::Surface& surface);
// Runs the window's event loop as Window::Run does, noting its repaints for
// LastRepaint.
void Run(platform::Window& window, platform::EventHandler& handler);
// The last repaint that painted something, in the run under way or the last
// one through Run; throws platform::Error for a window that no such run has
// run.
RepaintStatistics LastRepaint(const platform::Window& window);
// Whether the window shows everything drawn on its surfaces: X repaints
// every frame; on Wayland what is drawn waits for the compositor to ask for
// the next frame.
bool Presented(const platform::Window& window);
// The period the window hands its caption over at, at most (from the
// screen's refresh rate on X). Throws platform::Error for a window of no
// known kind.
std::chrono::nanoseconds CaptionPeriod(const platform::Window& window);
// A round trip on the window's own connection: the server has acted on every
// request the window sent before, and the window has every event the server
// sent before read, to be handled in its next frame.
void RoundTrip(const platform::Window& window);

}  // namespace testsupport
