#pragma once

#include <QList>
#include <QPointer>

#include <utility>

#include "client/core/DM_Client.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzDataSource.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzDocumentListForm.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"

// Where a document list window finds its rows and its operations in its data
// module. Every member is named where the window binds it; what a window
// leaves empty it writes itself.
template <typename DataModule>
struct KzDocumentListBinding
{
    // The sources its two grids show (the documents, the current document's
    // lines) and the dataset of the documents: a member of the module, or
    // the call by which the module hands it out (`listDataSetCall`).
    KzDataSource *DataModule::*listSource = nullptr;
    KzDataSource *DataModule::*lineSource = nullptr;
    KzDataSet DataModule::*listDataSet = nullptr;
    KzDataSet &(DataModule::*listDataSetCall)() = nullptr;
    // The module's list by the filter bar; `sourceSearch` is told whose
    // documents the source box picks (customers' or channels'),
    // `partySearch` the source box's index as it stands (the party kind of
    // quotations: customer, supplier, channel).
    void (DataModule::*search)(const KzDocumentFilter &) = nullptr;
    void (DataModule::*sourceSearch)(TSale_OrderType, const KzDocumentFilter &) = nullptr;
    void (DataModule::*partySearch)(int party, const KzDocumentFilter &) = nullptr;
    // The review and unreview of the current document when they ask nothing
    // back: done unless they raise. A window whose review answers an outcome
    // writes reviewCurrent itself.
    void (DataModule::*review)() = nullptr;
    void (DataModule::*unreview)() = nullptr;
    // The menu commands that are the module's operation on its current
    // document, by the name their menu row gives.
    QList<KzTabMenuOperation<DataModule>> moduleCommands = {};
};

// A document list window bound to the one data module of its kind: it takes
// the registered data module when its data are set up, names itself the
// module's window (so the module's review and saves refresh it), forwards
// the module's own commands to it where the module has a command table, and
// lets go of that again when it closes; it reloads through the module, lists
// and reviews through the operations the binding names, and is found by the
// other modules through the module. `Window` is the window's own class (the
// data module's `Window` member points at it); the window writes only what
// its binding cannot name and its own commands (`operations`).
//
// The module keeps its window in a `Window` member, or, where it talks to
// its window through an interface of its own, behind `setWindow()` and
// `Window()`.
template <typename Window, typename DataModule>
class KzDocumentListWindow : public KzDocumentListForm
{
public:
    KzDocumentListWindow(QWidget *owner, const KzDocumentListShape &shape,
                         const QList<KzTabMenuOperation<Window>> &operations, KzDocumentListBinding<DataModule> binding)
        : KzDocumentListForm(owner, shape,
                             [this, &operations, &binding](const QString &name) -> std::function<void()> {
                                 for (const KzTabMenuOperation<DataModule> &row : binding.moduleCommands)
                                     if (name == QLatin1String(row.name))
                                         return [this, operation = row.operation] { runOnModule(operation); };
                                 return kzTabMenuOperation(static_cast<Window *>(this), operations, name);
                             }),
          m_binding(std::move(binding))
    {
    }

    DataModule *DM() const { return m_dm; }

    // The open window of the registered data module; null when none is open
    // (or before a login).
    static Window *openWindow()
    {
        if (!DM_ClientForm)
            return nullptr;
        auto *module =
            qobject_cast<DataModule *>(DM_ClientForm->GetDataModule(QString::fromLatin1(DataModule::RegistryName)));
        return module ? windowOf(*module) : nullptr;
    }
    // Opens the window through the main window's command `command` when the
    // user has it and returns it; null otherwise.
    static Window *openThroughCommand(int command)
    {
        using namespace KzMainWindowServices;
        if (!CommandShown(command))
            return nullptr;
        ClickCommand(command);
        return openWindow();
    }

    void InitData() override
    {
        KzDocumentListForm::InitData();
        m_dm = kzDataModule<DataModule>();
        if (!m_dm)
            return;
        setWindowOf(*m_dm, static_cast<Window *>(this));
        KzGrid12->setDataSource(m_dm->*m_binding.listSource);
        KzGrid1->setDataSource(m_dm->*m_binding.lineSource);
        if constexpr (requires(const DataModule &dm) { dm.Commands(); })
            forwardCommands(m_dm->Commands());
    }
    void RefreshData() override
    {
        if (m_dm)
            m_dm->InitData();
    }
    void FormDestroy(QObject *Sender) override
    {
        letGoOfModule();
        KzDocumentListForm::FormDestroy(Sender);
    }

protected:
    KzDataSet *listDataSet() const override
    {
        if (!m_dm)
            return nullptr;
        if (m_binding.listDataSetCall)
            return &(m_dm.data()->*m_binding.listDataSetCall)();
        return &(m_dm->*m_binding.listDataSet);
    }
    void runSearch(const KzDocumentFilter &filter) override
    {
        if (!m_dm)
            return;
        if (m_binding.partySearch)
            (m_dm->*m_binding.partySearch)(source(), filter);
        else if (m_binding.sourceSearch)
            (m_dm->*m_binding.sourceSearch)(source() == SOTChannel ? SOTChannel : SOTCustomer, filter);
        else if (m_binding.search)
            (m_dm->*m_binding.search)(filter);
    }
    bool reviewCurrent(bool review) override
    {
        const auto operation = review ? m_binding.review : m_binding.unreview;
        if (!m_dm || !operation)
            return false;
        (m_dm->*operation)();
        return true;
    }
    // The module no longer names this window. A window the module talks to
    // through an interface calls it from its destructor too, before that
    // interface is gone.
    void letGoOfModule()
    {
        if (m_dm && windowOf(*m_dm) == static_cast<Window *>(this))
            setWindowOf(*m_dm, nullptr);
    }
    // The module's operation `operation`, once the module is there.
    void runOnModule(void (DataModule::*operation)())
    {
        if (m_dm)
            (m_dm->*operation)();
    }

    QPointer<DataModule> m_dm;

private:
    static Window *windowOf(DataModule &dm)
    {
        if constexpr (requires { dm.Window.data(); })
            return qobject_cast<Window *>(dm.Window.data());
        else
            return dynamic_cast<Window *>(dm.Window());
    }
    static void setWindowOf(DataModule &dm, Window *window)
    {
        if constexpr (requires { dm.Window = window; })
            dm.Window = window;
        else
            dm.setWindow(window);
    }
    KzDocumentListBinding<DataModule> m_binding;
};
