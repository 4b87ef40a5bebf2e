#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>

class QTextDocument;

// The bars' titles laid out once per text and shared by every bar that shows
// that text, in this build and the next.
//
// Every title begins with its priority's mark, an emoji. With a colour-bitmap
// emoji font (Noto Color Emoji on Linux) each layout of a text that holds one
// decodes the glyph's bitmap again: about half a millisecond per title, most
// of a rebuild's time. A document laid out once and given to each text item
// of that text (QGraphicsTextItem::setDocument) costs nothing further; each
// item keeps its own colour, position and visibility.
//
// The chart owns the cache. Its build brackets the bars it makes with
// begin_build and end_build; end_build drops the texts that build did not use
// (the bars of the build before are gone by then), so the cache holds the
// titles on screen and nothing more. GUI thread only.
class GanttTitles
{
public:
    GanttTitles();
    ~GanttTitles();
    GanttTitles(const GanttTitles &) = delete;
    GanttTitles &operator=(const GanttTitles &) = delete;

    // The font of every bar's title: "Segoe UI", 9 pt, bold.
    static QFont title_font();

    // The laid-out document of `text` in the title font; owned by the cache,
    // alive at least until the end_build after the next begin_build.
    QTextDocument *document(const QString &text);
    // `text` cut at the right with an ellipsis to fit `width` pixels in the
    // title font; measured once per text and width.
    QString elided(const QString &text, int width);

    // A bar kept from the build before goes on showing `doc` (one of this
    // cache's): it stays as if this build had asked for it.
    void keep(const QTextDocument *doc);
    void begin_build();
    void end_build();

    int size() const { return static_cast<int>(documents_.size()); }

private:
    struct Entry
    {
        std::unique_ptr<QTextDocument> doc;
        quint64 used = 0; // the build that last used it
    };
    std::unordered_map<QString, Entry> documents_;
    QHash<QString, QString> elided_; // "<width>|<text>" -> the cut text
    quint64 build_ = 1;
};
