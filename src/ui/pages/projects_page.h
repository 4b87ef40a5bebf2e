#pragma once

#include "ui/pages/page.h"

// The projects page (page 4).
class ProjectsPage : public Page
{
    Q_OBJECT
public:
    explicit ProjectsPage(AppContext &context, QWidget *parent = nullptr);
};
