#include "ui/pages/dashboard_page.h"

#include "ui/app_context.h"

#include <QVBoxLayout>

DashboardPage::DashboardPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    new QVBoxLayout(this);
    // The tracker thread's statistics, about once a second.
    connect(&context, &AppContext::statsUpdated, this, &DashboardPage::update_dashboard);
}
