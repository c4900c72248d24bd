// The C interface: thin shims over the readers and writers, no exception crossing it.
#include "VLImgFmt.h"

#include "encoded_page.h"
#include "errors.h"
#include "file_format.h"
#include "file_io.h"
#include "gif_codec.h"
#include "jpeg_codec.h"
#include "page_reader.h"
#include "page_writer.h"
#include "pdf_document.h"
#include "tiff_file.h"
#include "vlimage_bridge.h"

#include <algorithm>

using namespace vl::imgfmt;

// What a VLImgFmtReader handle points to. The caller holds it until VLImgFmt_CloseImageReader
// deletes it, and the page reader with it.
struct VLImgFmtReaderRec {
    std::unique_ptr<PageReader> reader;
};

// The file is opened in the constructor, so when that throws, no handle comes into being.
struct VLImgFmtPdfReaderRec {
    explicit VLImgFmtPdfReaderRec(const std::string& path) : pdf(path) {}
    PdfDocument pdf;
};

struct VLImgFmtTiffReaderRec {
    explicit VLImgFmtTiffReaderRec(const std::string& path) : tiff(path) {}
    TiffReader tiff;
};

struct VLImgFmtWriterRec {
    std::unique_ptr<PageWriter> writer;
};

struct VLImgFmtTiffWriterRec {
    explicit VLImgFmtTiffWriterRec(const std::string& path) : tiff(path) {}
    TiffWriter tiff;
};

// The order of the members matters: the sink is built on the file and the encoder on the sink, and
// C++ builds members as declared and destroys them in reverse.
struct VLImgFmtGifWriterRec {
    VLImgFmtGifWriterRec(const std::string& path, uint32_t width, uint32_t height)
        : file(path), sink(file), encoder(sink, width, height) {}
    AtomicTarget file;
    AtomicFileSink sink;
    GifEncoder encoder;
};

namespace {

// 0 stands for "not given" and takes the fallback; 1 to 100 stay, and 250 becomes 100. The cap is
// applied while the value is unsigned, so a huge one can't turn negative in the cast.
int clampQuality(uint32_t value, int fallback) {
    return value == 0 ? fallback : int(std::min<uint32_t>(value, 100));
}

// Without info the defaults of SaveOptions hold.
SaveOptions optionsFrom(const VLImgFmtSaveInfo* info) {
    SaveOptions options;
    if (!info) return options;
    options.jpegQuality = clampQuality(info->jpegQuality, options.jpegQuality);
    // Capped before it is narrowed: 65537 cut to 16 bits would pass for compression 1, whereas
    // 0xFFFF stays out of range of the small codes.
    options.tiffCompression = uint16_t(std::min<uint32_t>(info->tiffCompression, 0xFFFF));
    options.tiffJpegQuality = clampQuality(info->tiffJpegQuality, options.tiffJpegQuality);
    return options;
}

// Lets 0 through as FileFormat::Unknown and leaves its meaning to the function called;
// saveEncodedPage, for one, answers it with kFormatError. 11 and above throw kInvalidArgument, so
// the call belongs inside guarded.
FileFormat formatArgument(uint32_t fileType) {
    if (fileType != 0 && !isValidFileFormat(fileType)) fail(kInvalidArgument, "unknown file type");
    return FileFormat(fileType);
}

// Loads one page through an ImageSink, or only describes it when image is null.
int loadPage(PageReader& reader, uint32_t page, VLImageInfo* info, uint32_t type, uint32_t origin,
             VLImage* image) {
    // VLImgFmt_LoadImageFromReader checks only its handle and relies on this test for the outputs.
    if (!info && !image) return kInvalidArgument;
    ImageSink sink(type, origin);
    // The description comes from the reader's info and the wanted type and origin, without
    // decoding the page.
    if (!image) {
        *info = loadedImageInfo(reader.info(page), type, origin);
        return kOk;
    }
    const PageInfo decoded = reader.decode(page, sink);
    // The image stays owned by result until it is released in the last step, so an exception
    // before that frees it and leaves *image untouched.
    vl::ImagePtr result = sink.finish(decoded.resolution);
    // Describes the finished image, after the sink has applied type and origin, not the page as
    // stored.
    if (info) VLBase_GetImageInfo(result.get(), info);
    *image = result.release();
    return kOk;
}

// Deletes the record without committing, which makes it the way to close readers and to drop
// writers. The handle is dead afterwards; a null one is reported rather than ignored.
template <class Record>
int closeHandle(Record* record) {
    if (!record) return kInvalidArgument;
    delete record;
    return kOk;
}

} // namespace

extern "C" {

// An existing regular file is judged by its content alone: a PNG named scan.jpg gives 3, and
// unrecognised content gives 0 with no look at the suffix. Only where there is no such file does
// the suffix decide, as for a file about to be written. An unknown format is still kOk.
VLIMGFMT_API int VLImgFmt_GetImgFmtTypeFromFileName(const char* path, uint32_t* type) {
    if (!path || !type) return kInvalidArgument;
    return guarded([&] {
        // Built inside guarded, since allocating the string can throw.
        const std::string name = path;
        *type = uint32_t(fileExists(name) ? formatOfFile(name) : formatFromSuffix(name));
        return kOk;
    });
}

// The reader lives for this one call. To load several pages of a file, VLImgFmt_OpenImageReader
// keeps one open between loads.
VLIMGFMT_API int VLImgFmt_LoadImage(const char* path, uint32_t page, VLImageInfo* info, uint32_t type,
                                    uint32_t origin, VLImage* image) {
    if (!path || (!info && !image)) return kInvalidArgument;
    return guarded([&] {
        std::unique_ptr<PageReader> reader = openPageReader(path);
        return loadPage(*reader, page, info, type, origin, image);
    });
}

// Loads the first page for uses that can do with a smaller image, and reports the size of the page
// before reduction through fullWidth and fullHeight, both of which may be null.
VLIMGFMT_API int VLImgFmt_LoadImageReduced(const char* path, uint32_t minSide, uint32_t type, uint32_t origin,
                                           uint32_t* fullWidth, uint32_t* fullHeight, VLImage* image) {
    if (!path || !image || minSide == 0) return kInvalidArgument;
    return guarded([&] {
        ImageSink sink(type, origin);
        PageInfo full;
        PageInfo decoded;
        // Only a JPEG is decoded at reduced size. Other formats are decoded whole, so there the
        // full size equals the decoded size and the caller may get an image far larger than
        // minSide.
        if (formatOfFile(path) == FileFormat::Jpeg) {
            const Bytes bytes = readWholeFile(path);
            decoded = decodeJpegReduced(bytes.data(), bytes.size(), minSide, sink, full);
        } else {
            std::unique_ptr<PageReader> reader = openPageReader(path);
            decoded = reader->decode(0, sink);
            full = decoded;
        }
        // Outputs are set after the sink has finished, so a failed load leaves all three as they
        // were.
        vl::ImagePtr result = sink.finish(decoded.resolution);
        if (fullWidth) *fullWidth = full.width;
        if (fullHeight) *fullHeight = full.height;
        *image = result.release();
        return kOk;
    });
}

// Writes a file of one page: open, add, commit. An exception in one step skips those after it, so
// a page that failed is not committed.
VLIMGFMT_API int VLImgFmt_SaveImage(VLImage image, uint32_t fileType, const VLImgFmtSaveInfo* info,
                                    const char* path) {
    if (!image || !path) return kInvalidArgument;
    return guarded([&] {
        const ConstView view = viewOfImage(image);
        std::unique_ptr<PageWriter> writer = openPageWriter(path, formatArgument(fileType));
        writer->addPage(view, resolutionOfImage(image), optionsFrom(info));
        writer->commit();
        return kOk;
    });
}

// Takes the same steps as VLImgFmt_SaveImage, but asks the writer for TargetMode::Direct.
VLIMGFMT_API int VLImgFmt_SaveImageDirect(VLImage image, uint32_t fileType, const VLImgFmtSaveInfo* info,
                                          const char* path) {
    if (!image || !path) return kInvalidArgument;
    return guarded([&] {
        const ConstView view = viewOfImage(image);
        std::unique_ptr<PageWriter> writer =
            openPageWriter(path, formatArgument(fileType), TargetMode::Direct);
        writer->addPage(view, resolutionOfImage(image), optionsFrom(info));
        writer->commit();
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_OpenImageReader(const char* path, uint32_t flags, VLImgFmtReader* reader) {
    // No flag is accepted: a value other than 0 is refused instead of being silently ignored.
    if (!path || !reader || flags != 0) return kInvalidArgument;
    // The handle is assigned only once the reader is open, so on failure *reader keeps its old
    // value.
    return guarded([&] {
        *reader = new VLImgFmtReaderRec{openPageReader(path)};
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_CloseImageReader(VLImgFmtReader reader) {
    return closeHandle(reader);
}

VLIMGFMT_API int VLImgFmt_GetImagePageCount(VLImgFmtReader reader, uint32_t* count) {
    if (!reader || !count) return kInvalidArgument;
    *count = reader->reader->pageCount();
    return kOk;
}

VLIMGFMT_API int VLImgFmt_LoadImageFromReader(VLImgFmtReader reader, uint32_t page, VLImageInfo* info,
                                              uint32_t type, uint32_t origin, VLImage* image) {
    if (!reader) return kInvalidArgument;
    return guarded([&] { return loadPage(*reader->reader, page, info, type, origin, image); });
}

VLIMGFMT_API int VLImgFmt_OpenPdfReader(const char* path, VLImgFmtPdfReader* reader) {
    if (!path || !reader) return kInvalidArgument;
    return guarded([&] {
        *reader = new VLImgFmtPdfReaderRec(path);
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_ClosePdfReader(VLImgFmtPdfReader reader) {
    return closeHandle(reader);
}

VLIMGFMT_API int VLImgFmt_LoadImageFromPdfReader(VLImgFmtPdfReader reader, uint32_t page, float xScale,
                                                 float yScale, uint32_t type, uint32_t origin,
                                                 VLImage* image) {
    if (!reader || !image) return kInvalidArgument;
    return guarded([&] {
        ImageSink sink(type, origin);
        // PDF space has 72 units to the inch, so a scale of 1 asks for 72 dots per inch, one pixel
        // per unit, and a scale of 2 for 144. The two axes are scaled separately.
        const PageInfo rendered =
            reader->pdf.render(page, double(xScale) * 72.0, double(yScale) * 72.0, sink);
        *image = sink.finish(rendered.resolution).release();
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_OpenTiffReader(const char* path, VLImgFmtTiffReader* reader) {
    if (!path || !reader) return kInvalidArgument;
    return guarded([&] {
        *reader = new VLImgFmtTiffReaderRec(path);
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_CloseTiffReader(VLImgFmtTiffReader reader) {
    return closeHandle(reader);
}

VLIMGFMT_API int VLImgFmt_LoadImageFromTiffReader(VLImgFmtTiffReader reader, uint32_t page,
                                                  VLImgFmtTiffPageInfo* pageInfo, uint32_t type,
                                                  uint32_t origin, VLImage* image) {
    if (!reader || (!pageInfo && !image)) return kInvalidArgument;
    return guarded([&] {
        ImageSink sink(type, origin);
        // Read before any decoding and needed for pageInfo even when no image is wanted.
        const TiffPageHeader header = reader->tiff.header(page);
        if (image) {
            const PageInfo decoded = reader->tiff.decode(page, sink);
            *image = sink.finish(decoded.resolution).release();
        }
        // Filled after the decoding, so a page that fails to decode leaves pageInfo untouched. The
        // values are those of the file's header; type and origin don't affect them.
        if (pageInfo) {
            *pageInfo = VLImgFmtTiffPageInfo{};
            pageInfo->width = header.page.width;
            pageInfo->height = header.page.height;
            pageInfo->bitsPerSample = header.bitsPerSample;
            pageInfo->samplesPerPixel = header.samplesPerPixel;
            pageInfo->compression = header.compression;
            pageInfo->photometric = header.photometric;
            pageInfo->xResolution = header.xResolution;
            pageInfo->yResolution = header.yResolution;
            pageInfo->resolutionUnit = header.resolutionUnit;
        }
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_OpenTiffWriter(const char* path, VLImgFmtTiffWriter* writer) {
    if (!path || !writer) return kInvalidArgument;
    return guarded([&] {
        *writer = new VLImgFmtTiffWriterRec(path);
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_SaveImageToTiffWriter(VLImgFmtTiffWriter writer, VLImage image,
                                                const VLImgFmtTiffSaveInfo* info) {
    if (!writer || !image) return kInvalidArgument;
    return guarded([&] {
        TiffPageOptions options;
        // Set from the image whether or not info is given; the resolution fields of info are
        // handed over beside it, not in its place.
        options.resolution = resolutionOfImage(image);
        if (info) {
            options.compression = uint16_t(std::min<uint32_t>(info->compression, 0xFFFF));
            options.jpegQuality = clampQuality(info->jpegQuality, options.jpegQuality);
            options.resolutionUnit = info->resolutionUnit;
            options.xResolution = info->xResolution;
            options.yResolution = info->yResolution;
        }
        // One call adds one page. The file is committed by VLImgFmt_CloseTiffWriter, not here.
        writer->tiff.addPage(viewOfImage(image), options);
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_CloseTiffWriter(VLImgFmtTiffWriter writer) {
    if (!writer) return kInvalidArgument;
    // Takes ownership before the commit is tried, so the record is freed whichever code comes
    // back. The handle must not be used or closed again, even after a failure.
    std::unique_ptr<VLImgFmtTiffWriterRec> owned(writer);
    return guarded([&] {
        owned->tiff.commit();
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_OpenImageWriter(const char* path, uint32_t fileType, VLImgFmtWriter* writer) {
    if (!path || !writer) return kInvalidArgument;
    // An unknown file type throws in formatArgument before openPageWriter is called, so nothing is
    // opened for it.
    return guarded([&] {
        *writer = new VLImgFmtWriterRec{openPageWriter(path, formatArgument(fileType))};
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_SaveImageToWriter(VLImgFmtWriter writer, VLImage image,
                                            const VLImgFmtSaveInfo* info) {
    if (!writer || !image) return kInvalidArgument;
    return guarded([&] {
        writer->writer->addPage(viewOfImage(image), resolutionOfImage(image), optionsFrom(info));
        return kOk;
    });
}

// Two tests apply to fileType: a number that is no format, such as 11, gives kInvalidArgument,
// while a known format other than PDF, OFD or GIF, such as 3, gives kFormatError from
// saveEncodedPage.
VLIMGFMT_API int VLImgFmt_SaveEncodedPage(VLImage image, uint32_t fileType, const VLImgFmtSaveInfo* info,
                                          const char* path) {
    if (!image || !path) return kInvalidArgument;
    return guarded([&] {
        saveEncodedPage(viewOfImage(image), resolutionOfImage(image), formatArgument(fileType),
                        optionsFrom(info), path);
        return kOk;
    });
}

// The checks made while reading are the whole test, so the page is dropped at once. The payload is
// not decoded: kOk says that it is the payload that was saved.
VLIMGFMT_API int VLImgFmt_CheckEncodedPage(const char* path) {
    if (!path) return kInvalidArgument;
    return guarded([&] {
        Bytes bytes;
        readEncodedPage(path, bytes);
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_SaveEncodedPageToWriter(VLImgFmtWriter writer, const char* path) {
    if (!writer || !path) return kInvalidArgument;
    return guarded([&] {
        Bytes bytes;
        // The page points into bytes, which is freed when this body returns, so addEncodedPage
        // must be done with the payload, or have its own copy, by then.
        writer->writer->addEncodedPage(readEncodedPage(path, bytes));
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_OpenTiffJournalWriter(const char* path, VLImgFmtWriter* writer) {
    if (!path || !writer) return kInvalidArgument;
    return guarded([&] {
        *writer = new VLImgFmtWriterRec{openTiffJournalWriter(path)};
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_CompleteTiffJournal(const char* path, uint32_t* pages, uint32_t* lost,
                                              uint32_t capacity, uint32_t* lostCount) {
    // A null lost is allowed with capacity 0, for a caller that wants only the counts.
    if (!path || !pages || !lostCount || (!lost && capacity != 0)) return kInvalidArgument;
    return guarded([&] {
        uint32_t kept = 0;
        const std::vector<uint32_t> gone = completeTiffJournal(path, kept);
        // Copies what fits, while lostCount gets the full number: with 5 pages gone and capacity
        // 3, three are listed and lostCount is 5, which tells the caller that the list is
        // incomplete.
        std::copy_n(gone.begin(), std::min<size_t>(gone.size(), capacity), lost);
        *pages = kept;
        *lostCount = uint32_t(gone.size());
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_OpenJournalWriter(const char* path, uint32_t fileType, VLImgFmtWriter* writer) {
    if (!path || !writer) return kInvalidArgument;
    return guarded([&] {
        *writer = new VLImgFmtWriterRec{openJournalWriter(path, formatArgument(fileType))};
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_CompleteJournal(const char* path, uint32_t fileType, uint32_t* pages,
                                          uint32_t* lost, uint32_t capacity, uint32_t* lostCount) {
    if (!path || !pages || !lostCount || (!lost && capacity != 0)) return kInvalidArgument;
    return guarded([&] {
        uint32_t kept = 0;
        // The file type is checked while the arguments are evaluated, so a wrong one fails before
        // the journal is touched.
        const std::vector<uint32_t> gone = completeJournal(path, formatArgument(fileType), kept);
        // Cut to capacity as in VLImgFmt_CompleteTiffJournal; lostCount again holds the full
        // number.
        std::copy_n(gone.begin(), std::min<size_t>(gone.size(), capacity), lost);
        *pages = kept;
        *lostCount = uint32_t(gone.size());
        return kOk;
    });
}

// Adds a page as VLImgFmt_SaveImageToWriter does, together with the words on it and their places.
// With count 0, words may be null and the page gets an empty list.
VLIMGFMT_API int VLImgFmt_SaveImageToWriterWithText(VLImgFmtWriter writer, VLImage image,
                                                    const VLImgFmtSaveInfo* info,
                                                    const VLImgFmtTextBox* words, uint32_t count) {
    if (!writer || !image || (!words && count != 0)) return kInvalidArgument;
    return guarded([&] {
        std::vector<TextBox> boxes;
        boxes.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const VLImgFmtTextBox& word = words[i];
            // Words without text or without area are left out and don't fail the page, so boxes
            // can be shorter than count: of "A" at 10 by 12 and "" at 5 by 5 only the first
            // remains.
            if (!word.text || !*word.text || word.width == 0 || word.height == 0) continue;
            boxes.push_back({word.text, word.left, word.top, word.width, word.height});
        }
        writer->writer->addPageWithText(viewOfImage(image), resolutionOfImage(image), optionsFrom(info),
                                        boxes);
        return kOk;
    });
}

// Commits and frees. As with the TIFF writer, the record is gone even when the commit fails, so
// VLImgFmt_DiscardImageWriter must not follow.
VLIMGFMT_API int VLImgFmt_CloseImageWriter(VLImgFmtWriter writer) {
    if (!writer) return kInvalidArgument;
    std::unique_ptr<VLImgFmtWriterRec> owned(writer);
    return guarded([&] {
        owned->writer->commit();
        return kOk;
    });
}

// Takes the place of VLImgFmt_CloseImageWriter when the pages are not wanted: the writer is
// deleted with no commit.
VLIMGFMT_API int VLImgFmt_DiscardImageWriter(VLImgFmtWriter writer) {
    return closeHandle(writer);
}

// The canvas size is fixed here for the whole file; frames added later bring only their pixels,
// delay and transparent index.
VLIMGFMT_API int VLImgFmt_OpenGifWriter(const char* path, const VLImgFmtGifInfo* canvas,
                                        VLImgFmtGifWriter* writer) {
    if (!path || !canvas || !writer) return kInvalidArgument;
    return guarded([&] {
        *writer = new VLImgFmtGifWriterRec(path, canvas->width, canvas->height);
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_SaveImageToGifWriter(VLImgFmtGifWriter writer, uint32_t delayMs,
                                               uint32_t transparentIndex, VLImage image) {
    if (!writer || !image) return kInvalidArgument;
    return guarded([&] {
        // Palette indexes end at 255, so a greater value, such as 0xFFFFFFFF, becomes -1, which is
        // no entry's index. Comparing before the cast keeps large values from being misread.
        const int transparent = transparentIndex > 255 ? -1 : int(transparentIndex);
        writer->encoder.addFrame(toPaletteFrame(viewOfImage(image)), delayMs, transparent);
        return kOk;
    });
}

VLIMGFMT_API int VLImgFmt_CloseGifWriter(VLImgFmtGifWriter writer) {
    if (!writer) return kInvalidArgument;
    std::unique_ptr<VLImgFmtGifWriterRec> owned(writer);
    return guarded([&] {
        // The encoder has to finish first, because its last bytes go through the sink into the
        // file that commit then puts in place. When finish throws, commit is skipped and the
        // target is not replaced.
        owned->encoder.finish();
        owned->file.commit();
        return kOk;
    });
}

// Neither finish nor commit runs, so the frames written so far don't replace a file at the path.
VLIMGFMT_API int VLImgFmt_DiscardGifWriter(VLImgFmtGifWriter writer) {
    return closeHandle(writer);
}

} // extern "C"
