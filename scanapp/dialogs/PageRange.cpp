/*
 * Turns a typed range text, or the other two page choices, into a sorted list of zero-based
 * indexes. The validity check and the list builder share one parser, so a text that passes the
 * check is exactly one the builder will use. Page numbers are one-based until parseNominated
 * stores them.
 */
#include "PageRange.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

struct PagePart {
    int first;
    int last;
};

// One part, "a" or "a-b", checked against the item count; nothing when it is not valid.
std::optional<PagePart> parsePart(const QString& part, int itemCount) {
    QString first;
    QString last;
    bool afterDash = false;
    for (int i = 0; i < part.size(); ++i) {
        const QChar c = part.at(i);
        if (c == QLatin1Char('-')) {
            // A dash needs a digit side before it and may occur once, so "-3" and "1-2-3" both
            // fail.
            if (i == 0 || afterDash) return std::nullopt;
            afterDash = true;
        } else if (afterDash) {
            last += c;
        } else {
            first += c;
        }
    }
    if (first.isEmpty() || (afterDash && last.isEmpty())) return std::nullopt;
    const int a = first.toInt(); // a text that is no number reads as 0, which is out of range
    const int b = afterDash ? last.toInt() : a;
    // With five items "3-6" is refused whole, not cut down to 3-5.
    if (a < 1 || a > itemCount || b < 1 || b > itemCount || a > b) return std::nullopt;
    return PagePart{a, b};
}

std::optional<std::vector<int>> parseNominated(const QString& text, int itemCount) {
    if (text.isEmpty()) return std::nullopt;
    std::vector<int> pages;
    // Empty parts are kept so that "1,,3" or a final comma reaches parsePart and fails there.
    for (const QString& part : text.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        const std::optional<PagePart> range = parsePart(part, itemCount);
        // One bad part discards the pages gathered so far; there is no partial result.
        if (!range) return std::nullopt;
        for (int page = range->first; page <= range->last; ++page)
            pages.push_back(page - 1);
    }
    return pages;
}

} // namespace

bool isNominatedPagesValid(const QString& text, int itemCount) {
    return parseNominated(text, itemCount).has_value();
}

std::vector<int> buildPageList(PageRangeKind kind, const QString& text, int itemCount,
                               const std::vector<int>& selectedItems) {
    std::vector<int> pages;
    if (kind == PageRangeKind::All) {
        for (int i = 0; i < itemCount; ++i)
            pages.push_back(i);
    } else if (kind == PageRangeKind::Nominated) {
        pages = parseNominated(text, itemCount).value_or(selectedItems);
    } else {
        pages = selectedItems;
    }
    // unique drops only neighbouring duplicates, so the sort must come first: "2-4,3" gives 1, 2,
    // 3, 2 and ends as 1, 2, 3.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}
