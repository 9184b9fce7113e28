// A sound a click wait listens to, such as the voice of the page: the wait ends when it
// stops, and a wait the player ends stops it. The sound layer, above the text views,
// implements it for its channels; the text views only ask and stop.
#pragma once

namespace velmor::TextScript {

class IWaitSound {
public:
    virtual ~IWaitSound() = default;
    // Whether the sound is still playing.
    virtual bool IsPlaying() = 0;
    // Stops the sound; nothing when it has already stopped.
    virtual void Stop() = 0;
};

} // namespace velmor::TextScript
