// What the process needs of its surroundings before it opens anything: the
// standard streams open, and the signals that would end it silently where it
// should say what went wrong; and how it ends where a thread could not be.
#pragma once

#include <thread>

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

// Keeps a thread that is still inside a library call the program gave up
// on at a deadline and could not end (xcb_connect, still connecting to a
// full backlog) until the process ends. The thread is neither joined nor
// detached: the process then ends through Ending, which runs no exit
// handler while it lives.
void KeepUntilExit(std::thread thread);

// What main returns, status, once it is done. Where a thread was kept
// (KeepUntilExit), the process ends here instead: the standard streams
// flushed, then _exit, which runs neither the exit handlers nor the
// destructors of libraries and static objects. Those would free what the
// thread may be using at that moment (libXau frees its file name as the
// process exits, while xcb_connect may still be reading it).
int Ending(int status);

}  // namespace platform
