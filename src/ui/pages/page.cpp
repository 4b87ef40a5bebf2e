#include "ui/pages/page.h"

Page::Page(MainWindow &window, QWidget *parent) : QWidget(parent), window_(window) {}
