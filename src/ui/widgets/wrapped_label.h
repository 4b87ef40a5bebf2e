#pragma once

#include <QHash>
#include <QLabel>
#include <QSize>
#include <QString>

// A word-wrapped rich-text label that measures each width once.
//
// QLabel lays its whole document out again for every height-for-width query
// (at the width asked for, then back at its own), and layouts ask again and
// again for the same few widths while a window is first laid out. With a
// colour emoji in the text, each of those layouts also decodes the emoji's
// picture. The sizes here are QLabel's own, kept until anything they are
// made of (the text, its format, the font, the margins, the wrapping, the
// size constraints) changes; the drawing is QLabel's.
class WrappedLabel : public QLabel
{
public:
    explicit WrappedLabel(const QString &text = {}, QWidget *parent = nullptr) : QLabel(text, parent) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    // Forgets the kept sizes when the label is no longer as they were made.
    void check_state() const;

    mutable QString state_;
    mutable QSize hint_;
    mutable QSize minimum_hint_;
    mutable QHash<int, int> heights_;
};
