#pragma once

#include <QString>

// The data folder (home folder + "zelt") and the photo folder inside it, without trailing separator.
// Both are set once by the start-up sequence and stay fixed for the rest of the run.
extern QString DataDir;
extern QString FotoDir;

// The user's home folder with a trailing "/": HOME, else TEMP, TMP, TMPDIR, else "/tmp/".
QString homeFolder();

// A folder path followed by "/" unless it already ends in one, then the file name.
QString pathIn(const QString& folder, const QString& fileName);

// DataDir/zelt.log, where every line of the log goes.
QString logFilePath();

// FotoDir/nofo.png, the placeholder that empty photo slots show.
QString noPhotoPath();
