#pragma once

// The window that opened the full-screen viewer and takes control back from it. Its exitFullScreen
// shows the window again and may delete the viewer; the viewer calls it from the event loop, never
// from inside its own event handling.
class FullScreenHost {
public:
    virtual ~FullScreenHost() = default;
    virtual void exitFullScreen() = 0;
};
