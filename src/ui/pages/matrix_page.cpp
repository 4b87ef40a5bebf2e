#include "ui/pages/matrix_page.h"

#include <QVBoxLayout>

MatrixPage::MatrixPage(MainWindow &window, QWidget *parent) : Page(window, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 25, 25, 25);
}
