#pragma once

// Where the pages of a scan from the insertion dialog go: the ids of the dialog's radio buttons, as
// stored in the configuration.
enum InsertPosition {
    kInsertBeforeFirst = 0,
    kInsertBeforeCurrent = 1,
    kInsertAfterCurrent = 2,
    kInsertAfterLast = 3
};
