#pragma once

#include <QString>

class AppContext;
class QTextDocument;
class QWidget;

// The files a report is saved as. Both are written through a temporary file
// beside the target that replaces it only once complete, so a failed save
// (an unwritable folder, a full disk) leaves an older file whole.
namespace report_files {

// The HTML as UTF-8 without a byte-order mark, in text mode (CR LF line
// ends on Windows). False with "<reason>: '<path>'" in `error` on failure.
bool write_html(const QString &path, const QString &html, QString *error = nullptr);

// The HTML laid out on A4 pages at 300 dpi with margins of 15 points, page
// numbers at the foot, into a PDF file. False with the reason as above.
bool write_pdf(const QString &path, const QString &html, QString *error = nullptr);

// The HTML for a QTextDocument: each picture it carries as a data URL
// decoded once and handed to `document` under a short name of its own, which
// the answered HTML uses instead. Qt looks a picture up by its whole URL
// each time it lays out or paints it, and a report's URLs run to hundreds
// of kilobytes. Pictures that do not decode are left as written.
QString take_pictures(QTextDocument &document, const QString &html);

// Qt's HTML reader keeps a picture that follows a block element (a caption
// div, a heading) in that element's block, and sizes the caption's line by
// the picture too: the picture then stands below an empty gap of its own
// height. A browser sets it on a line of its own under the caption. Moves
// each picture that follows text in its block into a block of its own, as
// the report documents mean it (none of them sets a picture inside text).
void separate_pictures(QTextDocument &document);

} // namespace report_files

// The save actions of a report preview, with the user. GUI thread.
namespace report_saving {

// Asks for the file with `dialog` as parent (`suggested_name` a bare file
// name, so the chooser opens in its default folder); the empty text when
// cancelled.
QString ask_path(AppContext &context, QWidget *dialog, const QString &caption, const QString &suggested_name,
                 const QString &filter);

// Writes `html` to `path`; then `log_prefix` + path in the log pane, or on
// failure a warning box over `dialog` naming the path. Answers whether written.
bool save_html(AppContext &context, QWidget *dialog, const QString &path, const QString &html,
               const QString &log_prefix);

// Prints `html` into the PDF `path` (with a wait cursor); then `log_prefix` +
// path in the log pane and the information box "Успех" with `success_text`
// over the main window, or on failure only a warning box naming the path.
bool save_pdf(AppContext &context, const QString &path, const QString &html, const QString &log_prefix,
              const QString &success_text);

} // namespace report_saving
