#include "ui/gantt/gantt_titles.h"

#include <QFontMetrics>
#include <QTextDocument>

GanttTitles::GanttTitles() = default;
GanttTitles::~GanttTitles() = default;

QFont GanttTitles::title_font()
{
    return QFont(QStringLiteral("Segoe UI"), 9, QFont::Bold);
}

QTextDocument *GanttTitles::document(const QString &text)
{
    Entry &entry = documents_[text];
    if (!entry.doc) {
        entry.doc = std::make_unique<QTextDocument>();
        // As a text item makes its own: no undo history, the title font.
        entry.doc->setUndoRedoEnabled(false);
        entry.doc->setDefaultFont(title_font());
        entry.doc->setPlainText(text);
        entry.doc->size(); // laid out now, once
    }
    entry.used = build_;
    return entry.doc.get();
}

QString GanttTitles::elided(const QString &text, int width)
{
    const QString key = QString::number(width) + QLatin1Char('|') + text;
    auto it = elided_.find(key);
    if (it == elided_.end())
        it = elided_.insert(key, QFontMetrics(title_font()).elidedText(text, Qt::ElideRight, width));
    return it.value();
}

void GanttTitles::keep(const QTextDocument *doc)
{
    for (auto &[text, entry] : documents_)
        if (entry.doc.get() == doc) {
            entry.used = build_;
            return;
        }
}

void GanttTitles::begin_build()
{
    ++build_;
}

void GanttTitles::end_build()
{
    for (auto it = documents_.begin(); it != documents_.end();) {
        if (it->second.used != build_)
            it = documents_.erase(it);
        else
            ++it;
    }
    // The cut texts are cheap to keep but may grow with every width a bar
    // had: kept only while they stay few.
    if (static_cast<std::size_t>(elided_.size()) > 4 * documents_.size() + 64)
        elided_.clear();
}
