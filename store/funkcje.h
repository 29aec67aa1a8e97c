#pragma once

#include <QPoint>
#include <QString>

#include <array>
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
// DataDir/zelt.log. Returns false, touching nothing, when a file is already there, and false when the
// creation failed; then the logged message is also given in *failure. A file that the failed attempt
// itself made is removed, so that the next start tries afresh. The connection is left disconnected.
bool CreateDatabase(Connection& connection, const QString& databaseFile, QString* failure = nullptr);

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
