// The Qt side of a VLWindow: a QObject on the GUI thread that owns the window handle the TWAIN client
// hooks. A post from any thread becomes a Qt event for this object (QCoreApplication::postEvent), and
// event() hands it to the window's current procedure on the GUI thread, also inside modal loops.
// One per main window; it must outlive the device layer that hooked its window.
#pragma once

#include "VLWindow.h"

#include <QObject>

#include <memory>

class VLWindowBridge : public QObject {
    Q_OBJECT
public:
    explicit VLWindowBridge(QObject* parent = nullptr);
    ~VLWindowBridge() override;
    VLWindowBridge(const VLWindowBridge&) = delete;
    VLWindowBridge& operator=(const VLWindowBridge&) = delete;

    // The handle to give VLTwain_CreateDSM and the enables; valid for the bridge's life.
    VLWindow* window() const { return window_.get(); }

    // From now on every post answers false and nothing more is dispatched; the destructor does it too.
    void shutdown();

protected:
    bool event(QEvent* event) override;

private:
    struct PostTarget;
    std::shared_ptr<PostTarget> target_;
    std::unique_ptr<VLWindow> window_;
};
