// Reading the program's window from a capture: its ink, its moved circles
// and its border.
#include "tests/app/picture.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "platform/wayland/images/raster.h"

namespace apptest {
namespace {

// The bodies' diameters in device pixels, as the starting scene makes them
// (radii of 28, 5, 4.7 and 3, doubled and rounded) at every scale.
constexpr std::array<int, 4> kDiameters{6, 9, 10, 56};

// The pixels of the outline the program draws for a diameter.
int OutlinePixels(int diameter) {
    std::set<std::pair<int, int>> pixels;
    platform::wayland::TraceCircle(diameter, [&](int dx, int dy) { pixels.emplace(dx, dy); });
    return static_cast<int>(pixels.size());
}

bool CutOff(const Rectangle& r, int width, int height) {
    return r.Left <= kBorder || r.Top <= kBorder || r.Right >= width - kBorder ||
           r.Bottom >= height - kBorder;
}

// Turns a captured image into results a test can check. InkInside scans the pixels inside the
// border and gathers the white ones into connected groups, each with its bounding box; MovedBlob
// then compares the boxes of two such results. SunkenBorderProblem looks at the border rings that
// InkInside leaves out. Both checks answer with text, empty when they find nothing, so a test can
// print the answer as it stands.
bool WhiteIsh(platform::Rgb p) { return p.Red >= 250 && p.Green >= 250 && p.Blue >= 250; }

bool Lit(platform::Rgb p) { return p.Red > 127 && p.Green > 127 && p.Blue > 127; }

int Brightness(platform::Rgb p) { return p.Red + p.Green + p.Blue; }

std::string Describe(platform::Rgb p) {
    std::string text = "(";
    text += std::to_string(p.Red) + "," + std::to_string(p.Green) + "," + std::to_string(p.Blue);
    return text + ")";
}

}  // namespace

Ink InkInside(const testsupport::Image& image, InkLevel level) {
    const auto isInk = level == InkLevel::White ? WhiteIsh : Lit;
    Ink ink;
    ink.Bounds = {image.Width, image.Height, 0, 0};
    const int left = kBorder, top = kBorder;
    const int right = image.Width - kBorder, bottom = image.Height - kBorder;
    std::vector<bool> seen(image.Pixels.size(), false);
    const auto index = [&](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
               static_cast<std::size_t>(x);
    };
    const auto white = [&](int x, int y) {
        return x >= left && x < right && y >= top && y < bottom && isInk(image.At(x, y));
    };
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const platform::Rgb p = image.At(x, y);
            if (!isInk(p)) {
                ink.Stray += p == platform::kBlack ? 0 : 1;
                continue;
            }
            ++ink.White;
            ink.Bounds = {std::min(ink.Bounds.Left, x), std::min(ink.Bounds.Top, y),
                          std::max(ink.Bounds.Right, x + 1), std::max(ink.Bounds.Bottom, y + 1)};
            if (seen[index(x, y)]) {
                continue;
            }
            // A new blob: mark everything connected to it.
            ++ink.Blobs;
            Rectangle blob{x, y, x + 1, y + 1};
            std::vector<std::pair<int, int>> pending{{x, y}};
            seen[index(x, y)] = true;
            int pixels = 0;
            while (!pending.empty()) {
                const auto [px, py] = pending.back();
                pending.pop_back();
                ++pixels;
                blob = {std::min(blob.Left, px), std::min(blob.Top, py),
                        std::max(blob.Right, px + 1), std::max(blob.Bottom, py + 1)};
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (white(nx, ny) && !seen[index(nx, ny)]) {
                            seen[index(nx, ny)] = true;
                            pending.emplace_back(nx, ny);
                        }
                    }
                }
            }
            ink.BlobBounds.push_back(blob);
            ink.BlobPixels.push_back(pixels);
        }
    }
    return ink;
}

int Specks(const Ink& ink, int width, int height) {
    constexpr int kSmallestBody = 6;
    return static_cast<int>(
        std::count_if(ink.BlobBounds.begin(), ink.BlobBounds.end(), [&](const Rectangle& r) {
            return !CutOff(r, width, height) &&
                   (r.Right - r.Left < kSmallestBody || r.Bottom - r.Top < kSmallestBody);
        }));
}

// A group is taken for the body whose box is nearest its longer side; one
// with more pixels than that outline and half the smallest is bodies that
// touch, where a lost column or a doubled row moves a few pixels.
std::string BrokenOutline(const Ink& ink, int width, int height) {
    const int touching = OutlinePixels(kDiameters.front()) / 2;
    for (std::size_t n = 0; n < ink.BlobBounds.size(); ++n) {
        const Rectangle& r = ink.BlobBounds[n];
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        const int side = std::max(w, h);
        const int diameter = *std::min_element(
            kDiameters.begin(), kDiameters.end(),
            [&](int a, int b) { return std::abs(a + 1 - side) < std::abs(b + 1 - side); });
        const int expected = OutlinePixels(diameter);
        if (CutOff(r, width, height) || ink.BlobPixels[n] > expected + touching) {
            continue;
        }
        if (w != diameter + 1 || h != diameter + 1 || ink.BlobPixels[n] != expected) {
            return "the outline at " + std::to_string(r.Left) + "," + std::to_string(r.Top) +
                   " is " + std::to_string(w) + "x" + std::to_string(h) + " with " +
                   std::to_string(ink.BlobPixels[n]) + " pixels, not " +
                   std::to_string(diameter + 1) + " square with " + std::to_string(expected);
        }
    }
    return "";
}

std::string MovedBlob(const Ink& a, const Ink& b, int distance) {
    // Grows r by distance on each side and asks for a strict overlap: with r.Right 10 and distance
    // 3, a box starting at 12 is near and one starting at 13 is not.
    const auto near = [&](const Rectangle& r, const Rectangle& s) {
        return r.Left - distance < s.Right && s.Left < r.Right + distance &&
               r.Top - distance < s.Bottom && s.Top < r.Bottom + distance;
    };
    const auto describe = [](const Rectangle& r) {
        std::string text = "(";
        text += std::to_string(r.Left) + "," + std::to_string(r.Top) + ")-(" +
                std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
        return text;
    };
    // Both directions are needed: a group that only b has would go unnoticed when looking from a
    // alone.
    for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (const Rectangle& blob : from->BlobBounds) {
            if (std::none_of(to->BlobBounds.begin(), to->BlobBounds.end(),
                             [&](const Rectangle& other) { return near(blob, other); })) {
                std::string problem = "the circles at ";
                problem += describe(blob) + " have no counterpart within " +
                           std::to_string(distance) + " pixels";
                return problem;
            }
        }
    }
    return "";
}

std::optional<Rectangle> DrawingArea(const testsupport::Image& shot) {
    const platform::Rgb dark = platform::kBorderOuterDark;
    for (int y = 0; y + 1 < shot.Height; ++y) {
        for (int x = 0; x + 1 < shot.Width; ++x) {
            if (shot.At(x, y) != dark || shot.At(x + 1, y) != dark || shot.At(x, y + 1) != dark) {
                continue;
            }
            int right = x, bottom = y;
            while (right < shot.Width && shot.At(right, y) == dark) {
                ++right;
            }
            while (bottom < shot.Height && shot.At(x, bottom) == dark) {
                ++bottom;
            }
            // The ring's far ends are light: the area takes one pixel more.
            return Rectangle{x, y, right + 1, bottom + 1};
        }
    }
    return std::nullopt;
}

testsupport::Image Part(const testsupport::Image& shot, const Rectangle& asked) {
    const Rectangle r{std::max(0, asked.Left), std::max(0, asked.Top),
                      std::min(shot.Width, asked.Right), std::min(shot.Height, asked.Bottom)};
    testsupport::Image part;
    part.Width = r.Right - r.Left;
    part.Height = r.Bottom - r.Top;
    for (int y = r.Top; y < r.Bottom; ++y) {
        for (int x = r.Left; x < r.Right; ++x) {
            part.Pixels.push_back(shot.At(x, y));
        }
    }
    return part;
}

std::string SunkenBorderProblem(const testsupport::Image& image) {
    // With a border of 2 the least size is 5: the middle is then pixel 2, clear of rings 0 and 1
    // and of their opposites, 4 and 3.
    if (image.Width < 2 * kBorder + 1 || image.Height < 2 * kBorder + 1) {
        return "the image is too small for a border";
    }
    const int midX = image.Width / 2, midY = image.Height / 2;
    std::string problems;
    for (int ring = 0; ring < kBorder; ++ring) {
        const std::pair<platform::Rgb, platform::Rgb> sides[] = {
            {image.At(midX, ring), image.At(midX, image.Height - 1 - ring)},  // top, bottom
            {image.At(ring, midY), image.At(image.Width - 1 - ring, midY)},   // left, right
        };
        for (const auto& [dark, light] : sides) {
            // Equal brightness counts as a problem too, so a flat border is reported.
            if (Brightness(dark) >= Brightness(light)) {
                problems += "ring " + std::to_string(ring) + ": " + Describe(dark) +
                            " is not darker than " + Describe(light) + "; ";
            }
        }
    }
    return problems;
}

}  // namespace apptest
