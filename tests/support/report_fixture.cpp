#include "support/report_fixture.h"

#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker_wiring.h"
#include "support/scripted_prompter.h"
#include "ui/app_context.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

ReportFixture::ReportFixture(const QDate &day, bool dark) : today(day), fakes(LocalDateTime(day, QTime(17, 30), 0))
{
    platform::install_services(fakes.platform);
    config = std::make_unique<ConfigManager>();
    storage = std::make_unique<DataManager>();
    storage->set_reference_date(today);
    adapter = std::make_unique<DataManagerTrackerStorage>(*storage);
    fakes.storage_in_use = adapter.get();
    classifier = std::make_unique<MLCategoryClassifier>();
    engine = fakes.make_engine();
    engine->set_config(config.get());
    context = std::make_unique<AppContext>(AppContext::Services{config.get(), engine.get(), storage.get(),
                                                                classifier.get(),
                                                                qobject_cast<QApplication *>(QCoreApplication::instance())});
    context->set_theme(dark);
    auto prompter = std::make_unique<ScriptedPrompter>();
    script = prompter.get();
    context->set_prompter(std::move(prompter));
    shell.window = &window;
    context->set_shell(&shell);
}

ReportFixture::~ReportFixture()
{
    context.reset();
    engine.reset();
    classifier.reset();
    adapter.reset();
    storage.reset();
    platform::install_services(nullptr);
}

QString ReportFixture::db() const
{
    return storage->db_name();
}

namespace report_probe {

QStringList cards(const QString &html)
{
    QStringList out;
    static const QRegularExpression card(
        QStringLiteral("<div class=\"card-title\">(.*?)</div><div (.*?)>(.*?)</div>"));
    for (auto it = card.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << m.captured(1) + '|' + m.captured(2) + '|' + m.captured(3);
    }
    return out;
}

std::vector<Section> sections(const QString &html)
{
    std::vector<Section> out;
    static const QRegularExpression section(
        QStringLiteral("<h2>([^<]*)</h2>\\s*<table class=\"data-table\" width=\"100%\"><thead><tr>(.*?)</tr></thead>"
                       "<tbody>\\s*(.*?)</tbody></table>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = section.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(1), m.captured(2), m.captured(3)});
    }
    return out;
}

QString run_tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("(%1 failed: %2)").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdf_text(const QString &path)
{
    return run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QStringList pdf_images(const QString &path)
{
    return run_tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
        .split('\n', Qt::SkipEmptyParts)
        .filter(QRegularExpression(QStringLiteral("^\\s+\\d+\\s+\\d+\\s+image ")));
}

int a4_pages(const QString &path)
{
    const QString info = run_tool(QStringLiteral("pdfinfo"), {path});
    if (!info.contains(QRegularExpression(QStringLiteral("Page size:\\s+59[45](\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        return -1;
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

QImage decoded(const QString &base64)
{
    return QImage::fromData(QByteArray::fromBase64(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors), "PNG");
}

void keep_file(const QString &path, const QString &name)
{
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty()) {
        QFile::remove(folder + '/' + name);
        QFile::copy(path, folder + '/' + name);
    }
}

} // namespace report_probe
