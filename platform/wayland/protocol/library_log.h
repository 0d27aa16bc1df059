// libwayland's complaints, which it writes to stderr: kept instead while a
// connection needs them, so that the program can say what went wrong in one
// line of its own.
#pragma once

#include <string>

namespace platform::wayland {

// From the first of these made until the last goes, libwayland's messages
// are kept, not written; then they go to stderr again.
class LibraryLog {
  public:
    LibraryLog();
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;
    ~LibraryLog();

    // The last message kept, without its "error: " and its end of line; empty
    // when there was none.
    static const std::string& Last();
    static void Forget();
};

}  // namespace platform::wayland
