#include "core/regexsearch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>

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

pcre2_code* Compile(const QByteArray& pattern, uint32_t flags, int* error, PCRE2_SIZE* offset,
                    pcre2_compile_context* context = nullptr) {
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()),
                         PCRE2_SIZE(pattern.size()), flags, error, offset, context);
}

// Whether a pattern's answer for a line holds when the lines around it are in sight: a match
// of the line alone stays a match that starts in that line once the line is part of a block
// (the block's search then finds it or an earlier start in the same line). Look-arounds that
// require something and greedy repeats only widen what matches; what can narrow it is refused
// here by its spelling, erring towards refusal (a `++` inside a class refuses as well).
bool IsBlockSafe(const QByteArray& pattern) {
    static const char* const kUnsafe[] = {"(?!",  "(?<!", "(?>", "(*",  "(?(", "(?R", "(?&",
                                          "(?P>", "(?C",  "(?|", "*+",  "++",  "?+",  "}+",
                                          "\\A",  "\\z",  "\\Z", "\\G", "\\g", "\\K", "\\Q"};
    for (const char* unsafe : kUnsafe) {
        if (pattern.contains(unsafe)) {
            return false;
        }
    }
    // Option settings: extended syntax ("(?x)", "(?ix:") can spell a possessive repeat with
    // spaces between; recursion by number ("(?1)", "(?-1)", "(?+1)").
    for (qsizetype at = pattern.indexOf("(?"); at >= 0; at = pattern.indexOf("(?", at + 2)) {
        qsizetype k = at + 2;
        if (k < pattern.size() && (std::isdigit(static_cast<unsigned char>(pattern[k])) != 0 ||
                                   pattern[k] == '-' || pattern[k] == '+' || pattern[k] == '^')) {
            if (pattern[k] != '-' || k + 1 >= pattern.size() ||
                std::isdigit(static_cast<unsigned char>(pattern[k + 1])) != 0) {
                return false;
            }
        }
        while (k < pattern.size() &&
               (std::isalpha(static_cast<unsigned char>(pattern[k])) != 0 || pattern[k] == '-')) {
            if (pattern[k] == 'x') {
                return false;
            }
            ++k;
        }
    }
    return true;
}

}  // namespace

struct RegexSearch::Engine {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    pcre2_match_data* data = nullptr;
    bool compiled = false;  // to machine code

    // Takes `compiled`, with the limits of the work a match may take.
    explicit Engine(pcre2_code* compiledPattern) : code(compiledPattern) {
        context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context, kMatchLimit);
        pcre2_set_heap_limit(context, kHeapLimitKiB);
        compiled = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
        if (compiled) {
            stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr);
            pcre2_jit_stack_assign(context, nullptr, stack);
        }
        data = pcre2_match_data_create_from_pattern(code, nullptr);
        if (context == nullptr || data == nullptr || (compiled && stack == nullptr)) {
            release();
            throw std::bad_alloc();
        }
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // pcre2_match's answer at `from` of `subject`.
    int match(QByteArrayView subject, qsizetype from) const {
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                           PCRE2_SIZE(subject.size()), PCRE2_SIZE(from), 0, data, context);
    }

    ~Engine() { release(); }

    void release() {
        pcre2_match_data_free(data);
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
        data = nullptr;
        stack = nullptr;
        context = nullptr;
        code = nullptr;
    }
};

namespace {

// The shortest run worth searching for: a search for fewer characters finds too many places
// to win over the pattern's own start search.
constexpr qsizetype kShortestRequiredLiteral = 3;

// Whether the pattern holds option settings, groups of their own kind, or escapes whose
// argument follows them (\x41, \p{L}, \1, \Q...): such a pattern is left unread.
bool HasUnreadSyntax(const QString& pattern) {
    if (pattern.contains(u"(?"_s)) {
        return true;
    }
    for (qsizetype at = pattern.indexOf(u'\\'); at >= 0 && at + 1 < pattern.size();
         at = pattern.indexOf(u'\\', at + 2)) {
        if (QStringView(u"xpPNgkocQ0123456789").contains(pattern[at + 1])) {
            return true;
        }
    }
    return false;
}

// The index just past the class that opens at `open` ('['): a class ends at the first ']'
// that is not its first character nor the end of a POSIX class inside it ("[[:space:]x]").
qsizetype ClassEnd(const QString& pattern, qsizetype open) {
    qsizetype k = open + 1;
    if (k < pattern.size() && pattern[k] == u'^') {
        ++k;
    }
    if (k < pattern.size() && pattern[k] == u']') {
        ++k;
    }
    while (k < pattern.size() && pattern[k] != u']') {
        if (pattern[k] == u'[' && k + 1 < pattern.size() &&
            QStringView(u":.=").contains(pattern[k + 1])) {
            const qsizetype close = pattern.indexOf(pattern[k + 1] + u"]"_s, k + 2);
            k = close < 0 ? pattern.size() : close + 2;
            continue;
        }
        k += pattern[k] == u'\\' ? 2 : 1;
    }
    return k + 1;
}

// The longest run of literal ASCII characters the pattern requires, read from its top level
// (groups, classes, escapes of letters and repeats end a run; a repeat that allows none drops
// its atom). A pattern with an alternation, option settings or quoting has none: where it
// would be is not worth the reading.
QString RequiredLiteral(const QString& pattern, bool matchCase) {
    if (HasUnreadSyntax(pattern)) {
        return {};
    }
    QString best;
    QString run;
    const auto endRun = [&] {
        if (run.size() > best.size()) {
            best = run;
        }
        run.clear();
    };
    // Whether the character at `i` repeats the atom before it, and whether it can repeat it
    // no times.
    const auto repeatAt = [&](qsizetype i, bool& optional) {
        if (i >= pattern.size()) {
            return false;
        }
        const QChar c = pattern[i];
        optional = c == u'*' || c == u'?';
        if (c == u'{') {
            // "{0,...}" and, in the versions that read it as a repeat, "{,n}".
            optional = i + 1 < pattern.size() && (pattern[i + 1] == u'0' || pattern[i + 1] == u',');
            return true;
        }
        return optional || c == u'+';
    };
    qsizetype depth = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'|') {
            if (depth == 0) {
                return {};
            }
            ++i;
            continue;
        }
        if (c == u'[') {
            endRun();
            i = ClassEnd(pattern, i);
            continue;
        }
        if (c == u'{') {
            // A counted repeat's bounds are no characters of the text.
            const qsizetype close = pattern.indexOf(u'}', i);
            endRun();
            i = close < 0 ? pattern.size() : close + 1;
            continue;
        }
        if (c == u'(' || c == u')') {
            depth += c == u'(' ? 1 : -1;
            endRun();
            ++i;
            continue;
        }
        // One atom: a character, or an escaped character of the syntax.
        QChar literal;
        qsizetype next = i + 1;
        if (c == u'\\') {
            if (i + 1 < pattern.size() && pattern[i + 1].unicode() < 128 &&
                !pattern[i + 1].isLetterOrNumber()) {
                literal = pattern[i + 1];
            }
            next = i + 2;
        } else if (c.unicode() < 128 && !QStringView(u".^$*+?{}").contains(c)) {
            literal = c;
        }
        const bool foldsBeyondAscii =
            !matchCase && (literal.toLower() == u's' || literal.toLower() == u'k');
        bool optional = false;
        const bool repeated = repeatAt(next, optional);
        if (depth > 0 || literal.isNull() || foldsBeyondAscii || (repeated && optional)) {
            endRun();
        } else {
            run += literal;
            if (repeated) {
                endRun();
            }
        }
        i = next;
    }
    endRun();
    return best.size() >= kShortestRequiredLiteral ? best : QString();
}

// The pattern as compiled: with the word test around it when asked.
QByteArray CompiledForm(const QByteArray& text, bool wholeWord) {
    return wholeWord
               ? QByteArray("(?<!") + kWordCharacter + ")(?:" + text + ")(?!" + kWordCharacter + ")"
               : text;
}

}  // namespace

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
        code = Compile(CompiledForm(text, true), flags, &error, &offset);
        if (code == nullptr) {
            // A comment of an extended pattern ("(?x)ab # note") runs to its end and takes the
            // word test with it: said at the end of what was typed.
            m_error = ErrorText(error, PCRE2_SIZE(text.size()));
            return;
        }
    }
    m_engine = std::make_unique<Engine>(code);
    m_requiredLiteral = RequiredLiteral(pattern, options.matchCase);
    if (IsBlockSafe(text)) {
        // Over a block: `^` and `$` at every line's edges, and `.` stops at CR as at LF.
        pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
        pcre2_code* blockCode = Compile(CompiledForm(text, options.wholeWord),
                                        flags | PCRE2_MULTILINE, &error, &offset, context);
        pcre2_compile_context_free(context);
        if (blockCode != nullptr) {
            m_blockEngine = std::make_unique<Engine>(blockCode);
            // The word test's look-arounds see a line end beyond a line's edge where the line
            // alone has nothing: neither is a word character, so they answer alike.
            m_blockMatchesStandAlone = !text.contains("(?=") && !text.contains("(?<=");
        }
    }
}

RegexSearch::~RegexSearch() = default;

namespace {

RegexSearch::Outcome OutcomeOf(int result) {
    if (result >= 0) {
        return RegexSearch::Outcome::Match;
    }
    if (result == PCRE2_ERROR_NOMATCH) {
        return RegexSearch::Outcome::NoMatch;
    }
    // The match limit, the heap limit, the depth of the compiled code's stack.
    return RegexSearch::Outcome::TooMuchWork;
}

}  // namespace

RegexSearch::Outcome RegexSearch::matchLine(QByteArrayView line) const {
    if (m_engine == nullptr) {
        return Outcome::NoMatch;
    }
    return OutcomeOf(m_engine->match(line, 0));
}

bool RegexSearch::searchesBlocks() const {
    return m_blockEngine != nullptr;
}

RegexSearch::Outcome RegexSearch::findInBlock(QByteArrayView block, qsizetype from,
                                              qsizetype& start, qsizetype& end) const {
    start = -1;
    end = -1;
    if (m_blockEngine == nullptr) {
        return Outcome::NoMatch;
    }
    const int result = m_blockEngine->match(block, from);
    if (result >= 0) {
        const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(m_blockEngine->data);
        start = qsizetype(bounds[0]);
        end = qsizetype(bounds[1]);
    }
    return OutcomeOf(result);
}

}  // namespace tallowin
