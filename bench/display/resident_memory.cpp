// Every program runs on a server of its own, so that each window can take
// its size. The sizes take turns, so that no other program at its size
// loads the machine meanwhile: a Wayland window under load finds the
// compositor holding its buffers more often and may make more of them. The
// program on X, whose images live in the server, runs beside the one on
// weston. The memory is read from the kernel's accounting of the program's
// process.
#include "bench/display/resident_memory.h"

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <thread>

#include "bench/display/settings.h"
#include "display/main_window.h"
#include "tests/support/process.h"
#include "tests/support/weston.h"
#include "tests/support/x_server.h"

namespace bench {
namespace {

// One program on one server; the program, declared last, ends first.
struct Subject {
    ResidentMemory Figures;
    std::unique_ptr<testsupport::XServer> X;
    std::unique_ptr<testsupport::Weston> Weston;
    std::unique_ptr<testsupport::Process> Program;
};

// "VmRSS:	  4404 kB" and the like.
void ReadStatus(pid_t pid, ResidentMemory& figures) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::pair<const char*, long*> fields[] = {{"VmRSS:", &figures.RssKiB},
                                                    {"RssAnon:", &figures.AnonKiB},
                                                    {"RssFile:", &figures.FileKiB},
                                                    {"RssShmem:", &figures.ShmemKiB},
                                                    {"VmHWM:", &figures.PeakKiB}};
    for (std::string line; std::getline(in, line);) {
        for (const auto& [name, value] : fields) {
            if (line.rfind(name, 0) == 0) {
                *value = std::stol(line.substr(std::string_view(name).size()));
            }
        }
    }
}

// Without a window manager the window keeps its designed size until it is
// given another.
void ResizeOnX(Subject& subject) {
    const Size size = subject.Figures.Client;
    const testsupport::XClient client(subject.X->Display());
    const auto window = client.FindWindow(display::kForm1Design.Class, kWindowDeadline);
    if (!window) {
        subject.Figures.Problem = "no window";
        return;
    }
    client.Resize(*window, size.Width, size.Height);
    const bool resized = testsupport::Eventually(
        [&] {
            const testsupport::Geometry g = client.WindowGeometry(*window);
            return g.Width == size.Width && g.Height == size.Height;
        },
        kWindowDeadline);
    if (!resized) {
        subject.Figures.Problem = "the window did not take its size";
    }
}

}  // namespace

std::vector<ResidentMemory> MeasureResidentMemory(const std::string& program,
                                                  const std::vector<Size>& sizes,
                                                  std::chrono::seconds duration) {
    std::vector<ResidentMemory> figures;
    for (const Size size : sizes) {
        std::array<Subject, 2> subjects;
        Subject& x = subjects[0];
        x.Figures.Server = "X";
        x.Figures.Client = size;
        x.X = std::make_unique<testsupport::XServer>(
            testsupport::XServer::Options{.Width = size.Width, .Height = size.Height});
        x.Program = std::make_unique<testsupport::Process>(
            std::vector<std::string>{program},
            std::map<std::string, std::optional<std::string>>{{"DISPLAY", x.X->Display()},
                                                              {"WAYLAND_DISPLAY", std::nullopt}});
        Subject& w = subjects[1];
        w.Figures.Server = "weston";
        w.Figures.Client = size;
        w.Weston = std::make_unique<testsupport::Weston>(testsupport::Weston::Options{
            .Width = size.Width, .Height = size.Height + kWestonTitleBar});
        w.Program = std::make_unique<testsupport::Process>(std::vector<std::string>{program},
                                                           w.Weston->ClientEnvironment());
        ResizeOnX(x);
        std::this_thread::sleep_for(duration);
        for (Subject& subject : subjects) {
            if (!subject.Program->Running()) {
                subject.Figures.Problem = "the program ended: " + subject.Program->Output();
            } else if (subject.Figures.Problem.empty()) {
                ReadStatus(subject.Program->Pid(), subject.Figures);
            }
            figures.push_back(subject.Figures);
        }
    }
    return figures;
}

}  // namespace bench
