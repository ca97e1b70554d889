#include <exception>
#include <iostream>

#include "app/App.h"

int main(int argc, char** argv) {
  // Every reader reports its own bad input; this is the last line against a fault of the game.
  try {
    return pel::runApp(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "pelmora: unexpected error: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "pelmora: unexpected error\n";
  }
  return 70;
}
