#include "platform/win32/win32_com.h"

#include <windows.h>
#include <objbase.h>

namespace win32 {

Win32ComScope::Win32ComScope()
{
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_OK and S_FALSE (already initialised) each need one CoUninitialize;
    // RPC_E_CHANGED_MODE means COM runs here already in the other model.
    must_uninitialize_ = SUCCEEDED(hr);
    usable_ = must_uninitialize_ || hr == RPC_E_CHANGED_MODE;
}

Win32ComScope::~Win32ComScope()
{
    if (must_uninitialize_)
        CoUninitialize();
}

} // namespace win32
