/*
 * Holds the site and manual addresses and finds the local manual beside the executable, or in a
 * folder set through setProgramFolder.
 */
#include "addresses.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

const QString SiteUrl = u"https://kwarvel.example"_s;
const QString ManualUrl = SiteUrl + u"/%f0%9f%93%a6-zelt-rovan-instrukcja-obslugi/"_s;

namespace {

QString& programFolderOverride()
{
    // Empty until it is set, which selects the executable's own folder.
    static QString folder;
    return folder;
}

} // namespace

QString localManualPath()
{
    const QString& folder = programFolderOverride();
    return (folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder) + u"/help/index.html"_s;
}

void setProgramFolder(const QString& folder)
{
    programFolderOverride() = folder;
}
