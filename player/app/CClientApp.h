// The player's start-up: configuration and language pack, one instance per
// user, the recording file type, then the main window until it closes.
#pragma once

namespace orx::player {

class CClientApp {
public:
    // Runs the player; the process exit code.
    int Run(int argc, char **argv);
};

} // namespace orx::player
