#pragma once

#include <QString>
#include <QStringList>

// File operations behind a seam, so that a test can make them fail where the platform would not (the
// tests run as root, for whom almost every removal succeeds).
class Files
{
public:
    // Removes a file; false when it could not be removed.
    static bool remove(const QString& path);

    // Copies a file to a name where nothing may stand yet, written through to the disk; false when it could
    // not, with the reason, and then no partial copy is left behind.
    static bool copyToNew(const QString& from, const QString& to, QString* reason = nullptr);

    enum class Moved { IntoPlace, TargetTaken, Failed };
    // Gives from the name to, unless an entry of any type already stands there; the check and the move are
    // one step, so an entry that someone else put in place meanwhile is never replaced. QFile::rename
    // checks first and falls back to copying, which leaves a window for exactly that. On Failed, the reason.
    static Moved moveWithoutReplacing(const QString& from, const QString& to, QString* reason = nullptr);

    // Test seam: removing any of these paths fails, until reset.
    static void failRemovalOf(const QStringList& paths);
    // Test seam: a move to any of these paths fails, until reset.
    static void failMovesTo(const QStringList& paths);
    static void reset();
};
