/*
 * Builds the program's paths. homeFolder takes the first non-empty of four environment variables.
 * The log and placeholder paths join DataDir or FotoDir with a file name, so both folders must be
 * set first.
 */
#include "paths.h"

#include <QtGlobal>

QString DataDir;
QString FotoDir;

namespace {

// An empty path becomes "/", so an unset DataDir puts the log at /zelt.log.
QString withTrailingSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

QString homeFolder()
{
    for (const char* name : {"HOME", "TEMP", "TMP", "TMPDIR"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return withTrailingSlash(value);
    }
    return QStringLiteral("/tmp/");
}

QString pathIn(const QString& folder, const QString& fileName)
{
    return withTrailingSlash(folder) + fileName;
}

QString logFilePath()
{
    return pathIn(DataDir, QStringLiteral("zelt.log"));
}

QString noPhotoPath()
{
    return pathIn(FotoDir, QStringLiteral("nofo.png"));
}
