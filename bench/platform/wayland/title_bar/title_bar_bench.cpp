// The program's own title bar on a caption change, as the window makes one
// for every new frame rate: the new text set, and what changed painted into
// the bar's buffer, at a maximised 1920-pixel-wide window's bar at scale 1
// and 2. Reports the time per change and the heap allocations per change:
// all of them (fcft, pixman, fontconfig and FreeType included) and the
// program's own, which must be none once the glyphs are cached.
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/display/counting_malloc.h"
#include "platform/wayland/images/device_scale.h"
#include "platform/wayland/title_bar/title_bar_painter.h"
#include "tests/support/wayland/pixel_image.h"

namespace {

using platform::wayland::FontLibrary;
using platform::wayland::kScaleUnit;
using platform::wayland::LayOutWindow;
using platform::wayland::TitleBarPainter;
using platform::wayland::WindowState;
using testsupport::wayland::PixelImage;

constexpr int kWindowWidth = 1920, kWindowHeight = 1080;  // logical pixels
constexpr int kCaptions = 200;  // distinct frame rates, as a run shows them

std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (int i = 0; i < kCaptions; ++i) {
        std::array<char, 16> digits{};
        const double rate = 95.0 + 0.1 * i;
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), rate,
                                       std::chars_format::fixed, 1);
        captions.push_back("fps:" + std::string(digits.data(), end.ptr));
    }
    return captions;
}

void CaptionChange(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0)) * kScaleUnit;
    const FontLibrary library;
    TitleBarPainter painter(library);
    painter.SetLayout(LayOutWindow({kWindowWidth, kWindowHeight}, WindowState::Maximised), scale);
    PixelImage buffer;
    buffer.Resize(painter.Bounds().Size(), 0);
    const std::vector<std::string> captions = Captions();
    // Every glyph rasterised and every image made before the count.
    painter.PaintAll(buffer.Span());
    for (const std::string& caption : captions) {
        painter.SetCaption(caption);
        painter.PaintChanges(buffer.Span());
    }

    bench::AttributeAllocations();
    const std::uint64_t all = bench::Allocations();
    const std::uint64_t own = bench::OwnAllocations();
    std::size_t next = 0;
    for (auto _ : state) {
        painter.SetCaption(captions[next]);
        benchmark::DoNotOptimize(painter.PaintChanges(buffer.Span()));
        next = (next + 1) % captions.size();
    }
    // Both read before the counters' map takes its own.
    const auto allSince = static_cast<double>(bench::Allocations() - all);
    const auto ownSince = static_cast<double>(bench::OwnAllocations() - own);
    const auto changes = static_cast<double>(state.iterations());
    state.counters["allocations"] = allSince / changes;
    state.counters["own_allocations"] = ownSince / changes;
}
BENCHMARK(CaptionChange)->Arg(1)->Arg(2)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
