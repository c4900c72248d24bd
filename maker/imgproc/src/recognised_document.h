// Writers of recognised documents, chosen by the target's suffix: searchable PDF, OFD with a text
// layer, or RTF of the text. Each replaces the target only when it is complete.
#pragma once

#include "ocr_engine.h"

#include <memory>
#include <string>

namespace vl::imgproc {

class RecognisedDocument {
public:
    virtual ~RecognisedDocument() = default;
    // Whether addPage reads the page's image; documents that take the engine's picture get null.
    virtual bool needsPageImage() const { return false; }
    // Called once per page, after the engine has recognised the page's picture.
    virtual void addPage(OcrEngine& engine, VLImage page) = 0;
    // Writes the document over the target; throws 0x3003 when that fails.
    virtual void commit() = 0;
};

// Throws 3 for a suffix other than .pdf, .ofd and .rtf (in any case).
std::unique_ptr<RecognisedDocument> openRecognisedDocument(const std::string& target, OcrEngine& engine);

} // namespace vl::imgproc
