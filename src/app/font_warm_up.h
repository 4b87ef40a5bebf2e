#pragma once

// Fontconfig reads its configuration and every font cache the first time it
// is asked (about 5 ms). Qt asks when the first text is laid out, on the GUI
// thread. The warm-up asks on a thread of its own from the start of the
// program, while the storage opens and the application object is built.
//
// Fontconfig does not serialise its first set-up: a second thread that asks
// while the first is still reading builds a configuration of its own and
// throws one of the two away. So the GUI thread waits for the warm-up
// (wait_for_font_configuration) before its first text instead of asking too.
//
// Linux only; elsewhere, or where fontconfig is not loaded, both do nothing.
void start_font_configuration_warm_up();
// Returns once the warm-up's configuration is in place (at once when none was
// started or it has finished). Safe to call more than once.
void wait_for_font_configuration();
