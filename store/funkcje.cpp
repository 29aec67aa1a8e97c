#include "funkcje.h"

#include "paths.h"
#include "schema.h"
#include "platform/database.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPolygon>

#include <cmath>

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

bool CreateDatabase(Connection& connection, const QString& databaseFile, QString* failure)
{
    const QFileInfo target(databaseFile);
    if (target.isFile())
        return false;
    const bool somethingWasThere = target.exists() || target.isSymLink();

    bool result = false;
    bool committed = false;
    try {
        connection.disconnect();
        connection.setDatabase(databaseFile);
        connection.connect();
        connection.startTransaction();
        connection.executeDirect(QString::fromUtf16(schema::createItems));
        connection.executeDirect(QString::fromUtf16(schema::createImages));
        connection.executeDirect(QString::fromUtf16(schema::createKinds));
        for (const char16_t* insert : schema::seedKinds)
            connection.executeDirect(QString::fromUtf16(insert));
        connection.commit();
        committed = true;
        WriteLog(u"Baza danych ["_s + databaseFile + u"] utworzona."_s, logFilePath());
        result = true;
    } catch (const std::exception& error) {
        if (connection.inTransaction()) {
            try {
                connection.rollback();
            } catch (const DatabaseError&) {
                // The creation's own error is the one worth logging.
            }
        }
        // An empty file left by the failed attempt would make every later start skip the creation.
        if (!committed && !somethingWasThere) {
            connection.disconnect();
            QFile::remove(databaseFile);
        }
        const QString message = u"Błąd tworzenia bazy ["_s + databaseFile + u"]: "_s + QString::fromUtf8(error.what());
        if (failure)
            *failure = message;
        WriteLog(message, logFilePath());
    }
    connection.disconnect();
    return result;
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

void writePng16(const QImage& picture, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw IoError(u"Unable to create file \"%1\": %2"_s.arg(fileName, file.errorString()));
    // RGBX64 makes Qt's writer emit truecolour without alpha at 16 bits, each byte repeated.
    QImageWriter writer(&file, "png");
    if (!writer.write(picture.convertToFormat(QImage::Format_RGBX64)))
        throw IoError(u"Unable to write file \"%1\": %2"_s.arg(fileName, writer.errorString()));
    if (!file.flush())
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
