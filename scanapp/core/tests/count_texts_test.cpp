// Texts that carry a count read right for one and for more, in each language.
#include "BatchRecovery.h"
#include "OcrQueue.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The text in the source language, the English catalogue and the Chinese one.
struct Texts {
    std::string source;
    std::string english;
    std::string chinese;
};

// Calls text three times: first with no translator installed here, then once under each catalogue.
// The callable has to build its text afresh on each call, because a translation is looked up at
// the moment of the call.
Texts inEachLanguage(const std::function<QString()>& text) {
    Texts texts;
    texts.source = text().toStdString();
    // Each pair ties a catalogue to the field of texts that its reading fills.
    for (const auto& [catalogue, into] : {std::make_pair(":translation/Scanner_zh_EN.qm", &texts.english),
                                          std::make_pair(":translation/Scanner_zh_CN.qm", &texts.chinese)}) {
        QTranslator translator;
        // The source and English readings are compared with the same expected string, so an
        // English catalogue that failed to load could pass unnoticed without this check.
        EXPECT_TRUE(translator.load(QString::fromLatin1(catalogue))) << catalogue;
        QCoreApplication::installTranslator(&translator);
        *into = text().toStdString();
        // Taken out before the next pass, so that each reading has only its own catalogue and the
        // next case starts without one.
        QCoreApplication::removeTranslator(&translator);
    }
    return texts;
}

RecoveredBatches keptPages(int count) {
    RecoveredBatches recovered;
    // Only count differs between the cases; the folder and the 12 stay the same, so a change in
    // the wording comes from the count alone.
    recovered.unmade.push_back({QStringLiteral("/b/"), count, 12});
    return recovered;
}

// The count here is the length of the list: {4} reads "Page 4", {4, 7} reads "Pages 4, 7".
RecoveredBatches unreadablePages(QList<int> pages) {
    RecoveredBatches recovered;
    recovered.unreadable.push_back({QStringLiteral("/b/VLScan001.pdf"), pages});
    return recovered;
}

// Builds the notes under the current translator too, so both they and the sentence around them
// change language. A count of 2 gives notes for scan1.pdf and scan2.pdf, joined by "; " in the
// expected text.
QString failedFiles(int count) {
    QStringList notes;
    for (int i = 1; i <= count; ++i)
        notes << OcrQueue::unrecognisedFileNote(QStringLiteral("/b/scan%1.pdf").arg(i),
                                                OcrQueue::Kept::AsItWas, {});
    return OcrQueue::failedFilesText(notes);
}

struct CountCase {
    // Has spaces, which a gtest name may not contain, so the tests are named by index, 0 to 5, and
    // PrintTo shows this text beside them.
    const char* what;
    // A callable and not a finished string, since inEachLanguage must run it again for each
    // catalogue.
    std::function<QString()> text;
    const char* english;
    const char* chinese;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.what;
}

class CountText : public testing::TestWithParam<CountCase> {};

TEST_P(CountText, ReadsRightForItsCountInEachLanguage) {
    const Texts texts = inEachLanguage(GetParam().text);
    EXPECT_EQ(texts.source, GetParam().english);
    EXPECT_EQ(texts.english, GetParam().english);
    EXPECT_EQ(texts.chinese, GetParam().chinese);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountText,
    testing::Values(
        CountCase{"one file not recognised", [] { return failedFiles(1); },
                  "Text recognition failed for 1 scanned file: scan1.pdf keeps its scanned pages",
                  "1 个扫描文件未能识别文字：scan1.pdf 保留扫描的页面"},
        CountCase{"two files not recognised", [] { return failedFiles(2); },
                  "Text recognition failed for 2 scanned files: scan1.pdf keeps its scanned pages; "
                  "scan2.pdf keeps its scanned pages",
                  "2 个扫描文件未能识别文字：scan1.pdf 保留扫描的页面; scan2.pdf 保留扫描的页面"},
        CountCase{"one page kept", [] { return recoveredBatchesText(keptPages(1)); },
                  "1 page of a batch scan that was interrupted in /b/ could not be saved yet: Not enough "
                  "disk space; "
                  "it is kept there for the next start",
                  "位于 /b/ 的中断的批量扫描有 1 "
                  "张页面暂时无法保存：磁盘空间不足；该页面保留在那里，下次启动时再保存"},
        CountCase{"three pages kept", [] { return recoveredBatchesText(keptPages(3)); },
                  "3 pages of a batch scan that was interrupted in /b/ could not be saved yet: Not enough "
                  "disk space; "
                  "they are kept there for the next start",
                  "位于 /b/ 的中断的批量扫描有 3 "
                  "张页面暂时无法保存：磁盘空间不足；这些页面保留在那里，下次启动时再保存"},
        CountCase{"one page unreadable", [] { return recoveredBatchesText(unreadablePages({4})); },
                  "Page 4 of /b/VLScan001.pdf, a batch scan that was interrupted, could not be read",
                  "中断的批量扫描 /b/VLScan001.pdf 的第 4 页无法读取"},
        CountCase{"two pages unreadable",
                  [] {
                      return recoveredBatchesText(unreadablePages({4, 7}));
                  },
                  "Pages 4, 7 of /b/VLScan001.pdf, a batch scan that was interrupted, could not be read",
                  "中断的批量扫描 /b/VLScan001.pdf 的第 4, 7 页无法读取"}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::to_string(info.index); });

} // namespace
