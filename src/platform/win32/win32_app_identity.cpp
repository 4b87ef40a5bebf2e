#include "platform/win32/win32_app_identity.h"

#include "platform/win32/win32_text.h"

#include <windows.h>
#include <objbase.h>

namespace win32 {

namespace {

HMODULE shell32()
{
    HMODULE module = GetModuleHandleW(L"shell32.dll");
    if (!module)
        module = LoadLibraryW(L"shell32.dll");
    return module;
}

template <typename Fn>
Fn shell32_function(const char* name)
{
    HMODULE module = shell32();
    if (!module)
        return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

bool set_app_user_model_id(const std::string& id)
{
    using SetFn = HRESULT(WINAPI*)(PCWSTR);
    const auto set = shell32_function<SetFn>("SetCurrentProcessExplicitAppUserModelID");
    if (!set)
        return false;
    const std::wstring wide = to_wide(id);
    return SUCCEEDED(set(wide.c_str()));
}

std::optional<std::string> app_user_model_id()
{
    using GetFn = HRESULT(WINAPI*)(PWSTR*);
    const auto get = shell32_function<GetFn>("GetCurrentProcessExplicitAppUserModelID");
    if (!get)
        return std::nullopt;
    PWSTR value = nullptr;
    if (FAILED(get(&value)) || !value)
        return std::nullopt;
    std::string out = to_utf8(value);
    CoTaskMemFree(value);
    return out;
}

} // namespace win32
