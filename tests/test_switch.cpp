// The editing switch and the changes it reports.

#include "support/testsupport.h"

#include "platform/switch.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSwitch : public QObject
{
    Q_OBJECT

private slots:
    void switchReportsEachChange();
};

void TestSwitch::switchReportsEachChange()
{
    Switch toggle;
    toggle.setText(u"Włącz edycję"_s);
    toggle.resize(138, 28);
    QSignalSpy toggled(&toggle, &Switch::toggled);
    QVERIFY(!toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(20, 14)); // on the caption, too
    QVERIFY(toggle.isChecked());
    toggle.setChecked(true); // the state it has: no change reported
    toggle.setChecked(false);
    QCOMPARE(toggled.size(), 2);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QCOMPARE(toggled.at(1).at(0).toBool(), false);
}

ZELT_TEST_MAIN(TestSwitch)
#include "test_switch.moc"
