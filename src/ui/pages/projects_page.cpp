#include "ui/pages/projects_page.h"

#include <QVBoxLayout>

ProjectsPage::ProjectsPage(MainWindow &window, QWidget *parent) : Page(window, parent)
{
    new QVBoxLayout(this);
}
