#pragma once
// The camera sound played after a capture.

namespace lv {

// Qt resource path of the WAVE sound "CAMARA".
inline constexpr const char* kCameraSoundResource = ":/sounds/CAMARA.wav";

// Starts the camera sound and returns at once. Silent when there is no audio
// device or no application object; never raises.
void PlayCameraSound();

} // namespace lv
