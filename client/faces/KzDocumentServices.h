#pragma once

#include "client/faces/KzFace.h"

#include <QString>

// What other modules call of the document store: the document picker
// (TDocumentManagerSearchForm), shown modally over the store's folders. The
// office module installs it at start; tests of callers install a recorder
// (client/testsupport/FaceRecorders.h).

class IKzDocumentServices
{
public:
    virtual ~IKzDocumentServices() = default;
    // Shows the picker modally; the Document_File_ID of the chosen file, or
    // an empty text when the user chose nothing.
    virtual QString SearchDocumentFile() = 0;
};

// The installed implementation (see KzFace).
using KzDocumentFace = KzFace<IKzDocumentServices>;
