#include "client/widgets/KzWidgetServices.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QSpacerItem>
#include <QTranslator>
#include <QWidget>

#include <memory>

#include "client/core/DM_CustomField.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzLongWork.h"
#include "client/widgets/KzAccelerators.h"

namespace {

bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// Nobody sees a dialog on the "offscreen" platform: one would wait forever.
bool canShowDialogs()
{
    return haveWidgets() && QGuiApplication::platformName() != QLatin1String("offscreen");
}

QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

// The start-up notice: a small frameless window with the text, painted once
// before the wait begins (the wait itself blocks the main thread).
std::unique_ptr<QLabel> &busyWindow()
{
    static std::unique_ptr<QLabel> window;
    return window;
}

void beginBusy(const QString &text)
{
    if (!haveWidgets())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (QApplication::activeModalWidget() || !QApplication::topLevelWidgets().isEmpty()) {
        // A window is open: the busy cursor tells enough.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    auto label = std::make_unique<QLabel>(text);
    label->setObjectName(QStringLiteral("KzBusyNotice"));
    label->setWindowFlags(Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setLineWidth(2);
    label->setMargin(24);
    label->setAlignment(Qt::AlignCenter);
    label->show();
    busyWindow() = std::move(label);
    // Painted now: the main thread blocks in the wait that follows.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A box never opens under the busy notice, which stays on top.
void hideBusyWindow()
{
    if (busyWindow())
        busyWindow()->hide();
}

void endBusy()
{
    if (!haveWidgets())
        return;
    busyWindow().reset();
    QApplication::restoreOverrideCursor();
}

} // namespace

// A short message would give a box narrower than its title, which the
// window frame then cuts ("澄岚启… 理系统"): the box is made as wide as the
// title with room for the frame's buttons.
void widenToTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int frameButtons = 4 * QFontMetrics(titleFont).height() + 48;
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + frameButtons;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

std::unique_ptr<QMessageBox> kzMakeMessageBox(const QString &text, const QString &caption, KzClientMessages::Kind kind)
{
    const QMessageBox::Icon icon =
        kind == KzClientMessages::Kind::Error ? QMessageBox::Critical : QMessageBox::Information;
    auto box = std::make_unique<QMessageBox>(icon, captionOr(caption), QString(), QMessageBox::Ok);
    // Messages carry stored and received texts (names, a server's words):
    // plain text, never markup laid out.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    widenToTitle(*box);
    return box;
}

std::unique_ptr<QMessageBox> kzMakeQuestionBox(const QString &text, const QString &caption)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, captionOr(caption), QString(),
                                             QMessageBox::Yes | QMessageBox::No);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setDefaultButton(QMessageBox::No);
    widenToTitle(*box);
    return box;
}

void kzInstallMessageBoxes()
{
    KzClientMessages::Presenter presenter;
    presenter.show = [](const QString &text, const QString &caption, KzClientMessages::Kind kind) {
        if (!canShowDialogs())
            return;
        hideBusyWindow();
        kzMakeMessageBox(text, caption, kind)->exec();
    };
    presenter.ask = [](const QString &text, const QString &caption) {
        if (!canShowDialogs()) {
            qWarning("%s: %s (answered No: no screen)", qUtf8Printable(caption), qUtf8Printable(text));
            return KzClientMessages::No;
        }
        hideBusyWindow();
        const auto pressed = kzMakeQuestionBox(text, caption)->exec();
        return pressed == QMessageBox::Yes ? KzClientMessages::Yes : KzClientMessages::No;
    };
    presenter.beginBusy = beginBusy;
    presenter.endBusy = endBusy;
    KzClientMessages::setPresenter(std::move(presenter));
}

void kzInstallLongWorkDialog()
{
    kzSetLongWorkIndicator([](const QString &label) -> std::function<void()> {
        if (!haveWidgets())
            return {};
        // A busy bar without a cancel button: half a backup is worth nothing,
        // and a restore must not stop between its steps.
        auto progress = std::make_shared<QProgressDialog>(label, QString(), 0, 0);
        progress->setWindowTitle(QGuiApplication::applicationDisplayName());
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->show();
        return [progress] { progress->close(); };
    });
}

void kzInstallWindowCaptions()
{
    // A window's caption is its title; other widgets take the generic rule.
    TDM_CustomFieldForm::setCaptionWriter([](QObject *object, const QString &text) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || !widget->isWindow())
            return false;
        widget->setWindowTitle(text);
        return true;
    });
}

bool kzInstallChineseLocale()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    static QTranslator *qtTexts = nullptr;
    if (qtTexts)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("KzClient: Qt's Chinese texts (qtbase_zh_CN) were not found; its dialogs speak English");
        return false;
    }
    qtTexts = translator.release(); // lives as long as the program
    QCoreApplication::installTranslator(qtTexts);
    return true;
}

namespace {

// Turns every label of the program that no one made rich on purpose into a
// plain-text label when it is polished, which Qt does before a widget is
// first laid out or shown.
class KzPlainTextLabelRule : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *label = qobject_cast<QLabel *>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        return false;
    }
};

} // namespace

void kzInstallPlainTextLabels()
{
    static QPointer<KzPlainTextLabelRule> rule;
    if (rule || !QCoreApplication::instance())
        return;
    rule = new KzPlainTextLabelRule(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(rule);
}

void kzInstallWidgetServices()
{
    kzInstallPlainTextLabels();
    kzInstallMessageBoxes();
    kzInstallLongWorkDialog();
    kzInstallWindowCaptions();
    kzInstallAccelerators();
}
