// What the tool needs from the operating system beyond standard C++ streams.
#pragma once

// True when both paths exist and name one file (the same path, a link, or
// another name of it).
bool isSameFile(const char* first, const char* second);

// The end-of-run wait of the Windows console: the command processor's PAUSE.
// Other systems have no such command, and running whatever a search path
// offers under that name would be unsafe, so there nothing runs.
void pauseConsole();

// Call first thing in every main. On POSIX systems a write to a pipe whose
// reader has gone (SIGPIPE) or past the file-size limit (SIGXFSZ) ends the
// process by default, without a message and with no status of the tool's own.
// With both ignored such a write fails like one to a full disk, and the
// driver reports it. Windows raises neither.
void ignoreWriteSignals();
