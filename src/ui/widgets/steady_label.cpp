#include "ui/widgets/steady_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace {

// The text with every digit replaced by the font's widest one.
QString widest_form(const QString &text, const QFontMetrics &metrics)
{
    QChar widest = QLatin1Char('0');
    int widest_advance = -1;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const int advance = metrics.horizontalAdvance(QLatin1Char(digit));
        if (advance > widest_advance) {
            widest_advance = advance;
            widest = QLatin1Char(digit);
        }
    }
    QString out = text;
    for (QChar &c : out)
        if (c.isDigit())
            c = widest;
    return out;
}

} // namespace

SteadyLabel::SteadyLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setText(text);
    // Fitted once polished: until then the font is the parent's, not the
    // style sheet's, and measuring it would load a font nothing draws.
}

void SteadyLabel::set_text(const QString &text)
{
    if (text == this->text())
        return;
    const bool same_shape = text.size() == this->text().size();
    setText(text);
    if (!same_shape && polished())
        fit();
}

bool SteadyLabel::event(QEvent *event)
{
    const bool handled = QLabel::event(event);
    // The style sheet's font is known once the label is polished.
    if (event->type() == QEvent::Polish)
        fit();
    return handled;
}

void SteadyLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The font and style changes that polishing makes are fitted once, at
    // its end.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && polished())
        fit();
}

bool SteadyLabel::polished() const
{
    return testAttribute(Qt::WA_WState_Polished);
}

void SteadyLabel::fit()
{
    const QFontMetrics metrics(font());
    const QString shown = text();
    const int extra = metrics.horizontalAdvance(widest_form(shown, metrics)) - metrics.horizontalAdvance(shown);
    // The hint of the text as it is (margins, indent, style sheet padding),
    // widened to its widest form.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize hint = sizeHint();
    setFixedSize(hint.width() + std::max(0, extra), hint.height());
}
