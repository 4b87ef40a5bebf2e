#include "ui/pages/goals_page.h"

#include <QVBoxLayout>

GoalsPage::GoalsPage(MainWindow &window, QWidget *parent) : Page(window, parent)
{
    new QVBoxLayout(this);
}
