// What the process needs of its surroundings before it opens anything: the
// standard streams open, and the signals that would end it silently where it
// should say what went wrong.
#pragma once

namespace platform {

// Opens /dev/null on each of the standard streams (descriptors 0 to 2) that
// is not open, so that no display connection or buffer lands on one and
// takes in what a library writes to standard error. Ignores SIGPIPE, so that
// a display server that goes away is reported instead of killing the
// program on the next write, and SIGXFSZ, so that a file-size limit smaller
// than a window buffer fails the call that grows it, with a message, instead
// of killing the program. Call it first, before anything opens a file.
// Throws Error when /dev/null cannot be opened.
void PrepareProcess();

}  // namespace platform
