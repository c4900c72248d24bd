// Text recognition into one document, the one way the application recognises pages outside a batch
// scan: the pages are handed over one by one, then recognised into a PDF, OFD or RTF file that is
// written only when complete. The recognition can be stopped within a word. The image processing
// library's recognition unless a test puts a stand-in of its own in place. No widgets; the work runs
// on a worker thread (the export's, Save As's).
#pragma once

#include <VLBase.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// The result of a recognition stopped by its caller: nothing is written, an existing target stays as
// it was.
constexpr int kRecognitionStopped = 0x4E03;

class DocumentRecognition {
public:
    virtual ~DocumentRecognition() = default;
    // Keeps a copy of the page as the next one; 0 or the code of the failure.
    virtual int addPage(VLImage page) = 0;
    // Recognises the pages into one document at `path` (format by its suffix), which it replaces only
    // when the document is complete. `report(done, pages)` is told how far it is, also within a page
    // every few words, and answers true to stop: kRecognitionStopped then, with nothing written.
    virtual int write(const std::string& path, const std::function<bool(int done, int pages)>& report) = 0;
};

// Makes the recognition of one document; 0, or the code of why it cannot start.
using DocumentRecognitionFactory = std::function<int(std::unique_ptr<DocumentRecognition>* made)>;

// Makes a recognition through the factory in place (the library's by default).
int makeDocumentRecognition(std::unique_ptr<DocumentRecognition>* made);

// Puts a recognition of the tests' own in place (an empty factory restores the library's); answers
// the factory that was in place. Not while a recognition is being made.
DocumentRecognitionFactory setDocumentRecognitionFactory(DocumentRecognitionFactory factory);

// Recognises one page into the document at `path`; `stop` (may be null) is polled within the
// recognition, and a stop writes nothing (kRecognitionStopped). 0 or the code of the failure.
int recognisePage(VLImage page, const std::string& path, const std::atomic<bool>* stop = nullptr);
