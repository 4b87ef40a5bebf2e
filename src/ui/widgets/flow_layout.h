#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Lays its items out left to right and starts a new line when the next item
// does not fit the width; the items of a line are centred on it. Its minimum
// width is that of its widest item, and its height follows its width, so a
// row of controls wraps instead of being cut off in a narrow window.
class FlowLayout : public QLayout
{
public:
    // Spacings below 0 take the parent's (or the style's) layout spacing.
    explicit FlowLayout(QWidget *parent = nullptr, int h_spacing = -1, int v_spacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    int horizontal_spacing() const;
    int vertical_spacing() const;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (or only measures when `apply` is false) and
    // answers the height used, margins included.
    int arrange(const QRect &rect, bool apply) const;
    int spacing_for(int own, QStyle::PixelMetric metric) const;

    QList<QLayoutItem *> items_;
    int h_spacing_;
    int v_spacing_;
};
