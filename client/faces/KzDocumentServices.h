#pragma once

#include "client/faces/KzFace.h"

#include <QString>
#include <QStringList>

#include <functional>

// What other modules call of the document store: the document picker
// (TDocumentManagerSearchForm), shown modally over the store's folders. The
// office module installs its implementation when it lands; until then the
// stand-in answers: it keeps a line per call, shows its placeholder through
// its presenter and hands back the answer a test set (none in the program).

class IKzDocumentServices
{
public:
    virtual ~IKzDocumentServices() = default;
    // Shows the picker modally; the Document_File_ID of the chosen file, or
    // an empty text when the user chose nothing.
    virtual QString SearchDocumentFile() = 0;
};

class KzDocumentServicesStandIn : public IKzDocumentServices
{
public:
    QString SearchDocumentFile() override;

    // One line per call ("SearchDocumentFile").
    QStringList calls;
    // What the next calls answer (a test's choice; empty: nothing chosen).
    QString answer;
    // Shows that the picker is not there yet (the program installs one).
    std::function<void()> presenter;
};

// The installed implementation, or the stand-in (see KzFace).
using KzDocumentFace = KzFace<IKzDocumentServices, KzDocumentServicesStandIn>;
