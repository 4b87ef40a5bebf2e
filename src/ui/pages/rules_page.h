#pragma once

#include "ui/pages/page.h"

// The rules and settings page (page 3).
class RulesPage : public Page
{
    Q_OBJECT
public:
    explicit RulesPage(AppContext &context, QWidget *parent = nullptr);
};
