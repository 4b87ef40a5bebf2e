#include "support/shell_window.h"

#include "core/tracker_wiring.h"
#include "core/data_manager.h"
#include "ui/main_window.h"
#include "ui/pages/analytics_page.h"
#include "ui/tray_manager.h"
#include "utils/config_manager.h"

#include <QAbstractButton>
#include <QApplication>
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
    if (options.real_storage) {
        storage = std::make_unique<DataManager>();
        adapter = std::make_unique<DataManagerTrackerStorage>(*storage);
        fakes.storage_in_use = adapter.get();
    }
    engine = fakes.make_engine();
    window = std::make_unique<MainWindow>(engine.get(), nullptr,
                                          qobject_cast<QApplication *>(QCoreApplication::instance()), config.get(),
                                          storage.get());
    QObject::connect(window->tray_manager, &TrayManager::message_shown, window.get(),
                     [this](const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                            int msecs) { balloons.push_back({title, text, icon, msecs}); });
}

ShellWindow::~ShellWindow()
{
    window.reset();
    engine.reset();
    adapter.reset();
    storage.reset();
    platform::install_services(nullptr);
}

QString ShellWindow::log_text() const { return window->analytics->log_text->toPlainText(); }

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
