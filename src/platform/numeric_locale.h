#pragma once

namespace platform {

// While it lives, the calling thread writes and reads numbers as the C locale
// does (a decimal point), whatever locale the process runs under: for
// libraries that format numbers with printf (libxlsxwriter writes its cells
// and column widths so). Other threads and the other locale categories are
// left alone. Create and destroy it on the same thread.
class CNumericScope
{
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope &) = delete;
    CNumericScope &operator=(const CNumericScope &) = delete;

private:
    struct State;
    State *state_ = nullptr;
};

} // namespace platform
