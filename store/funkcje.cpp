#include "funkcje.h"

#include "paths.h"
#include "platform/database.h"
#include "platform/files.h"
#include "schema.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPolygon>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

IoError::IoError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

void WriteLog(const QString& message, const QString& logFile)
{
    QFile file(logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw IoError(u"Unable to open file \"%1\": %2"_s.arg(logFile, file.errorString()));
    const QString line = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" | "_s + message + u'\n';
    const QByteArray bytes = line.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    const QString reason = file.errorString();
    file.close();
    if (!written)
        throw IoError(u"Unable to write file \"%1\": %2"_s.arg(logFile, reason));
}

namespace {

CreationObserver creationObserver;

void observe(CreationStep step, const QString& temporaryFile)
{
    if (creationObserver)
        creationObserver(step, temporaryFile);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reserves a name of its own beside target, so that two starts never build in the same file.
QString reserveTemporaryFile(const QString& target)
{
    for (int attempt = 0;; ++attempt) {
        const QString name = target + u'.' + QString::number(QRandomGenerator::system()->generate64(), 16) + u".tmp"_s;
        QFile file(name);
        // The permissions SQLite gives a file it creates.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
            return name;
        if (attempt == 8 || !QFileInfo::exists(name))
            throw IoError(u"Unable to create file \"%1\": %2"_s.arg(target, file.errorString()));
    }
}

void removeTemporaryFile(const QString& temporaryFile)
{
    QFile::remove(temporaryFile + u"-journal"_s);
    QFile::remove(temporaryFile);
}

} // namespace

void setCreationObserver(CreationObserver observer)
{
    creationObserver = std::move(observer);
}

bool CreateDatabase(Connection& connection, const QString& databaseFile, QString* failure)
{
    if (QFileInfo(databaseFile).isFile())
        return false;

    const QString previousDatabase = connection.database();
    QString temporaryFile;
    try {
        connection.disconnect();
        temporaryFile = reserveTemporaryFile(databaseFile);
        observe(CreationStep::Reserved, temporaryFile);
        connection.setDatabase(temporaryFile);
        connection.connect();
        connection.startTransaction();
        connection.executeDirect(QString::fromUtf16(schema::createItems));
        connection.executeDirect(QString::fromUtf16(schema::createImages));
        connection.executeDirect(QString::fromUtf16(schema::createKinds));
        for (const char16_t* insert : schema::seedKinds)
            connection.executeDirect(QString::fromUtf16(insert));
        connection.commit();
        // Closed, the file is whole and its journal gone; only then may it take the real name.
        connection.disconnect();
        connection.setDatabase(databaseFile);
        observe(CreationStep::Complete, temporaryFile);

        // Never over a file another start put in place meanwhile.
        QString reason;
        const Files::Moved moved = Files::moveWithoutReplacing(temporaryFile, databaseFile, &reason);
        if (moved == Files::Moved::Failed)
            throw IoError(u"Unable to create file \"%1\": %2"_s.arg(databaseFile, reason));
        if (moved == Files::Moved::IntoPlace) {
            WriteLog(u"Baza danych ["_s + databaseFile + u"] utworzona."_s, logFilePath());
            return true;
        }
        // Another start was quicker: its register is used, as on any later start, and its log line stands.
        removeTemporaryFile(temporaryFile);
        if (QFileInfo(databaseFile).isFile())
            return true;
        throw IoError(u"Unable to create file \"%1\": %2"_s.arg(databaseFile, systemError(EEXIST)));
    } catch (const std::exception& error) {
        if (connection.inTransaction()) {
            try {
                connection.rollback();
            } catch (const DatabaseError&) {
                // The creation's own error is the one worth logging.
            }
        }
        connection.disconnect();
        connection.setDatabase(previousDatabase);
        if (!temporaryFile.isEmpty())
            removeTemporaryFile(temporaryFile);
        const QString message = u"Błąd tworzenia bazy ["_s + databaseFile + u"]: "_s + QString::fromUtf8(error.what());
        if (failure)
            *failure = message;
        WriteLog(message, logFilePath());
        return false;
    }
}

namespace {

// The integer nearest to n * factor, the product formed in extended precision, ties to even.
int nearest(int n, long double factor)
{
    return static_cast<int>(std::nearbyintl(static_cast<long double>(n) * factor));
}

// The same in single precision, for the one factor that is given as such.
int nearestSingle(int n, float factor)
{
    return static_cast<int>(std::nearbyintf(static_cast<float>(n) * factor));
}

const QColor white(255, 255, 255);
const QColor grey(128, 128, 128);
const QString caption = u"Brak zdjęcia"_s;

QImage drawNoPhotoImage(int width, int height)
{
    QImage bitmap(width, height, QImage::Format_RGB32);
    if (bitmap.isNull())
        throw IoError(u"Cannot allocate a picture of %1 x %2 pixels"_s.arg(width).arg(height));
    bitmap.fill(white);

    const NoPhotoGeometry g = noPhotoGeometry(width, height);
    const auto rectOf = [](const NoPhotoGeometry::Edges& e) {
        return QRectF(e.left, e.top, e.right - e.left, e.bottom - e.top);
    };

    QPainter painter(&bitmap);
    QPen pen(grey, 8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rectOf(g.frame));

    painter.setBrush(grey);
    painter.drawPolygon(g.mountains.data(), int(g.mountains.size()));
    painter.drawEllipse(rectOf(g.sun));

    QFont font(u"Sans"_s);
    font.setPointSize(g.fontPointSize);
    painter.setFont(font);
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics(font, &bitmap);
    const int left = g.captionLeft(width, metrics.horizontalAdvance(caption));
    painter.drawText(QPoint(left, g.captionTop + metrics.ascent()), caption);
    painter.end();
    return bitmap;
}

// Written under a temporary name and renamed when whole, so that a kill or a full disk never leaves a
// partial picture under the real name, where no later start would redraw it.
void writePng16(const QImage& picture, const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw IoError(u"Unable to create file \"%1\": %2"_s.arg(fileName, file.errorString()));
    // RGBX64 makes Qt's writer emit truecolour without alpha at 16 bits, each byte repeated.
    QImageWriter writer(&file, "png");
    if (!writer.write(picture.convertToFormat(QImage::Format_RGBX64)))
        throw IoError(u"Unable to write file \"%1\": %2"_s.arg(fileName, writer.errorString()));
    // commit() does not notice a failure of the last buffered write, such as a full disk: flush first.
    if (!file.flush() || !file.commit())
        throw IoError(u"Unable to write file \"%1\": %2"_s.arg(fileName, file.errorString()));
}

} // namespace

NoPhotoGeometry noPhotoGeometry(int width, int height)
{
    NoPhotoGeometry g{};
    g.side = nearest(std::min(width, height), 0.36L);
    g.inset = nearest(g.side, 0.08L);
    g.centreX = width / 2;
    g.centreY = nearest(height, 0.38L);
    const int half = g.side / 2;
    g.frame = {g.centreX - half, g.centreY - half, g.centreX + half, g.centreY + half};
    g.inner = {g.frame.left + g.inset, g.frame.top + g.inset, g.frame.right - g.inset, g.frame.bottom - g.inset};
    g.mountains = {
        QPoint(g.inner.left, g.inner.bottom),
        QPoint(g.centreX - nearest(g.side, 0.15L), g.inner.top + nearest(g.side, 0.35L)),
        QPoint(g.centreX + nearest(g.side, 0.05L), g.inner.bottom),
        QPoint(g.centreX + nearest(g.side, 0.28L), g.inner.top + nearest(g.side, 0.55L)),
        QPoint(g.inner.right, g.inner.bottom),
    };
    g.sun = {g.inner.right - nearestSingle(g.side, 0.25f), g.inner.top + nearest(g.side, 0.10L),
             g.inner.right - nearest(g.side, 0.05L), g.inner.top + nearest(g.side, 0.30L)};
    g.fontPointSize = nearest(height, 0.07L);
    g.captionTop = nearest(height, 0.62L);
    return g;
}

bool GenerateNoPhotoImage(const QString& fileName, int width, int height)
{
    const QString logFile = logFilePath();
    try {
        writePng16(drawNoPhotoImage(width, height), fileName);
        WriteLog(u"Wygenerowano ["_s + fileName + u"] "_s, logFile);
        return true;
    } catch (const std::exception& error) {
        WriteLog(u"GenerateNoPhotoImage ERROR ["_s + fileName + u"]: "_s + QString::fromUtf8(error.what()), logFile);
        return false;
    }
}
