#include "ui/pages/matrix_page.h"

#include <QVBoxLayout>

MatrixPage::MatrixPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 25, 25, 25);
}
