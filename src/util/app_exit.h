#pragma once

#include <functional>

// Ending the process with an exit code (the privacy notice's refusal, the
// second back press of the phone frame). Tests put a recorder in its place.
class AppExit {
public:
    AppExit() = delete;

    static void exit(int code);
    // An empty handler goes back to ending the application's event loop.
    static void setHandler(std::function<void(int)> handler);
};
