#include "ui/widgets/shaped_label.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <memory>
#include <utility>

namespace {

// Past this many texts the caches start again: a board shows a few hundred.
constexpr int kMaxKept = 4096;

QString font_key(const QString &text, const QFont &font)
{
    return text + QChar(0) + font.key();
}

using Sizes = std::pair<QSize, QSize>;

// The text laid out on one line at the origin, as QPainter::drawText lays it
// out for a label; the glyphs stay with the layout.
QHash<QString, std::shared_ptr<QTextLayout>> &layouts()
{
    static QHash<QString, std::shared_ptr<QTextLayout>> kept;
    return kept;
}

// The layouts hold fonts and their engines: they go with the application,
// before it takes the font database down, not at the process's exit.
bool drop_registered = false;

void drop_layouts()
{
    layouts().clear();
    drop_registered = false;
}

const QTextLayout &kept_layout(const QString &text, const QFont &font)
{
    QHash<QString, std::shared_ptr<QTextLayout>> &kept = layouts();
    const QString key = font_key(text, font);
    if (const auto it = kept.constFind(key); it != kept.constEnd())
        return **it;
    if (kept.size() >= kMaxKept)
        kept.clear();
    if (!drop_registered) {
        qAddPostRoutine(drop_layouts);
        drop_registered = true;
    }
    auto layout = std::make_shared<QTextLayout>(text, font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return **kept.insert(key, std::move(layout));
}

} // namespace

ShapedLabel::ShapedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

bool ShapedLabel::plain_line() const
{
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    return textFormat() == Qt::PlainText && !wordWrap() && !text().contains(QLatin1Char('\n'))
           && pixmap().isNull() && movie() == nullptr && picture().isNull()
           && !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
           && buddy() == nullptr && isEnabled()
           && layoutDirection() == Qt::LeftToRight && !text().isRightToLeft()
           && !text().contains(QLatin1Char('\t')) && !(align & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify))
           && !text().isEmpty();
}

QSize ShapedLabel::sizeHint() const
{
    return measured().first;
}

QSize ShapedLabel::minimumSizeHint() const
{
    return measured().second;
}

std::pair<QSize, QSize> ShapedLabel::measured() const
{
    // QLabel measures through a new layout of its text; cards are made anew
    // on each rebuild with the same texts, so the sizes are kept per process.
    static QHash<QString, Sizes> sizes;
    const QMargins m = contentsMargins();
    const QString key = font_key(text(), font())
                        + QStringLiteral("|%1,%2,%3,%4|%5|%6|%7|%8|%9")
                              .arg(m.left())
                              .arg(m.top())
                              .arg(m.right())
                              .arg(m.bottom())
                              .arg(margin())
                              .arg(indent())
                              .arg(frameWidth())
                              .arg(int(alignment()))
                              .arg(wordWrap() ? 1 : 0);
    if (const auto it = sizes.constFind(key); it != sizes.constEnd())
        return *it;
    if (sizes.size() >= kMaxKept)
        sizes.clear();
    return *sizes.insert(key, Sizes{QLabel::sizeHint(), QLabel::minimumSizeHint()});
}

void ShapedLabel::paintEvent(QPaintEvent *event)
{
    if (!plain_line()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);

    // The room QLabel gives its text: the contents less the margin and the
    // indent (by default half an "x" when the label has a frame).
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int indent_px = indent();
    if (indent_px < 0 && frameWidth() != 0)
        indent_px = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (indent_px > 0) {
        room.setLeft(room.left() + indent_px);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indent_px);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent_px);
    }

    const QTextLayout &layout = kept_layout(text(), font());
    if (layout.lineCount() == 0)
        return;
    const QTextLine line = layout.lineAt(0);
    // Placed as QPainter::drawText(rect, flags, text) places one line.
    const qreal height = line.ascent() + line.descent();
    qreal y_offset = 0;
    if (align & Qt::AlignBottom)
        y_offset = room.height() - height;
    else if (align & Qt::AlignVCenter)
        y_offset = (room.height() - height) / 2;
    const QRectF bounds(room.x(), room.y() + y_offset, line.naturalTextWidth(), height);
    if (!QRectF(room).contains(bounds))
        painter.setClipRect(room, Qt::IntersectClip);

    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    layout.draw(&painter, QPointF(room.x(), room.y() + y_offset));
}
