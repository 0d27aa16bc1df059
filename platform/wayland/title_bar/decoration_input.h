// What the pointer does over the window: the cursor it shows over each
// part, the button it lights, and what a press there asks of the window (to
// move, resize, show the window menu, minimise, maximise or restore, close).
// The content surface shows the theme's default pointer, whoever draws the
// decorations; with the program's own, a press on the title moves the
// window, a double click toggles maximised, the secondary button opens the
// compositor's window menu, the buttons act when released over the button
// they were pressed on, and the band around a restored window resizes it.
#pragma once

#include <cstdint>
#include <string>
#include <wayland-client.h>

#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/cursor.h"
#include "platform/wayland/protocol/seats.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/double_click.h"

namespace platform::wayland {

// What the pointer may ask of the window; positions in the window's
// coordinates (see decoration_layout.h). Asked from libwayland's callbacks:
// they throw nothing.
class WindowActions {
  public:
    virtual void Move(Seat& seat, std::uint32_t serial) noexcept = 0;
    virtual void Resize(Seat& seat, std::uint32_t serial, ResizeEdge edge) noexcept = 0;
    virtual void ShowMenu(Seat& seat, std::uint32_t serial, double x, double y) noexcept = 0;
    virtual void Minimise() noexcept = 0;
    virtual void ToggleMaximised() noexcept = 0;
    virtual void CloseWindow() noexcept = 0;

  protected:
    ~WindowActions() = default;
};

class DecorationInput final : public PointerHandler {
  public:
    // program: the program's name, for what the cursor theme says.
    DecorationInput(const Connection& connection, WindowActions& actions, std::string program);

    // The window's surfaces, each placed by the layout: the content, and
    // where the program draws its own decorations the bar and the resize
    // band (null where there is none).
    void SetSurfaces(wl_surface* content, wl_surface* bar, wl_surface* border);
    // The window's parts as laid out now, and the whole scale of the
    // cursors shown over them, whose theme is loaded for that scale as a
    // pointer enters.
    void SetLayout(const DecorationLayout& layout, int cursorScale);
    // The part under the pointer that moved last, for the bar's look.
    Part Hovered() const { return hovered_; }

  private:
    void Entered(Seat& seat, double x, double y) noexcept override;
    void Left(Seat& seat) noexcept override;
    void Moved(Seat& seat, double x, double y) noexcept override;
    void Clicked(Seat& seat, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                 bool pressed) noexcept override;

    // Takes the position on the seat's focused surface as the window's and
    // shows the cursor of the part there.
    void PointAt(Seat& seat, double x, double y);
    // Whether the surface is one of the window's.
    bool OnWindow(const wl_surface* surface) const;
    // The primary button over a part: pressed on the title it moves the
    // window (twice, it toggles maximised), on the band it resizes; a
    // button of the bar acts when let go over the button it was pressed on.
    void Pressed(Seat& seat, std::uint32_t serial, std::uint32_t time, Part part);
    void Released(Part part);

    CursorTheme theme_;
    WindowActions& actions_;
    wl_surface* content_ = nullptr;
    wl_surface* bar_ = nullptr;
    wl_surface* border_ = nullptr;
    DecorationLayout layout_;
    int cursorScale_ = 1;
    double x_ = 0, y_ = 0;  // the last position, in the window's coordinates
    Part hovered_ = Part::Nothing;
    Part pressed_ = Part::Nothing;  // a button of the bar, until released
    DoubleClick doubleClick_;
};

}  // namespace platform::wayland
