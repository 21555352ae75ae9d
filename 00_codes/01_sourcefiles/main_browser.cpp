// The game's entry point in the browser. A main that has slept through the browser's event
// loop has its return value dropped, so the game's status is handed on by an explicit exit.
#include <cstdlib>

#include "frameloop.h"

int main() {
  std::exit(runGame());
}
