#pragma once

#include <QString>
#include <QStringList>

// File removal behind a seam, so that a test can make it fail where the platform would not (the tests
// run as root, for whom almost every removal succeeds).
class Files
{
public:
    // Removes a file; false when it could not be removed.
    static bool remove(const QString& path);

    // Test seam: removing any of these paths fails, until reset.
    static void failRemovalOf(const QStringList& paths);
    static void reset();
};
