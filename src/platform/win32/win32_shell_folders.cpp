#include "platform/win32/win32_shell_folders.h"

#include "platform/win32/win32_text.h"
#include "platform/ascii_text.h"

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace win32 {

namespace {

void replace_all(std::string& s, std::string_view from, std::string_view to)
{
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// Releases a COM interface pointer at scope end.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* p) : p_(p) {}
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~ComPtr()
    {
        if (p_)
            p_->Release();
    }
    T* get() const { return p_; }
    T** out() { return &p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&v_); }
    VARIANT* get() { return &v_; }

private:
    VARIANT v_;
};

// Calls a method or reads a property by name; `args` are in call order.
HRESULT invoke(IDispatch* object, const wchar_t* name, WORD flags, VARIANT* result, VARIANT* args = nullptr,
               UINT arg_count = 0)
{
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    DISPPARAMS params{};
    params.rgvarg = args;
    params.cArgs = arg_count;
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

ComPtr<IDispatch> dispatch_of(VARIANT* v)
{
    if (v->vt == VT_DISPATCH && v->pdispVal) {
        v->pdispVal->AddRef();
        return ComPtr<IDispatch>(v->pdispVal);
    }
    if (v->vt == VT_UNKNOWN && v->punkVal) {
        IDispatch* d = nullptr;
        if (SUCCEEDED(v->punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
            return ComPtr<IDispatch>(d);
    }
    return {};
}

class ComShellWindows final : public ShellWindowSource {
public:
    explicit ComShellWindows(ComPtr<IDispatch> windows) : windows_(std::move(windows)) {}

    std::optional<long> count() override
    {
        Variant result;
        if (FAILED(invoke(windows_.get(), L"Count", DISPATCH_PROPERTYGET, result.get())))
            return std::nullopt;
        if (FAILED(VariantChangeType(result.get(), result.get(), 0, VT_I4)))
            return std::nullopt;
        return result.get()->lVal;
    }

    std::optional<std::int64_t> hwnd_of(long index) override
    {
        ComPtr<IDispatch> window = item(index);
        if (!window)
            return std::nullopt;
        Variant result;
        if (FAILED(invoke(window.get(), L"HWND", DISPATCH_PROPERTYGET, result.get())))
            return std::nullopt;
        if (FAILED(VariantChangeType(result.get(), result.get(), 0, VT_I8)))
            return std::nullopt;
        return static_cast<std::int64_t>(result.get()->llVal);
    }

    std::optional<std::string> location_url_of(long index) override
    {
        ComPtr<IDispatch> window = item(index);
        if (!window)
            return std::nullopt;
        Variant result;
        if (FAILED(invoke(window.get(), L"LocationURL", DISPATCH_PROPERTYGET, result.get())))
            return std::nullopt;
        if (result.get()->vt == VT_EMPTY || result.get()->vt == VT_NULL)
            return std::string();
        if (FAILED(VariantChangeType(result.get(), result.get(), 0, VT_BSTR)))
            return std::nullopt;
        BSTR text = result.get()->bstrVal;
        return text ? to_utf8(std::wstring_view(text, SysStringLen(text))) : std::string();
    }

private:
    ComPtr<IDispatch> item(long index)
    {
        Variant arg;
        arg.get()->vt = VT_I4;
        arg.get()->lVal = index;
        Variant result;
        if (FAILED(invoke(windows_.get(), L"Item", DISPATCH_METHOD, result.get(), arg.get(), 1)))
            return {};
        return dispatch_of(result.get());
    }

    ComPtr<IDispatch> windows_;
};

} // namespace

std::optional<std::string> folder_from_location_url(std::string_view url)
{
    if (url.empty())
        return std::nullopt;
    std::string text(url);
    if (text.rfind("file:///", 0) != 0 && text.rfind("file://", 0) == 0) {
        // file://server/share: keep the two slashes of the server name, which
        // become the "\\" of the network path.
        text.erase(0, 5);
    }
    replace_all(text, "file:///", "");

    std::string decoded = ascii::percent_decode(text);
    for (char& c : decoded) {
        if (c == '/')
            c = '\\';
    }
    return decoded;
}

std::optional<std::string> explorer_folder_for(ShellWindowSource& source, std::int64_t hwnd)
{
    const auto n = source.count();
    if (!n)
        return std::nullopt;
    for (long i = 0; i < *n; ++i) {
        const auto window = source.hwnd_of(i);
        // Window handles carry 32 significant bits; the shell may report them
        // sign-extended or not.
        if (!window || static_cast<std::uint32_t>(*window) != static_cast<std::uint32_t>(hwnd))
            continue;
        const auto url = source.location_url_of(i);
        if (!url)
            return std::nullopt;
        return folder_from_location_url(*url);
    }
    return std::nullopt;
}

std::unique_ptr<ShellWindowSource> open_shell_windows()
{
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(L"Shell.Application", &clsid)))
        return nullptr;
    ComPtr<IDispatch> shell;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(shell.out()))))
        return nullptr;
    Variant result;
    if (FAILED(invoke(shell.get(), L"Windows", DISPATCH_METHOD, result.get())))
        return nullptr;
    ComPtr<IDispatch> windows = dispatch_of(result.get());
    if (!windows)
        return nullptr;
    return std::make_unique<ComShellWindows>(std::move(windows));
}

} // namespace win32
