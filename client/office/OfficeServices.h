#pragma once

#include "client/faces/KzDocumentServices.h"

// The document picker other modules open to link a stored file.
class KzOfficeDocumentServices : public IKzDocumentServices
{
public:
    QString SearchDocumentFile() override;
};
