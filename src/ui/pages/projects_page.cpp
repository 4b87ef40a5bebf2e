#include "ui/pages/projects_page.h"

#include <QVBoxLayout>

ProjectsPage::ProjectsPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    new QVBoxLayout(this);
}
