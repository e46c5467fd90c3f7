#include "core/errortrap.h"

#include <new>

using namespace Qt::StringLiterals;

namespace tallowin {

QString DescribeException(const std::exception& error) {
    if (auto failure = dynamic_cast<const Failure*>(&error)) {
        return failure->description();
    }
    if (dynamic_cast<const std::bad_alloc*>(&error)) {
        return u"Out of memory"_s;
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

}  // namespace tallowin
