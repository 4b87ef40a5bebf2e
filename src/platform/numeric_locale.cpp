#include "platform/numeric_locale.h"

#include <clocale>
#include <locale.h>
#include <string>

namespace platform {

#ifdef _WIN32

struct CNumericScope::State
{
    int previous_mode = 0;
    std::string previous_numeric;
};

CNumericScope::CNumericScope() : state_(new State)
{
    // The thread's own copy of the C runtime's locale, then its numbers set to C.
    state_->previous_mode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (const char *current = std::setlocale(LC_NUMERIC, nullptr))
        state_->previous_numeric = current;
    std::setlocale(LC_NUMERIC, "C");
}

CNumericScope::~CNumericScope()
{
    if (!state_->previous_numeric.empty())
        std::setlocale(LC_NUMERIC, state_->previous_numeric.c_str());
    _configthreadlocale(state_->previous_mode);
    delete state_;
}

#else

struct CNumericScope::State
{
    locale_t numbers_in_c = nullptr;
    locale_t previous = nullptr;
};

CNumericScope::CNumericScope() : state_(new State)
{
    // The thread's present locale with only its numbers made C.
    locale_t base = duplocale(uselocale(nullptr));
    if (base)
        state_->numbers_in_c = newlocale(LC_NUMERIC_MASK, "C", base);
    if (state_->numbers_in_c)
        state_->previous = uselocale(state_->numbers_in_c);
    else if (base)
        freelocale(base);
}

CNumericScope::~CNumericScope()
{
    if (state_->numbers_in_c) {
        uselocale(state_->previous);
        freelocale(state_->numbers_in_c);
    }
    delete state_;
}

#endif

} // namespace platform
