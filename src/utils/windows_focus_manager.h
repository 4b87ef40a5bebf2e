#pragma once

class ConfigManager;

// The system's notification setting for focus mode.
class WindowsFocusManager
{
public:
    WindowsFocusManager() = delete;

    // Suppresses the system's notification toasts (true) or gives them back
    // (false) through the platform layer. True when the setting was written;
    // false without a log line on a system that has no such setting, false
    // with an error line when the change failed. Never throws. It may take a
    // while (a helper process on Windows): call it off the GUI thread.
    //
    // With `keep`, the user's own setting is kept in the settings from the
    // suppression until it has been given back: a program that ends during
    // focus mode (a crash, a kill) gives it back at the next start
    // (give_back_left_over). The kept setting is the one given back.
    static bool set_focus_mode(bool enabled, ConfigManager *keep = nullptr);

    // At start: gives back a setting that an earlier run kept and never gave
    // back, and forgets it. Nothing kept: nothing to do, false without a log
    // line. A setting that cannot be given back stays kept for the next start.
    static bool give_back_left_over(ConfigManager &keep);
};
