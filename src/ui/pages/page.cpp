#include "ui/pages/page.h"

Page::Page(AppContext &context, QWidget *parent) : QWidget(parent), context_(context) {}
