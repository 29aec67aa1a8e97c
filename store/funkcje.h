#pragma once

#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <stdexcept>

class Connection;

// A file that cannot be created, opened or written.
class IoError : public std::runtime_error
{
public:
    explicit IoError(const QString& message);
};

// Appends "yyyy-mm-dd hh:nn:ss | message" and a line feed to logFile; throws IoError when it cannot.
void WriteLog(const QString& message, const QString& logFile);

// Creates the database file with its schema and seed kinds in one transaction and logs the outcome to
// DataDir/zelt.log. Returns false, touching nothing, when a file is already there. The database is built
// under a temporary name beside databaseFile and moved into place only when complete, never over a file
// that appeared meanwhile: then the temporary one is removed, that file is used and true is returned
// without a log line, the line being the other start's. On a failure nothing is left behind, false is
// returned and the logged message is also given in *failure. The connection is left disconnected, set
// to databaseFile after a success and to its earlier file after a failure.
bool CreateDatabase(Connection& connection, const QString& databaseFile, QString* failure = nullptr);

// For tests: told the temporary file's name once it is reserved, and once the database in it is complete
// and closed, just before the move into place.
enum class CreationStep { Reserved, Complete };
using CreationObserver = std::function<void(CreationStep step, const QString& temporaryFile)>;
void setCreationObserver(CreationObserver observer);

// Draws the placeholder shown by empty photo slots and writes it as a 16-bit truecolour PNG,
// logging the outcome. The folder of fileName must exist.
bool GenerateNoPhotoImage(const QString& fileName, int width, int height);

// Where the placeholder's shapes and caption go for a picture of width by height pixels.
struct NoPhotoGeometry
{
    struct Edges
    {
        int left, top, right, bottom;
        bool operator==(const Edges&) const = default;
    };

    int side;  // S, the frame's side
    int inset; // D, the inner box's inset
    int centreX;
    int centreY;
    Edges frame;
    Edges inner;
    std::array<QPoint, 5> mountains;
    Edges sun;
    int fontPointSize;
    int captionTop;

    // (width - the caption's measured width) div 2, truncated toward zero.
    int captionLeft(int width, int captionWidth) const { return (width - captionWidth) / 2; }
};

NoPhotoGeometry noPhotoGeometry(int width, int height);
