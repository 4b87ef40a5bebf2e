#pragma once

#include "ui/pages/page.h"

// The goals and category limits page (page 2).
class GoalsPage : public Page
{
    Q_OBJECT
public:
    explicit GoalsPage(AppContext &context, QWidget *parent = nullptr);
};
