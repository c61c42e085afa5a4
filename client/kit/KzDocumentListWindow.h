#pragma once

#include <QPointer>

#include "client/core/KzDataModule.h"
#include "client/core/KzDataSource.h"
#include "client/kit/KzDocumentListForm.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"

// Where a document list window finds its rows in its data module: the
// sources its two grids show (the documents, the current document's lines)
// and the dataset of the documents.
template <typename DataModule>
struct KzDocumentListBinding
{
    KzDataSource *DataModule::*listSource;
    KzDataSource *DataModule::*lineSource;
    KzDataSet DataModule::*listDataSet;
};

// A document list window bound to the one data module of its kind: it takes
// the registered data module when its data are set up, names itself the
// module's window (so the module's review and saves refresh it) and lets go
// of that again when it closes, reloads through the module, and shows the
// module's documents. `Window` is the window's own class (the data module's
// `Window` member points at it); the window writes only its search, the
// review of its current document and its own commands.
template <typename Window, typename DataModule>
class KzDocumentListWindow : public KzDocumentListForm
{
public:
    KzDocumentListWindow(QWidget *owner, const KzDocumentListShape &shape, const OperationOf &operationOf,
                         KzDocumentListBinding<DataModule> binding)
        : KzDocumentListForm(owner, shape, operationOf), m_binding(binding)
    {
    }

    DataModule *DM() const { return m_dm; }

    void InitData() override
    {
        KzDocumentListForm::InitData();
        m_dm = kzDataModule<DataModule>();
        if (!m_dm)
            return;
        m_dm->Window = static_cast<Window *>(this);
        KzGrid12->setDataSource(m_dm->*m_binding.listSource);
        KzGrid1->setDataSource(m_dm->*m_binding.lineSource);
    }
    void RefreshData() override
    {
        if (m_dm)
            m_dm->InitData();
    }
    void FormDestroy(QObject *Sender) override
    {
        if (m_dm && m_dm->Window == static_cast<Window *>(this))
            m_dm->Window = nullptr;
        KzDocumentListForm::FormDestroy(Sender);
    }

protected:
    KzDataSet *listDataSet() const override { return m_dm ? &(m_dm->*m_binding.listDataSet) : nullptr; }

    QPointer<DataModule> m_dm;

private:
    KzDocumentListBinding<DataModule> m_binding;
};
