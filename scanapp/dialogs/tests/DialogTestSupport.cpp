/*
 * Lets a test drive a dialog that blocks in its own event loop. A repeating timer, which still
 * fires inside that loop, hands the active modal widget to the test's callback until the callback
 * takes it. Translators stay installed for the life of one object, and the remaining helpers pump
 * events or send a key to the filter box.
 */
#include "DialogTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>

ModalAnswerer::ModalAnswerer(std::function<bool(QWidget*)> act)
    : done_(std::make_shared<bool>(false)), timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(10);
    auto done = done_;
    QTimer* timer = timer_.get();
    QObject::connect(timer, &QTimer::timeout, [timer, done, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // A false answer, as for a modal widget of another type, leaves the timer running, so the
        // next tick looks again.
        if (modal && act(modal)) {
            *done = true;
            timer->stop();
        }
    });
    timer_->start();
}

ModalAnswerer::~ModalAnswerer() = default;

Language::Language(const QString& name) {
    QStringList files{QStringLiteral(":/translation/Scanner_%1.qm").arg(name)};
    if (name == QLatin1String("zh_CN")) files << QStringLiteral(":/translation/qt_zh_CN.qm");
    for (const QString& file : files) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(file)) {
            QCoreApplication::installTranslator(translator.get());
            translators.push_back(std::move(translator));
        }
    }
}

Language::~Language() {
    for (auto& translator : translators)
        QCoreApplication::removeTranslator(translator.get());
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void chooseFilter(QFileDialog* fileDialog, int index) {
    auto* types = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    ASSERT_LT(index, types->count());
    const bool fromAbove = index > 0;
    // Starts one entry beside the target so that the key makes a real change: 2 is reached from 1
    // with Down, 0 from 1 with Up.
    types->setCurrentIndex(fromAbove ? index - 1 : index + 1);
    QTest::keyClick(types, fromAbove ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(types->currentIndex(), index);
}
