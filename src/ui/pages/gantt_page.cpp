#include "ui/pages/gantt_page.h"

#include <QVBoxLayout>

GanttPage::GanttPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}
