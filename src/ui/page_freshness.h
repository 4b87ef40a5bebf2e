#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class AppContext;

// Whether what a page read from storage may have changed since it read it:
// nothing read yet, storage announced a change of what the page follows
// since (the sessions, the tasks: by the context's serials, so a change made
// by the read itself, as a flush of the buffer, counts only when it came
// before the read), a rule or a followed setting changed, the day changed
// (figures "of today" or "of the last seven days" move), or (when followed)
// the write buffer holds sessions that a read would flush into the figures.
// A page asks `stale()` when it is selected and reads again only then.
class PageFreshness : public QObject
{
    Q_OBJECT
public:
    enum Source {
        sessions = 1, // storage's changes of the sessions (sessionsChanged)
        tasks = 2,    // storage's changes of the tasks (tasksChanged)
        rules = 4,    // rulesChanged
        buffer = 8,   // sessions waiting in storage's write buffer
    };

    // What a read has seen: taken by mark() on the GUI thread as the read
    // starts; a read that flushes the buffer first takes the serials again
    // after its flush (take_serials, on its own thread).
    struct Mark
    {
        quint64 sessions = 0;
        quint64 tasks = 0;
        quint64 heard = 0;
        QDate day;
    };

    // `sources`: a set of Source; `settings`: the keys of the settings that
    // the page's figures use (settingChanged of any other key is ignored).
    PageFreshness(AppContext &context, int sources, QStringList settings = {}, QObject *parent = nullptr);

    bool stale() const;
    Mark mark() const;
    // Any thread.
    static void take_serials(Mark &mark, const AppContext &context);
    // The page shows a read that saw storage as of `as_of`.
    void mark_read(const Mark &as_of);
    void mark_read() { mark_read(mark()); }

private:
    AppContext &context_;
    int sources_;
    QStringList settings_;
    quint64 heard_ = 0; // rule and setting changes heard
    bool read_ = false;
    Mark read_as_of_;
};
