#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler ends in
// notify: it goes to the crash handler (log line and crash box) and the event
// loop goes on.
class TempoviaApplication : public QApplication
{
    Q_OBJECT
public:
    TempoviaApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
