#include "ui/pages/analytics_page.h"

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
    log_text->append(html_line);
}
