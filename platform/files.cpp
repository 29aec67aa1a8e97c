/*
 * Wraps file removal, copying and renaming with test hooks. Two process-wide path lists, set by
 * failRemovalOf and failMovesTo and cleared by reset, make remove and moveWithoutReplacing fail
 * for listed paths before the disk is touched. copyToNew streams in 1 MiB chunks into a file
 * opened with NewOnly, so an existing target fails the open, and it deletes its own target on any
 * later failure. moveWithoutReplacing uses renameat2 with RENAME_NOREPLACE, falling back to link
 * and unlink.
 */
#include "files.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QStringList& failingRemovals()
{
    static QStringList paths;
    return paths;
}

QStringList& failingMoves()
{
    static QStringList paths;
    return paths;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Callers may pass no reason pointer; the text is then dropped.
void setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

} // namespace

bool Files::remove(const QString& path)
{
    if (failingRemovals().contains(path))
        return false;
    return QFile::remove(path);
}

bool Files::copyToNew(const QString& from, const QString& to, QString* reason)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        setReason(reason, source.errorString());
        return false;
    }
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        setReason(reason, target.errorString());
        return false;
    }
    constexpr qint64 chunk = 1 << 20;
    bool written = true;
    while (written && !source.atEnd()) {
        const QByteArray bytes = source.read(chunk);
        // An empty read before atEnd means the read failed, and a short write fails too; either
        // one ends the loop.
        written = !bytes.isEmpty() && target.write(bytes) == bytes.size();
    }
    // A failure of the last buffered write, such as a full disk or a size limit, shows only in flush; on some
    // file systems only in fsync, which leaves its reason in errno, not in the file.
    written = written && source.error() == QFileDevice::NoError && target.flush();
    QString failure;
    // A read error is reported before the target's, since the target's state then only follows
    // from it.
    if (!written)
        failure = source.error() != QFileDevice::NoError ? source.errorString() : target.errorString();
    else if (::fsync(target.handle()) != 0)
        failure = systemError(errno);
    // The target is removed only here, after this call created it: an open refused by NewOnly
    // returned earlier and leaves another's file alone.
    if (!failure.isEmpty()) {
        setReason(reason, failure);
        target.close();
        QFile::remove(to);
        return false;
    }
    target.close();
    return true;
}

Files::Moved Files::moveWithoutReplacing(const QString& from, const QString& to, QString* reason)
{
    // A simulated failure reports EIO's system text, so the reason has the same form as a real
    // one.
    if (failingMoves().contains(to)) {
        setReason(reason, systemError(EIO));
        return Moved::Failed;
    }
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    int result = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a hard link refuses an existing name just as atomically.
        result = ::link(source.constData(), destination.constData());
        // The source name goes only once the new name exists.
        if (result == 0)
            ::unlink(source.constData());
    }
    if (result == 0)
        return Moved::IntoPlace;
    // errno here comes from the last failing call, renameat2 or link; EEXIST from either means the
    // name was taken.
    if (errno == EEXIST)
        return Moved::TargetTaken;
    setReason(reason, systemError(errno));
    return Moved::Failed;
}

void Files::failRemovalOf(const QStringList& paths)
{
    failingRemovals() = paths;
}

void Files::failMovesTo(const QStringList& paths)
{
    failingMoves() = paths;
}

void Files::reset()
{
    failingRemovals().clear();
    failingMoves().clear();
}
