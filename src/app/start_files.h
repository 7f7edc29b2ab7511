#pragma once

#include <QString>

// The parts of files a start touches (the program, the fonts, plugins and
// translations), remembered from the last start and read ahead at the next.
// With memory short those pages are gone by the next start; without this the
// first frame waits on one page fault after another, each reading a window
// around its page (whole megabytes of a font of which it needs a few glyphs).
namespace StartFiles {

// First thing in main: asks the kernel, from a helper thread, for every part
// the last start touched, in file order, while the start goes on.
void prefetch();

// After the first frame: notes the pages of mapped files this process has
// touched (its own page table, not the whole page cache) for the next start.
void remember();

// Where the list lives: the user's cache folder, read from the environment
// (prefetch runs before the application exists).
QString listPath();

} // namespace StartFiles
