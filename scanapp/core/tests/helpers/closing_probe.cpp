// The scanning road and the window's closing in a program of their own, for the test that replaces
// the running program's file: scans two pages into the cache folder as a normal scan does, prints
// them ("page=...") and "ready", and waits for a line (the test replaces the program's file
// meanwhile). Then it closes as the main window does with the scans still listed, answering No
// ("no.*" lines), waits for a line again, and closes answering Yes ("yes.*" lines).
#include "ScanPageWriter.h"
#include "WindowClosing.h"
#include "shared/CachePath.h"

#include "FakeUserPrompts.h"
#include "VLBase.h"
#include "vl_image_ptr.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void print(const char* key, const QString& value) {
    std::cout << key << '=' << value.toStdString() << '\n' << std::flush;
}

const char* answerName(WindowClosing::Answer answer) {
    switch (answer) {
    case WindowClosing::Answer::Refused:
        return "Refused";
    case WindowClosing::Answer::Kept:
        return "Kept";
    case WindowClosing::Answer::Close:
        return "Close";
    case WindowClosing::Answer::CloseAsIs:
        return "CloseAsIs";
    }
    return "?";
}

bool waitForLine() {
    std::cout << "ready\n" << std::flush;
    std::string line;
    return static_cast<bool>(std::getline(std::cin, line));
}

// Closes as the window does, answering `key`; prints the answer and the question asked.
void closeAnswering(const char* prefix, QMessageBox::StandardButton key, const QStringList& scanned) {
    FakeUserPrompts prompts;
    prompts.buttonAnswers = {key};
    const ClosingPages pages{scanned, scanned, getCachePath(), false};
    const WindowClosing::Answer answer = WindowClosing::close(nullptr, false, true, pages);
    print((std::string(prefix) + ".answer").c_str(), answerName(answer));
    for (const FakeUserPrompts::Shown& question : prompts.questions)
        print((std::string(prefix) + ".question").c_str(), QString(question.text).replace('\n', '|'));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    print("cache", getCachePath());
    QStringList scanned;
    {
        ScanPageWriter writer;
        writer.startCacheScan(getCachePath());
        for (int i = 0; i < 2; ++i) {
            VLImage page = nullptr;
            if (VLBase_CreateImage(64, 48, VLBASE_IMGTYPE_GRAY, 1, &page) != VL_OK) return 2;
            const vl::ImagePtr owned(page);
            unsigned char* pixels = nullptr;
            VLBase_GetImageData(page, &pixels);
            std::memset(pixels, 40 + 100 * i, 64 * 48);
            writer.writePage(page);
        }
        writer.waitUntilWritten();
        writer.finishScan();
        if (writer.takeLostPages() != 0) return 3;
        scanned = writer.cachePagesWritten();
    }
    for (const QString& page : scanned)
        print("page", page);
    if (!waitForLine()) return 4;
    print("after.cache", getCachePath());
    closeAnswering("no", QMessageBox::No, scanned);
    if (!waitForLine()) return 4;
    closeAnswering("yes", QMessageBox::Yes, scanned);
    return 0;
}
