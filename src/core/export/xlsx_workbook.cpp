#include "core/export/xlsx_workbook.h"

#include "core/export/export_file.h"
#include "platform/file_io.h"


#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <stdexcept>
#include <string>

namespace {

// True when the file ends with a zip's end-of-central-directory record (the
// workbook writer adds no zip comment after it).
bool ends_with_zip_directory(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || !file.seek(file.size() - 22))
        return false;
    return file.read(4) == QByteArray("PK\x05\x06", 4);
}

} // namespace

XlsxWorkbook::XlsxWorkbook(const QString &path, unsigned fill_rgb) : path_(path)
{
    // Reserve a temporary name beside the target: the rename at the end then
    // stays on one file system, and a missing folder fails right here.
    const QFileInfo info(path);
    QTemporaryFile reserve(info.absoluteDir().filePath(QStringLiteral(".") + info.fileName()
                                                       + QStringLiteral(".XXXXXX.part")));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw std::runtime_error(describe_file_error(reserve.errorString(), path).toStdString());
    temp_path_ = reserve.fileName();
    reserve.close();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray native = QFile::encodeName(temp_path_);
    workbook_ = workbook_new_opt(native.constData(), &options);
    if (!workbook_) {
        QFile::remove(temp_path_);
        throw std::runtime_error("cannot create the workbook");
    }
    header_ = workbook_add_format(workbook_);
    format_set_bold(header_);
    format_set_font_color(header_, 0xFFFFFF);
    format_set_pattern(header_, LXW_PATTERN_SOLID);
    format_set_fg_color(header_, fill_rgb);
    format_set_bg_color(header_, fill_rgb);
    format_set_align(header_, LXW_ALIGN_CENTER);
    format_set_align(header_, LXW_ALIGN_VERTICAL_CENTER);
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (!saved_) {
        if (workbook_) {
            // Closing is the only way to free the workbook; it writes the
            // temporary file, which is then removed.
            workbook_close(workbook_);
        }
        if (!temp_path_.isEmpty())
            QFile::remove(temp_path_);
    }
}

void XlsxWorkbook::check(int error, const char *what) const
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(std::string(what) + ": " + lxw_strerror(static_cast<lxw_error>(error)));
}

void XlsxWorkbook::add_sheet(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    sheet_ = workbook_add_worksheet(workbook_, utf8.constData());
    if (!sheet_)
        throw std::runtime_error("cannot add the sheet " + name.toStdString());
    row_ = 0;
}

void XlsxWorkbook::append_header(const std::vector<QString> &texts)
{
    for (std::size_t col = 0; col < texts.size(); ++col) {
        const QByteArray utf8 = texts[col].toUtf8();
        check(worksheet_write_string(sheet_, row_, static_cast<lxw_col_t>(col), utf8.constData(), header_),
              "cannot write a header cell");
    }
    ++row_;
}

void XlsxWorkbook::append_row(const std::vector<Cell> &cells)
{
    for (std::size_t col = 0; col < cells.size(); ++col) {
        const auto c = static_cast<lxw_col_t>(col);
        if (const auto *text = std::get_if<QString>(&cells[col])) {
            if (text->isEmpty())
                continue;
            const QByteArray utf8 = text->toUtf8();
            check(worksheet_write_string(sheet_, row_, c, utf8.constData(), nullptr), "cannot write a cell");
        } else if (const auto *number = std::get_if<double>(&cells[col])) {
            check(worksheet_write_number(sheet_, row_, c, *number, nullptr), "cannot write a cell");
        }
    }
    ++row_;
}

void XlsxWorkbook::set_column_width(int column, double width)
{
    const auto c = static_cast<lxw_col_t>(column);
    check(worksheet_set_column(sheet_, c, c, width, nullptr), "cannot set a column width");
}

void XlsxWorkbook::save()
{
    lxw_workbook *wb = workbook_;
    workbook_ = nullptr; // closed (and freed) whatever the outcome
    const lxw_error error = workbook_close(wb);
    if (error != LXW_NO_ERROR) {
        QFile::remove(temp_path_);
        temp_path_.clear();
        throw std::runtime_error(describe_file_error(QString::fromUtf8(lxw_strerror(error)), path_).toStdString());
    }
    // A disk that filled up while the zip was written leaves it cut short:
    // the zip's closing record must be the last thing in the file, and the
    // file must reach the disk before it takes the export's name.
    std::string sync_error;
    if (!ends_with_zip_directory(temp_path_)
        || !platform::sync_file(temp_path_.toUtf8().toStdString(), &sync_error)) {
        const QString why = sync_error.empty() ? QStringLiteral("the workbook was not written whole")
                                               : QString::fromLocal8Bit(sync_error.c_str());
        QFile::remove(temp_path_);
        temp_path_.clear();
        throw std::runtime_error(describe_file_error(why, path_).toStdString());
    }
    // The temporary name was made private to the owner; the export is an
    // ordinary file like the one it replaces.
    const QFile::Permissions perms = QFile::exists(path_)
        ? QFile::permissions(path_)
        : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(temp_path_, perms);
    QString why;
    if (!replace_file(temp_path_, path_, &why)) {
        QFile::remove(temp_path_);
        temp_path_.clear();
        throw std::runtime_error(describe_file_error(why, path_).toStdString());
    }
    saved_ = true;
    if (!platform::sync_folder(QFileInfo(path_).absolutePath().toUtf8().toStdString(), &sync_error))
        throw std::runtime_error(describe_file_error(QString::fromLocal8Bit(sync_error.c_str()), path_).toStdString());
}
