#include "ui/pages/dashboard_page.h"

#include <QVBoxLayout>

DashboardPage::DashboardPage(MainWindow &window, QWidget *parent) : Page(window, parent)
{
    new QVBoxLayout(this);
}
