#pragma once

namespace zanto::cli {

// SIGINT and SIGTERM ask the running transfers to stop at their next safe point; a second
// signal of the same kind ends the program at once, as usual.
void installInterruptHandlers();
// True once SIGINT or SIGTERM came.
bool interruptRequested();

}  // namespace zanto::cli
