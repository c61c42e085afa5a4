#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the system: it carries the message that reaches the
// user (or the remote caller) unchanged, Chinese texts included.
class KzError : public std::runtime_error
{
public:
    explicit KzError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};
