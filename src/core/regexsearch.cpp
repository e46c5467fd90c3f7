#include "core/regexsearch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// The work one line may take: the backtracking steps of the matcher, the memory of its
// backtracking frames (in KiB) and the stack of the compiled code.
constexpr uint32_t kMatchLimit = 5'000'000;
constexpr uint32_t kHeapLimitKiB = 20U * 1024U;
constexpr size_t kJitStackStart = size_t(32) * 1024;
constexpr size_t kJitStackMost = size_t(1024) * 1024;

// A word character, by the definition whole-word search uses everywhere.
constexpr char kWordCharacter[] = R"([\p{L}\p{M}\p{Nd}\p{Pc}])";

QString ErrorText(int code, PCRE2_SIZE offset) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    const QString reason = length > 0
                               ? QString::fromUtf8(reinterpret_cast<const char*>(buffer), length)
                               : u"cannot be compiled"_s;
    return reason + u" at offset "_s + QString::number(qulonglong(offset));
}

pcre2_code* Compile(const QByteArray& pattern, uint32_t flags, int* error, PCRE2_SIZE* offset) {
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()),
                         PCRE2_SIZE(pattern.size()), flags, error, offset, nullptr);
}

}  // namespace

struct RegexSearch::Engine {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    pcre2_match_data* data = nullptr;
    bool compiled = false;  // to machine code

    ~Engine() {
        pcre2_match_data_free(data);
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

RegexSearch::RegexSearch(const QString& pattern, RegexOptions options) {
    const uint32_t flags =
        PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | (options.matchCase ? 0u : PCRE2_CASELESS);
    const QByteArray text = pattern.toUtf8();
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The pattern as typed first, so that an error's offset is the user's own.
    pcre2_code* code = Compile(text, flags, &error, &offset);
    if (code == nullptr) {
        m_error = ErrorText(error, offset);
        return;
    }
    if (options.wholeWord) {
        pcre2_code_free(code);
        const QByteArray wrapped =
            QByteArray("(?<!") + kWordCharacter + ")(?:" + text + ")(?!" + kWordCharacter + ")";
        code = Compile(wrapped, flags, &error, &offset);
        if (code == nullptr) {
            // A comment of an extended pattern ("(?x)ab # note") runs to its end and takes the
            // word test with it: said at the end of what was typed.
            m_error = ErrorText(error, PCRE2_SIZE(text.size()));
            return;
        }
    }
    m_engine = std::make_unique<Engine>();
    m_engine->code = code;
    m_engine->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_engine->context, kMatchLimit);
    pcre2_set_heap_limit(m_engine->context, kHeapLimitKiB);
    m_engine->compiled = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    if (m_engine->compiled) {
        m_engine->stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr);
        pcre2_jit_stack_assign(m_engine->context, nullptr, m_engine->stack);
    }
    m_engine->data = pcre2_match_data_create_from_pattern(code, nullptr);
}

RegexSearch::~RegexSearch() = default;

RegexSearch::Outcome RegexSearch::matchLine(QByteArrayView line) const {
    if (m_engine == nullptr) {
        return Outcome::NoMatch;
    }
    const int result =
        pcre2_match(m_engine->code, reinterpret_cast<PCRE2_SPTR>(line.data()),
                    PCRE2_SIZE(line.size()), 0, 0, m_engine->data, m_engine->context);
    if (result >= 0) {
        return Outcome::Match;
    }
    if (result == PCRE2_ERROR_NOMATCH) {
        return Outcome::NoMatch;
    }
    // The match limit, the heap limit, the depth of the compiled code's stack.
    return Outcome::TooMuchWork;
}

}  // namespace tallowin
