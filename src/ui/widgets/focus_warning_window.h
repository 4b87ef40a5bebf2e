#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The red banner near the top of the screen that calls the user back to work
// while a focus session runs and the window in front counts as unproductive.
// Purely visual: always on top, every click passes through to the windows
// beneath, no button; focus mode (FocusMode::on_stats) places, shows and
// hides it. Its colours are the same in both looks.
class FocusWarningWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WIDTH = 450;
    static constexpr int HEIGHT = 80;

    // Top-level (no parent) in the program; created hidden.
    explicit FocusWarningWindow(QWidget *parent = nullptr);

private:
    QFrame *bg_frame = nullptr;
    QLabel *label = nullptr;
};
