#pragma once

#include <QLabel>

// A one-line label whose text changes often while its length stays (a
// ticking timer, "01:02:03"). It holds a fixed size that fits the text with
// every digit at the font's widest digit, so a new text repaints the label
// without asking its window to lay out again (a fixed-size widget posts no
// layout request). The size follows the font and the style sheet, and grows
// when a text no longer fits (one more digit). The size is set when the label
// is polished (before any layout asks for it) and after each later change.
class SteadyLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SteadyLabel(const QString &text, QWidget *parent = nullptr);

    void set_text(const QString &text);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool polished() const;
    void fit();
};
