// What the window says of the device, as tables: the About text from the device's record (its
// texts escaped, read no further than each field, links quoted), each outcome of a written log, and
// each reason a scan could not start.
#include "DeviceTexts.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// N is deduced from the array, so the bound always fits the field. No terminator is copied for
// short texts either: they end properly only because the records are zeroed first.
template <size_t N>
void fill(char (&field)[N], const char* text) {
    // A text of the field's whole size keeps no terminator.
    std::memcpy(field, text, std::min(std::strlen(text), N));
}

TEST(DeviceAboutText, EscapesTheDevicesTextsAndKeepsEachWithinItsField) {
    VLTwainDeviceCustomInfo info{};
    // Reading this field as an ordinary C string would run on into the bytes behind it, and the
    // extra text would break the comparison.
    fill(info.driverVersion, "0123456789abcdef0123456789ABCDEF"); // 32 bytes, no terminator
    fill(info.vendor, "Vorla <b>Scan</b> & Co");
    fill(info.companyWebsite, "https://vorla.example/a b");
    // The escapes are UTF-8 bytes for two Chinese characters. The expected text holds the same
    // bytes, so a wrong decoding would show.
    fill(info.companyAddress, "1 Scanner Road, \xe5\x8c\x97\xe4\xba\xac");
    fill(info.companyTelephone, "+86 10 1234");
    // The ampersand must become &amp; inside the link's address as well. The visible text of this
    // link is a fixed label, while the website link shows its own address.
    fill(info.companyGps, "https://map.example/?q=1&z=2");
    const QString text = deviceAboutText(info);
    const QString expected = QString::fromUtf8(
        "<p>DriverVer: 0123456789abcdef0123456789ABCDEF</p>"
        "<p>Vendor: Vorla &lt;b&gt;Scan&lt;/b&gt; &amp; Co</p>"
        "<p>Company website: <a href=\"https://vorla.example/a b\">https://vorla.example/a b</p>"
        "<p>Company address: 1 Scanner Road, \xe5\x8c\x97\xe4\xba\xac</p>"
        "<p>Company telephone: +86 10 1234</p>"
        "<p>Company GPS: <a href=\"https://map.example/?q=1&amp;z=2\">Baidu map access</p>");
    EXPECT_EQ(text, expected);
}

// A zeroed record keeps all six paragraphs and both links, only without content; no field is
// dropped for being empty.
TEST(DeviceAboutText, AnEmptyRecordGivesEmptyFields) {
    const VLTwainDeviceCustomInfo info{};
    EXPECT_EQ(deviceAboutText(info), QString("<p>DriverVer: </p><p>Vendor: </p>"
                                             "<p>Company website: <a href=\"\"></p>"
                                             "<p>Company address: </p><p>Company telephone: </p>"
                                             "<p>Company GPS: <a href=\"\">Baidu map access</p>"));
}

TEST(LogExportReportTable, TellsEachOutcomeWithTheFilesName) {
    const QString file = QStringLiteral("/home/user/logs/device log.txt");
    const struct {
        DeviceUser::LogExport result;
        QMessageBox::Icon icon;
        const char* text;
        // True only for Written: in the other outcomes there is no log to show.
        bool opens;
    } cases[] = {
        {DeviceUser::LogExport::Refused, QMessageBox::Information,
         "The device does not support this operation", false},
        {DeviceUser::LogExport::Failed, QMessageBox::Warning,
         "The log could not be written to /home/user/logs/device log.txt.", false},
        {DeviceUser::LogExport::Empty, QMessageBox::Warning,
         "The device returned an empty log; /home/user/logs/device log.txt holds nothing.", false},
        {DeviceUser::LogExport::Written, QMessageBox::Warning,
         "The log was written to /home/user/logs/device log.txt, but no program could show it. Open it with "
         "a "
         "text editor.",
         true},
    };
    for (const auto& c : cases) {
        // Adds the expected text to a failure message, so the failing row can be told from the
        // others.
        SCOPED_TRACE(c.text);
        const LogExportReport report = logExportReport(c.result, file);
        EXPECT_EQ(report.icon, c.icon);
        EXPECT_EQ(report.text, QString(c.text));
        EXPECT_EQ(report.opensFile, c.opens);
    }
}

// Offline has a sentence of its own; the other codes share an opening followed by the reason. The
// bare 12 shows that a code with no special wording here still gets a readable reason.
TEST(ScanRefusalTextTable, NamesTheReasonTheDeviceGave) {
    const struct {
        int result;
        const char* text;
    } cases[] = {
        {VLTWAIN_ERR_DEVICEOFFLINE, "Device is offline"},
        {VLTWAIN_ERR_DEVICEBUSY, "Scan could not start: the scanner is busy"},
        {VLTWAIN_ERR_NOPAPER, "Scan could not start: there is no paper in the feeder"},
        {VLTWAIN_ERR_SETTINGSOPEN,
         "Scan could not start: the scanner's settings window is open; close it first"},
        {VLTWAIN_ERR_FAIL, "Scan could not start: Failed"},
        {12, "Scan could not start: Not enough disk space"},
    };
    // The rows hold the English source texts, so they match only while no translator is installed.
    for (const auto& c : cases)
        EXPECT_EQ(scanRefusalText(c.result), QString(c.text)) << c.result;
}

TEST(DeviceTexts, ReadInChinese) {
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":translation/Scanner_zh_CN.qm")));
    // Translation happens when a text is made, so the three texts must be built between this call
    // and the removal.
    QCoreApplication::installTranslator(&chinese);
    const QString refusal = scanRefusalText(VLTWAIN_ERR_NOPAPER);
    const QString settingsOpen = scanRefusalText(VLTWAIN_ERR_SETTINGSOPEN);
    const QString log = logExportReport(DeviceUser::LogExport::Failed, QStringLiteral("/tmp/a.txt")).text;
    // Removed before the comparisons, so that tests run later in this process get English texts
    // again. The strings already made stay Chinese.
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_EQ(refusal, QString::fromUtf8("扫描无法开始：进纸器中没有纸张"));
    EXPECT_EQ(settingsOpen, QString::fromUtf8("扫描无法开始：扫描仪的设置窗口已打开，请先关闭它"));
    // The file name is put into the translated sentence unchanged.
    EXPECT_EQ(log, QString::fromUtf8("无法将日志写入 /tmp/a.txt。"));
}

} // namespace
