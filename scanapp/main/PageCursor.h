// Which page the main window shows: the list index of the current file, its path and page count, the
// page shown, whether the shown page was changed, and the name the cache pages were last saved under.
// Widget-free; the window forwards its page commands here and shows what the cursor then names.
#pragma once

#include "UiState.h"

#include <QString>

class PageCursor {
public:
    int index() const { return index_; }
    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    const QString& filePath() const { return filePath_; }
    bool isModified() const { return modified_; }
    const QString& saveAsPath() const { return saveAsPath_; }

    // No current file.
    void clear();
    // The current file is the list's item `index` (the file may stay the same when items move).
    void setIndex(int index) { index_ = index; }
    // Another file is current: shown from its first page, unchanged.
    void openFile(const QString& path, int pageCount);
    // The shown file was saved under another name (and stays the current item).
    void renameFile(const QString& path) { filePath_ = path; }
    void setModified(bool modified) { modified_ = modified; }
    void setSaveAsPath(const QString& path) { saveAsPath_ = path; }

    // The page steps of a file with pages; each answers whether the shown page changed (then the
    // window shows the page, unchanged).
    bool firstPage();
    bool previousPage();
    bool nextPage();
    bool lastPage();
    // The page box: page `number` counted from 1.
    bool goToPage(int number);

    // The file steps through a list of count items: the index to make current, or -1 when the step
    // goes nowhere (no items, or already there). Without a current file, previous and next start at
    // the first item.
    enum class FileStep { First, Previous, Next, Last };
    int fileStep(FileStep step, int count) const;

    // A single-page file is current whose shown image was changed: what saving writes back.
    bool editedSinglePage(bool imageShown) const;
    // The cursor's part of the window's state for the enabling rules.
    void fill(UiInputs* in) const;

private:
    QString filePath_;
    int index_ = -1;
    int pageCount_ = 0;
    int page_ = -1;
    bool modified_ = false;
    QString saveAsPath_;
};
