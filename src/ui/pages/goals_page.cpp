#include "ui/pages/goals_page.h"

#include <QVBoxLayout>

GoalsPage::GoalsPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    new QVBoxLayout(this);
}
