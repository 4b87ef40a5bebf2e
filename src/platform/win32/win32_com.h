#pragma once
// COM for the calling thread, for as long as the object lives: the tracker
// thread holds one so that the probe can ask the shell for Explorer folders.
namespace win32 {

class Win32ComScope {
public:
    Win32ComScope();  // CoInitializeEx, single-threaded apartment
    ~Win32ComScope(); // CoUninitialize when the initialisation counted
    Win32ComScope(const Win32ComScope&) = delete;
    Win32ComScope& operator=(const Win32ComScope&) = delete;

    // COM can be used on this thread (also when it was already initialised,
    // in either apartment model).
    bool usable() const { return usable_; }

private:
    bool usable_ = false;
    bool must_uninitialize_ = false;
};

} // namespace win32
