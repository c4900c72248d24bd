// Writes the scanning application's help manual, a small PDF that "Help" opens from the program folder.
// Usage: write_manual <output.pdf>
#include <hpdf.h>

#include <cstdio>

namespace {

// Called by libharu when one of its calls fails. It prints and returns, so main() carries on and
// takes its exit code from the final save.
void onError(HPDF_STATUS error, HPDF_STATUS detail, void*) {
    std::fprintf(stderr, "libharu error 0x%04X (%u)\n", static_cast<unsigned>(error),
                 static_cast<unsigned>(detail));
}

struct Section {
    const char* title;
    // A null ends the list early. All six places may hold text, since the printing loop is bounded
    // by the array as well; places left out of an initializer are null.
    const char* lines[6];
};

const Section kSections[] = {
    {"Scanning",
     {"Scan > Select device source... chooses the scanner; the status bar says which one is open.",
      "Scan > Scan scans every page in the feeder into the page list; Scan single page scans one.",
      "Scan > Scan to... writes named files into a folder by a scheme (numbering, sub-folders,",
      "multi-page files, text recognition); the tool bar's scheme box chooses the scheme.", nullptr}},
    {"Pages",
     {"Scanned pages wait in the cache folder, marked with * in the page list, until they are saved.",
      "File > Open... and Insert local file... add image files; drag files onto the list to insert them.",
      "Page moves between files and between the pages of a multi-page file.", nullptr}},
    {"Saving",
     {"File > Save writes the shown page; a scanned page is saved under a name you choose.",
      "File > Save as... writes a copy; File > Export... writes the selected pages.",
      "With File > Auto save, edited pages are saved when you switch to another page.", nullptr}},
    {"Help and information",
     {"Information > About... shows the scanner's driver version and its maker.",
      "User > Login... signs the administrator in for the logs and the cache settings.", nullptr}},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_manual <output.pdf>\n");
        return 2;
    }
    HPDF_Doc pdf = HPDF_New(onError, nullptr);
    if (!pdf) return 1;
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    // Both are standard PDF fonts, so no font file is loaded.
    HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", nullptr);
    HPDF_Font plain = HPDF_GetFont(pdf, "Helvetica", nullptr);
    // PDF coordinates grow upwards from the bottom edge, so y starts 72 points below the top and
    // is lowered after each line. The height is read after the page size is set, as it depends on
    // it.
    float y = HPDF_Page_GetHeight(page) - 72;
    // Text can be placed only between BeginText and EndText.
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, bold, 20);
    HPDF_Page_TextOut(page, 56, y, "VORLASCAN scanning software - user manual");
    y -= 36;
    // A section takes 20 points for its title, 15 for each line and 12 as a gap: four lines make
    // 92. Everything goes on one page; the present sections end about 426 points above its bottom
    // edge, which is the room left for more.
    for (const Section& section : kSections) {
        HPDF_Page_SetFontAndSize(page, bold, 13);
        HPDF_Page_TextOut(page, 56, y, section.title);
        y -= 20;
        HPDF_Page_SetFontAndSize(page, plain, 10);
        for (const char* line : section.lines) {
            if (!line) break;
            HPDF_Page_TextOut(page, 56, y, line);
            y -= 15;
        }
        y -= 12;
    }
    HPDF_Page_EndText(page);
    // The status is kept because the document is freed before the exit code is worked out.
    const HPDF_STATUS saved = HPDF_SaveToFile(pdf, argv[1]);
    HPDF_Free(pdf);
    return saved == HPDF_OK ? 0 : 1;
}
