/*
 * Swaps a recording presenter and error hook into KzClientMessages for the lifetime of one object,
 * so code that reports or asks runs on without a dialog, each question answered No.
 */
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "ModalDialogs.h"
#include "client/core/KzClientMessages.h"

// Every message box of the client, recorded instead of shown while alive.
struct ShownMessages
{
    QStringList shown;

    ShownMessages()
    {
        KzClientMessages::Presenter p;
        p.show = [this](const QString &text, const QString &, KzClientMessages::Kind) { shown.append(text); };
        p.ask = [this](const QString &text, const QString &) {
            shown.append(text);
            return KzClientMessages::No;
        };
        KzClientMessages::setPresenter(p);
        KzClientMessages::setErrorHook([this](const QString &text, const QString &) { shown.append(text); });
    }
    ~ShownMessages()
    {
        // Both hooks hold a pointer to this object, so they have to go before it does.
        KzClientMessages::setErrorHook({});
        KzClientMessages::setPresenter({});
    }
};
