#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace kalvane {

// Base of every error the system throws across an async boundary. The
// description is the text shown to the user, written in the interface
// language when the error is made.
class Error : public std::exception
{
public:
    explicit Error(QString description)
        : m_description(std::move(description)), m_what(m_description.toUtf8()) {}
    const QString &description() const noexcept { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

// A stored or received JSON value that could not be read.
class DecodingError : public Error
{
public:
    using Error::Error;
};

} // namespace kalvane
