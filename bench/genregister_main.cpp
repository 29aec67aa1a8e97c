// zelt_genregister <database file> <item count>: writes a register of that many items for trying the
// program, or the benchmarks, on a realistic size.

#include "genregister.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <exception>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool valid = args.size() == 3;
    const int count = valid ? args[2].toInt(&valid) : 0;
    if (!valid || count < 0) {
        std::fprintf(stderr, "usage: zelt_genregister <database file> <item count>\n");
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    try {
        benchdata::generateRegister(args[1], count);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zelt_genregister: %s\n", error.what());
        return 1;
    }
    std::printf("%d items written to %s in %lld ms\n", count, qPrintable(args[1]), timer.elapsed());
    return 0;
}
