#pragma once

// The tracking engine's services over the program's real objects.

#include "core/tracker_services.h"

class ConfigManager;
class MLCategoryClassifier;

// The classifier of the process: one call gives the category, its
// confidence and productive mark, and the pattern groups of this window.
class ClassifierTrackerAdapter final : public TrackerClassifier
{
public:
    explicit ClassifierTrackerAdapter(const MLCategoryClassifier &classifier) : classifier_(classifier) {}
    WindowClassification classify(const WindowInfo &window) override;
    bool uses_ml() override;

private:
    const MLCategoryClassifier &classifier_;
};

// Project keywords and the AI-coach switch, read afresh from the settings
// each time a session starts.
class ConfigTrackerSettings final : public TrackerSettings
{
public:
    explicit ConfigTrackerSettings(ConfigManager &config) : config_(config) {}
    std::vector<std::pair<QString, QStringList>> project_keywords() override;
    bool ai_coach_enabled() override;

private:
    ConfigManager &config_;
};
