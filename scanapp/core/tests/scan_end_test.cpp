// What the end of a scan tells, as tables: the box for each kind of end with and without failed text
// recognition, and when a recognition failure is told for each order of the recognition's end and
// the scan's end.
#include "ScanEnd.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The literals are joined by the compiler into one line of text. The tests compare it whole, so
// only its being passed on unchanged matters.
const char* const kFailed = "Text recognition failed for 1 scanned files: Ocr001.pdf holds the scanned pages "
                            "without text";
const char* const kJam = "Paper jam after page 5: clear the jam, then continue.";
const char* const kLost = "1 scanned pages could not be saved: Not enough disk space";
const char* const kGone = "The scanner was disconnected after page 2.";

// endText, mayContinue and recognitionFailed go into scanEndBox(); the fields after them are what
// the box must hold.
struct EndCase {
    const char* name;
    QString endText;
    // False leaves out the question as well as the asking, so the text then ends with the last
    // report.
    bool mayContinue;
    QString recognitionFailed;
    QMessageBox::Icon icon;
    QString text;
    bool asks;
    // The status line has room for one report: the first line of endText, or the recognition
    // failure when endText is empty. With a jam, lost pages and a failure, only the jam is
    // expected here.
    QString status;
};

TEST(ScanEndBoxTable, SaysHowTheScanEndedAndNamesTheFilesNotRecognised) {
    // Two reports in one end text, to show that the box keeps both while the status takes the part
    // before the line break.
    const QString jamAndLost = QString(kJam) + "\n" + kLost;
    // The text is built in a fixed order, one line each: the end text, the recognition failure,
    // the question. "This scan is complete." belongs to the question only when there is no end
    // text, and either report turns the icon into a warning.
    const EndCase cases[] = {
        {"plain end", "", true, "", QMessageBox::Information,
         "This scan is complete. Do you want to continue scanning?", true, ""},
        {"recognition failed", "", true, kFailed, QMessageBox::Warning,
         QString(kFailed) + "\nThis scan is complete. Do you want to continue scanning?", true, kFailed},
        {"a jam", kJam, true, "", QMessageBox::Warning, QString(kJam) + "\nDo you want to continue scanning?",
         true, kJam},
        {"a jam, lost pages and failed recognition", jamAndLost, true, kFailed, QMessageBox::Warning,
         jamAndLost + "\n" + kFailed + "\nDo you want to continue scanning?", true, kJam},
        {"the scanner gone", kGone, false, "", QMessageBox::Warning, kGone, false, kGone},
        {"the scanner gone and failed recognition", kGone, false, kFailed, QMessageBox::Warning,
         QString(kGone) + "\n" + kFailed, false, kGone},
    };
    for (const EndCase& c : cases) {
        // Adds the row's name to every failure message in this pass of the loop.
        SCOPED_TRACE(c.name);
        const ScanEndBox box = scanEndBox(c.endText, c.mayContinue, c.recognitionFailed);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.asksToContinue, c.asks);
        EXPECT_EQ(box.statusText, c.status);
    }
}

TEST(ScanEndBoxTable, ALateRecognitionFailureIsAWarningThatAsksNothing) {
    const ScanEndBox box = lateRecognitionBox(kFailed);
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.text, kFailed);
    EXPECT_FALSE(box.asksToContinue);
    EXPECT_TRUE(box.statusText.isEmpty()) << "the status line said it when it was known";
}

// One step of the events around a recognising scan, and what it must answer.
enum class Event { Started, EndedFailed, EndedClean, ScanEndTold };
struct Step {
    Event event;
    // Rows for Started need an empty answer, as started() returns nothing to compare.
    const char* answer; // what to tell now (with the end, or in a box of its own); empty: nothing
};
struct OrderCase {
    const char* name;
    std::vector<Step> steps;
};

TEST(RecognitionReportTable, TellsAFailureOnceWithTheEndOrByItself) {
    // A failure is told at once only when no recognising scan has started since the last end;
    // otherwise it waits for the next end. So Started, ScanEndTold, EndedFailed answers at once,
    // but a second Started before EndedFailed holds the text back until the next ScanEndTold.
    const OrderCase cases[] = {
        {"failure before the end: told with the end",
         {{Event::Started, ""}, {Event::EndedFailed, ""}, {Event::ScanEndTold, kFailed}}},
        {"failure after the end: told by itself",
         {{Event::Started, ""}, {Event::ScanEndTold, ""}, {Event::EndedFailed, kFailed}}},
        {"clean recognition tells nothing",
         {{Event::Started, ""}, {Event::EndedClean, ""}, {Event::ScanEndTold, ""}}},
        {"a scan without recognition tells nothing", {{Event::ScanEndTold, ""}, {Event::ScanEndTold, ""}}},
        {"told once: the next end is plain",
         {{Event::Started, ""},
          {Event::EndedFailed, ""},
          {Event::ScanEndTold, kFailed},
          {Event::ScanEndTold, ""}}},
        {"scanning on before a late failure: held for the next end",
         {{Event::Started, ""},
          {Event::ScanEndTold, ""},
          {Event::Started, ""},
          {Event::EndedFailed, ""},
          {Event::ScanEndTold, kFailed}}},
        {"a failure after a plain scan that followed: by itself",
         {{Event::Started, ""},
          {Event::ScanEndTold, ""},
          {Event::ScanEndTold, ""},
          {Event::EndedFailed, kFailed}}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One report lives through all steps of a case, because each answer depends on the events
        // before it; the next case starts afresh.
        RecognitionReport report;
        int index = 0;
        for (const Step& step : c.steps) {
            // The step's number, from 0, tells apart steps of the same kind within a case.
            SCOPED_TRACE(index++);
            QString answer;
            switch (step.event) {
            case Event::Started:
                report.started();
                break;
            case Event::EndedFailed:
                answer = report.ended(kFailed);
                break;
            case Event::EndedClean:
                // An empty text means the recognition ended without a failure.
                answer = report.ended(QString());
                break;
            case Event::ScanEndTold:
                answer = report.takeForEnd();
                break;
            }
            // QString treats a null and an empty string as equal, so an untouched answer matches
            // "".
            EXPECT_EQ(answer, QString(step.answer));
        }
    }
}

TEST(ScanEndTexts, ReadInChinese) {
    QTranslator chinese;
    // Without the translation the comparisons below would say nothing, so a failed load ends the
    // test before anything is installed.
    ASSERT_TRUE(chinese.load(QStringLiteral(":translation/Scanner_zh_CN.qm")));
    QCoreApplication::installTranslator(&chinese);
    // The texts are translated while the boxes are built, so both calls must come between
    // installing and removing the translator. The comparisons can follow later, as the boxes hold
    // finished strings.
    const ScanEndBox plain = scanEndBox(QString(), true, QString());
    const ScanEndBox jam = scanEndBox(QStringLiteral("jam"), true, QString());
    // Taken out before the checks, since the translator applies to the whole application and other
    // tests in this process compare English texts.
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_EQ(plain.text, QString::fromUtf8("本次扫描已完成，是否继续扫描？"));
    // The end text passes through as given; only the added question is translated.
    EXPECT_EQ(jam.text, QString::fromUtf8("jam\n是否继续扫描？"));
}

} // namespace
