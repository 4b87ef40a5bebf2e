#pragma once

#include <QLabel>

// A one-line label for outside texts (window titles, application names)
// that never asks its layout for more room than the rest of the row leaves:
// it draws its text elided at the right to the width it gets, and while the
// text is cut its tooltip holds the whole of it. text() stays the whole text.
// Plain text only.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // As wide as the ellipsis: the row may give it any width.
    QSize minimumSizeHint() const override;
    // The text as drawn now (elided or whole).
    QString shown_text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
