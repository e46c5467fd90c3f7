#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace tallowin {

// A failed step, carrying the description a person reads in the error report,
// for example "File not found: /data/a.csv".
class Failure : public std::exception {
public:
    explicit Failure(QString description)
        : m_description(std::move(description)), m_what(m_description.toUtf8()) {}

    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

// The description of any exception that reached a trap.
QString DescribeException(const std::exception& error);

}  // namespace tallowin
