#pragma once

#include "ui/pages/page.h"

class QTextEdit;

// The analytics page (page 1): the journal, its charts and, at the bottom, the
// log pane into which MainWindow::log_msg writes.
class AnalyticsPage : public Page
{
    Q_OBJECT
public:
    explicit AnalyticsPage(AppContext &context, QWidget *parent = nullptr);

    void on_page_selected() override { load_journal(); }

    // Refills the journal for the chosen dates.
    virtual void load_journal() {}
    // Appends one finished line (already stamped and escaped) to the log pane,
    // as rich text.
    void append_log_line(const QString &html_line);

    QTextEdit *log_text = nullptr;
};
