// race: the game. Headless with --headless or without a display; see --help.
#include "app/App.h"
#include "app/CommandLine.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    app::Options o;
    if (const auto code = app::parseCommandLine(argc, argv, o)) return *code;
    app::App game(o);
    return game.run();
}
