#include "tests/support/hostile.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace testsupport {

HostileCompositor::HostileCompositor(const std::string& binary, const std::string& socket,
                                     const std::vector<std::string>& arguments)
    : socket_(socket), runtime_(MakeTemporaryDirectory(socket)) {
    try {
        std::vector<std::string> command{binary, runtime_, socket_};
        command.insert(command.end(), arguments.begin(), arguments.end());
        process_.emplace(command);
        process_->AwaitReady(
            "hostile_compositor", "not ready",
            [&] { return process_->Output().find("ready") != std::string::npos; },
            std::chrono::milliseconds(10));
    } catch (...) {
        Remove();
        throw;
    }
}

HostileCompositor::~HostileCompositor() { Remove(); }

std::map<std::string, std::optional<std::string>> HostileCompositor::ClientEnvironment() const {
    return {{"WAYLAND_DISPLAY", socket_}, {"XDG_RUNTIME_DIR", runtime_}};
}

void HostileCompositor::Remove() {
    process_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
}

}  // namespace testsupport
