/*
 * Turns device answers into translated text for the window. The About text is built paragraph by
 * paragraph from fixed-size record fields, each cut at its terminator, decoded and HTML-escaped
 * before it enters a pattern. The other two functions map a result code to a message: one also
 * picks the icon and whether the file is to be opened, the other names why a scan did not start.
 * Nothing is kept between calls.
 */
#include "DeviceTexts.h"

#include "SaveRules.h"

#include <QCoreApplication>
#include <QDir>

#include <cstring>

namespace {

// Gives these free functions a tr() bound to the catalogue context "DeviceTexts", which they would
// otherwise lack.
struct DeviceText {
    Q_DECLARE_TR_FUNCTIONS(DeviceTexts)
};

// A text field of the device record, read no further than its size.
template <size_t N>
QByteArray fieldBytes(const char (&field)[N]) {
    return QByteArray(field, static_cast<int>(strnlen(field, N)));
}

QString latin1Field(const QByteArray& bytes) {
    return QString::fromLatin1(bytes).toHtmlEscaped();
}
QString localField(const QByteArray& bytes) {
    return QString::fromLocal8Bit(bytes).toHtmlEscaped();
}

// Puts the link target of a paragraph pattern in quotes, so that a text with spaces stays one link.
QString quotedLinks(QString pattern) {
    // Works on the translated pattern, before arg() fills it in. A translation that already quotes
    // its target does not match and stays unchanged. The escaping of the fields turns a double
    // quote into an entity, so a value cannot end the attribute early.
    return pattern.replace(QLatin1String("href=%1"), QLatin1String("href=\"%1\""));
}

} // namespace

QString deviceAboutText(const VLTwainDeviceCustomInfo& info) {
    const QString website = latin1Field(fieldBytes(info.companyWebsite));
    QString body = DeviceText::tr("<p>DriverVer: %1</p>").arg(latin1Field(fieldBytes(info.driverVersion)));
    body += DeviceText::tr("<p>Vendor: %1</p>").arg(localField(fieldBytes(info.vendor)));
    body += quotedLinks(DeviceText::tr("<p>Company website: <a href=%1>%1</p>")).arg(website);
    body += DeviceText::tr("<p>Company address: %1</p>").arg(localField(fieldBytes(info.companyAddress)));
    body +=
        DeviceText::tr("<p>Company telephone: %1</p>").arg(latin1Field(fieldBytes(info.companyTelephone)));
    // Both values go into one arg() call, which replaces the markers in a single pass: a "%2"
    // inside the device's own text is left as text. Chained calls would substitute it.
    body += quotedLinks(DeviceText::tr("<p>Company GPS: <a href=%1>%2</p>"))
                .arg(latin1Field(fieldBytes(info.companyGps)), DeviceText::tr("Baidu map access"));
    return body;
}

LogExportReport logExportReport(DeviceUser::LogExport result, const QString& file) {
    const QString shown = QDir::toNativeSeparators(file);
    switch (result) {
    case DeviceUser::LogExport::Refused:
        return {QMessageBox::Information, DeviceText::tr("The device does not support this operation"),
                false};
    case DeviceUser::LogExport::Failed:
        //: %1 is the log file's path
        return {QMessageBox::Warning, DeviceText::tr("The log could not be written to %1.").arg(shown),
                false};
    case DeviceUser::LogExport::Empty:
        //: %1 is the log file's path
        return {QMessageBox::Warning,
                DeviceText::tr("The device returned an empty log; %1 holds nothing.").arg(shown), false};
    // Leaves the switch for the return below, the one report with opensFile set.
    case DeviceUser::LogExport::Written:
        break;
    }
    //: %1 is the log file's path
    return {
        QMessageBox::Warning,
        DeviceText::tr("The log was written to %1, but no program could show it. Open it with a text editor.")
            .arg(shown),
        true};
}

QString scanRefusalText(int result) {
    switch (result) {
    case VLTWAIN_ERR_DEVICEOFFLINE:
        return DeviceText::tr("Device is offline");
    case VLTWAIN_ERR_DEVICEBUSY:
        return DeviceText::tr("Scan could not start: %1").arg(DeviceText::tr("the scanner is busy"));
    case VLTWAIN_ERR_NOPAPER:
        return DeviceText::tr("Scan could not start: %1")
            .arg(DeviceText::tr("there is no paper in the feeder"));
    case VLTWAIN_ERR_SETTINGSOPEN:
        return DeviceText::tr("Scan could not start: %1")
            .arg(DeviceText::tr("the scanner's settings window is open; close it first"));
    // Codes without a wording of their own get the general error text as the reason.
    default:
        return DeviceText::tr("Scan could not start: %1").arg(errorText(result));
    }
}
