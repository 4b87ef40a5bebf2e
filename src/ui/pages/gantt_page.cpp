#include "ui/pages/gantt_page.h"

#include <QVBoxLayout>

GanttPage::GanttPage(MainWindow &window, QWidget *parent) : Page(window, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}
