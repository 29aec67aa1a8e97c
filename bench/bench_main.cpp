// The register at 100,000 items: opening the list, one search keystroke, a keystroke in the grid beside a
// very long name, the grid's quick filter and find, start-up to the first window and the memory held
// afterwards; and items with camera-sized photos: the row move that fills the twelve slots, the viewer's
// first picture and the memory after many items. Each figure is printed with its limit and, where there
// is one, the raw pass it is compared with, measured in the same run.
//
// Each topic has a file of its own (bench_*.cpp); this one runs them.

#include "benchsupport.h"

#include "platform/application.h"
#include "platform/messagebox.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace bench;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && argv[1] == probeFlag)
        return runStartupProbe(argc, argv);
    if (argc == 2 && argv[1] == photoProbeFlag)
        return runPhotoProbe(argc, argv);

    benchmark::Initialize(&argc, argv);

    // The program reads HOME for its data folder; the real one is never touched.
    QTemporaryDir home(QDir::tempPath() + u"/zelt-bench-XXXXXX"_s);
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home folder\n");
        return 1;
    }
    benchHome = home.path();
    qputenv("HOME", QFile::encodeName(benchHome));

    Application app(argc, argv);
    app.setApplicationName(u"zelt"_s);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A box would wait for an answer nobody gives; recorded, it ends the benchmark with its text.
    MessageBox::startRecording();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
