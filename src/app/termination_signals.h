#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the GUI thread, so that a kill
// or Ctrl+C runs the same orderly exit as "Выход" instead of ending the
// process with the running session and the write buffer lost. The system
// handler only writes one byte to a pipe. One object at a time; destroying it
// gives the default handlers back. (No-op where there are no such signals.)
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void termination_requested(int signal_number);

private:
    void _on_readable();

    QSocketNotifier *notifier_ = nullptr;
    bool installed_ = false;
};
