#include "benchsupport.h"

#include "genphotos.h"

#include "ui_ImageShow.h"

#include "platform/application.h"
#include "platform/imagebox.h"
#include "platform/messagebox.h"
#include "platform/pictures.h"
#include "platform/query.h"
#include "register/imageshow.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace bench;

namespace {

// ---- items with camera-sized photos -----------------------------------------------------------------

// Far from the first rows, which start-up and the other benchmarks show, so that those fills find no
// photos. The first item's twelve files are linked into the next 99 items' folders: distinct paths, which
// is what the cache keys by.
constexpr qint64 photoItem = 50'001;
constexpr int photoItemCount = 100;
constexpr qint64 photoFreeItem = photoItem - 1; // a neighbour without photos
constexpr qint64 photo48Item = 60'001;
constexpr qint64 photo200Item = 60'002;
constexpr int viewerSlot = 1;       // a landscape photo without a tag
constexpr int turnedViewerSlot = 9; // stored landscape, turned upright by its tag

constexpr double firstMoveMaxRatio = 1.5;
constexpr double warmMoveMaxMs = 10;
constexpr double viewerMaxMs = 100;
constexpr double photosResidentMaxMb = 100;

QString benchFotoDir()
{
    return benchDataDir() + u"/foto"_s;
}

QString photoPath(qint64 item, const QString& name)
{
    return benchFotoDir() + u'/' + QString::number(item) + u'/' + name;
}

void generateOnce(qint64 firstItem, int items, const QList<benchdata::Photo>& photos)
{
    QList<qint64> ids;
    for (int i = 0; i < items; ++i)
        ids.append(firstItem + i);
    const auto start = Clock::now();
    benchdata::generatePhotos(preparedRegister(), benchFotoDir(), ids, photos);
    std::fprintf(stderr, "%lld photo files for %d items written in %.0f ms\n", static_cast<long long>(photos.size()),
                 items, msBetween(start, Clock::now()));
}

// The twelve 12-megapixel photos of items photoItem.., made on first use and once per process.
const QList<benchdata::Photo>& preparedPhotos()
{
    static const QList<benchdata::Photo> photos = [] {
        preparedRegister();
        QList<benchdata::Photo> twelve = benchdata::twelvePhotos();
        generateOnce(photoItem, photoItemCount, twelve);
        return twelve;
    }();
    return photos;
}

const benchdata::Photo photo48{u"IMG_4800.jpg"_s, QSize(8000, 6000)};
const benchdata::Photo photo200{u"IMG_20000.jpg"_s, QSize(16320, 12240)}; // 199.8 megapixels

// One photo in slot 1 of an item each: 48 and 200 megapixels, written only when a benchmark asks.
void prepareHugePhotos()
{
    static const bool done = [] {
        preparedRegister();
        generateOnce(photo48Item, 1, {photo48});
        generateOnce(photo200Item, 1, {photo200});
        return true;
    }();
    (void)done;
}

template <typename Prepare>
bool ensurePhotos(benchmark::State& state, Prepare prepare)
{
    if (!ensureRegister(state))
        return false;
    try {
        prepare();
        return true;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return false;
    }
}

// The list's row of an item: the list is in id order, so normally id - 1.
int rowOfItem(const TForm1& form, qint64 id)
{
    const Query* list = form.ZQuery1.get();
    const int guess = static_cast<int>(id - 1);
    if (guess >= 0 && guess < list->rowCount() && list->value(guess, u"id"_s).toLongLong() == id)
        return guess;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->value(row, u"id"_s).toLongLong() == id)
            return row;
    }
    return -1;
}

bool upright(const QImage& image, const benchdata::Photo& photo)
{
    const QSize shown = photo.turn.testFlag(QImageIOHandler::TransformationRotate90) ? photo.stored.transposed()
                                                                                     : photo.stored;
    return !image.isNull() && (image.width() > image.height()) == (shown.width() > shown.height());
}

// What the slots show after a fill of photos given for slots 1..: empty when each slot names its photo,
// else what is wrong; *turnedRight counts the slots whose picture stands as its photo's tag says.
QString slotsShowing(const TForm1& form, const QList<benchdata::Photo>& photos, int* turnedRight = nullptr)
{
    if (const QString box = takeBoxText(); !box.isEmpty())
        return u"message box: "_s + box;
    const std::array<ImageBox*, 12> boxes = form.thumbnails();
    int right = 0;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const ImageBox* box = boxes[static_cast<std::size_t>(i)];
        if (box->hint() != photos[i].name || !box->hasImage())
            return u"slot %1 shows \"%2\", not \"%3\""_s.arg(i + 1).arg(box->hint(), photos[i].name);
        right += upright(box->image(), photos[i]);
    }
    if (turnedRight)
        *turnedRight = static_cast<int>(right);
    return {};
}

// The window started and moved onto an item once, so that the row moves measured go back and forth.
struct PhotoWindow
{
    std::unique_ptr<TForm1> form;
    int photoRow = -1;
    int freeRow = -1;
};

PhotoWindow startPhotoWindow(benchmark::State& state, qint64 item)
{
    PhotoWindow window;
    window.form = startMainWindow(state);
    if (!window.form)
        return window;
    window.photoRow = rowOfItem(*window.form, item);
    window.freeRow = rowOfItem(*window.form, photoFreeItem);
    if (window.photoRow < 0 || window.freeRow < 0) {
        state.SkipWithError("the photo items are not in the list");
        window.form.reset();
    }
    return window;
}

// The files of photos as the fill finds them for an item.
QList<PictureJob> decodeJobs(qint64 item, const QList<benchdata::Photo>& photos)
{
    QList<PictureJob> jobs;
    for (const benchdata::Photo& photo : photos)
        jobs.append({photoPath(item, photo.name), {}, {}});
    return jobs;
}

enum class Forget { ItemPhotos, WholeCache };

// First time onto an item: the row move, which runs the fill, against decoding the same files at
// thumbnail size side by side (decodeAll with a cache of its own), both run in every iteration. With
// ItemPhotos only the item's photos leave the program's cache, as on a first visit during a session; with
// WholeCache the cache is emptied, so the fill also decodes the placeholder again.
void firstMove(benchmark::State& state, qint64 item, const QList<benchdata::Photo>& photos, Forget forget)
{
    const PhotoWindow window = startPhotoWindow(state, item);
    if (!window.form)
        return;
    Query* list = window.form->ZQuery1.get();
    const QSize size = window.form->thumbnails()[0]->decodeSize();
    double moveMs = 0;
    double decodeMs = 0;
    int turnedRight = 0;
    for (auto _ : state) {
        list->setCurrentRow(window.freeRow);
        if (forget == Forget::WholeCache) {
            pictureCache().clear();
        } else {
            for (const benchdata::Photo& photo : photos)
                pictureCache().forget(photoPath(item, photo.name));
        }

        QList<PictureJob> jobs = decodeJobs(item, photos);
        PictureCache fresh(256 * 1024 * 1024);
        const auto decodeStart = Clock::now();
        decodeAll(jobs, size, fresh);
        const auto decodeEnd = Clock::now();
        for (const PictureJob& job : jobs) {
            if (job.image.isNull()) {
                state.SkipWithError(qPrintable(job.error));
                return;
            }
        }

        const auto start = Clock::now();
        list->setCurrentRow(window.photoRow);
        const auto end = Clock::now();
        if (const QString wrong = slotsShowing(*window.form, photos, &turnedRight); !wrong.isEmpty()) {
            state.SkipWithError(qPrintable(wrong));
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        moveMs += msBetween(start, end);
        decodeMs += msBetween(decodeStart, decodeEnd);
    }
    const double n = static_cast<double>(state.iterations());
    const double ratio = moveMs / decodeMs;
    state.counters["photos"] = static_cast<double>(photos.size());
    state.counters["upright"] = turnedRight;
    state.counters["ms"] = moveMs / n;
    state.counters["decode_ms"] = decodeMs / n;
    state.counters["ratio_to_decode"] = ratio;
    state.counters["max_ratio"] = firstMoveMaxRatio;
    state.counters["target_met"] = ratio <= firstMoveMaxRatio;
}

void BM_PhotoMove_FirstTime(benchmark::State& state, Forget forget)
{
    if (!ensurePhotos(state, preparedPhotos))
        return;
    firstMove(state, photoItem, preparedPhotos(), forget);
}
BENCHMARK_CAPTURE(BM_PhotoMove_FirstTime, item_photos, Forget::ItemPhotos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PhotoMove_FirstTime, whole_cache, Forget::WholeCache)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Back onto the item whose thumbnails are cached: each iteration moves off it, untimed, and back. Beside
// it, untimed: the fill alone run again on the item (fill_ms; the rest of the move is the grid's), the
// fill's decodeAll over the twelve cached photos (pool_ms), and the same twelve cache look-ups made one
// after the other on this thread (lookup_ms).
void BM_PhotoMove_Back(benchmark::State& state)
{
    if (!ensurePhotos(state, preparedPhotos))
        return;
    const QList<benchdata::Photo>& photos = preparedPhotos();
    const PhotoWindow window = startPhotoWindow(state, photoItem);
    if (!window.form)
        return;
    Query* list = window.form->ZQuery1.get();
    list->setCurrentRow(window.photoRow);
    const QSize size = window.form->thumbnails()[0]->decodeSize();
    double totalMs = 0;
    double fillMs = 0;
    double poolMs = 0;
    double lookupMs = 0;
    int turnedRight = 0;
    for (auto _ : state) {
        list->setCurrentRow(window.freeRow);
        const auto start = Clock::now();
        list->setCurrentRow(window.photoRow);
        const auto end = Clock::now();
        if (const QString wrong = slotsShowing(*window.form, photos, &turnedRight); !wrong.isEmpty()) {
            state.SkipWithError(qPrintable(wrong));
            return;
        }
        const auto fillStart = Clock::now();
        guarded([&] { window.form->WypelnijZdjecia(); });
        const auto fillEnd = Clock::now();
        if (const QString wrong = slotsShowing(*window.form, photos); !wrong.isEmpty()) {
            state.SkipWithError(qPrintable(wrong));
            return;
        }

        QList<PictureJob> jobs = decodeJobs(photoItem, photos);
        const auto poolStart = Clock::now();
        decodeAll(jobs, size, pictureCache());
        const auto poolEnd = Clock::now();
        qsizetype pixels = 0;
        for (const PictureJob& job : jobs)
            pixels += pictureCache().fitted(job.path, size).width();
        const auto lookupEnd = Clock::now();
        benchmark::DoNotOptimize(pixels);

        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        totalMs += msBetween(start, end);
        fillMs += msBetween(fillStart, fillEnd);
        poolMs += msBetween(poolStart, poolEnd);
        lookupMs += msBetween(poolEnd, lookupEnd);
    }
    const double ms = totalMs / static_cast<double>(state.iterations());
    state.counters["upright"] = turnedRight;
    state.counters["fill_ms"] = fillMs / static_cast<double>(state.iterations());
    state.counters["pool_ms"] = poolMs / static_cast<double>(state.iterations());
    state.counters["lookup_ms"] = lookupMs / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["max_ms"] = warmMoveMaxMs;
    state.counters["target_met"] = ms < warmMoveMaxMs;
}
BENCHMARK(BM_PhotoMove_Back)->UseManualTime()->Unit(benchmark::kMillisecond);

// The slot of a 48 or 200 megapixel photo, first time: the move against decoding that one file.
void BM_PhotoMove_HugePhoto(benchmark::State& state, qint64 item, const benchdata::Photo* photo)
{
    if (!ensurePhotos(state, prepareHugePhotos))
        return;
    firstMove(state, item, {*photo}, Forget::ItemPhotos);
    state.counters["megapixels"] = photo->stored.width() * photo->stored.height() / 1e6;
    state.counters["file_mb"] = static_cast<double>(QFileInfo(photoPath(item, photo->name)).size()) / (1024 * 1024);
}
BENCHMARK_CAPTURE(BM_PhotoMove_HugePhoto, 48mp, photo48Item, &photo48)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PhotoMove_HugePhoto, 200mp, photo200Item, &photo200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- the photo viewer's first picture ---------------------------------------------------------------

struct ViewerCase
{
    qint64 item;
    int slot;
    const benchdata::Photo* photo; // null: the slot's photo of the twelve
    bool hasTarget;
};

// The viewer as the photo menu opens it: constructed, then Init with the item and slot, which decodes the
// photo at the viewer's size; the photo's pictures leave the cache before each iteration. Beside it,
// untimed, the same file decoded alone at that size (decodeFitted). The main window stands on the item.
void BM_ViewerFirstPicture(benchmark::State& state, ViewerCase shown)
{
    const bool twelve = shown.photo == nullptr;
    if (twelve ? !ensurePhotos(state, preparedPhotos) : !ensurePhotos(state, prepareHugePhotos))
        return;
    const benchdata::Photo photo = twelve ? preparedPhotos()[shown.slot - 1] : *shown.photo;
    const QString path = photoPath(shown.item, photo.name);
    const PhotoWindow window = startPhotoWindow(state, shown.item);
    if (!window.form)
        return;
    // The viewer reads through the main window, which the program's main() makes Form1; the reference
    // clears itself when the window goes.
    Form1 = window.form.get();
    window.form->ZQuery1->setCurrentRow(window.photoRow);
    if (const QString box = takeBoxText(); !box.isEmpty()) {
        state.SkipWithError(qPrintable(box));
        return;
    }
    double totalMs = 0;
    double decodeMs = 0;
    QSize picture;
    for (auto _ : state) {
        pictureCache().forget(path);
        std::optional<TImageShowForm> viewer;
        const auto start = Clock::now();
        viewer.emplace();
        viewer->Init(shown.item, shown.slot);
        const auto end = Clock::now();
        if (const QString box = takeBoxText(); !box.isEmpty()) {
            state.SkipWithError(qPrintable(box));
            return;
        }
        const ImageBox* box = viewer->ui->Image1;
        if (!upright(box->image(), photo)) {
            state.SkipWithError("the viewer does not show the photo upright");
            return;
        }
        picture = box->image().size();
        const QSize size = box->decodeSize();
        viewer.reset();

        const auto decodeStart = Clock::now();
        const QImage alone = decodeFitted(path, size);
        const auto decodeEnd = Clock::now();
        benchmark::DoNotOptimize(alone.constBits());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        totalMs += msBetween(start, end);
        decodeMs += msBetween(decodeStart, decodeEnd);
    }
    const double n = static_cast<double>(state.iterations());
    const double ms = totalMs / n;
    state.counters["megapixels"] = photo.stored.width() * photo.stored.height() / 1e6;
    state.counters["shown_w"] = picture.width();
    state.counters["shown_h"] = picture.height();
    state.counters["ms"] = ms;
    state.counters["decode_ms"] = decodeMs / n;
    if (shown.hasTarget) {
        state.counters["max_ms"] = viewerMaxMs;
        state.counters["target_met"] = ms < viewerMaxMs;
    }
}
BENCHMARK_CAPTURE(BM_ViewerFirstPicture, 12mp, ViewerCase{photoItem, viewerSlot, nullptr, true})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFirstPicture, 12mp_turned, ViewerCase{photoItem, turnedViewerSlot, nullptr, true})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFirstPicture, 48mp, ViewerCase{photo48Item, 1, &photo48, true})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFirstPicture, 200mp, ViewerCase{photo200Item, 1, &photo200, false})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// ---- resident memory after many items with photos ---------------------------------------------------

// Run as a child process, as the start-up probe: starts the window, then visits the photo items one
// after the other, each a row move that fills its twelve slots, and prints its figures.
int bench::runPhotoProbe(int argc, char** argv)
{
    return runProbe(argc, argv, [](TForm1& form, double) {
        const ProcessMemory before = ownMemory();
        const QList<benchdata::Photo> photos = benchdata::twelvePhotos();
        ProcessMemory half;
        const auto start = Clock::now();
        for (int i = 0; i < photoItemCount; ++i) {
            if (i == photoItemCount / 2)
                half = ownMemory(); // whether the figure still climbs once the cache is full
            const int row = rowOfItem(form, photoItem + i);
            if (row < 0) {
                std::fprintf(stderr, "item %lld is not in the list\n", static_cast<long long>(photoItem + i));
                return 1;
            }
            form.ZQuery1->setCurrentRow(row);
            if (const QString wrong = slotsShowing(form, photos); !wrong.isEmpty()) {
                std::fprintf(stderr, "item %lld: %s\n", static_cast<long long>(photoItem + i), qPrintable(wrong));
                return 1;
            }
        }
        const double ms = msBetween(start, Clock::now());
        // What the window holds afterwards, with its pending repaints done.
        QCoreApplication::processEvents();
        const ProcessMemory after = ownMemory();
        std::printf("visit_ms=%.3f rss_kb=%lld peak_kb=%lld startup_rss_kb=%lld half_rss_kb=%lld cache_kb=%lld "
                    "items=%d\n",
                    ms / photoItemCount, after.rssKb, after.peakKb, before.rssKb, half.rssKb,
                    static_cast<long long>(pictureCache().bytes() / 1024), photoItemCount);
        return 0;
    });
}

namespace {

void BM_ResidentMemoryAfterPhotos(benchmark::State& state)
{
    if (!ensurePhotos(state, preparedPhotos))
        return;
    double visitMs = 0;
    long long rssKb = 0;
    long long peakKb = 0;
    long long startupKb = 0;
    long long halfKb = 0;
    long long cacheKb = 0;
    int items = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> output = runProbeProcess(photoProbeFlag, 600'000);
        if (!output) {
            state.SkipWithError("the photo probe failed");
            return;
        }
        if (std::sscanf(output->constData(),
                        "visit_ms=%lf rss_kb=%lld peak_kb=%lld startup_rss_kb=%lld half_rss_kb=%lld cache_kb=%lld "
                        "items=%d",
                        &visitMs, &rssKb, &peakKb, &startupKb, &halfKb, &cacheKb, &items)
            != 7) {
            state.SkipWithError("the photo probe printed nothing usable");
            return;
        }
        state.SetIterationTime(visitMs * items / 1000);
    }
    const double rssMb = static_cast<double>(rssKb) / 1024;
    state.counters["items"] = items;
    state.counters["visit_ms"] = visitMs;
    state.counters["startup_rss_mb"] = static_cast<double>(startupKb) / 1024;
    state.counters["half_rss_mb"] = static_cast<double>(halfKb) / 1024;
    state.counters["cache_mb"] = static_cast<double>(cacheKb) / 1024;
    state.counters["rss_mb"] = rssMb;
    state.counters["peak_mb"] = static_cast<double>(peakKb) / 1024;
    state.counters["max_mb"] = photosResidentMaxMb;
    state.counters["target_met"] = rssMb < photosResidentMaxMb;
}
BENCHMARK(BM_ResidentMemoryAfterPhotos)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
