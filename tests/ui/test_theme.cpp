#include "ui/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QSpinBox>
#include <QTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QtTest>

#include <cmath>
#include <memory>

class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tables_data();
    void tables();
    void apply_sets_style_palette_and_sheet_data();
    void apply_sets_style_palette_and_sheet();
    void default_flag_is_dark_and_repeat_is_stable();
    void sheet_uses_only_the_styling_colours();
    void object_names_take_their_look_data();
    void object_names_take_their_look();
    void windows_take_a_later_look_data();
    void windows_take_a_later_look();
    void value_boxes_show_their_step_arrows_data();
    void value_boxes_show_their_step_arrows();
    void unchecked_boxes_stand_out_from_the_card_data();
    void unchecked_boxes_stand_out_from_the_card();

private:
    static QApplication &app() { return *qobject_cast<QApplication *>(QCoreApplication::instance()); }
};

void TestTheme::tables_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("DARK") << true
                          << QStringList{"#020617", "#0f172a", "#1e293b", "#334155", "#334155",
                                         "#f8fafc", "#94a3b8", "#6366f1", "#818cf8", "#10b981",
                                         "#f59e0b", "#ef4444", "#0f172a", "#475569"};
    QTest::newRow("LIGHT") << false
                           << QStringList{"#f1f5f9", "#e0f2fe", "#ffffff", "#e2e8f0", "#cbd5e1",
                                          "#0f172a", "#64748b", "#4f46e5", "#4338ca", "#059669",
                                          "#d97706", "#dc2626", "#f1f5f9", "#94a3b8"};
}

void TestTheme::tables()
{
    QFETCH(bool, dark);
    QFETCH(QStringList, values);
    const ColorTable &table = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    QCOMPARE(ColorTable::names.size(), std::size_t(14));
    static const QRegularExpression form("^#[0-9a-f]{6}$");
    for (std::size_t i = 0; i < ColorTable::names.size(); ++i) {
        const QString value = table.value(ColorTable::names[i]);
        QVERIFY2(form.match(value).hasMatch(), ColorTable::names[i].data());
        QCOMPARE(value, values[int(i)]);
        QCOMPARE(table[ColorTable::names[i]], value);
    }
    QCOMPARE(table.accent, values[7]);
    QVERIFY(table.value("no_such_colour").isEmpty());
}

void TestTheme::apply_sets_style_palette_and_sheet_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestTheme::apply_sets_style_palette_and_sheet()
{
    QFETCH(bool, dark);
    const ColorTable &expected = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    const ColorTable &colors = apply_theme(app(), dark);
    QCOMPARE(&colors, &expected); // the table itself, not a copy

    const QPalette palette = QApplication::palette();
    const std::pair<QPalette::ColorRole, QString> roles[] = {
        {QPalette::Window, expected.bg_app},      {QPalette::WindowText, expected.text_main},
        {QPalette::Base, expected.bg_app},        {QPalette::Text, expected.text_main},
        {QPalette::Button, expected.bg_card},     {QPalette::ButtonText, expected.text_main},
        {QPalette::Highlight, expected.accent},   {QPalette::ToolTipBase, expected.bg_card},
        {QPalette::ToolTipText, expected.text_main},
    };
    for (const auto &[role, value] : roles) {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(palette.color(group, role).name(), value);
    }
    QCOMPARE(app().styleSheet(), build_style_sheet(expected));
    // With a style sheet the application's style is a proxy over the base style.
    app().setStyleSheet(QString());
    QCOMPARE(app().style()->name().toLower(), QStringLiteral("fusion"));
}

void TestTheme::default_flag_is_dark_and_repeat_is_stable()
{
    apply_theme(app(), false);
    const ColorTable &colors = apply_theme(app());
    QCOMPARE(&colors, &ThemeColors::DARK);
    const QString sheet = app().styleSheet();
    apply_theme(app(), true);
    QCOMPARE(app().styleSheet(), sheet);
    QCOMPARE(QApplication::palette().color(QPalette::Window).name(), ThemeColors::DARK.bg_app);
}

void TestTheme::sheet_uses_only_the_styling_colours()
{
    for (const ColorTable *table : {&ThemeColors::DARK, &ThemeColors::LIGHT}) {
        const QString sheet = build_style_sheet(*table);
        QVERIFY(!sheet.contains('@')); // every colour name was replaced
        QVERIFY(!sheet.contains(table->success));
        QVERIFY(!sheet.contains(table->warning));
        for (const QString &value : {table->bg_sidebar, table->accent_hover, table->scroll_handle})
            QVERIFY(sheet.contains(value));
        // The later, equally weighted QSpinBox rule overrides the inputs' padding.
        QVERIFY(sheet.indexOf("QSpinBox { padding-right: 20px; }")
                > sheet.indexOf("QLineEdit, QDateEdit, QTimeEdit, QSpinBox, QTextEdit, QComboBox {"));
        // The object-name contract of the pages.
        for (const char *selector :
             {"QWidget#content_area", "QFrame#sidebar", "QLabel#app_logo", "QLabel#app_subtitle",
              "QPushButton#nav_btn", "QPushButton#nav_btn:hover", "QPushButton#nav_btn:checked",
              "QWidget#header_container", "QLabel#page_title", "QFrame#card", "QLabel#card_title",
              "QLabel#stat_value", "QPushButton#btn_primary", "QPushButton#btn_danger"})
            QVERIFY2(sheet.contains(QLatin1String(selector)), selector);
    }
    QVERIFY(build_style_sheet(ThemeColors::LIGHT).contains("QFrame#sidebar { background-color: #e0f2fe;"));
}

void TestTheme::object_names_take_their_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

// Paints a small frame offscreen and reads the colours the style sheet gave it.
void TestTheme::object_names_take_their_look()
{
    QFETCH(bool, dark);
    const ColorTable &colors = apply_theme(app(), dark);

    QWidget root;
    root.setObjectName("content_area");
    root.resize(400, 200);
    auto *layout = new QHBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *sidebar = new QFrame(&root);
    sidebar->setObjectName("sidebar");
    sidebar->setFixedWidth(200);
    auto *inner = new QHBoxLayout(sidebar);
    inner->setContentsMargins(0, 50, 0, 50);
    auto *nav = new QPushButton("Дашборд", sidebar);
    nav->setObjectName("nav_btn");
    nav->setCheckable(true);
    nav->setChecked(true);
    inner->addWidget(nav);
    auto *card = new QFrame(&root);
    card->setObjectName("card");
    // The header's start and stop buttons, each enabled and disabled: a
    // disabled one must not look like the one that can be pressed.
    auto *buttons = new QHBoxLayout(card);
    QPushButton *start[2];
    QPushButton *stop[2];
    for (int enabled = 0; enabled < 2; ++enabled) {
        start[enabled] = new QPushButton("Старт", card);
        start[enabled]->setObjectName("btn_primary");
        start[enabled]->setEnabled(enabled);
        stop[enabled] = new QPushButton("Стоп", card);
        stop[enabled]->setObjectName("btn_danger");
        stop[enabled]->setEnabled(enabled);
        buttons->addWidget(start[enabled]);
        buttons->addWidget(stop[enabled]);
    }
    layout->addWidget(sidebar);
    layout->addWidget(card);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    const QImage img = root.grab().toImage();
    auto at = [&](QWidget *w, QPoint p) { return img.pixelColor(w->mapTo(&root, p)).name(); };
    QCOMPARE(at(sidebar, {sidebar->width() / 2, 10}), colors.bg_sidebar);
    QCOMPARE(at(sidebar, {sidebar->width() - 1, 10}), colors.border); // right border
    QCOMPARE(at(card, {card->width() / 2, card->height() / 2}), colors.bg_card);
    // The checked navigation button: hover background and the accent bar on its left.
    QCOMPARE(at(nav, {nav->width() / 2, 4}), colors.bg_hover);
    QCOMPARE(at(nav, {11, nav->height() / 2}), colors.accent);

    // Fill inside the border, and the border itself.
    auto fill = [&](QPushButton *b) { return at(b, {3, b->height() / 2}); };
    auto edge = [&](QPushButton *b) { return at(b, {b->width() / 2, 0}); };
    QCOMPARE(fill(start[1]), colors.accent);
    QCOMPARE(edge(stop[1]), colors.error);
    QCOMPARE(fill(start[0]), colors.bg_card); // the card shows through
    QCOMPARE(edge(start[0]), colors.border);
    QCOMPARE(edge(stop[0]), colors.border);
    QCOMPARE(start[0]->palette().color(QPalette::Disabled, QPalette::ButtonText).name(), colors.text_dim);
}

namespace {

// WCAG's contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

// Per row of `box`, the pixels that stand out from `ground` (the arrow's).
QList<int> marked_rows(const QImage &img, const QRect &box, const QColor &ground)
{
    QList<int> rows;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int n = 0;
        for (int x = box.left(); x <= box.right(); ++x)
            n += contrast(img.pixelColor(x, y), ground) > 1.6;
        if (n)
            rows << n;
    }
    return rows;
}

} // namespace

void TestTheme::windows_take_a_later_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("window");
    for (const bool dark : {true, false})
        for (const char *window : {"made before", "made after", "grabbed unshown", "dialog made after", "own sheet"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(dark ? "dark" : "light", window)))
                << dark << QString::fromLatin1(window);
}

// After a switch, a window without a parent shows the new look whether it
// was there before or is made later (shown, or only grabbed), a dialog takes
// it from its parent, and a window with a sheet of its own keeps that.
void TestTheme::windows_take_a_later_look()
{
    QFETCH(bool, dark);
    QFETCH(QString, window);
    apply_theme(app(), !dark);
    const auto make = [](QWidget *parent) {
        auto *root = new QDialog(parent);
        root->setObjectName("content_area");
        root->resize(200, 80);
        auto *layout = new QHBoxLayout(root);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *sidebar = new QFrame(root);
        sidebar->setObjectName("sidebar");
        layout->addWidget(sidebar);
        return root;
    };
    std::unique_ptr<QWidget> parent;
    std::unique_ptr<QWidget> shown;
    const QString own = QStringLiteral("QFrame#sidebar { background-color: #123456; }");
    if (window == QLatin1String("made before")) {
        shown.reset(make(nullptr));
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    } else if (window == QLatin1String("own sheet")) {
        shown.reset(make(nullptr));
        shown->setStyleSheet(own);
    }
    const ColorTable &colors = apply_theme(app(), dark);
    if (window == QLatin1String("made after")) {
        shown.reset(make(nullptr));
    } else if (window == QLatin1String("grabbed unshown")) {
        // As the reports draw their pictures: never on screen.
        shown.reset(make(nullptr));
        QCOMPARE(shown->grab().toImage().pixelColor(100, 40).name(), colors.bg_sidebar);
        QVERIFY(!shown->isVisible());
    } else if (window == QLatin1String("dialog made after")) {
        parent = std::make_unique<QWidget>();
        parent->show();
        shown.reset(make(parent.get()));
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    const QImage img = shown->grab().toImage();
    const QString expected = window == QLatin1String("own sheet") ? QStringLiteral("#123456") : colors.bg_sidebar;
    QCOMPARE(img.pixelColor(100, 40).name(), expected);
    if (window == QLatin1String("own sheet"))
        QCOMPARE(shown->styleSheet(), own);
    else
        QCOMPARE(look_sheet_of(*shown), build_style_sheet(colors));
    shown.reset();
}

void TestTheme::value_boxes_show_their_step_arrows_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("time");
    QTest::newRow("dark, spin box") << true << false;
    QTest::newRow("dark, time box") << true << true;
    QTest::newRow("light, spin box") << false << false;
    QTest::newRow("light, time box") << false << true;
}

// Each step button of a spin or time box shows a small triangle: rows that
// widen towards its base (up: downwards, down: upwards), on the button's own
// background.
void TestTheme::value_boxes_show_their_step_arrows()
{
    QFETCH(bool, dark);
    QFETCH(bool, time);
    const ColorTable &colors = apply_theme(app(), dark);
    QFrame card;
    card.setObjectName("card");
    auto *layout = new QHBoxLayout(&card);
    QAbstractSpinBox *box = nullptr;
    if (time) {
        box = new QTimeEdit(QTime(9, 30), &card);
    } else {
        auto *spin = new QSpinBox(&card);
        spin->setRange(0, 100);
        spin->setValue(50);
        box = spin;
    }
    box->setFixedWidth(110);
    layout->addWidget(box);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    const QImage img = card.grab().toImage();
    const QString shots = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!shots.isEmpty())
        img.save(shots + QStringLiteral("/step_arrows_%1_%2.png").arg(dark ? "dark" : "light", time ? "time" : "spin"));

    // The two 20 px buttons on the right, inside the box's border.
    const QRect r = box->geometry();
    const QRect up(r.right() - 17, r.top() + 2, 15, r.height() / 2 - 3);
    const QRect down(r.right() - 17, r.center().y() + 1, 15, r.height() / 2 - 3);
    const QColor ground(colors.bg_hover);
    QCOMPARE(img.pixelColor(up.left() + 1, up.top() + 1).name(), colors.bg_hover);
    QCOMPARE(img.pixelColor(down.left() + 1, down.bottom() - 1).name(), colors.bg_hover);
    const QList<int> up_rows = marked_rows(img, up, ground);
    const QList<int> down_rows = marked_rows(img, down, ground);
    QVERIFY2(up_rows.size() >= 3, qPrintable(QStringLiteral("up arrow rows: %1").arg(up_rows.size())));
    QVERIFY2(down_rows.size() >= 3, qPrintable(QStringLiteral("down arrow rows: %1").arg(down_rows.size())));
    QVERIFY2(up_rows.first() < up_rows.last(), "the up arrow does not point up");
    QVERIFY2(down_rows.first() > down_rows.last(), "the down arrow does not point down");
}

void TestTheme::unchecked_boxes_stand_out_from_the_card_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

// An unchecked box's outline can be told from the card it sits on.
void TestTheme::unchecked_boxes_stand_out_from_the_card()
{
    QFETCH(bool, dark);
    const ColorTable &colors = apply_theme(app(), dark);
    QFrame card;
    card.setObjectName("card");
    auto *layout = new QHBoxLayout(&card);
    auto *box = new QCheckBox("Геймификация", &card);
    layout->addWidget(box);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    const QImage img = card.grab().toImage();
    // The indicator's outline: its strongest pixel on the left edge.
    const QPoint origin = box->mapTo(&card, QPoint(0, 0));
    double best = 0;
    for (int x = 0; x < 6; ++x)
        best = std::max(best, contrast(img.pixelColor(origin.x() + x, origin.y() + box->height() / 2),
                                       QColor(colors.bg_card)));
    QVERIFY2(best >= (dark ? 1.8 : 2.2), qPrintable(QStringLiteral("outline contrast %1").arg(best)));
}

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
