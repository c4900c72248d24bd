#include "WindowTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cstdlib>

QStringList FakePrompts::shownTexts() const {
    QStringList texts;
    for (const Shown& box : shown)
        texts << box.text;
    return texts;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void useScannerProfile(const QTemporaryDir& folder, const std::string& devicesJson) {
    const QString path = folder.filePath(QStringLiteral("scanner.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const std::string text = "{\"timing\": {\"correctionStepMs\": 5, \"firmwareWriteMs\": 5},\n\"devices\": " +
                             devicesJson + "}\n";
    file.write(text.c_str());
    file.close();
    setenv("VLSANE_CONFIG", path.toUtf8().constData(), 1);
}

std::string DeviceProfile::json() const {
    return "{\"name\": \"" + name + "\", \"model\": \"R500\", \"firmware\": \"" + firmware + "\", \"serial\": \"" +
           serial + "\", \"motorVersion\": \"" + motorVersion + "\", \"deviceIdRecord\": \"" + deviceIdRecord +
           "\", \"speedMode\": " + std::to_string(speedMode) + ", \"rollerCount\": " + std::to_string(rollerCount) +
           ", \"scanCount\": " + std::to_string(scanCount) + ", \"unsupported\": " + unsupported +
           ", \"distortion\": 1.5, \"distortionResult\": " + distortionResult +
           ", \"correctionTexts\": " + correctionTexts + "}";
}
