#pragma once

namespace pel {

// Parses the command line and runs the game in a desktop window or headless.
int runApp(int argc, char** argv);

}  // namespace pel
