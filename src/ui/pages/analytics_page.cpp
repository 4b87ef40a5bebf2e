#include "ui/pages/analytics_page.h"

#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

AnalyticsPage::AnalyticsPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    log_text = new QTextEdit(this);
    log_text->setObjectName(QStringLiteral("log_text"));
    log_text->setReadOnly(true);
    log_text->setFixedHeight(80);
    log_text->setStyleSheet(QStringLiteral("border:none;font-family:Consolas;font-size:11px;"));
    layout->addWidget(log_text);
}

void AnalyticsPage::append_log_line(const QString &html_line)
{
    // Inserted as rich text whatever it looks like: QTextEdit::append guesses
    // the format, and an escaped line without a tag would show "&amp;".
    QScrollBar *bar = log_text->verticalScrollBar();
    const bool at_end = bar->value() >= bar->maximum();
    QTextCursor cursor(log_text->document());
    cursor.movePosition(QTextCursor::End);
    if (!log_text->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertHtml(html_line);
    if (at_end)
        bar->setValue(bar->maximum());
}
