// Entry point of the game.
#include "frameloop.h"

int main() {
  return runGame();
}
