#include "ui/pages/tasks_page.h"

#include <QVBoxLayout>

TasksPage::TasksPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 25, 25, 25);
}
