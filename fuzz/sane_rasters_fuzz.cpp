// The simulated scanner's own raster readers: the input is a BMP file for decodeBmp and, written to
// a file, a sample page for loadPnm. Whatever it holds, a reader answers false or a raster whose pixels
// the input really held (no memory from a header's claim alone), and a BMP that was read is written
// again and reads back as the same raster.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Raster.h"
#include "fuzz_files.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "sane_rasters: %s\n", what);
    std::abort();
}

bool sameRaster(const vlsane::Raster& a, const vlsane::Raster& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits && a.dpi == b.dpi &&
           a.rows == b.rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vlsane::Raster bmp;
    if (vlsane::decodeBmp(data, size, bmp)) {
        if (bmp.rows.size() != bmp.rowBytes() * static_cast<std::size_t>(bmp.height) ||
            bmp.rows.size() > size)
            fail("a BMP's raster holds more than its file");
        if (bmp.dpi < 1 || bmp.dpi > 65535) fail("a BMP's resolution is out of bounds");
        const std::vector<std::uint8_t> written = vlsane::encodeBmp(bmp);
        vlsane::Raster again;
        if (!vlsane::decodeBmp(written.data(), written.size(), again) || !sameRaster(bmp, again))
            fail("a BMP written from a raster does not read back as that raster");
    }

    const std::string path = vlfuzz::writeScratchFile("page.pnm", data, size);
    vlsane::Raster page;
    if (vlsane::loadPnm(path, page) &&
        (page.rows.size() != page.rowBytes() * static_cast<std::size_t>(page.height) ||
         page.rows.size() > size))
        fail("a sample page's raster holds more than its file");
    return 0;
}
