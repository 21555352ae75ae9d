// Desktop host, on-screen keys: a desktop window shows none; its keys are the keyboard's.
#include "platform/host/on_screen_keys.h"

namespace platform {

void offerOnScreenKeys() {}

}  // namespace platform
