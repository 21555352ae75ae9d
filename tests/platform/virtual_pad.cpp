// The virtual pad: plugging in, steering and unplugging through SDL's virtual joysticks.
#include "virtual_pad.h"

#include <gtest/gtest.h>

namespace platform::testing {

// A failed attach or open is recorded as a test failure but does not stop the test; joystick_ is
// then null and isPlugged() gives false.
VirtualPad::VirtualPad(SDL_JoystickType type) {
  SDL_VirtualJoystickDesc description{};
  description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  description.type = static_cast<Uint16>(type);
  description.naxes = SDL_CONTROLLER_AXIS_MAX;
  description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  description.name = "Quillmoor test pad";
  description.Update = &VirtualPad::polled;
  // SDL hands this address back to polled(), so the pad must stay where it is while attached.
  description.userdata = this;
  const int deviceIndex = SDL_JoystickAttachVirtualEx(&description);
  EXPECT_GE(deviceIndex, 0) << SDL_GetError();
  joystick_ = deviceIndex >= 0 ? SDL_JoystickOpen(deviceIndex) : nullptr;
  EXPECT_NE(joystick_, nullptr) << SDL_GetError();
}

std::string VirtualPad::guid() const {
  // 32 hex digits and the closing zero.
  char text[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof text);
  return text;
}

void VirtualPad::tilt(SDL_GameControllerAxis axis, int value) {
  // The value must fit -32768 to 32767; 40000 would wrap to -25536.
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value)), 0)
      << SDL_GetError();
}

void VirtualPad::unplug() {
  // Read before closing, since id() needs the open handle.
  const SDL_JoystickID instance = id();
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  // Device indexes shift as devices come and go, so the pad is found by its instance id.
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (SDL_JoystickGetDeviceInstanceID(index) == instance) {
      ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
      return;
    }
  }
  FAIL() << "the pad to unplug is not attached";
}

void VirtualPad::polled(void* pad) {
  const std::function<void()>& action = static_cast<VirtualPad*>(pad)->whenPolled_;
  // Calling an empty std::function would throw through SDL's C code.
  if (action) {
    action();
  }
}

void VirtualPad::setButton(int rawButton, Uint8 state) {
  ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, rawButton, state), 0) << SDL_GetError();
}

}  // namespace platform::testing
