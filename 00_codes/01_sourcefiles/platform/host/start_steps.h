// Every host implements this in its own folder; only platform/sdl/ calls it.
// Between the steps of the game's start (SDL started with its renderer, each image loaded):
// desktop/ goes straight on; browser/ lets the page's event loop turn, so that the start is a
// few short tasks instead of one long one during which the page answers nothing.
#pragma once

namespace platform {

void betweenStartSteps();

}  // namespace platform
