#include "ui/widgets/wrapped_label.h"

#include <QStringBuilder>

namespace {

// A height query asks this many widths at most between two changes (a
// window dragged wider); past it the kept heights start again.
constexpr int kMaxHeights = 64;

} // namespace

void WrappedLabel::check_state() const
{
    // Everything QLabel's measuring reads. The palette only colours.
    const QMargins m = contentsMargins();
    const QSizePolicy policy = sizePolicy();
    const QSize low = minimumSize();
    const QSize high = maximumSize();
    const QString state = text() % QChar(0) % font().key() % QChar(0)
                          % QString::asprintf("%d,%d,%d,%d|%d,%d,%d|%d,%d,%d,%d|%d,%d,%d,%d|%d,%d,%d,%d,%d|%d,%d|%lld",
                                              int(textFormat()), int(alignment()), wordWrap() ? 1 : 0, margin(),
                                              indent(), frameWidth(), int(textInteractionFlags()), m.left(), m.top(),
                                              m.right(), m.bottom(), low.width(), low.height(), high.width(),
                                              high.height(), int(policy.horizontalPolicy()),
                                              int(policy.verticalPolicy()), policy.hasHeightForWidth() ? 1 : 0,
                                              policy.horizontalStretch(), policy.verticalStretch(),
                                              int(layoutDirection()), pixmap().isNull() ? 0 : 1,
                                              static_cast<long long>(pixmap().cacheKey()));
    if (state == state_)
        return;
    state_ = state;
    hint_ = QSize();
    minimum_hint_ = QSize();
    heights_.clear();
}

QSize WrappedLabel::sizeHint() const
{
    // Polished first, as QLabel measures: the style sheet's font is the one
    // the sizes are kept for.
    ensurePolished();
    check_state();
    if (!hint_.isValid())
        hint_ = QLabel::sizeHint();
    return hint_;
}

QSize WrappedLabel::minimumSizeHint() const
{
    ensurePolished();
    check_state();
    if (!minimum_hint_.isValid())
        minimum_hint_ = QLabel::minimumSizeHint();
    return minimum_hint_;
}

int WrappedLabel::heightForWidth(int width) const
{
    check_state();
    if (const auto it = heights_.constFind(width); it != heights_.constEnd())
        return *it;
    if (heights_.size() >= kMaxHeights)
        heights_.clear();
    const int height = QLabel::heightForWidth(width);
    heights_.insert(width, height);
    return height;
}
