#pragma once

#include <QString>

// The organisation's web site, opened by the logos, the illustration and the about box's link.
extern const QString SiteUrl;
// The online manual, for when there is no local one; already percent-encoded.
extern const QString ManualUrl;

// The local manual: help/index.html in the folder of the program's executable.
QString localManualPath();
// Test seam: takes the given folder for the executable's; the empty text gives back the real one.
void setProgramFolder(const QString& folder);
