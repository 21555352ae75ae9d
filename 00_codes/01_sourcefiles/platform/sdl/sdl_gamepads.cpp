// Pads' buttons and left sticks pressed into the table of held codes.
#include "platform/sdl/sdl_gamepads.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/sdl_keymap.h"

namespace platform {
namespace {

// The keyboard key each pad button stands for; the game's code then comes from the
// keyboard's own table, so a pad can never disagree with the keys it imitates.
SDL_Scancode keyForButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return SDL_SCANCODE_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return SDL_SCANCODE_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return SDL_SCANCODE_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return SDL_SCANCODE_RIGHT;
    // The south face button is A on Xbox layouts and Cross on PlayStation ones.
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
      return SDL_SCANCODE_RETURN;
    case SDL_CONTROLLER_BUTTON_BACK:
      return SDL_SCANCODE_ESCAPE;
    default:
      return SDL_SCANCODE_UNKNOWN;
  }
}

SDL_Scancode keyForStick(StickDirection direction) {
  switch (direction) {
    case StickDirection::kUp:
      return SDL_SCANCODE_UP;
    case StickDirection::kDown:
      return SDL_SCANCODE_DOWN;
    case StickDirection::kLeft:
      return SDL_SCANCODE_LEFT;
    case StickDirection::kRight:
      return SDL_SCANCODE_RIGHT;
    case StickDirection::kNone:
      break;
  }
  return SDL_SCANCODE_UNKNOWN;
}

// The stick's source number within its pad, after the buttons'.
constexpr int kStickPart = SDL_CONTROLLER_BUTTON_MAX;

}  // namespace

SdlGamepads::SdlGamepads(HeldInputs& inputs) : inputs_(inputs) {}

void SdlGamepads::startSubsystem() {
  // By default SDL drops a pad's presses while the window lacks the keyboard focus (and the
  // display-less drivers never give it), which would leave SDL's idea of a pad wrong after a
  // pause. The game reads nothing while its window is inactive anyway, since the layer waits
  // then; with background events on, what a pad holds on coming back is what it really holds.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Pads already plugged in are announced as added once it runs. Without it (no driver, no
  // device access) the game plays on the keyboard, as it always has, without a word.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      open(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = find(event.cbutton.which)) {
        setButton(*pad, event.cbutton.button, event.cbutton.state == SDL_PRESSED);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = find(event.caxis.which)) {
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
          moveStick(*pad, event.caxis.value, pad->stickY);
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          moveStick(*pad, pad->stickX, event.caxis.value);
        }
      }
      break;
    default:
      break;
  }
}

void SdlGamepads::syncWithControllers() {
  for (Pad& pad : pads_) {
    sync(pad);
  }
}

void SdlGamepads::closeAll() {
  for (Pad& pad : pads_) {
    inputs_.releaseDevice(pad.device);
    SDL_GameControllerClose(pad.controller);
  }
  pads_.clear();
}

void SdlGamepads::open(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) {
    // Pulled out again before it could be opened.
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (find(id) != nullptr) {
    // SDL may announce a pad twice at start-up; each opening counts and must be given back.
    SDL_GameControllerClose(controller);
    return;
  }
  pads_.push_back(Pad{controller, id, inputs_.newDevice(), 0, 0, PadStick{}});
  // A button already held as the pad comes in counts at once.
  sync(pads_.back());
}

void SdlGamepads::close(SDL_JoystickID id) {
  const auto pad = padWith(id);
  if (pad == pads_.end()) {
    return;
  }
  inputs_.releaseDevice(pad->device);
  SDL_GameControllerClose(pad->controller);
  pads_.erase(pad);
}

SdlGamepads::Pad* SdlGamepads::find(SDL_JoystickID id) {
  const auto pad = padWith(id);
  return pad == pads_.end() ? nullptr : &*pad;
}

std::vector<SdlGamepads::Pad>::iterator SdlGamepads::padWith(SDL_JoystickID id) {
  return std::find_if(pads_.begin(), pads_.end(), [id](const Pad& pad) { return pad.id == id; });
}

void SdlGamepads::sync(Pad& pad) {
  for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
    setButton(pad, button,
              SDL_GameControllerGetButton(pad.controller,
                                          static_cast<SDL_GameControllerButton>(button)) != 0);
  }
  moveStick(pad, SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX),
            SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY));
}

void SdlGamepads::setButton(Pad& pad, int button, bool held) {
  if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) {
    return;
  }
  const InputSource source{pad.device, button};
  if (held) {
    inputs_.press(source, gameKeyCodeFor(keyForButton(button)));
  } else {
    inputs_.release(source);
  }
}

void SdlGamepads::moveStick(Pad& pad, int x, int y) {
  pad.stickX = x;
  pad.stickY = y;
  // A centred stick presses no key, and so lets go of the arrow it held.
  inputs_.press(InputSource{pad.device, kStickPart},
                gameKeyCodeFor(keyForStick(pad.stick.update(x, y))));
}

}  // namespace platform
