#include "ui/widgets/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int h_spacing, int v_spacing)
    : QLayout(parent), h_spacing_(h_spacing), v_spacing_(v_spacing)
{
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    items_.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::spacing_for(int own, QStyle::PixelMetric metric) const
{
    if (own >= 0)
        return own;
    if (const int common = spacing(); common >= 0)
        return common;
    const QWidget *parent = parentWidget();
    return parent ? parent->style()->pixelMetric(metric, nullptr, parent) : 6;
}

int FlowLayout::horizontal_spacing() const
{
    return spacing_for(h_spacing_, QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::vertical_spacing() const
{
    return spacing_for(v_spacing_, QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        if (width > 0)
            width += horizontal_spacing();
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int h_gap = horizontal_spacing();
    const int v_gap = vertical_spacing();

    int y = area.y();
    int line_start = 0;
    int used_height = 0;
    while (line_start < items_.size()) {
        // Which items make this line, and how high it is.
        int line_end = line_start;
        int width = 0;
        int line_height = 0;
        for (; line_end < items_.size(); ++line_end) {
            const QLayoutItem *item = items_.at(line_end);
            if (item->isEmpty())
                continue;
            const int item_width = item->sizeHint().width();
            const int needed = width == 0 ? item_width : width + h_gap + item_width;
            if (width > 0 && needed > area.width())
                break;
            width = needed;
            line_height = std::max(line_height, item->sizeHint().height());
        }
        if (apply) {
            int x = area.x();
            for (int i = line_start; i < line_end; ++i) {
                QLayoutItem *item = items_.at(i);
                if (item->isEmpty())
                    continue;
                const QSize hint = item->sizeHint();
                const int w = std::min(hint.width(), area.width());
                item->setGeometry(QRect(x, y + (line_height - hint.height()) / 2, w, hint.height()));
                x += w + h_gap;
            }
        }
        used_height = y + line_height - area.y();
        y += line_height + v_gap;
        line_start = line_end;
    }
    return used_height + m.top() + m.bottom();
}
