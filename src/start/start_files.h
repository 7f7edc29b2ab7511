#pragma once

#include <string>

// The parts of files a start touches (the program, its libraries, the fonts,
// plugins and translations), remembered from the last start and read ahead at
// the next. With memory short those pages are gone by the next start; without
// this the start waits on one page fault after another, each reading a window
// around its page (whole megabytes of a font of which it needs a few glyphs),
// one library after the other while the loader maps them.
//
// The reading half has no Qt: the launcher (start/launch_main.cpp) runs it
// before the program and its libraries are loaded.
namespace StartFiles {

// Where the list lives: the user's cache folder, from the environment.
std::string listPath();

// Asks the kernel for every part the last start touched. `wait`: until every
// read is queued (the launcher's reader process); else a thread of its own
// does it while the start goes on. False when there is no list yet.
bool prefetch(bool wait = false);

// First thing in the program's main: reads ahead from there unless the
// launcher did (by then the libraries are loaded, the rest is still to come).
void prefetchInProgram();

// After the first frame: notes the pages of mapped files this process has
// touched (its own page table, not the whole page cache) for the next start.
void remember();

} // namespace StartFiles
