// The program's entry, run as the user runs it: the real executable in a process of its own.

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestEntry : public QObject
{
    Q_OBJECT

private slots:
    void startsAndKeepsRunning();
    void failedCreationEndsWithStatus();
    void driverThatCannotBeLoaded();
    void twoFirstStartsAtOnce();

private:
    static QProcessEnvironment environmentFor(const TempHome& home);
};

namespace {

// Whether the process has file open, which the program does only once its start-up has opened the register.
bool holdsOpen(const QProcess& process, const QString& file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    if (target.isEmpty())
        return false;
    const QString fds = u"/proc/%1/fd"_s.arg(process.processId());
    for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == target)
            return true;
    }
    return false;
}

} // namespace

QProcessEnvironment TestEntry::environmentFor(const TempHome& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return env;
}

void TestEntry::startsAndKeepsRunning()
{
    TempHome home;
    QProcess zelt;
    zelt.setProcessEnvironment(environmentFor(home));
    // Arguments of its own are none: these change nothing.
    zelt.start(QStringLiteral(ZELT_EXECUTABLE), {u"--baza"_s, u"/inna.db"_s, u"foto"_s});
    QVERIFY(zelt.waitForStarted());

    QTRY_COMPARE_WITH_TIMEOUT(logMessages(home.logFile()).size(), 2, 15000);
    QVERIFY(QFileInfo(home.databaseFile()).isFile());
    // The main window is up once the start-up holds the register open; from then on the program stays until
    // it is closed, so it is still there to be killed, and it ends by the kill, not by itself.
    QTRY_VERIFY_WITH_TIMEOUT(zelt.state() == QProcess::NotRunning || holdsOpen(zelt, home.databaseFile()), 15000);
    QCOMPARE(zelt.state(), QProcess::Running);
    zelt.kill();
    QVERIFY(zelt.waitForFinished(15000));
    QCOMPARE(zelt.exitStatus(), QProcess::CrashExit);
}

void TestEntry::failedCreationEndsWithStatus()
{
    TempHome home;
    QDir().mkpath(home.databaseFile()); // a folder where the file should be

    QProcess zelt;
    zelt.setProcessEnvironment(environmentFor(home));
    zelt.start(QStringLiteral(ZELT_EXECUTABLE), QStringList());
    QVERIFY(zelt.waitForFinished(15000)); // no window: it ends by itself
    QCOMPARE(zelt.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zelt.exitCode(), 1);

    const QStringList messages = logMessages(home.logFile());
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0], u"Wygenerowano ["_s + home.fotoDir() + u"/nofo.png] "_s);
    QVERIFY2(messages[1].startsWith(u"Błąd tworzenia bazy ["_s + home.databaseFile() + u"]: "_s),
             qPrintable(messages[1]));
    QVERIFY(QString::fromUtf8(zelt.readAllStandardError()).contains(messages[1]));
}

void TestEntry::driverThatCannotBeLoaded()
{
    // A copy of the program whose plugin folder is empty: the platform plugin is still found through
    // its own variable, the database driver is not.
    TempHome home;
    const QString bin = home.path() + u"/bin"_s;
    const QString noPlugins = home.path() + u"/no-plugins"_s;
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QDir().mkpath(noPlugins));
    QVERIFY(QFile::copy(QStringLiteral(ZELT_EXECUTABLE), bin + u"/zelt"_s));
    QFile::setPermissions(bin + u"/zelt"_s, QFile::permissions(QStringLiteral(ZELT_EXECUTABLE)));
    writeFile(bin + u"/qt.conf"_s, QString(u"[Paths]\nPlugins = "_s + noPlugins + u"\n"_s).toUtf8());

    QProcessEnvironment env = environmentFor(home);
    env.remove(u"QT_PLUGIN_PATH"_s);
    env.insert(u"QT_QPA_PLATFORM_PLUGIN_PATH"_s, QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms"_s);
    QProcess zelt;
    zelt.setProcessEnvironment(env);
    zelt.start(bin + u"/zelt"_s, QStringList());
    QVERIFY(zelt.waitForFinished(15000));
    QCOMPARE(zelt.exitCode(), 1);

    const QStringList messages = logMessages(home.logFile());
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0], u"Wygenerowano ["_s + home.fotoDir() + u"/nofo.png] "_s);
    QCOMPARE(messages[1], u"Błąd tworzenia bazy ["_s + home.databaseFile() + u"]: Driver not loaded"_s);
    QCOMPARE(QDir(home.dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{u"foto"_s, u"zelt.log"_s}));
}

void TestEntry::twoFirstStartsAtOnce()
{
    // The real race: two processes started at once, so the order in which they get through the first start
    // varies from round to round and one run may never hit the worst order. TestStore::anotherStartIsQuicker
    // (test_store) covers the same thing deterministically, putting the other start's register in place at
    // a fixed step of the creation, and failedCreation's "register of another start appears" row the same
    // with a creation that fails.
    // Both copies go through the first start on the same empty home: one register comes out of it, made
    // once, and both work with it.
    for (int round = 1; round <= 8; ++round) {
        TempHome home;
        QProcess copies[2];
        for (QProcess& zelt : copies)
            zelt.setProcessEnvironment(environmentFor(home));
        for (QProcess& zelt : copies)
            zelt.start(QStringLiteral(ZELT_EXECUTABLE), QStringList());
        for (QProcess& zelt : copies)
            QVERIFY(zelt.waitForStarted());

        const auto through = [&home](const QProcess& zelt) {
            return zelt.state() == QProcess::NotRunning || holdsOpen(zelt, home.databaseFile());
        };
        QTRY_VERIFY_WITH_TIMEOUT(through(copies[0]) && through(copies[1]), 15000);
        QStringList ended;
        for (QProcess& zelt : copies) {
            if (zelt.state() == QProcess::NotRunning)
                ended.append(u"status %1: "_s.arg(zelt.exitCode()) + QString::fromUtf8(zelt.readAllStandardError()));
            zelt.kill();
            zelt.waitForFinished();
        }
        const QString where = u"round %1: "_s.arg(round);
        QVERIFY2(ended.isEmpty(), qPrintable(where + u"a copy ended, "_s + ended.join(u"; "_s)));

        {
            SideConnection db(home.databaseFile());
            QCOMPARE(db.scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
        }
        QCOMPARE(QImage(home.fotoDir() + u"/nofo.png"_s).size(), QSize(1024, 682));
        QCOMPARE(entries(home.dataDir()), (QStringList{u"foto"_s, u"zelt.log"_s, u"zelt_rovan.db"_s}));
        QCOMPARE(entries(home.fotoDir()), QStringList{u"nofo.png"_s});
        const QStringList log = logMessages(home.logFile());
        QVERIFY2(log.count(u"Baza danych ["_s + home.databaseFile() + u"] utworzona."_s) == 1,
                 qPrintable(where + log.join(u" / "_s)));
        for (const QString& message : log)
            QVERIFY2(message.startsWith(u"Wygenerowano ["_s) || message.startsWith(u"Baza danych ["_s),
                     qPrintable(where + message));
    }
}

ZELT_TEST_MAIN(TestEntry)
#include "test_entry.moc"
