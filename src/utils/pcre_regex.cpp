#include "utils/pcre_regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <vector>

namespace {

// Shared, read-only after creation: PCRE2 match contexts may be used by
// several threads at once as long as nobody changes them.
pcre2_match_context_16 *bounded_match_context()
{
    static pcre2_match_context_16 *ctx = [] {
        pcre2_match_context_16 *c = pcre2_match_context_create_16(nullptr);
        pcre2_set_match_limit_16(c, PcreRegex::kMatchLimit);
        pcre2_set_depth_limit_16(c, 10000);
        pcre2_set_heap_limit_16(c, 8192); // KiB
        return c;
    }();
    return ctx;
}

// One match-data block per thread, grown to the largest pattern seen.
struct ThreadMatchData
{
    pcre2_match_data_16 *data = nullptr;
    uint32_t pairs = 0;
    ~ThreadMatchData()
    {
        if (data)
            pcre2_match_data_free_16(data);
    }
    pcre2_match_data_16 *get(uint32_t needed)
    {
        if (needed < 16)
            needed = 16;
        if (!data || pairs < needed) {
            if (data)
                pcre2_match_data_free_16(data);
            data = pcre2_match_data_create_16(needed, nullptr);
            pairs = needed;
        }
        return data;
    }
};

QString error_text(int code, PCRE2_SIZE offset, bool with_offset)
{
    PCRE2_UCHAR16 buffer[256];
    const int n = pcre2_get_error_message_16(code, buffer, sizeof buffer / sizeof buffer[0]);
    QString text = n > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), n)
                         : QStringLiteral("ошибка %1").arg(code);
    if (with_offset)
        text += QStringLiteral(" (позиция %1)").arg(offset);
    return text;
}

} // namespace

std::shared_ptr<const PcreRegex> PcreRegex::compile(const QString &pattern, unsigned options, QString *error)
{
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (options & CaseInsensitive)
        flags |= PCRE2_CASELESS;
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code_16 *compiled = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()),
                                               static_cast<PCRE2_SIZE>(pattern.size()), flags, &code,
                                               &offset, nullptr);
    if (!compiled) {
        if (error)
            *error = error_text(code, offset, true);
        return nullptr;
    }
    std::shared_ptr<PcreRegex> re(new PcreRegex);
    re->code_ = compiled;
    re->pattern_ = pattern;
    uint32_t captures = 0;
    pcre2_pattern_info_16(compiled, PCRE2_INFO_CAPTURECOUNT, &captures);
    re->captures_ = captures;
    re->jit_ = pcre2_jit_compile_16(compiled, PCRE2_JIT_COMPLETE) == 0;
    return re;
}

PcreRegex::~PcreRegex()
{
    if (code_)
        pcre2_code_free_16(code_);
}

int PcreRegex::group_number(const char *name) const
{
    std::vector<PCRE2_UCHAR16> wide;
    for (const char *p = name; *p; ++p)
        wide.push_back(static_cast<PCRE2_UCHAR16>(static_cast<unsigned char>(*p)));
    wide.push_back(0);
    const int n = pcre2_substring_number_from_name_16(code_, wide.data());
    return n > 0 ? n : -1;
}

PcreRegex::Match PcreRegex::search(const QString &subject, qsizetype offset, int group_a, int group_b) const
{
    Match result;
    thread_local ThreadMatchData tmd;
    pcre2_match_data_16 *md = tmd.get(captures_ + 1);

    const auto *text = reinterpret_cast<PCRE2_SPTR16>(subject.utf16());
    const auto length = static_cast<PCRE2_SIZE>(subject.size());
    const int rc = jit_ ? pcre2_jit_match_16(code_, text, length, static_cast<PCRE2_SIZE>(offset), 0, md,
                                             bounded_match_context())
                        : pcre2_match_16(code_, text, length, static_cast<PCRE2_SIZE>(offset), 0, md,
                                         bounded_match_context());
    if (rc < 0) {
        result.aborted = rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT
            || rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT;
        return result;
    }
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer_16(md);
    const uint32_t pairs = pcre2_get_ovector_count_16(md);
    auto span = [&](int n) {
        Span s;
        if (n >= 0 && static_cast<uint32_t>(n) < pairs && ov[2 * n] != PCRE2_UNSET) {
            s.start = static_cast<qsizetype>(ov[2 * n]);
            s.length = static_cast<qsizetype>(ov[2 * n + 1] - ov[2 * n]);
        }
        return s;
    };
    result.matched = true;
    result.whole = span(0);
    result.group_a = span(group_a);
    result.group_b = span(group_b);
    return result;
}

QString PcreRegex::replace_all(const QString &subject, const QString &replacement, bool *aborted) const
{
    if (aborted)
        *aborted = false;
    QString out;
    qsizetype pos = 0;       // start of the text not yet copied
    qsizetype search_at = 0; // where the next search begins
    while (search_at <= subject.size()) {
        const Match m = search(subject, search_at);
        if (m.aborted && aborted)
            *aborted = true;
        if (!m.matched)
            break;
        out += QStringView(subject).mid(pos, m.whole.start - pos);
        out += replacement;
        pos = m.whole.start + m.whole.length;
        search_at = m.whole.length > 0 ? pos : pos + 1;
        if (m.whole.length == 0 && pos < subject.size()) {
            out += subject.at(pos);
            pos += 1;
        }
    }
    if (pos < subject.size())
        out += QStringView(subject).mid(pos);
    return out;
}
