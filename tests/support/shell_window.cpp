#include "support/shell_window.h"

#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker_wiring.h"
#include "support/recording_shell.h"
#include "support/scripted_prompter.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/exit_sequence.h"
#include "ui/focus_mode.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_page.h"
#include "ui/tray_manager.h"
#include "utils/config_manager.h"

#include <QElapsedTimer>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QThread>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

ShellWindow::ShellWindow() : ShellWindow(Options{}) {}

ShellWindow::ShellWindow(const Options &options)
{
    platform::install_services(fakes.platform);
    config = std::make_unique<ConfigManager>();
    if (options.configure)
        options.configure(*config);
    if (options.prepare_fakes)
        options.prepare_fakes(fakes);
    if (options.real_storage) {
        storage = std::make_unique<DataManager>();
        if (options.seed)
            options.seed(*storage);
        adapter = std::make_unique<DataManagerTrackerStorage>(*storage);
        fakes.storage_in_use = adapter.get();
    }
    if (options.real_classifier)
        classifier = std::make_unique<MLCategoryClassifier>();
    engine = fakes.make_engine();
    // As start-up does: the engine reads and follows the real settings.
    engine->set_config(config.get());
    context = std::make_unique<AppContext>(AppContext::Services{
        config.get(), engine.get(), storage.get(), classifier.get(), qobject_cast<QApplication *>(QCoreApplication::instance())});
    window = std::make_unique<MainWindow>(*context);
    // Every page built at once, so that a test finds each page's widgets by
    // name before it opens the page; a test of the lazy build asks for none.
    if (!options.lazy_pages) {
        for (int i = 0; i < ShellActions::PAGE_COUNT; ++i)
            window->page_at(i);
        window->findChild<DashboardPage *>()->finish_build();
    }
    QObject::connect(tray_manager(), &TrayManager::message_shown, window.get(),
                     [this](const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                            int msecs) { balloons.push_back({title, text, icon, msecs}); });
}

ShellWindow::~ShellWindow()
{
    if (shell_)
        context->set_shell(nullptr);
    window.reset();
    context.reset();
    engine.reset();
    classifier.reset();
    adapter.reset();
    storage.reset();
    platform::install_services(nullptr);
}

QString ShellWindow::log_text() const
{
    return window->findChild<QTextEdit *>(QStringLiteral("log_text"))->toPlainText();
}

ScriptedPrompter &ShellWindow::script()
{
    if (!script_) {
        auto prompter = std::make_unique<ScriptedPrompter>();
        script_ = prompter.get();
        context->set_prompter(std::move(prompter));
    }
    return *script_;
}

RecordingShell &ShellWindow::shell()
{
    if (!shell_) {
        shell_ = std::make_unique<RecordingShell>(window.get());
        context->set_shell(shell_.get());
    }
    return *shell_;
}

QPushButton *ShellWindow::header_button(const QString &object_name) const
{
    auto *header = window->findChild<QWidget *>(QStringLiteral("header_container"));
    return header->findChild<QPushButton *>(object_name);
}

QButtonGroup *ShellWindow::menu_group() const
{
    return window->findChild<QButtonGroup *>(QStringLiteral("menu_group"));
}

TrayManager *ShellWindow::tray_manager() const { return window->findChild<TrayManager *>(); }
FocusMode *ShellWindow::focus_mode() const { return window->findChild<FocusMode *>(); }
ExitSequence *ShellWindow::exit_sequence() const { return window->findChild<ExitSequence *>(); }
QThread *ShellWindow::tracker_thread() const
{
    return window->findChild<QThread *>(QStringLiteral("tracker_thread"));
}

FloatingOverlay *ShellWindow::overlay() const { return window->overlay(); }
FocusWarningWindow *ShellWindow::focus_warning() const { return window->focus_warning(); }

QStringList ShellWindow::log_lines() const
{
    QStringList lines;
    for (const QString &line : log_text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << (line.startsWith(QLatin1Char('[')) ? line.mid(8) : line);
    return lines;
}

void answer_next_message_box(int button, std::shared_ptr<MessageBoxAnswer> seen, bool press_escape,
                             int timeout_ms)
{
    auto *timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(timeout_ms);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (deadline->hasExpired())
                timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        if (press_escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else if (QAbstractButton *b = box->button(QMessageBox::StandardButton(button)))
            b->click();
        else
            box->reject();
    });
    timer->start(20);
}

bool ShellWindow::wait_for_jobs(int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (context->jobs().running() > 0 && clock.elapsed() < timeout_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return context->jobs().running() == 0;
}
