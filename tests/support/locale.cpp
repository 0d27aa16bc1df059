/*
 * Compiles a locale into a fresh temporary directory by running localedef, and removes the
 * directory on destruction. The directory is recorded only after success, so a finished object has
 * either a directory or a problem.
 */
#include "tests/support/locale.h"

#include <chrono>
#include <filesystem>
#include <stdlib.h>
#include <system_error>

#include "tests/support/process.h"

namespace testsupport {

CommaLocale::CommaLocale() {
    char directory[] = "/tmp/gravity-test-locales-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        problem_ = "mkdtemp failed";
        return;
    }
    Process localedef(
        {"localedef", "-i", "de_DE", "-f", "UTF-8", std::string(directory) + "/" + kName});
    const auto status = localedef.Wait(std::chrono::seconds(60));
    // An empty status, meaning localedef was still running at the deadline, also differs from 0
    // and counts as failure.
    if (status != 0) {
        problem_ = "localedef could not build " + std::string(kName) + " (status " +
                   (status ? std::to_string(*status) : std::string("none")) +
                   "): " + localedef.Output();
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
        return;
    }
    directory_ = directory;
}

CommaLocale::~CommaLocale() {
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

}  // namespace testsupport
