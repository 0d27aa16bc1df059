// What the tests' private compositors (weston and sway) have in common:
// knowing when one answers, stopping one for good, and reading the
// screenshots their tools write.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tests/support/image.h"
#include "tests/support/process.h"

namespace testsupport {

// Whether a compositor answers a round trip on this socket of this runtime
// directory now: once it does, clients can connect.
bool Answers(const std::string& runtime, const std::string& socket);

// Stops the compositor (SIGTERM, then SIGKILL after kStopGrace) if there is
// one and removes its runtime directory with its sockets and lock files.
// When the test that ran it has failed, the end of its log (what it wrote)
// goes to standard error first, headed by the name: the cause of a failure
// is often only there ("Failed to allocate buffer").
void StopAndRemove(std::unique_ptr<Process>& server, const std::string& runtime,
                   std::string_view name) noexcept;

// A binary PPM ("P6", 8 bits a channel) as an image, in the file's size;
// named in the errors as what wrote it.
Image ReadPpm(const std::string& path, const std::string& writer);

}  // namespace testsupport
