#include "ui/pages/tasks_page.h"

#include <QVBoxLayout>

TasksPage::TasksPage(MainWindow &window, QWidget *parent) : Page(window, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 25, 25, 25);
}
