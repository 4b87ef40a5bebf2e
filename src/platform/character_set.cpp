#include "platform/character_set.h"

#ifndef _WIN32
#include <clocale>
#include <langinfo.h>
#include <strings.h>

#include <vector>
#endif

namespace platform {

#ifdef _WIN32

std::string use_utf8_character_set()
{
    return {};
}

#else

std::string use_utf8_character_set()
{
    const char *codeset = nl_langinfo(CODESET);
    if (codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0))
        return {};
    const char *current = std::setlocale(LC_CTYPE, nullptr);
    std::string language = current ? current : "C";
    language = language.substr(0, language.find_first_of(".@"));
    std::vector<std::string> candidates;
    if (language != "C" && language != "POSIX" && !language.empty())
        candidates.push_back(language + ".UTF-8");
    candidates.push_back("C.UTF-8");
    candidates.push_back("C.utf8");
    for (const std::string &name : candidates)
        if (const char *set = std::setlocale(LC_CTYPE, name.c_str()))
            return set;
    return {};
}

#endif

} // namespace platform
