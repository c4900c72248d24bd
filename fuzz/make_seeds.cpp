// Writes the seed corpora of the fuzz targets into <folder>/<target>/: images by the image file
// library's own writers, the simulated scanner's BMP pages by its own, profiles by the base library's,
// containers, DIBs and sample pages packed by the layouts their readers take. Run by scripts/fuzz --seeds;
// the corpora in fuzz/corpus/ are its output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Raster.h"
#include "VLBase.h"
#include "VLImgFmt.h"
#include "shared/AquireIntoScheme.h"
#include "shared/ConfigAccess.h"
#include "shared/PasswordScramble.h"
#include "shared/SaveParams.h"
#include "shared/SchemeList.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Corpus root taken from the command line; main sets it before the first seed is written, since
// writeSeed builds its paths from it.
std::string g_root;

// Makes the target's folder on demand. Opening truncates, so a rerun replaces a seed of the same
// name, but a seed that is no longer written here stays in its folder.
void writeSeed(const std::string& target, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(g_root + "/" + target);
    std::ofstream(g_root + "/" + target + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const std::string& target, const std::string& name, const std::string& text) {
    writeSeed(target, name, Bytes(text.begin(), text.end()));
}

// Appends the object's raw bytes in the host's order, so T must be a plain number type. On a
// little-endian machine an Int32 of 7874 (0x1EC2) becomes C2 1E 00 00. Callers name T explicitly
// because it fixes the field's width: a bare literal would be taken as an int and fill four bytes
// even where the layout wants two.
template <class T>
void put(Bytes& bytes, T value) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

// ---- DIBs: BITMAPINFOHEADER, colour table or masks, pixels ----

Bytes dibHeader(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                std::uint32_t colours) {
    Bytes b;
    // The header's own length, which is also the sum of the eleven fields put here; adding or
    // widening a field would shift the palette or masks that callers append next.
    put<std::uint32_t>(b, 40);
    put<std::int32_t>(b, width);
    // A negative height marks rows stored top down, a positive one bottom up.
    put<std::int32_t>(b, height);
    put<std::uint16_t>(b, 1);
    put<std::uint16_t>(b, bits);
    // 0 is uncompressed, 1 is RLE8, 2 is RLE4, 3 means three channel masks follow the header, and
    // 6 means four masks, with alpha.
    put<std::uint32_t>(b, compression);
    put<std::uint32_t>(b, 0);   // image size
    // The unit is pixels per metre: 200 x 39.37 = 7874.
    put<std::int32_t>(b, 7874); // 200 dpi
    put<std::int32_t>(b, 7874);
    put<std::uint32_t>(b, colours);
    put<std::uint32_t>(b, 0);
    return b;
}

// Appends count grey entries from black to white, each as blue, green, red and a reserved zero.
// Count must be at least 2, because the step divides by count - 1. Four entries give 0, 85, 170,
// 255; sixteen rise in steps of 17.
void greyPalette(Bytes& b, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 255 / (count - 1));
        b.insert(b.end(), {v, v, v, 0});
    }
}

void dibSeeds() {
    // Nine 1-bit pixels take two bytes, and DIB rows are padded to a multiple of four. 0xA5 holds
    // the first eight pixels, and the top bit of 0x80 is the ninth.
    Bytes bw = dibHeader(9, 3, 1, 0, 2);
    greyPalette(bw, 2);
    for (int row = 0; row < 3; ++row)
        bw.insert(bw.end(), {0xA5, 0x80, 0x00, 0x00});
    writeSeed("dib", "bw-9x3.dib", bw);

    Bytes four = dibHeader(5, 2, 4, 0, 16);
    greyPalette(four, 16);
    // Five 4-bit pixels end in the middle of the third byte, so its low half is unused and a
    // fourth byte pads the row. The first row stored, indices 0 to 4, is the bottom one.
    four.insert(four.end(), {0x01, 0x23, 0x40, 0x00, 0xFE, 0xDC, 0xB0, 0x00});
    writeSeed("dib", "grey4-5x2.dib", four);

    // Height -2 gives the top-down case; each row is three index bytes and one of padding.
    Bytes grey = dibHeader(3, -2, 8, 0, 256);
    greyPalette(grey, 256);
    grey.insert(grey.end(), {0, 128, 255, 0, 10, 20, 30, 0});
    writeSeed("dib", "grey8-topdown-3x2.dib", grey);

    Bytes rle8 = dibHeader(6, 3, 8, 1, 4);
    greyPalette(rle8, 4);
    // Pairs are a count and an index: three pixels of 1, then three of 2, fill the first row. A
    // zero count is an escape: 0 0 ends a row, 0 2 2 1 moves two columns and one row on, and 0 1
    // ends the picture.
    rle8.insert(rle8.end(), {3, 1, 3, 2, 0, 0, 0, 2, 2, 1, 0, 0, 6, 3, 0, 1});
    writeSeed("dib", "rle8-6x3.dib", rle8);

    Bytes rle4 = dibHeader(6, 2, 4, 2, 16);
    greyPalette(rle4, 16);
    // The run 6 0x12 alternates its two halves: 1 2 1 2 1 2. After the row end, 0 4 announces four
    // literal pixels, packed two to a byte as 3 4 5 0, and 0 1 ends the picture.
    rle4.insert(rle4.end(), {6, 0x12, 0, 0, 0, 4, 0x34, 0x50, 0, 1});
    writeSeed("dib", "rle4-6x2.dib", rle4);

    Bytes rgb16 = dibHeader(2, 2, 16, 3, 0);
    // With compression 3 the red, green and blue masks stand where a palette would. The pixels
    // below are little-endian, so 00 F8 is 0xF800, pure red; green, blue and white follow. Two
    // 16-bit pixels fill four bytes, so no padding is needed.
    put<std::uint32_t>(rgb16, 0xF800);
    put<std::uint32_t>(rgb16, 0x07E0);
    put<std::uint32_t>(rgb16, 0x001F);
    rgb16.insert(rgb16.end(), {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF});
    writeSeed("dib", "rgb565-2x2.dib", rgb16);

    Bytes rgb24 = dibHeader(3, 2, 24, 0, 0);
    // Pixels are blue, green, red. Three of them take nine bytes, so each row ends in three zero
    // bytes of padding.
    rgb24.insert(rgb24.end(),
                 {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 9, 9, 9, 99, 99, 99, 199, 199, 199, 0, 0, 0});
    writeSeed("dib", "bgr24-3x2.dib", rgb24);

    Bytes argb = dibHeader(2, 1, 32, 6, 0);
    // Red, green, blue and alpha masks, in that order. They put blue in the lowest byte, so the
    // first pixel below is blue 1, green 2, red 3, alpha 128, and the second is opaque.
    put<std::uint32_t>(argb, 0x00FF0000);
    put<std::uint32_t>(argb, 0x0000FF00);
    put<std::uint32_t>(argb, 0x000000FF);
    put<std::uint32_t>(argb, 0xFF000000);
    argb.insert(argb.end(), {1, 2, 3, 128, 4, 5, 6, 255});
    writeSeed("dib", "bgra32-alpha-masks-2x1.dib", argb);
}

// ---- images through VLImgFmt ----

VLImage pattern(std::uint32_t type, std::uint32_t width, std::uint32_t height) {
    // Answers a new image that the caller must destroy, or null when it cannot be created.
    VLImage image = nullptr;
    if (VLBase_CreateImage(width, height, type, VLBASE_IMGORIGIN_TOP, &image) != VL_OK) return nullptr;
    VLImageInfo info{};
    std::uint8_t* pixels = nullptr;
    VLBase_GetImageInfo(image, &info);
    VLBase_GetImageData(image, &pixels);
    // Fills raw bytes, row padding included, so one loop serves all pixel types. The second term
    // adds 11 per row so that rows differ, and the cast keeps the low eight bits: byte 7 of a long
    // first row is 259, stored as 3.
    for (std::uint32_t i = 0; i < info.widthStep * info.height; ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 37 + i / info.widthStep * 11);
    VLBase_SetImageDpi(image, 100, 100);
    return image;
}

// The stream buffer iterators copy raw bytes without skipping white space. A file that cannot be
// opened gives an empty result, not an error.
Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void imageSeeds(const std::string& scratch) {
    // One file to write; tiffCompression is set for the TIFF rows and 0 for the others.
    struct Single {
        const char* name;
        std::uint32_t fileType;
        std::uint32_t pixelType;
        std::uint32_t tiffCompression;
    };
    const Single singles[] = {
        {"colour.jpg", VLIMGFMT_TYPE_JPEG, VLBASE_IMGTYPE_BGR, 0},
        {"grey.jpg", VLIMGFMT_TYPE_JPEG, VLBASE_IMGTYPE_GRAY, 0},
        {"colour.bmp", VLIMGFMT_TYPE_BMP, VLBASE_IMGTYPE_BGR, 0},
        {"bw.bmp", VLIMGFMT_TYPE_BMP, VLBASE_IMGTYPE_BINARY, 0},
        {"alpha.png", VLIMGFMT_TYPE_PNG, VLBASE_IMGTYPE_RGBA, 0},
        {"bw.png", VLIMGFMT_TYPE_PNG, VLBASE_IMGTYPE_BINARY, 0},
        {"grey.png", VLIMGFMT_TYPE_PNG, VLBASE_IMGTYPE_GRAY, 0},
        {"bw-g4.tif", VLIMGFMT_TYPE_TIFF, VLBASE_IMGTYPE_BINARY, VLIMGFMT_TIFF_CCITT_G4},
        {"colour-lzw.tif", VLIMGFMT_TYPE_TIFF, VLBASE_IMGTYPE_BGR, VLIMGFMT_TIFF_LZW},
        {"grey-jpeg.tif", VLIMGFMT_TYPE_TIFF, VLBASE_IMGTYPE_GRAY, VLIMGFMT_TIFF_JPEG},
        {"colour-plain.tif", VLIMGFMT_TYPE_TIFF, VLBASE_IMGTYPE_RGB, VLIMGFMT_TIFF_NONE},
        {"grey.gif", VLIMGFMT_TYPE_GIF, VLBASE_IMGTYPE_GRAY, 0},
        {"colour.pdf", VLIMGFMT_TYPE_PDF, VLBASE_IMGTYPE_BGR, 0},
        {"bw.pdf", VLIMGFMT_TYPE_PDF, VLBASE_IMGTYPE_BINARY, 0},
        {"grey.ofd", VLIMGFMT_TYPE_OFD, VLBASE_IMGTYPE_GRAY, 0},
        {"colour.ppm", VLIMGFMT_TYPE_PPM, VLBASE_IMGTYPE_BGR, 0},
        {"grey.pgm", VLIMGFMT_TYPE_PGM, VLBASE_IMGTYPE_GRAY, 0},
        {"bw.pbm", VLIMGFMT_TYPE_PBM, VLBASE_IMGTYPE_BINARY, 0},
    };
    // A format that cannot be saved is reported and passed over, so the remaining seeds are still
    // written.
    for (const Single& s : singles) {
        VLImage image = pattern(s.pixelType, 11, 7);
        const VLImgFmtSaveInfo info{60, s.tiffCompression, 60};
        const std::string path = scratch + "/" + s.name;
        if (VLImgFmt_SaveImage(image, s.fileType, &info, path.c_str()) == VL_OK)
            writeSeed("image_readers", s.name, fileBytes(path));
        else
            std::fprintf(stderr, "make_seeds: %s not written\n", s.name);
        VLBase_DestroyImage(image);
    }
    // Files of several pages, one pixel type a page.
    for (const char* name : {"three-pages.tif", "three-pages.pdf", "three-frames.gif", "two-pages.ofd"}) {
        const std::string path = scratch + "/" + name;
        VLImgFmtWriter writer = nullptr;
        if (VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer) != VL_OK) continue;
        const std::uint32_t types[] = {VLBASE_IMGTYPE_BINARY, VLBASE_IMGTYPE_GRAY, VLBASE_IMGTYPE_BGR};
        // The page count comes from the file name: "two" gives 2, any other name 3. A longer file
        // would also need more entries in types.
        const int pages = std::strstr(name, "two") ? 2 : 3;
        for (int page = 0; page < pages; ++page) {
            // Size changes with the type: 9 x 5, 10 x 6, then 11 x 7, so a reader cannot reuse the
            // first page's measurements.
            VLImage image = pattern(types[page], 9 + page, 5 + page);
            VLImgFmt_SaveImageToWriter(writer, image, nullptr);
            VLBase_DestroyImage(image);
        }
        // The file is read back after a successful close, when the writer has finished with it.
        if (VLImgFmt_CloseImageWriter(writer) == VL_OK) writeSeed("image_readers", name, fileBytes(path));
    }
}

// ---- ini profiles through VLBase ----

void iniSeeds(const std::string& scratch) {
    const std::string path = scratch + "/profile.ini";
    // The setters below edit an existing profile, so keys left by an interrupted run would
    // otherwise end up in the seed.
    std::remove(path.c_str());
    VLBase_SetProfileString(path.c_str(), "General", "Language", "zh_CN");
    VLBase_SetProfileInt(path.c_str(), "General", "Count", -12);
    VLBase_SetProfileString(path.c_str(), "Scan Scheme 1", "Path", "/home/user/Documents/scan");
    // An empty value, and below it an empty section name with a value that itself holds an equals
    // sign, are the edge cases of this profile.
    VLBase_SetProfileString(path.c_str(), "Scan Scheme 1", "Empty", "");
    VLBase_SetProfileString(path.c_str(), "", "NoSection", "x=y");
    writeSeed("ini_profile", "written.ini", fileBytes(path));
    // Line feeds alone, a key given twice, blanks around a key and its value, and section [a]
    // opened a second time.
    writeText("ini_profile", "hand-lf.ini", "; comment\n[a]\nk=1\nk=2\n[b]\n  spaced = value \n[a]\nk=3\n");
    // A key before any section, a line without an equals sign, an empty section name and an empty
    // key.
    writeText("ini_profile", "no-section.ini", "key=value\r\nother\r\n[]\r\n=empty key\r\n");
}

// ---- the scanning application's config.ini through its own writers ----

void scanappConfigSeeds(const std::string& scratch) {
    // The configuration folder follows XDG_DATA_HOME.
    ::setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    // Asked for after the variable is set, so that the removal and the setters below work in the
    // scratch folder and not on the user's own configuration.
    const std::string path = configFilePath();
    std::remove(path.c_str());
    setCfgString("login", "password", scramblePassword(QStringLiteral("Scan-2024")));
    setCfgString("save", "cachePath", QStringLiteral("/home/user/Documents/VorlaScan2/Cache/"));
    setCfgBool("save", "autoSave", true);
    writeSaveParams(SaveParams{90, 2, 2, 75});
    // Starting from the defaults gives the fields not assigned here a defined value.
    AquireIntoScheme office = defaultAquireIntoScheme();
    office.aquireIntoPath = QStringLiteral("/home/user/Documents/office/");
    office.namePrefix = QStringLiteral("invoice");
    office.subFolderByTime = true;
    office.startIndex = 42;
    office.digitIndex = 4;
    office.format = 6;
    office.multiFile = true;
    office.multiCustom = true;
    office.multiPages = 10;
    AquireIntoScheme receipts = defaultAquireIntoScheme();
    // Chinese text in the path, the prefix and, below, the scheme name brings multi-byte
    // characters into both values and a section name; the name also holds a space.
    receipts.aquireIntoPath = QStringLiteral("/home/user/Documents/收据/");
    receipts.namePrefix = QStringLiteral("小票");
    receipts.evenOdd = 1;
    receipts.subFolderByColor = true;
    for (const auto& [name, scheme] :
         {std::pair{QStringLiteral("office"), office}, std::pair{QStringLiteral("收据 2"), receipts}}) {
        // Each scheme is entered in the list of names and also written under its own name; the
        // current scheme is chosen after both exist.
        appendSchemeName(name);
        writeAquireIntoScheme(name, scheme);
    }
    setCurrentSchemeName(QStringLiteral("office"));
    writeSeed("scanapp_config", "written.ini", fileBytes(path));
    // By hand: line feeds alone, values outside the dialog's boxes, a list with an empty entry, the
    // default scheme named in Chinese, a password of padding alone.
    writeText("scanapp_config", "hand-lf.ini",
              "[login]\npassword=++++\n[save]\ncachePath=\n[saveParam]\njpegQuality=-3\ntiffCompBW=7\n"
              "[aquire]\ncfgNameList=a,,b\ncurrentKeyName=默认配置方案\n"
              "[a]\nformat=99\ndigit=7\nstartIndex=-5\nmultiPages=5000\nmultiFile=1\n");
    // Schemes named as the program's own sections, twice listed, and a current scheme not listed.
    writeText("scanapp_config", "own-sections.ini",
              "[aquire]\r\ncfgNameList=save,login,x y,x y\r\ncurrentKeyName=gone\r\n[save]\r\n"
              "cachePath=/tmp/Cache\r\nformat=11\r\nmultiFile=1\r\n[x y]\r\naquireIntoPath=/a\r\n"
              "[x y]\r\naquireIntoPath=/b\r\n");
}

// ---- Base64 ----

void base64Seeds() {
    // Twenty characters, five whole groups of four, the last filled up with two equals signs.
    writeText("base64", "full-groups.txt", "SGVsbG8gc2Nhbm5lcg==");
    // Six characters without the fill: one whole group and two left over, enough for four bytes.
    writeText("base64", "no-fill.txt", "AAEC/w");
    // Each of the 64 letters of the alphabet once, which makes sixteen whole groups, or 48 bytes.
    writeText("base64", "all-letters.txt",
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    // Bytes outside the alphabet, zero among them, followed by a fill sign and a line feed.
    writeSeed("base64", "binary.bin", Bytes{0, 1, 2, 0xFF, 0xFE, '=', '\n'});
}

// ---- configurations and server answers ----

void jsonSeeds() {
    // The folder comes from the build. These seeds are copies of the profiles in the source tree,
    // so a rerun carries changes made there into the corpus.
    const std::string source = VL_SOURCE_DIR;
    for (const char* profile : {"minimal", "full", "no-features", "no-indicators"})
        writeSeed("sane_config", std::string(profile) + ".json",
                  fileBytes(source + "/data/scanners/" + profile + ".json"));
    // Across these answers data is an object, an array, a plain false, or absent, so each shape is
    // covered.
    writeText("version_answers", "switches.json",
              R"({"code":1,"data":{"collapse_switch":1,"report_switch":1,"device_info_switch":1}})");
    // The size is a string in the first entry and a number in the second, which also lacks the
    // other fields.
    writeText(
        "version_answers", "version-list.json",
        R"({"code":1,"data":[{"v":"2.1.0.3","desc":"fixes","bug":"none","full":"http://127.0.0.1/p.deb",)"
        R"("size":"1234","md5":"0123456789abcdef0123456789abcdef"},{"v":"2.0","size":5}]})");
    writeText("version_answers", "black-list.json", R"({"code":1,"data":false})");
    writeText("version_answers", "refused.json", R"({"code":0,"msg":"no"})");
    writeText("version_answers", "upload.json", R"({"code":1,"data":{"url":"http://127.0.0.1/crash/1"}})");
}

// ---- the simulated scanner's BMP files and sample pages ----

void rasterSeeds() {
    // One page in each depth. At 40 pixels a 1-bit row is five bytes, padded to eight in a BMP,
    // while the 8-bit and 24-bit rows, 40 and 120 bytes, need no padding.
    for (int bits : {1, 8, 24}) {
        const std::vector<std::uint8_t> bmp =
            vlsane::encodeBmp(vlsane::generatePage(40, 30, bits, 150, 3, 1));
        writeSeed("sane_rasters", "page-" + std::to_string(bits) + "bit.bmp", bmp);
    }
    // Binary PBM, PGM and PPM of 5 x 2 pixels (8-bit samples; a PBM row is one byte).
    writeSeed("sane_rasters", "bw-5x2.pbm", Bytes{'P', '4', '\n', '5', ' ', '2', '\n', 0xA8, 0x50});
    // Ten samples follow this header, one a pixel; the largest is 9 x 25 = 225, within the stated
    // maximum of 255.
    Bytes grey{'P', '5', '\n', '5', ' ', '2', '\n', '2', '5', '5', '\n'};
    for (int i = 0; i < 10; ++i)
        grey.push_back(static_cast<std::uint8_t>(i * 25));
    writeSeed("sane_rasters", "grey-5x2.pgm", grey);
    // Spaces separate the header fields here where the grey page has line feeds, as the format
    // allows both. 5 x 2 pixels of three samples make 30 bytes, up to 29 x 8 = 232.
    Bytes colour{'P', '6', ' ', '5', ' ', '2', ' ', '2', '5', '5', '\n'};
    for (int i = 0; i < 30; ++i)
        colour.push_back(static_cast<std::uint8_t>(i * 8));
    writeSeed("sane_rasters", "colour-5x2.ppm", colour);
}

// ---- TWAIN containers: byte 0 the kind (0 Array, 1 Enumeration, 2 OneValue, 3 Range) ----

void containerSeeds() {
    // Starts a container with three bytes, the kind and then the 16-bit item type, with no padding
    // between them, so what follows is unaligned.
    auto header = [](std::uint8_t kind, std::uint16_t itemType) {
        Bytes b{kind};
        put<std::uint16_t>(b, itemType);
        return b;
    };
    Bytes one = header(2, 0x0004); // UInt16 1
    // A OneValue item takes 32 bits even when its type is 16 bits wide.
    put<std::uint32_t>(one, 1);
    writeSeed("twain_containers", "onevalue-uint16.bin", one);

    Bytes fix = header(2, 0x0007); // Fix32 200.0
    // A Fix32 is a 16-bit whole part followed by a 16-bit fraction, so in little-endian order a
    // plain 200 reads as whole 200, fraction 0.
    put<std::uint32_t>(fix, 200);
    writeSeed("twain_containers", "onevalue-fix32.bin", fix);

    Bytes text = header(2, 0x000C); // Str255
    const char name[] = "admin";
    // sizeof counts the closing zero, so six bytes are copied.
    text.insert(text.end(), name, name + sizeof name);
    // Kind, item type and the full 256 bytes of a Str255, zero-filled after the text: 259 bytes in
    // all.
    text.resize(1 + 2 + 256, 0);
    writeSeed("twain_containers", "onevalue-str255.bin", text);

    Bytes enumeration = header(1, 0x0004);
    put<std::uint32_t>(enumeration, 3); // items
    // Current and default are indexes into the list, not values. The items follow at their own
    // width, two bytes each, so the container has 3 + 12 + 6 = 21 bytes.
    put<std::uint32_t>(enumeration, 1); // current
    put<std::uint32_t>(enumeration, 0); // default
    for (std::uint16_t item : {0, 1, 2})
        put<std::uint16_t>(enumeration, item);
    writeSeed("twain_containers", "enumeration-uint16.bin", enumeration);

    Bytes range = header(3, 0x0007);
    // In TWAIN's order: minimum 50, maximum 600, step 1, default 200, current 300, each a Fix32
    // with a zero fraction.
    for (std::uint32_t value : {50u, 600u, 1u, 200u, 300u})
        put<std::uint32_t>(range, value);
    writeSeed("twain_containers", "range-fix32.bin", range);

    Bytes array = header(0, 0x0004);
    // The item count comes first and must match the number of items put after it.
    put<std::uint32_t>(array, 2);
    put<std::uint16_t>(array, 0x1101);
    put<std::uint16_t>(array, 0x1102);
    writeSeed("twain_containers", "array-uint16.bin", array);

    Bytes frame = header(2, 0x0008);
    for (std::uint32_t value : {0u, 0u, 8u << 16, 11u << 16})
        put<std::uint32_t>(frame, value);
    writeSeed("twain_containers", "onevalue-frame.bin", frame);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Set before any seed function runs, as they all write below it.
    g_root = argv[1];
    // The libraries' writers need real paths, so their files go here first and are then copied
    // into the corpus. The folder lies inside the corpus root and is removed at the end, so it
    // does not remain as if it were a target.
    const std::string scratch = g_root + "/.scratch";
    std::filesystem::create_directories(scratch);
    dibSeeds();
    imageSeeds(scratch);
    iniSeeds(scratch);
    scanappConfigSeeds(scratch);
    base64Seeds();
    jsonSeeds();
    containerSeeds();
    rasterSeeds();
    std::filesystem::remove_all(scratch);
    return 0;
}
