#include "VLWindowBridge.h"

#include <QCoreApplication>
#include <QEvent>

#include <mutex>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Qt's posted-event queue locks with futexes inside Qt, where the thread sanitizer does not look:
// these tell it that an event's delivery on the GUI thread comes after its post on another thread.
#if defined(__SANITIZE_THREAD__)
void eventHandedOver(QEvent* event) {
    __tsan_release(event);
}
void eventReceived(QEvent* event) {
    __tsan_acquire(event);
}
#else
void eventHandedOver(QEvent*) {}
void eventReceived(QEvent*) {}
#endif

// One posted window message on its way to the GUI thread.
class WindowMessageEvent : public QEvent {
public:
    explicit WindowMessageEvent(const VLWindowMessage& message) : QEvent(eventType()), message(message) {}

    static QEvent::Type eventType() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    const VLWindowMessage message;
};

} // namespace

// Where posts go; the bridge clears it under the lock before it goes away, so a post from another
// thread never reaches a destroyed object.
struct VLWindowBridge::PostTarget {
    std::mutex mutex;
    QObject* object = nullptr;

    bool post(const VLWindowMessage& message) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!object || !QCoreApplication::instance()) return false;
        auto* event = new WindowMessageEvent(message);
        eventHandedOver(event);
        QCoreApplication::postEvent(object, event);
        return true;
    }
};

VLWindowBridge::VLWindowBridge(QObject* parent) : QObject(parent), target_(std::make_shared<PostTarget>()) {
    WindowMessageEvent::eventType(); // registered on the GUI thread, before any post
    target_->object = this;
    std::shared_ptr<PostTarget> target = target_;
    window_ = std::make_unique<VLWindow>(
        [target](const VLWindowMessage& message) { return target->post(message); });
}

VLWindowBridge::~VLWindowBridge() {
    shutdown();
}

void VLWindowBridge::shutdown() {
    std::lock_guard<std::mutex> lock(target_->mutex);
    target_->object = nullptr;
}

bool VLWindowBridge::event(QEvent* event) {
    eventReceived(event);
    if (event->type() != WindowMessageEvent::eventType()) return QObject::event(event);
    {
        std::lock_guard<std::mutex> lock(target_->mutex);
        if (!target_->object) return true; // shut down: posts that were already queued are dropped
    }
    const VLWindowMessage& message = static_cast<WindowMessageEvent*>(event)->message;
    window_->dispatch(message.message, message.wParam, message.lParam);
    return true;
}
