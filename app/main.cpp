// gravity: five bodies pulling and bouncing in a window until it is closed.
#include <cstdio>
#include <exception>

#include "display/main_window.h"
#include "platform/clock.h"
#include "platform/number_format.h"
#include "platform/process.h"
#include "platform/window_system.h"

int main() {
    try {
        platform::PrepareProcess();
        platform::SteadyClock clock;
        const platform::NumberFormat format;
        const auto window = platform::OpenWindow(display::kForm1Design, clock);
        display::Form1 form(*window, clock, format);
        window->Run(form);
        return platform::Ending(0);
    } catch (const std::exception& error) {
        static_cast<void>(std::fprintf(stderr, "gravity: %s\n", error.what()));
        return platform::Ending(1);
    }
}
