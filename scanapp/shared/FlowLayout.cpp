/*
 * Places items from left to right and starts a further line when the width runs out. One routine,
 * arrange, both measures for heightForWidth and places for setGeometry, so the height announced
 * for a width matches the height later used. minimumSize and sizeHint walk the same item list on
 * their own. The layout owns its items; adding or taking one invalidates what Qt has cached about
 * the layout.
 */
#include "FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace {

bool isSpacer(QLayoutItem* item) {
    return item->spacerItem() != nullptr;
}

} // namespace

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout() {
    // takeAt answers null once the list is empty, which ends the loop; an item leaves the list
    // before it is deleted.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

void FlowLayout::addLayout(QLayout* layout) {
    // Makes the nested layout a child, which hands its widgets to this layout's parent widget;
    // addItem alone would just list it.
    addChildLayout(layout);
    addItem(layout);
}

int FlowLayout::count() const {
    return items_.size();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return items_.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

int FlowLayout::spacingOrDefault() const {
    const int own = spacing();
    // Negative means no spacing is set or known; arrange and sizeHint then agree on 6 pixels.
    return own >= 0 ? own : 6;
}

QSize FlowLayout::minimumSize() const {
    // The widest item alone on a line.
    QSize size;
    for (QLayoutItem* item : items_)
        if (!isSpacer(item) && !item->isEmpty())
            size = size.expandedTo(item->sizeHint().expandedTo(item->minimumSize()));
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Everything on one line, spacers at their own widths.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : items_) {
        // Hidden items take no room. A spacer item reports itself empty too, hence the spacer test
        // first.
        if (!isSpacer(item) && item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        if (!isSpacer(item)) ++shown;
    }
    if (shown > 1) width += (shown - 1) * spacingOrDefault();
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = spacingOrDefault();
    // At least one pixel, so the width cap below stays positive in an area narrower than its
    // margins.
    const int room = std::max(area.width(), 1);

    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    // As in a plain row, spacing lies only between items that are not spacers.
    QList<Placed> line;
    int lineWidth = 0;
    int lineItems = 0;
    int top = area.top();
    int usedHeight = 0;

    auto finishLine = [&] {
        // Trailing spacers take nothing; the room left goes to the spacers within the line.
        while (!line.isEmpty() && isSpacer(line.last().item))
            line.removeLast();
        if (line.isEmpty()) return;
        int height = 0;
        int spacers = 0;
        for (const Placed& placed : line) {
            height = std::max(height, placed.size.height());
            if (isSpacer(placed.item)) ++spacers;
        }
        if (apply) {
            int extra = std::max(room - lineWidth, 0);
            int x = area.left();
            bool first = true;
            for (const Placed& placed : line) {
                int width = placed.size.width();
                if (isSpacer(placed.item)) {
                    // Dividing what is left by the spacers left loses no pixel to rounding: 10
                    // pixels over three spacers give 3, 3 and 4.
                    const int share = extra / spacers;
                    width += share;
                    extra -= share;
                    --spacers;
                } else {
                    if (!first) x += gap;
                    first = false;
                }
                const int y = top + (height - placed.size.height()) / 2;
                placed.item->setGeometry(QRect(x, y, width, placed.size.height()));
                x += width;
            }
        }
        // The gap added after the line is taken off again for the total: lines of 20 and 30 with
        // gap 6 use 56.
        top += height + gap;
        usedHeight = top - gap - area.top();
        line.clear();
        lineWidth = 0;
        lineItems = 0;
    };

    for (QLayoutItem* item : items_) {
        const bool spacer = isSpacer(item);
        if (!spacer && item->isEmpty()) continue;
        if (spacer && line.isEmpty()) continue;
        // A spacer keeps no width of its own: it only takes what its line leaves over.
        QSize size = spacer ? QSize(0, 0) : item->sizeHint().expandedTo(item->minimumSize());
        size.setWidth(std::min(size.width(), room));
        const int added = spacer ? 0 : (lineItems > 0 ? gap : 0) + size.width();
        // With room 200 and gap 6, widths 90 and 90 reach 186; a further 30 would make 222 and
        // wraps. The test on lineItems keeps an item from wrapping off a line that holds no other
        // item.
        if (!spacer && lineItems > 0 && lineWidth + added > room) {
            // Items a spacer pushed to the right end stay at the right end on the line they wrap to.
            const bool pushed = isSpacer(line.last().item);
            // Copied before finishLine, which drops trailing spacers and empties the line.
            const Placed pusher = line.last();
            finishLine();
            if (pushed) line.append(pusher);
            lineWidth = size.width();
        } else {
            lineWidth += added;
        }
        if (!spacer) ++lineItems;
        line.append({item, size});
    }
    finishLine();
    const QMargins margins = contentsMargins();
    return usedHeight + margins.top() + margins.bottom();
}
