// The tests' own compositor (hostile_compositor), which sends what no sound
// one does: started in a runtime folder of its own on a socket there, and
// waited for until it says it is ready.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace testsupport {

class HostileCompositor {
  public:
    // Makes a folder /tmp/SOCKET-XXXXXX and starts binary with the folder,
    // the socket and the arguments; throws with its output when it is not
    // ready by kServerStartDeadline.
    HostileCompositor(const std::string& binary, const std::string& socket,
                      const std::vector<std::string>& arguments = {});
    HostileCompositor(const HostileCompositor&) = delete;
    HostileCompositor& operator=(const HostileCompositor&) = delete;
    ~HostileCompositor();  // stops the compositor and removes its folder

    // What the compositor has written so far.
    std::string Output() const { return process_->Output(); }
    // WAYLAND_DISPLAY and XDG_RUNTIME_DIR of a client of this compositor.
    std::map<std::string, std::optional<std::string>> ClientEnvironment() const;

  private:
    void Remove();

    std::string socket_;
    std::string runtime_;
    std::optional<Process> process_;
};

}  // namespace testsupport
