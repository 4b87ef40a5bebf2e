#pragma once

#include <QLabel>

#include <utility>

// A one-line plain-text label for texts that come back again and again (the
// cards' priority mark, project line, dust mark). Its text is laid out once
// per text and font in the process, and every later paint and size hint
// reuses that layout.
//
// Laying out a text that holds a colour emoji is costly: with a colour-bitmap
// emoji font (Noto Color Emoji on Linux) Qt 6.4 loads the glyph again for its
// advance on every layout, and that decodes the glyph's PNG. A plain QLabel
// lays its text out on each paint. The drawing itself goes through Qt's glyph
// cache, so painting a kept layout draws the same pixels as a QLabel, with the
// colour read from the palette at each paint.
//
// Anything else (rich text, word wrap, a horizontal alignment other than the
// leading edge, right-to-left) paints as a QLabel does.
class ShapedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ShapedLabel(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool plain_line() const;
    std::pair<QSize, QSize> measured() const;
};
