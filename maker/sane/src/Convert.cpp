/*
 * Turns a BMP file into a BMP, TIFF or JPEG file, and packs a raster as Group 4 data in memory.
 * The conversion reads the source whole, decodes it into a Raster, and lets the writer for the
 * requested format fill a temporary file that is committed to the target last. Group 4 packing
 * borrows the TIFF writer with a temporary file of its own and reads the encoded strip back. The
 * helpers report failure as false, which the conversion turns into a driver status.
 */
#include "Convert.h"

#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Raster.h"
#include "atomic_file.h"
#include "c_free.h"

namespace vlsane {
namespace {

// Source files larger than this are not scanned pages.
constexpr std::streamoff MaxSourceBytes = 512LL * 1024 * 1024;

// The size is found by seeking to the end. A failed tellg gives -1, so the lower bound refuses it
// together with an empty file, and a short read gives false as well.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > MaxSourceBytes) return false;
    in.seekg(0);
    bytes.resize(static_cast<size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

bool writeBmp(const Raster& raster, const std::string& path) {
    const std::vector<uint8_t> bytes = encodeBmp(raster);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. It also flushes the
    // buffer, so a full disk may show only in its result.
    return std::fclose(file) == 0 && written;
}

// manager must stay the first member: libjpeg hands back a pointer to it, and onJpegError casts
// that pointer to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg expects its error_exit handler not to return, and the default one ends the process. The
// jump lands in writeJpeg's setjmp branch, which frees the compressor and returns false.
void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Kept C-shaped: nothing with a destructor lives across the setjmp region.
bool writeJpeg(const Raster& source, int quality, FILE* file) {
    const Raster& raster = source;
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    // Set after jpeg_std_error, which fills in every handler and would overwrite this one.
    error.manager.error_exit = onJpegError;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(raster.width);
    info.image_height = static_cast<JDIMENSION>(raster.height);
    // Anything but 24 bits is taken as one grey byte per pixel, so a 1-bit raster has to be
    // widened to 8 bits before it comes here, as writeTarget does.
    info.input_components = raster.bits == 24 ? 3 : 1;
    info.in_color_space = raster.bits == 24 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // Quality and density follow jpeg_set_defaults because that call resets both. Quality is held
    // to 1..100: 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&info, quality < 1 ? 1 : (quality > 100 ? 100 : quality), TRUE);
    // Unit 1 means dots per inch in the JFIF header.
    info.density_unit = 1;
    info.X_density = info.Y_density = static_cast<UINT16>(raster.dpi);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = raster.rowBytes();
    // The library advances next_scanline itself as it accepts rows, so it serves as the loop
    // counter and the row index.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(raster.rows.data() + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

using TiffPtr = vl::CPtr<TIFF, TIFFClose>;

bool writeTiff(const Raster& raster, int compression, const std::string& path) {
    const TiffPtr owner(TIFFOpen(path.c_str(), "w"));
    if (!owner) return false;
    TIFF* const tiff = owner.get();
    const bool bilevel = raster.bits == 1;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(raster.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(raster.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, raster.bits == 24 ? 3 : 1);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 raster.bits == 24 ? PHOTOMETRIC_RGB
                                   : (bilevel ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISBLACK));
    // Only 1-bit rasters can be fax-coded: compression 5 on an 8-bit or 24-bit raster still gives
    // an uncompressed file.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION,
                 bilevel && compression == 5 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
    // All rows go into one strip. encodeGroup4 depends on this, since it reads back strip 0 alone.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(raster.height));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(raster.dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(raster.dpi));
    bool written = true;
    const size_t rowBytes = raster.rowBytes();
    for (int y = 0; y < raster.height && written; ++y) {
        void* row = const_cast<uint8_t*>(raster.rows.data() + static_cast<size_t>(y) * rowBytes);
        written = TIFFWriteScanline(tiff, row, static_cast<uint32_t>(y), 0) == 1;
    }
    return written;
}

bool writeTarget(const Raster& raster, const ConvertRecord& record, const std::string& path) {
    switch (record.fileFormat) {
    case FormatBmp:
        return writeBmp(raster, path);
    case FormatTiff:
        return writeTiff(raster, record.compression, path);
    case FormatJfif: {
        // JPEG has no 1-bit samples, so such a page is widened to grey first. The const reference
        // keeps the converted temporary alive until the end of this case.
        const Raster& source = raster.bits == 1 ? convertBits(raster, 8) : raster;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return false;
        const bool written = writeJpeg(source, static_cast<int>(record.jpegQuality), file);
        return std::fclose(file) == 0 && written;
    }
    default:
        return false;
    }
}

} // namespace

bool encodeGroup4(const Raster& raster, std::vector<uint8_t>& out) {
    const Raster bilevel = convertBits(raster, 1);
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp/") + "/vlsane-g4-XXXXXX";
    // mkstemp creates the file and writes the final name over the X's in path. Only the name is
    // needed, because libtiff opens the file itself.
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0) return false;
    ::close(descriptor);
    bool encoded = writeTiff(bilevel, 5, path);
    if (encoded) {
        // writeTiff has closed its handle by now, so the file is complete and can be reopened.
        // This handle closes at the end of the block, before the file is unlinked.
        const TiffPtr tiff(TIFFOpen(path.c_str(), "r"));
        encoded = tiff != nullptr;
        if (tiff) {
            const tmsize_t size = TIFFRawStripSize(tiff.get(), 0);
            out.resize(size > 0 ? static_cast<size_t>(size) : 0);
            // The raw read returns the strip still encoded, which is the wanted output. Fewer
            // bytes than the strip size count as failure.
            encoded = size > 0 && TIFFReadRawStrip(tiff.get(), 0, out.data(), size) == size;
        }
    }
    ::unlink(path.c_str());
    return encoded;
}

int32_t convertImageFile(const ConvertRecord& record) {
    if (!record.sourcePath || !record.targetPath) return StatusInvalid;
    // Checked before any file is touched, so an unsupported format leaves the target as it was.
    if (record.fileFormat != FormatBmp && record.fileFormat != FormatTiff && record.fileFormat != FormatJfif)
        return StatusUnsupported;
    // The paths are taken by length and need no terminating zero.
    const std::string source(record.sourcePath, record.sourcePathLength);
    const std::string target(record.targetPath, record.targetPathLength);
    std::vector<uint8_t> bytes;
    Raster raster;
    if (!readFile(source, bytes) || !decodeBmp(bytes.data(), bytes.size(), raster)) return StatusIoError;
    // The writers open the temporary file by name; the target is replaced only by a complete file.
    vl::AtomicFile file(target);
    // The order matters: commit is reached only when the writer has reported success.
    if (!file.ok() || !writeTarget(raster, record, file.tempPath()) || !file.commit()) return StatusIoError;
    return StatusGood;
}

} // namespace vlsane
