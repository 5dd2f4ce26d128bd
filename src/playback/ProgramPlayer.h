#pragma once
// The sound output the program plays through: libpulse where the build found it (PulseAudio, and
// PipeWire through its PulseAudio service), Qt Multimedia elsewhere (Windows).

#ifdef LYALBUM_HAS_PULSE
#include "PulsePlayer.h"
#else
#include "SinkPlayer.h"
#endif

namespace lyalbum::playback {

#ifdef LYALBUM_HAS_PULSE
using ProgramPlayer = PulsePlayer;
#else
using ProgramPlayer = SinkPlayer;
#endif

} // namespace lyalbum::playback
