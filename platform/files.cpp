#include "files.h"

#include <QFile>

namespace {

QStringList& failing()
{
    static QStringList paths;
    return paths;
}

} // namespace

bool Files::remove(const QString& path)
{
    if (failing().contains(path))
        return false;
    return QFile::remove(path);
}

void Files::failRemovalOf(const QStringList& paths)
{
    failing() = paths;
}

void Files::reset()
{
    failing().clear();
}
