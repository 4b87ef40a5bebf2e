#include "ui/pages/rules_page.h"

#include <QVBoxLayout>

RulesPage::RulesPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    new QVBoxLayout(this);
}
