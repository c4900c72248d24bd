#include "recognised_document.h"

#include "VLImgFmt.h"
#include "atomic_file.h"
#include "errors.h"
#include "rtf_text.h"
#include "vl_imgfmt_ptr.h"

#include <tesseract/baseapi.h>
#include <tesseract/renderer.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace vl::imgproc {

namespace {

// The document's file beside its target (vl::AtomicFile); throws when the folder takes none.
std::unique_ptr<vl::AtomicFile> createDocumentFile(const std::string& target) {
    if (target.empty() || target.back() == '/') fail(kInvalidArgument, "no file name");
    auto file = std::make_unique<vl::AtomicFile>(target);
    if (!file->ok()) fail(kOcrFailed, "cannot write beside " + target);
    return file;
}

// Replaces the target by the finished document, written under the file's own name or a name the
// writer chose beside it.
void commitDocument(vl::AtomicFile& file, const std::string& written) {
    if (!file.commitFrom(written)) fail(kOcrFailed, "cannot replace " + file.target());
}

std::string lowerSuffix(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string suffix = path.substr(dot);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return suffix;
}

// A complete PDF file ends with its end-of-file marker (allowing a line break after it).
bool endsWithEofMarker(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 32);
    std::string end(size_t(tail), '\0');
    in.seekg(size - tail);
    in.read(end.data(), tail);
    return in && end.find("%%EOF") != std::string::npos;
}

// The engine's own renderer: each page image with its words as invisible text over it.
class PdfDocument : public RecognisedDocument {
public:
    PdfDocument(const std::string& target, OcrEngine& engine)
        : file_(createDocumentFile(target)), output_(file_->tempPath() + ".pdf"),
          renderer_(std::make_unique<tesseract::TessPDFRenderer>(file_->tempPath().c_str(),
                                                                 engine.dataPath().c_str(), false)) {
        if (!renderer_->happy() || !renderer_->BeginDocument("")) fail(kOcrFailed, "cannot write " + output_);
    }
    ~PdfDocument() override {
        renderer_.reset();
        if (!committed_) ::unlink(output_.c_str());
    }
    void addPage(OcrEngine& engine, VLImage) override {
        if (!renderer_->AddImage(&engine.api())) fail(kOcrFailed, "cannot write " + output_);
    }
    void commit() override {
        const bool ended = renderer_->EndDocument() && renderer_->happy();
        renderer_.reset(); // closes the file
        if (!ended || !endsWithEofMarker(output_)) fail(kOcrFailed, "cannot write " + output_);
        commitDocument(*file_, output_);
        committed_ = true;
    }

private:
    std::unique_ptr<vl::AtomicFile> file_;
    std::string output_; // the renderer adds the suffix to the name it is given
    std::unique_ptr<tesseract::TessPDFRenderer> renderer_;
    bool committed_ = false;
};

// The image file library's OFD writer, pages with their words as invisible text. It writes a file of
// its own beside the target, which replaces the target only once the whole document is written.
class OfdDocument : public RecognisedDocument {
public:
    explicit OfdDocument(const std::string& target)
        : file_(createDocumentFile(target)), output_(file_->tempPath() + ".ofd") {
        VLImgFmtWriter writer = nullptr;
        if (VLImgFmt_OpenImageWriter(output_.c_str(), VLIMGFMT_TYPE_OFD, &writer) != VL_OK)
            fail(kOcrFailed, "cannot write " + output_);
        writer_.reset(writer);
    }
    ~OfdDocument() override {
        writer_.reset();
        if (!committed_) ::unlink(output_.c_str());
    }
    bool needsPageImage() const override { return true; }
    void addPage(OcrEngine& engine, VLImage page) override {
        const std::vector<RecognisedWord> words = engine.words();
        std::vector<VLImgFmtTextBox> boxes;
        boxes.reserve(words.size());
        for (const RecognisedWord& word : words)
            boxes.push_back({word.text.c_str(), word.left, word.top, word.width, word.height});
        if (VLImgFmt_SaveImageToWriterWithText(writer_.get(), page, nullptr, boxes.data(),
                                               uint32_t(boxes.size())) != VL_OK)
            fail(kOcrFailed, "cannot add a page to " + output_);
    }
    void commit() override {
        if (VLImgFmt_CloseImageWriter(writer_.release()) != VL_OK)
            fail(kOcrFailed, "cannot write " + output_);
        commitDocument(*file_, output_);
        committed_ = true;
    }

private:
    std::unique_ptr<vl::AtomicFile> file_;
    std::string output_;
    ImgFmtWriterPtr writer_;
    bool committed_ = false;
};

class RtfDocument : public RecognisedDocument {
public:
    explicit RtfDocument(const std::string& target) : file_(createDocumentFile(target)) {}
    void addPage(OcrEngine& engine, VLImage) override { pages_.push_back(engine.text()); }
    void commit() override {
        if (!file_->write(rtfDocument(pages_))) fail(kOcrFailed, "cannot write " + file_->tempPath());
        commitDocument(*file_, file_->tempPath());
    }

private:
    std::unique_ptr<vl::AtomicFile> file_;
    std::vector<std::string> pages_;
};

} // namespace

std::unique_ptr<RecognisedDocument> openRecognisedDocument(const std::string& target, OcrEngine& engine) {
    const std::string suffix = lowerSuffix(target);
    if (suffix == ".pdf") return std::make_unique<PdfDocument>(target, engine);
    if (suffix == ".ofd") return std::make_unique<OfdDocument>(target);
    if (suffix == ".rtf") return std::make_unique<RtfDocument>(target);
    fail(kInvalidArgument, "no recognised document format for " + target);
}

} // namespace vl::imgproc
