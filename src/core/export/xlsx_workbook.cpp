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

#ifdef TEMPOVIA_XLSXWRITER_SONAME
#include <dlfcn.h>
#endif

namespace {

// The writer's functions this file calls.
#define TEMPOVIA_XLSX_FUNCTIONS(X)                                                                                     \
    X(workbook_new_opt)                                                                                                \
    X(workbook_add_format)                                                                                             \
    X(workbook_add_worksheet)                                                                                          \
    X(workbook_close)                                                                                                  \
    X(format_set_bold)                                                                                                 \
    X(format_set_font_color)                                                                                           \
    X(format_set_pattern)                                                                                              \
    X(format_set_fg_color)                                                                                             \
    X(format_set_bg_color)                                                                                             \
    X(format_set_align)                                                                                                \
    X(worksheet_write_string)                                                                                          \
    X(worksheet_write_number)                                                                                          \
    X(worksheet_set_column)                                                                                            \
    X(lxw_strerror)

struct XlsxApi
{
#define TEMPOVIA_XLSX_MEMBER(name) decltype(&::name) name = nullptr;
    TEMPOVIA_XLSX_FUNCTIONS(TEMPOVIA_XLSX_MEMBER)
#undef TEMPOVIA_XLSX_MEMBER
    std::string error; // why the writer could not be opened; empty when it was
};

// libxlsxwriter, and the zip library under it, serve only the exports: where
// the build names its shared library (Linux), it is opened when the first
// workbook is made instead of at every start of the program. Opened once for
// the process (thread-safe), never closed. Elsewhere the program links it.
const XlsxApi &xlsx()
{
    static const XlsxApi api = [] {
        XlsxApi a;
#ifdef TEMPOVIA_XLSXWRITER_SONAME
        void *library = ::dlopen(TEMPOVIA_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char *why = ::dlerror();
            a.error = std::string("cannot load " TEMPOVIA_XLSXWRITER_SONAME ": ") + (why ? why : "");
            return a;
        }
#define TEMPOVIA_XLSX_LOAD(name)                                                                                       \
    a.name = reinterpret_cast<decltype(a.name)>(::dlsym(library, #name));                                              \
    if (!a.name && a.error.empty())                                                                                    \
        a.error = "cannot load " TEMPOVIA_XLSXWRITER_SONAME ": " #name " is missing";
        TEMPOVIA_XLSX_FUNCTIONS(TEMPOVIA_XLSX_LOAD)
#undef TEMPOVIA_XLSX_LOAD
#else
#define TEMPOVIA_XLSX_LINK(name) a.name = &::name;
        TEMPOVIA_XLSX_FUNCTIONS(TEMPOVIA_XLSX_LINK)
#undef TEMPOVIA_XLSX_LINK
#endif
        return a;
    }();
    if (!api.error.empty())
        throw std::runtime_error(api.error);
    return api;
}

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
    const XlsxApi &lxw = xlsx(); // a writer that cannot be opened fails before any file is made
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
    workbook_ = lxw.workbook_new_opt(native.constData(), &options);
    if (!workbook_) {
        QFile::remove(temp_path_);
        throw std::runtime_error("cannot create the workbook");
    }
    header_ = lxw.workbook_add_format(workbook_);
    lxw.format_set_bold(header_);
    lxw.format_set_font_color(header_, 0xFFFFFF);
    lxw.format_set_pattern(header_, LXW_PATTERN_SOLID);
    lxw.format_set_fg_color(header_, fill_rgb);
    lxw.format_set_bg_color(header_, fill_rgb);
    lxw.format_set_align(header_, LXW_ALIGN_CENTER);
    lxw.format_set_align(header_, LXW_ALIGN_VERTICAL_CENTER);
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (!saved_) {
        if (workbook_) {
            // Closing is the only way to free the workbook; it writes the
            // temporary file, which is then removed.
            xlsx().workbook_close(workbook_);
        }
        if (!temp_path_.isEmpty())
            QFile::remove(temp_path_);
    }
}

void XlsxWorkbook::check(int error, const char *what) const
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(std::string(what) + ": " + xlsx().lxw_strerror(static_cast<lxw_error>(error)));
}

void XlsxWorkbook::add_sheet(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    sheet_ = xlsx().workbook_add_worksheet(workbook_, utf8.constData());
    if (!sheet_)
        throw std::runtime_error("cannot add the sheet " + name.toStdString());
    row_ = 0;
}

void XlsxWorkbook::append_header(const std::vector<QString> &texts)
{
    for (std::size_t col = 0; col < texts.size(); ++col) {
        const QByteArray utf8 = texts[col].toUtf8();
        check(xlsx().worksheet_write_string(sheet_, row_, static_cast<lxw_col_t>(col), utf8.constData(), header_),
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
            check(xlsx().worksheet_write_string(sheet_, row_, c, utf8.constData(), nullptr), "cannot write a cell");
        } else if (const auto *number = std::get_if<double>(&cells[col])) {
            check(xlsx().worksheet_write_number(sheet_, row_, c, *number, nullptr), "cannot write a cell");
        }
    }
    ++row_;
}

void XlsxWorkbook::set_column_width(int column, double width)
{
    const auto c = static_cast<lxw_col_t>(column);
    check(xlsx().worksheet_set_column(sheet_, c, c, width, nullptr), "cannot set a column width");
}

void XlsxWorkbook::save()
{
    lxw_workbook *wb = workbook_;
    workbook_ = nullptr; // closed (and freed) whatever the outcome
    const lxw_error error = xlsx().workbook_close(wb);
    if (error != LXW_NO_ERROR) {
        QFile::remove(temp_path_);
        temp_path_.clear();
        const QString why = QString::fromUtf8(xlsx().lxw_strerror(error));
        throw std::runtime_error(describe_file_error(why, path_).toStdString());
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
