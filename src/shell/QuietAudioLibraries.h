#pragma once
// The game keeps no log and says nothing on the console. ALSA's library, which SDL opens when it
// looks for an audio device, writes its errors to standard error itself: on a machine without a
// sound card, eight lines of them before SDL falls back to silence.
namespace vc {

// Gives ALSA's library (when the machine has it) an error handler that drops every message.
// Called before SDL's audio starts; SDL opening the same library later finds the handler in place.
void silenceAudioLibraryMessages();

} // namespace vc
