// --without-vmr9: the host's process behaves as a system without the Video Mixing Renderer 9.
#pragma once

#include <windows.h>

// From now on, on the calling thread's apartment, creating that renderer fails as on a system that
// has none; the engine is not told. False when COM refused. Call after COM is initialised.
bool RefuseVideoMixingRenderer9();
// Lets creation work again; before COM is uninitialised.
void AllowVideoMixingRenderer9();
