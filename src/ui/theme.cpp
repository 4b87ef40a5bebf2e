#include "ui/theme.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QWidget>

#include <utility>
#include <vector>

const ColorTable ThemeColors::DARK = {
    QStringLiteral("#020617"), QStringLiteral("#0f172a"), QStringLiteral("#1e293b"),
    QStringLiteral("#334155"), QStringLiteral("#334155"), QStringLiteral("#f8fafc"),
    QStringLiteral("#94a3b8"), QStringLiteral("#6366f1"), QStringLiteral("#818cf8"),
    QStringLiteral("#10b981"), QStringLiteral("#f59e0b"), QStringLiteral("#ef4444"),
    QStringLiteral("#0f172a"), QStringLiteral("#475569"),
};

const ColorTable ThemeColors::LIGHT = {
    QStringLiteral("#f1f5f9"), QStringLiteral("#e0f2fe"), QStringLiteral("#ffffff"),
    QStringLiteral("#e2e8f0"), QStringLiteral("#cbd5e1"), QStringLiteral("#0f172a"),
    QStringLiteral("#64748b"), QStringLiteral("#4f46e5"), QStringLiteral("#4338ca"),
    QStringLiteral("#059669"), QStringLiteral("#d97706"), QStringLiteral("#dc2626"),
    QStringLiteral("#f1f5f9"), QStringLiteral("#94a3b8"),
};

QString ColorTable::value(std::string_view name) const
{
    const QString *fields[] = {&bg_app,    &bg_sidebar, &bg_card, &bg_hover,     &border,
                               &text_main, &text_dim,   &accent,  &accent_hover, &success,
                               &warning,   &error,      &scroll_bg, &scroll_handle};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return *fields[i];
    }
    return {};
}

namespace {

// Colour names stand between '@' signs and are replaced by the table's values.
// Rules of equal weight that set the same property: the later one wins, so the
// order of the rules matters (QSpinBox's padding-right after the input rule).
const char *const STYLE_TEMPLATE = R"QSS(
* { font-family: 'Segoe UI', 'Inter', sans-serif; font-size: 13px; outline: none; }
QWidget { color: @text_main@; background-color: transparent; }
QCalendarWidget QWidget { alternate-background-color: @bg_hover@; background-color: @bg_card@; color: @text_main@; }
QCalendarWidget QToolButton { color: @text_main@; background-color: transparent; border: none; border-radius: 4px; padding: 4px; }
QCalendarWidget QToolButton:hover { background-color: @bg_hover@; }
QCalendarWidget QMenu { background-color: @bg_card@; color: @text_main@; }
QCalendarWidget QSpinBox { background-color: @bg_app@; color: @text_main@; }
QCalendarWidget QAbstractItemView:enabled { color: @text_main@; background-color: @bg_card@; selection-background-color: @accent@; selection-color: #ffffff; }
QCalendarWidget QAbstractItemView:disabled { color: @text_dim@; }
QToolTip { background-color: @bg_card@; color: @text_main@; border: 1px solid @border@; border-radius: 4px; padding: 4px; font-family: 'Segoe UI', sans-serif; font-size: 12px; opacity: 255; }
QToolTip * { color: @text_main@; background-color: transparent; }
QDialog, QMessageBox { background-color: @bg_app@; color: @text_main@; }
QTabWidget::pane { border: 1px solid @border@; background-color: @bg_app@; border-radius: 6px; }
QTabBar::tab { background-color: @bg_card@; color: @text_dim@; border: 1px solid @border@; padding: 8px 16px; border-top-left-radius: 6px; border-top-right-radius: 6px; margin-right: 2px; }
QTabBar::tab:selected { background-color: @bg_app@; color: @accent@; border-bottom-color: @bg_app@; font-weight: bold; }
QTabBar::tab:hover:!selected { background-color: @bg_hover@; color: @text_main@; }
QDateTimeEdit, QPlainTextEdit { background-color: @bg_app@; border: 1px solid @border@; border-radius: 6px; padding: 6px; color: @text_main@; }
QDateTimeEdit::drop-down { border: none; width: 24px; }
QDateTimeEdit:focus, QPlainTextEdit:focus { border: 1px solid @accent@; }
QTableView#history_table { background-color: @bg_card@; border: 1px solid @border@; gridline-color: @border@; selection-background-color: @bg_hover@; selection-color: @text_main@; }

QMainWindow, QWidget#content_area, QScrollArea { background-color: @bg_app@; }
QScrollArea { border: none; }
QFrame#sidebar { background-color: @bg_sidebar@; border-right: 1px solid @border@; }
QLabel#app_logo { color: @text_main@; font-size: 20px; font-weight: 800; padding-left: 10px; }
QLabel#app_subtitle { color: @text_dim@; font-size: 11px; font-weight: 600; padding-left: 12px; text-transform: uppercase; }
QPushButton#nav_btn { background-color: transparent; color: @text_dim@; text-align: left; padding: 10px 15px; border: none; border-radius: 6px; font-weight: 500; margin: 2px 10px; }
QPushButton#nav_btn:hover { background-color: @bg_hover@; color: @text_main@; }
QPushButton#nav_btn:checked { background-color: @bg_hover@; color: @accent@; font-weight: 700; border-left: 3px solid @accent@; }
QWidget#header_container { background-color: @bg_sidebar@; border-bottom: 1px solid @border@; }
QLabel#page_title { font-size: 20px; font-weight: 700; color: @text_main@; }
QFrame#card { background-color: @bg_card@; border: 1px solid @border@; border-radius: 12px; }
QLabel#card_title { font-size: 12px; font-weight: 700; color: @text_dim@; text-transform: uppercase; letter-spacing: 0.5px; }
QLabel#stat_value, QLabel[stat_value="true"] { font-size: 26px; font-weight: 700; color: @text_main@; }

QPushButton { background-color: @bg_card@; border: 1px solid @border@; border-radius: 6px; padding: 6px 12px; font-weight: 600; color: @text_main@; }
QPushButton:hover { background-color: @bg_hover@; border-color: @text_dim@; }
QPushButton#btn_primary { background-color: @accent@; border: 1px solid @accent@; color: #ffffff; }
QPushButton#btn_primary:hover { background-color: @accent_hover@; border: 1px solid @accent_hover@; }
QPushButton#btn_danger { border: 1px solid @error@; color: @error@; background: transparent; }
QPushButton#btn_danger:hover { background-color: @error@; color: #ffffff; }
QPushButton:disabled, QPushButton#btn_primary:disabled, QPushButton#btn_danger:disabled { background-color: transparent; border: 1px solid @border@; color: @text_dim@; }
QTableWidget { background-color: @bg_card@; border: 1px solid @border@; gridline-color: @border@; selection-background-color: @bg_hover@; selection-color: @text_main@; }
QHeaderView::section { background-color: @bg_hover@; color: @text_main@; padding: 6px; border: none; border-bottom: 1px solid @border@; font-weight: 700; }
QLineEdit, QDateEdit, QTimeEdit, QSpinBox, QTextEdit, QComboBox { background-color: @bg_app@; border: 1px solid @border@; border-radius: 6px; padding: 6px; color: @text_main@; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox::down-arrow { image: url(:/theme/arrow_down_@text_dim:file@.svg); width: 10px; height: 6px; }
QComboBox QAbstractItemView { background-color: @bg_card@; color: @text_main@; border: 1px solid @border@; selection-background-color: @accent@; selection-color: #ffffff; outline: none; }
QSpinBox { padding-right: 20px; }
QTimeEdit, QDateEdit { padding-right: 20px; }
QDateEdit::drop-down { subcontrol-origin: border; subcontrol-position: top right; width: 20px; border: none; border-left: 1px solid @border@; background-color: @bg_hover@; border-top-right-radius: 6px; border-bottom-right-radius: 6px; }
QSpinBox::up-button, QTimeEdit::up-button, QDateEdit::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 20px; height: 12px; background-color: @bg_hover@; border-top-right-radius: 6px; border-left: 1px solid @border@; }
QSpinBox::down-button, QTimeEdit::down-button, QDateEdit::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 20px; height: 12px; background-color: @bg_hover@; border-bottom-right-radius: 6px; border-left: 1px solid @border@; }
QSpinBox::up-arrow, QTimeEdit::up-arrow, QDateEdit::up-arrow { image: url(:/theme/arrow_up_@text_dim:file@.svg); width: 10px; height: 6px; }
QSpinBox::down-arrow, QTimeEdit::down-arrow, QDateEdit::down-arrow { image: url(:/theme/arrow_down_@text_dim:file@.svg); width: 10px; height: 6px; }
QSpinBox::up-button:hover, QSpinBox::down-button:hover, QTimeEdit::up-button:hover, QTimeEdit::down-button:hover, QDateEdit::up-button:hover, QDateEdit::down-button:hover { background-color: @accent@; }
QSpinBox::up-arrow:hover, QTimeEdit::up-arrow:hover, QDateEdit::up-arrow:hover { image: url(:/theme/arrow_up_ffffff.svg); }
QSpinBox::down-arrow:hover, QTimeEdit::down-arrow:hover, QDateEdit::down-arrow:hover { image: url(:/theme/arrow_down_ffffff.svg); }
QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off, QTimeEdit::up-arrow:disabled, QTimeEdit::up-arrow:off, QDateEdit::up-arrow:disabled, QDateEdit::up-arrow:off { image: url(:/theme/arrow_up_@scroll_handle:file@.svg); }
QSpinBox::down-arrow:disabled, QSpinBox::down-arrow:off, QTimeEdit::down-arrow:disabled, QTimeEdit::down-arrow:off, QDateEdit::down-arrow:disabled, QDateEdit::down-arrow:off { image: url(:/theme/arrow_down_@scroll_handle:file@.svg); }
QLineEdit:focus { border: 1px solid @accent@; background-color: @bg_card@; }

QScrollBar:vertical { background: @scroll_bg@; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: @scroll_handle@; min-height: 20px; border-radius: 5px; margin: 2px; }
QCheckBox { color: @text_main@; spacing: 8px; }
QCheckBox::indicator { width: 18px; height: 18px; border: 1px solid @scroll_handle@; border-radius: 4px; background: @bg_app@; }
QCheckBox::indicator:checked { background-color: @accent@; border: 1px solid @accent@; }
QListView::indicator { width: 16px; height: 16px; border: 1px solid @scroll_handle@; border-radius: 4px; background: @bg_app@; }
QListView::indicator:checked { background-color: @accent@; border: 1px solid @accent@; }
QMenu { background-color: @bg_card@; color: @text_main@; border: 1px solid @border@; border-radius: 4px; }
QMenu::item { padding: 6px 24px 6px 24px; background-color: transparent; }
QMenu::item:selected { background-color: @bg_hover@; color: @accent@; }
)QSS";

} // namespace

QString build_style_sheet(const ColorTable &colors)
{
    // The sheet's images (a static build keeps them only when asked for).
    Q_INIT_RESOURCE(theme_images);

    QString sheet = QString::fromUtf8(STYLE_TEMPLATE).trimmed();
    sheet += QLatin1Char('\n');
    for (std::string_view name : ColorTable::names) {
        // "@name:file@" is the colour as it stands in an image's file name
        // (its hex digits without the '#').
        const QString file_token = QLatin1Char('@') + QString::fromLatin1(name.data(), qsizetype(name.size()))
                                   + QStringLiteral(":file@");
        sheet.replace(file_token, colors.value(name).mid(1));
        const QString token = QLatin1Char('@') + QString::fromLatin1(name.data(), qsizetype(name.size()))
                              + QLatin1Char('@');
        sheet.replace(token, colors.value(name));
    }
    return sheet;
}

namespace {

// The sheets of the two looks, made once.
const QString &look_sheet(bool is_dark)
{
    static const QString dark = build_style_sheet(ThemeColors::DARK);
    static const QString light = build_style_sheet(ThemeColors::LIGHT);
    return is_dark ? dark : light;
}

// The sheet of the look put on last (empty before the first).
QString &sheet_in_force()
{
    static QString sheet;
    return sheet;
}

// A window that carries the look itself: one without a parent (the others
// take their parent's), tooltips aside (they take the look of the widget
// they tell about), whose own sheet is none or a look's.
bool carries_look(const QWidget *widget)
{
    if (!widget->isWindow() || widget->parentWidget() || widget->windowType() == Qt::Desktop
        || widget->windowType() == Qt::ToolTip)
        return false;
    const QString own = widget->styleSheet();
    return own.isEmpty() || own == look_sheet(true) || own == look_sheet(false);
}

// Puts `sheet` on the window unless it holds it already or, without a sheet
// of its own, takes it from the application's.
void put_on_window(QWidget *window, const QString &sheet, const QString &application_sheet)
{
    const QString own = window->styleSheet();
    if (own == sheet || (own.isEmpty() && sheet == application_sheet))
        return;
    window->setStyleSheet(sheet);
}

// A window made after a switch, without a parent, takes the look in force
// as it is first polished: before it is shown, or grabbed without being
// shown (the reports' pictures).
class LateWindows final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            const QString &sheet = sheet_in_force();
            if (widget->isWindow() && !sheet.isEmpty() && carries_look(widget))
                put_on_window(widget, sheet, qApp->styleSheet());
        }
        return false;
    }
};

} // namespace

QString look_sheet_of(const QWidget &widget)
{
    const QWidget *window = &widget;
    while (window->parentWidget())
        window = window->parentWidget();
    const QString own = window->styleSheet();
    if (!own.isEmpty() && carries_look(window))
        return own;
    return qApp ? qApp->styleSheet() : QString();
}

const ColorTable &apply_theme(QApplication &app, bool is_dark)
{

    // Fusion is put on once: a new style object re-polishes every widget of
    // the application, and a switch of the look only needs the palette and
    // the style sheet. The pointer goes null when Qt deletes the style
    // (another style was set, the application ended): Fusion is put on again.
    static QPointer<QStyle> fusion;
    if (!fusion) {
        fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        app.setStyle(fusion);
    }
    const ColorTable &colors = is_dark ? ThemeColors::DARK : ThemeColors::LIGHT;

    QPalette palette;
    const std::pair<QPalette::ColorRole, const QString *> roles[] = {
        {QPalette::Window, &colors.bg_app},      {QPalette::WindowText, &colors.text_main},
        {QPalette::Base, &colors.bg_app},        {QPalette::Text, &colors.text_main},
        {QPalette::Button, &colors.bg_card},     {QPalette::ButtonText, &colors.text_main},
        {QPalette::Highlight, &colors.accent},   {QPalette::ToolTipBase, &colors.bg_card},
        {QPalette::ToolTipText, &colors.text_main},
    };
    for (const auto &[role, value] : roles)
        palette.setColor(role, QColor(*value)); // all colour groups
    app.setPalette(palette);

    // The application's sheet is put on once, with the first look. A switch
    // puts the new look's sheet on each window instead: Qt restyles a window
    // whose sheet changes in two passes over its widgets, while a change of
    // the application's sheet restyles every widget once per styled ancestor
    // (about ten times over in the main window). The window's sheet wins
    // over the application's wherever both style a widget, and both come
    // from the same rules, so the window looks as if started in the new look.
    // (Taking the application's sheet off to put another on would replace
    // the application's style, and Qt 6.4 then reads a freed style object
    // while the next window is polished.)
    const QString &sheet = look_sheet(is_dark);
    const QString application_sheet = app.styleSheet();
    // The new look may lay scroll areas out with other sizes and move their
    // bars: each bar is put back where it stood.
    std::vector<std::pair<QPointer<QScrollBar>, int>> positions;
    const bool swap = !application_sheet.isEmpty() && sheet_in_force() != sheet;
    if (swap) {
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets)
            if (auto *bar = qobject_cast<QScrollBar *>(widget))
                positions.emplace_back(bar, bar->value());
    }
    if (application_sheet.isEmpty())
        app.setStyleSheet(sheet);
    sheet_in_force() = sheet;
    static QPointer<LateWindows> late_windows;
    if (!late_windows && sheet != app.styleSheet()) {
        late_windows = new LateWindows(&app);
        app.installEventFilter(late_windows);
    }
    // Every window that carries the look takes the new sheet, unless it
    // holds it already or, without a sheet of its own, has it from the
    // application.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (carries_look(widget))
            windows.emplace_back(widget);
    for (const QPointer<QWidget> &window : windows)
        if (window)
            put_on_window(window, sheet, app.styleSheet());
    if (swap) {
        // The layouts in the new look first, then the bars within their ranges.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const auto &[bar, value] : positions)
            if (bar && bar->value() != value)
                bar->setValue(value);
    }
    return colors;
}
