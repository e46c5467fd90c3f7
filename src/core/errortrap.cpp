#include "core/errortrap.h"

#include <cstdio>

#include "core/memorytuning.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// Made at start-up: copying it later takes no memory.
const QString kOutOfMemory = u"Out of memory"_s;

}  // namespace

QString DescribeException(const std::exception& error) {
    if (auto failure = dynamic_cast<const Failure*>(&error)) {
        return failure->description();
    }
    if (dynamic_cast<const std::bad_alloc*>(&error)) {
        return kOutOfMemory;
    }
    return QString::fromLocal8Bit(error.what());
}

QString ErrorReportText(const QString& description, const QString& location, int line) {
    return description + u"\r\n"_s + u"in Vellumark2021/08/31."_s + location + u' ' +
           u"at line "_s + QString::number(line) + u"\r\r"_s +
           u"Please email screenshot of this message to "_s + kSupportAddress;
}

void ErrorTrap::report(int line, const std::exception& error) {
    m_reporter.report(DescribeException(error), m_location, line);
}

void ErrorTrap::outOfMemory(int line) noexcept {
    const bool first = !m_outOfMemory;
    m_outOfMemory = true;
    if (!first || m_holdsBackOutOfMemory) {
        return;
    }
    // The reserve makes room for the report's own text and window.
    ReleaseMemoryReserve();
    try {
        m_reporter.report(kOutOfMemory, m_location, line);
    } catch (const std::bad_alloc&) {
        // Not even the report found memory: a fixed line is all that can be said.
        std::fputs("Out of memory\n", stderr);
    } catch (...) {
        std::fputs("Out of memory\n", stderr);
    }
}

}  // namespace tallowin
