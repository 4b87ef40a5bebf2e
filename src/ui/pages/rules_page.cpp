#include "ui/pages/rules_page.h"

#include <QVBoxLayout>

RulesPage::RulesPage(MainWindow &window, QWidget *parent) : Page(window, parent)
{
    new QVBoxLayout(this);
}
