#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
struct ColorTable;
namespace dashboard {
struct PeriodFigures;
}

// The dashboard's insights card: the period's insights (HTML whose fillers
// escape what they insert) and "✨ Что поделать?" (which only asks:
// `suggest_requested`).
class InsightsCard : public QFrame
{
    Q_OBJECT
public:
    InsightsCard(const ColorTable &colors, QWidget *parent);

    void show_figures(const dashboard::PeriodFigures &figures);
    // The button, the label and the insights already shown, in the look.
    void update_colors(const ColorTable &colors);

Q_SIGNALS:
    void suggest_requested();

private:
    QLabel *lbl_insights_title = nullptr;
    QPushButton *btn_ai_suggest = nullptr;
    QLabel *lbl_insights = nullptr;
};
