#pragma once

// Collects the error boxes the client would show while alive.

#include "client/core/KzClientMessages.h"

#include <QStringList>

struct ErrorRecorder
{
    QStringList errors;
    ErrorRecorder()
    {
        KzClientMessages::setErrorHook([this](const QString &text, const QString &) { errors.append(text); });
    }
    ~ErrorRecorder() { KzClientMessages::setErrorHook({}); }
};
