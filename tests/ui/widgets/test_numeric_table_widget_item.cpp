// NumericTableWidgetItem: a column of them sorts by value; texts that are not
// numbers fall back to the text order.
#include "ui/widgets/numeric_table_widget_item.h"

#include <QLocale>
#include <QTableWidget>
#include <QtTest>

class TestNumericTableWidgetItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sorts_by_value_data();
    void sorts_by_value();
};

void TestNumericTableWidgetItem::sorts_by_value_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("ascending");
    QTest::newRow("whole seconds") << QStringList{"100", "9", "10"} << QStringList{"9", "10", "100"};
    QTest::newRow("95 before 120") << QStringList{"120", "95"} << QStringList{"95", "120"};
    QTest::newRow("fractions and signs") << QStringList{"1.5", "-3", "1.25", "0"}
                                         << QStringList{"-3", "0", "1.25", "1.5"};
    QTest::newRow("a text among numbers") << QStringList{"abc", "10"} << QStringList{"10", "abc"};
    QTest::newRow("two texts") << QStringList{"b", "a"} << QStringList{"a", "b"};
}

void TestNumericTableWidgetItem::sorts_by_value()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, ascending);
    // A locale that writes decimals with a comma reads the texts the same.
    QLocale::setDefault(QLocale(QLocale::German));
    QTableWidget table(int(texts.size()), 1);
    for (int r = 0; r < texts.size(); ++r)
        table.setItem(r, 0, new NumericTableWidgetItem(texts[r]));
    table.sortItems(0, Qt::AscendingOrder);
    QStringList got;
    for (int r = 0; r < table.rowCount(); ++r)
        got << table.item(r, 0)->text();
    QCOMPARE(got, ascending);
    table.sortItems(0, Qt::DescendingOrder);
    std::reverse(ascending.begin(), ascending.end());
    got.clear();
    for (int r = 0; r < table.rowCount(); ++r)
        got << table.item(r, 0)->text();
    QCOMPARE(got, ascending);
    QLocale::setDefault(QLocale::c());
}

QTEST_MAIN(TestNumericTableWidgetItem)
#include "test_numeric_table_widget_item.moc"
