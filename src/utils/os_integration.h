#pragma once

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
    static bool set_focus_mode(bool enabled);
};
