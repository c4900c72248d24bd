#include "ThumbTestSupport.h"

#include <VLBase.h>
#include <VLImgFmt.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>

QString writePage(const QTemporaryDir& dir, const QString& name, int width, int height) {
    const QString path = dir.filePath(name);
    VLImage image = nullptr;
    if (VLBase_CreateImage(uint32_t(width), uint32_t(height), 4, 1, &image) != 0) return QString();
    VLImgFmt_SaveImage(image, 0, nullptr, path.toUtf8().constData());
    VLBase_DestroyImage(image);
    return path;
}

QStringList writePages(const QTemporaryDir& dir, int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(writePage(dir, QString("p%1.png").arg(i)));
    return paths;
}

QStringList listPaths(VLImgThumb& list) {
    int count = 0;
    list.getItemCount(&count);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QString path;
        list.getItemFileName(i, &path);
        paths.append(path);
    }
    return paths;
}

std::vector<int> selectedOf(VLImgThumb& list) {
    int count = 0;
    list.getItemCount(&count);
    std::vector<int> selected;
    for (int i = 0; i < count; ++i) {
        bool flag = false;
        list.getItemSelect(i, &flag);
        if (flag) selected.push_back(i);
    }
    return selected;
}

namespace {

void answerLater(std::shared_ptr<QStringList> texts, std::shared_ptr<bool> active, int button) {
    QTimer::singleShot(10, [texts, active, button]() {
        if (!*active) return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerLater(texts, active, button);
            return;
        }
        texts->append(box->text());
        QAbstractButton* chosen = box->button(QMessageBox::StandardButton(button));
        if (chosen) {
            chosen->click();
        } else {
            box->reject();
        }
        answerLater(texts, active, button);
    });
}

} // namespace

MessageBoxAnswerer::MessageBoxAnswerer(int button)
    : texts_(std::make_shared<QStringList>()), active_(std::make_shared<bool>(true)) {
    answerLater(texts_, active_, button);
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    *active_ = false;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
