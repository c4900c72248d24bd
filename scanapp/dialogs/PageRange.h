// The pages an export takes: the selected ones, all, or those typed as a range text ("1,3,6", "3-6").
#pragma once

#include <QString>

#include <vector>

enum class PageRangeKind { Chosen = 0, All = 1, Nominated = 2 };

// Whether every ","-separated part of the text is a page number a or a range a-b with
// 1 <= a <= b <= itemCount. An empty text, an empty part, a leading, trailing or second "-" are invalid.
bool isNominatedPagesValid(const QString& text, int itemCount);

// Zero-based item indexes, ascending without duplicates. A nominated text that is empty or invalid
// gives the selected items.
std::vector<int> buildPageList(PageRangeKind kind, const QString& text, int itemCount,
                               const std::vector<int>& selectedItems);
