// The font library's lifetime: fcft is started once before the first font
// and stopped after the last, by whoever owns a FontLibrary.
#pragma once

namespace platform::wayland {

class FontLibrary {
  public:
    // Several may live at once; fcft starts with the first and stops with
    // the last. One that could not start it makes no font.
    FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    // Every font made with this one must be gone.
    ~FontLibrary();

    bool Started() const { return started_; }

  private:
    bool started_ = false;
};

}  // namespace platform::wayland
