/*
 * Simulates a document scanner on the model's driver thread. startScan settles a plan under the
 * model lock and posts scanSheet, which makes one sheet's pages, queues them, fires their events
 * and posts itself for the next sheet. The caller looks at the front page with imageParams or
 * takeImage and drops it with removeImage. Tasks and window answers outlive the calls that caused
 * them, so each carries the value of run_ or uiGeneration_ it was made for and does nothing once
 * that counter has moved on. Events are fired after the model lock is released, because a callback
 * may call back into the scanner.
 */
#include "Scanner.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Convert.h"
#include "DeviceOptions.h"
#include "c_free.h"
#include "OptionTable.h"

namespace vlsane {
namespace {

// The setCompression value for which takeImage and imageParams treat the page as compressed; other
// values are stored but count as uncompressed.
constexpr uint16_t CompressionGroup4 = 5;
// Longest wait of imageCount(-1) for the next page of a running scan: a scan that stalls (a device
// that never answers) must not hang the caller.
constexpr auto QueueWaitLimit = std::chrono::seconds(60);

// The cast gives %X the unsigned value it expects, so -1 prints as 0xFFFFFFFF: ten characters and
// the terminator, within the 16 of the buffer. setOptionValue also uses this text to look up a
// configured status, so its format matters beyond the journal.
std::string hex(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

// An empty name or a folder that cannot be opened gives an empty list, and makePage then draws its
// template pages instead.
std::vector<std::string> sampleFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (folder.empty()) return files;
    const vl::CPtr<DIR, ::closedir> dir(::opendir(folder.c_str()));
    if (!dir) return files;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // A name of four characters or fewer gets no suffix, so a file called just ".pgm" is
        // skipped. The comparison is case-sensitive: "a.PGM" is not taken.
        const std::string suffix = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
        if (suffix == ".pbm" || suffix == ".pgm" || suffix == ".ppm") files.push_back(folder + "/" + name);
    }
    // readdir promises no order, while makePage picks a file by its index, so sorting makes the
    // page sequence repeatable. The order is by characters: page10.pgm comes before page2.pgm.
    std::sort(files.begin(), files.end());
    return files;
}

// Paper sizes of the paper-size option (TWAIN size codes) in millimetres.
bool paperSize(int32_t code, double& widthMm, double& heightMm) {
    switch (code) {
    case 1:
        widthMm = 210.0;
        heightMm = 297.0;
        return true; // A4
    case 3:
        widthMm = 215.9;
        heightMm = 279.4;
        return true; // US letter
    case 4:
        widthMm = 215.9;
        heightMm = 355.6;
        return true; // US legal
    case 5:
        widthMm = 148.0;
        heightMm = 210.0;
        return true; // A5
    default:
        // The sizes stay untouched for an unknown code. makePlan ignores the result and relies on
        // this to keep the device's own page size.
        return false;
    }
}

} // namespace

// The object must be owned by a shared_ptr before a scan or the settings interface is started, as
// both call shared_from_this for the tasks they post.
Scanner::Scanner(Model& model, std::shared_ptr<Device> device) : model_(model), device_(std::move(device)) {}

// Returns 0 when the device lacks the feature, the value makePlan and settingsRequest also test
// for.
int32_t Scanner::feature(const char* name) {
    const auto locked = model_.lock();
    return device_->featureId(name);
}

// The callback goes first, so nothing that ends below can reach the caller any more. Raising both
// counters then disarms tasks already posted, and the window is closed last because closeWindow
// must run without the model lock. Unlike stop, this posts no event.
void Scanner::detach() {
    setEventCallback(nullptr, nullptr);
    {
        const auto locked = model_.lock();
        endRun(locked);
        ++uiGeneration_;
    }
    closeWindow();
}

void Scanner::deviceLost() {
    const auto locked = model_.lock();
    if (!scanning_) return;
    // Set before the event is posted, so a callback asking lastError finds the reason. It stays
    // until the next successful startScan.
    lastError_ = StatusNotReady;
    stop(locked, EventDeviceLost);
}

void Scanner::fire(int32_t event) {
    callback_.fire(event);
}

// Raising run_ makes a sheet task already posted return without effect, and the notification wakes
// an imageCount(-1) that would otherwise wait for a page that is not coming.
void Scanner::endRun(const Model::Locked& locked) {
    // Tested so that each rowBuffersScanStarted of startScan is matched by one call here, even
    // when an idle scanner is detached.
    if (scanning_) rowBuffersScanEnded();
    scanning_ = false;
    ++run_;
    locked.notifyAll();
}

// The caller holds the model lock, so the event is posted rather than fired here. The captured
// pointer keeps the scanner alive until the task has run, and the state is synced before the
// caller hears of the end.
void Scanner::stop(const Model::Locked& locked, int32_t event) {
    endRun(locked);
    std::shared_ptr<Scanner> self = shared_from_this();
    locked.post([self, event] {
        self->model_.syncState();
        self->fire(event);
    });
}

void Scanner::release() {
    note("release()");
    // fetch_sub returns the count before the decrement, so the call that sees 1 gave up the last
    // reference and does the teardown.
    if (references_.fetch_sub(1) != 1) return;
    detach();
    {
        const auto locked = model_.lock();
        queue_.clear();
        // rmdir removes an empty folder only; if files handed to the caller are still in it, the
        // folder stays and the failure is ignored.
        if (!fileFolder_.empty()) ::rmdir(fileFolder_.c_str());
    }
    model_.syncState();
    model_.releaseDevice(*device_);
    model_.removeScanner(this); // the last owner may be a pending task of the driver thread
}

// Starts from the device's page description and lets the current option values override it. The
// result is a snapshot: an option changed during a scan takes effect with the next startScan.
ScanPlan Scanner::makePlan(const Model::Locked&) {
    const PageSpec& pages = device_->spec.pages;
    ScanPlan plan;
    plan.sheets = pages.count;
    plan.duplex = pages.duplex;
    plan.bits = pages.bits;
    plan.dpi = pages.resolution;
    double widthMm = pages.widthMm;
    double heightMm = pages.heightMm;
    // Null when the device has no such feature or no option behind its id; the plan then keeps the
    // page description's value.
    auto option = [this](const char* feature) -> const OptionSpec* {
        const int32_t id = device_->featureId(feature);
        return id ? device_->option(id) : nullptr;
    };
    // The option can lower the number of sheets but not raise it: with 10 sheets loaded, 3 gives
    // 3, 50 gives 10, and 0 or -1 leaves all 10.
    if (const OptionSpec* count = option("scanCount"); count && count->current.i > 0)
        plan.sheets = std::min(plan.sheets, count->current.i);
    if (const OptionSpec* duplex = option("duplex")) plan.duplex = duplex->current.i != 0;
    // Mode 0 is black and white at 1 bit, mode 1 grey at 8 bits, and any other value gives 24-bit
    // colour.
    if (const OptionSpec* mode = option("colorMode"))
        plan.bits = mode->current.i == 0 ? 1 : (mode->current.i == 1 ? 8 : 24);
    // A resolution outside 10 to 2400 is ignored, not clamped, which also bounds the size of the
    // rasters the option can ask for.
    if (const OptionSpec* dpi = option("resolution"); dpi && dpi->current.i >= 10 && dpi->current.i <= 2400)
        plan.dpi = dpi->current.i;
    if (const OptionSpec* size = option("paperSize")) paperSize(size->current.i, widthMm, heightMm);
    // Must follow the paper size, since it swaps whichever width and height were finally chosen.
    if (const OptionSpec* landscape = option("orientation"); landscape && landscape->current.i)
        std::swap(widthMm, heightMm);
    if (const OptionSpec* discard = option("discardBlank")) plan.discardBlank = discard->current.i != 0;
    // Millimetres to pixels: A4 at 200 dpi is 210 / 25.4 * 200 = 1653.5, rounded to 1654, by 2339.
    // The minimum of 16 keeps a tiny or zero paper size from giving an empty raster.
    plan.width = std::max(16, static_cast<int>(std::lround(widthMm / 25.4 * plan.dpi)));
    plan.height = std::max(16, static_cast<int>(std::lround(heightMm / 25.4 * plan.dpi)));
    // These are image numbers, not sheet numbers: in duplex, 3 means the front of the second
    // sheet.
    plan.blankImages.insert(pages.blankPages.begin(), pages.blankPages.end());
    plan.jamAfter = pages.jamAfter;
    plan.doubleFeedAfter = pages.doubleFeedAfter;
    plan.sampleFiles = sampleFiles(pages.folder);
    return plan;
}

// A configured status takes precedence over the device's condition; a configured StatusGood starts
// the scan even when the device is offline or its feeder empty. A refusal leaves the queue and a
// running scan as they are.
int32_t Scanner::startScan() {
    const std::optional<int32_t> configured = model_.statuses().take("startScan");
    // The delay is per sheet, whether one or two sides are made: 40 pages a minute gives 60000 /
    // 40 = 1500 ms. A rate of 0 or less means no delay and avoids the division by zero.
    const int intervalMs = model_.timing().pagesPerMinute > 0 ? 60000 / model_.timing().pagesPerMinute : 0;
    const auto locked = model_.lock();
    int32_t status = StatusGood;
    if (configured)
        status = *configured;
    else if (!device_->online)
        status = StatusNotReady;
    else if (!device_->spec.feederLoaded)
        status = StatusNoDocuments;
    if (status != StatusGood) {
        lastError_ = status;
        note("startScan() -> " + std::to_string(status));
        return status;
    }
    note("startScan() -> 0");
    // Starting again during a scan succeeds without effect: the running plan, the queue and the
    // page numbers are kept.
    if (scanning_) return StatusGood;
    // A new scan starts with an empty queue: images an earlier scan left (a cancelled batch) are
    // never handed out as pages of this one. Images already handed out keep their pages.
    queue_.clear();
    plan_ = makePlan(locked);
    plan_.intervalMs = intervalMs;
    scanning_ = true;
    rowBuffersScanStarted();
    lastError_ = StatusGood;
    imagesMade_ = 0;
    // The task remembers this number, so a sheet posted for an earlier run cannot feed pages into
    // this one.
    const uint64_t run = ++run_;
    std::shared_ptr<Scanner> self = shared_from_this();
    // Sheets count from 1, and the first one also takes a full interval to arrive.
    locked.post([self, run] { self->scanSheet(run, 1); }, intervalMs);
    return StatusGood;
}

// Picks the page's content in a fixed order: a configured blank first, then a sample file, then
// the drawn template. Image numbers start at 1.
std::shared_ptr<Page> Scanner::makePage(const ScanPlan& plan, int number, int side) {
    // Two images share a sheet in duplex: numbers 3 and 4 both give (3 + 1) / 2 and (4 + 1) / 2 =
    // 2 in integer division.
    const int sheet = plan.duplex ? (number + 1) / 2 : number;
    if (plan.blankImages.count(number))
        return std::make_shared<Page>(blankPage(plan.width, plan.height, plan.bits, plan.dpi), number, side);
    if (!plan.sampleFiles.empty()) {
        // The files repeat when the scan has more images than samples: with 3 files, image 4 takes
        // index (4 - 1) % 3 = 0, the first again.
        const std::string& file = plan.sampleFiles[static_cast<size_t>(number - 1) % plan.sampleFiles.size()];
        return std::make_shared<Page>(scaledSample(plan, file), number, side);
    }
    return std::make_shared<Page>(pageTemplate(plan.width, plan.height, plan.bits, plan.dpi), number, side,
                                  sheet);
}

// Scaling is done once per file and shape, and later pages copy the cached result. The cache takes
// no lock, which is why this must stay on the driver's thread.
Raster Scanner::scaledSample(const ScanPlan& plan, const std::string& file) {
    const std::string shape = std::to_string(plan.width) + "x" + std::to_string(plan.height) + "x" +
                              std::to_string(plan.bits) + "@" + std::to_string(plan.dpi);
    // The shape reads like "1654x2339x24@200". When any part of it differs, the cached pages have
    // the wrong size, depth or resolution, and all are dropped.
    if (shape != scaledFor_) {
        scaledSamples_.clear();
        scaledFor_ = shape;
    }
    auto found = scaledSamples_.find(file);
    if (found == scaledSamples_.end()) {
        // The sample is stretched to the paper at the plan's resolution, so a page measures the
        // paper size it is delivered for; black-and-white samples are scaled in grey and thresholded.
        Raster sample;
        // An unreadable file becomes a blank grey page of the planned size and goes through the
        // same steps. It is cached like the others, so the file is not tried again for this shape.
        if (!loadPnm(file, sample)) sample = blankPage(plan.width, plan.height, 8, plan.dpi);
        if (sample.bits == 1) sample = convertBits(sample, 8);
        Raster page = scaleRaster(sample, plan.width, plan.height);
        if (page.bits != plan.bits) page = convertBits(page, plan.bits);
        page.dpi = plan.dpi;
        found = scaledSamples_.emplace(file, std::move(page)).first;
    }
    return found->second; // a copy: each page owns its pixels
}

// Asked before a sheet is fed. With jamAfter = 3, sheets 1 to 3 pass and sheet 4 sets the paper
// jam; 0 turns a fault off. Faults are tested before the sheet count, so a jam after the last
// sheet is reported as a fault and not as a normal end.
int32_t Scanner::endEventBefore(const Model::Locked&, int sheet) {
    if (plan_.jamAfter > 0 && sheet > plan_.jamAfter)
        lastError_ = StatusPaperJam;
    else if (plan_.doubleFeedAfter > 0 && sheet > plan_.doubleFeedAfter)
        lastError_ = StatusDoubleFeed;
    // startScan cleared lastError_, so an error found here belongs to this run.
    if (lastError_ != StatusGood) return EventScanFault;
    return sheet > plan_.sheets ? EventScanEnded : 0;
}

// Works on a copy of the plan without the model lock. The result may be empty, when every side of
// the sheet is a discarded blank; scanSheet then queues nothing, fires no page event and goes on
// to the next sheet.
std::vector<std::shared_ptr<Page>> Scanner::feedSheet(const ScanPlan& plan, int firstNumber) {
    std::vector<std::shared_ptr<Page>> pages;
    for (int side = 0; side < (plan.duplex ? 2 : 1); ++side) {
        const int number = firstNumber + side;
        // A discarded side still uses up its number, so the numbers of later pages keep matching
        // their sheets.
        if (plan.discardBlank && plan.blankImages.count(number)) continue;
        pages.push_back(makePage(plan, number, side));
    }
    // Counted in the state file at once, put on the disk once at the end of the scan.
    model_.updateState(
        *device_,
        [](DeviceState& state) {
            // Counted per sheet, not per side, and also when all its pages were discarded.
            ++state.scanCount;
            ++state.rollerCount;
        },
        StateStore::Flush::AtSync);
    return pages;
}

// Works in three steps: decide under the lock, make the pages without it so that callers are not
// held up, then take the lock again to queue them. Each task posts its successor, so the sheets of
// a run are fed strictly one after another.
void Scanner::scanSheet(uint64_t run, int sheet) {
    ScanPlan plan;
    int firstNumber = 0;
    int32_t endEvent = 0;
    {
        const auto locked = model_.lock();
        if (run != run_ || !scanning_) return;
        // Copied because a stop and a new startScan may replace plan_ while the pages are being
        // made without the lock.
        plan = plan_;
        // The sheet's numbers are reserved here, before its pages exist. For the third duplex
        // sheet imagesMade_ is 4, so its images are 5 and 6 and the count moves on to 6.
        firstNumber = imagesMade_ + 1;
        endEvent = endEventBefore(locked, sheet);
        if (endEvent == 0) {
            imagesMade_ += plan.duplex ? 2 : 1;
        } else {
            // The run ends before its event is fired, so a callback can call startScan right away
            // and get a new scan instead of the "already scanning" answer.
            endRun(locked);
            note("event(" + hex(endEvent) + ")");
        }
    }
    if (endEvent != 0) {
        scaledSamples_.clear(); // the next run may scan at another size
        model_.syncState();     // the scan's counts on the disk before its end is announced
        fire(endEvent);         // not under the lock: the callback may call back into the scanner
        return;
    }
    const std::vector<std::shared_ptr<Page>> pages = feedSheet(plan, firstNumber);
    {
        const auto locked = model_.lock();
        if (run != run_) return; // stopped while the sheet was fed
        queue_.insert(queue_.end(), pages.begin(), pages.end());
        locked.notifyAll();
    }
    // One event per page, fired once the whole sheet is queued: at the first event of a duplex
    // sheet both pages are already counted by imageCount.
    for (size_t i = 0; i < pages.size(); ++i)
        fire(EventPageQueued);
    std::shared_ptr<Scanner> self = shared_from_this();
    // Posted even if a callback has just stopped the scan; the next task then sees the changed
    // run_ and returns.
    model_.post([self, run, sheet] { self->scanSheet(run, sheet + 1); }, plan.intervalMs);
}

// Pages already queued remain available. The stop event arrives later from the driver's thread,
// and a call with no scan running produces none.
void Scanner::stopScan() {
    const auto locked = model_.lock();
    note("stopScan()");
    if (!scanning_) return;
    stop(locked, EventScanStopped);
}

void Scanner::setEventCallback(EventCallback callback, void* context) {
    // Called without the model lock: replacing the callback may wait for one that is running, and
    // that one may need the lock to finish.
    callback_.set(callback, context);
    note(std::string("setEventCallback(callback=") + (callback ? "set" : "null") + ")");
}

// Only -1 waits; other values return the current count at once. The driver's thread does not wait
// either, since it feeds the pages itself and would block the very task it is waiting for.
int32_t Scanner::imageCount(int32_t wait) {
    const bool mayWait = wait == -1 && !model_.onDriverThread();
    auto locked = model_.lock();
    // Ends on the first page, the end of the run, the model's shutdown or the time limit, so the
    // count returned may still be 0.
    if (mayWait)
        locked.waitFor(QueueWaitLimit, [&] { return !queue_.empty() || !scanning_ || !locked.running(); });
    return static_cast<int32_t>(queue_.size());
}

// Needs the model lock, which guards fileFolder_ and filesMade_. The folder is created with the
// first file; if that fails the path is empty and the next call tries again.
std::string Scanner::newFilePath(const Page& page) {
    if (fileFolder_.empty()) {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp/");
        if (pattern.back() != '/') pattern += '/';
        pattern += "vlsane-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) return {};
        fileFolder_ = buffer.data();
    }
    // The running number keeps names apart when a page is taken more than once: page 3 taken twice
    // gives page3-1.bmp and page3-2.bmp.
    return fileFolder_ + "/page" + std::to_string(page.number) + "-" + std::to_string(++filesMade_) + ".bmp";
}

// Hands out the front page without removing it, so repeated calls give the same page until
// removeImage drops it. Each call creates a new Image to which the scanner keeps no pointer.
ScannedImage* Scanner::takeImage(int32_t kind) {
    std::shared_ptr<Page> page;
    std::string path;
    bool compressed = false;
    // A configured 0 counts as no objection, and the call goes on as usual.
    if (std::optional<int32_t> configured = model_.statuses().take("takeImage");
        configured && *configured != 0) {
        note("takeImage(kind=" + std::to_string(kind) + ") -> null (configured)");
        return nullptr;
    }
    {
        const auto locked = model_.lock();
        if (queue_.empty() || kind < KindNative || kind > KindMemory) {
            note("takeImage(kind=" + std::to_string(kind) + ") -> null");
            return nullptr;
        }
        page = queue_.front();
        // The path stays empty for the other kinds and for devices that do not hand over files by
        // path.
        if (kind == KindFile && device_->spec.fileAsPath) path = newFilePath(*page);
        compressed = compression_ == CompressionGroup4;
        note("takeImage(kind=" + std::to_string(kind) + ") -> page " + std::to_string(page->number));
    }
    // Built after the lock is released; the shared pointer keeps the page alive even if it leaves
    // the queue meanwhile.
    return new Image(page, kind, path, compressed);
}

// Describes the same front page that takeImage would deliver. Each output pointer may be null, and
// on false none of them is written.
bool Scanner::imageParams(ImageParams* params, size_t* size, int32_t* dpi) {
    std::shared_ptr<Page> page;
    bool compressed = false;
    if (std::optional<int32_t> configured = model_.statuses().take("imageParams");
        configured && *configured != 0)
        return false;
    {
        const auto locked = model_.lock();
        if (queue_.empty()) return false;
        page = queue_.front();
        compressed = compression_ == CompressionGroup4;
    }
    if (params) *params = describePage(*page, compressed);
    // The size follows the compression set now: the length of the Group 4 data, or that of the
    // uncompressed rows.
    if (size) *size = compressed ? page->group4().size() : page->rowsSize();
    if (dpi) *dpi = page->dpi();
    return true;
}

bool Scanner::isOnline() {
    const auto locked = model_.lock();
    return device_->online;
}

bool Scanner::isFeederLoaded() {
    const auto locked = model_.lock();
    return device_->online && device_->spec.feederLoaded;
}

// A recorded error comes first. Otherwise an empty queue means "no documents" only when no scan is
// running; during a scan more pages may still come, so the answer is good.
int32_t Scanner::lastError() {
    const auto locked = model_.lock();
    if (lastError_ != StatusGood) return lastError_;
    return !scanning_ && queue_.empty() ? StatusNoDocuments : StatusGood;
}

// Finds the page by identity, not by position, so an image need not be at the front. A null or
// foreign image, or a page already removed, changes nothing; the Image itself is not deleted here.
void Scanner::removeImage(ScannedImage* image) {
    auto* ours = dynamic_cast<Image*>(image);
    const auto locked = model_.lock();
    if (!ours) return;
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (*it != ours->page()) continue;
        note("removeImage(page " + std::to_string((*it)->number) + ")");
        queue_.erase(it);
        return;
    }
}

// DeviceOptions is asked first and the device's own option table second, the order
// enumerateOptionValues and setOptionValue follow too.
bool Scanner::queryOptionDescriptor(int32_t option, int32_t* valueType, int32_t* constraint, intptr_t) {
    if (DeviceOptions(model_, *device_).describe(option, valueType, constraint)) return true;
    const auto locked = model_.lock();
    const OptionSpec* spec = device_->option(option);
    if (!spec) return false;
    if (valueType) *valueType = spec->type;
    if (constraint) *constraint = spec->constraint;
    return true;
}

bool Scanner::writeOptionString(int32_t option, const char* text, int32_t* length) {
    std::string path;
    // The text need not be terminated when a length is given: "scan.log" with length 5 gives
    // "scan.". Without a length, or with a negative one, at most 4096 bytes are read. Null text
    // gives an empty path.
    if (text) path.assign(text, strnlen(text, length && *length >= 0 ? static_cast<size_t>(*length) : 4096));
    const std::optional<int32_t> configured = model_.statuses().take("writeOptionString");
    // A configured status replaces the write: nothing is written, and 0 is reported as success.
    const bool done = configured ? *configured == 0 : DeviceOptions(model_, *device_).writeLog(option, path);
    note("writeOptionString(option=" + hex(option) + ", text=\"" + path + "\") -> " +
         (done ? "true" : "false"));
    return done;
}

// Takes a copy of the option, so the callback runs without the model lock and is unaffected by
// changes made during the enumeration.
int32_t Scanner::enumerateOptionValues(int32_t option, OptionValueCallback callback, void* context) {
    std::optional<OptionSpec> snapshot = DeviceOptions(model_, *device_).read(option);
    if (!snapshot) {
        const auto locked = model_.lock();
        if (const OptionSpec* spec = device_->option(option)) snapshot = *spec;
    }
    if (!snapshot) {
        note("enumerateOptionValues(option=" + hex(option) + ") -> 1");
        return StatusUnsupported;
    }
    enumerateValues(*snapshot, callback, context);
    note("enumerateOptionValues(option=" + hex(option) + ") -> 0");
    return StatusGood;
}

int32_t Scanner::setOptionValue(int32_t option, void* value) {
    // Looked up per option by its hex text. Any configured status, 0 included, is returned without
    // writing the value.
    if (std::optional<int32_t> configured = model_.statuses().take("setOptionValue", hex(option))) {
        note("setOptionValue(option=" + hex(option) + ") -> " + std::to_string(*configured));
        return *configured;
    }
    int32_t type = 0;
    if (DeviceOptions(model_, *device_).describe(option, &type, nullptr)) {
        const int32_t status = DeviceOptions(model_, *device_).write(option, value);
        std::string shown = "record";
        if (type == ValueInt32 && value) shown = std::to_string(*static_cast<const int32_t*>(value));
        note("setOptionValue(option=" + hex(option) + ", value=" + shown + ") -> " + std::to_string(status));
        return status;
    }
    const auto locked = model_.lock();
    OptionSpec* spec = device_->option(option);
    if (!spec) {
        note("setOptionValue(option=" + hex(option) + ") -> 1");
        return StatusUnsupported;
    }
    // Described before the write, because writeValue may adjust the caller's value. The second
    // description below then differs, and the journal line gains an "as" part with the value that
    // came out.
    const std::string asked = describeValue(*spec, value);
    const int32_t status = writeValue(*spec, value);
    if (status == StatusGood && option == OptionLanguage && spec->type == ValueInt32) {
        // TWLG_USERLOCALE (0xFFFF) leaves the window's language to the locale.
        const int32_t language = spec->current.i & 0xFFFF;
        // The mask makes -1 and 0xFFFF the same, and both are stored as -1. settingsRequest passes
        // the result on when it chooses the window's language.
        device_->hostLanguage = language == 0xFFFF ? -1 : language;
    }
    std::string line =
        "setOptionValue(option=" + hex(option) + ", value=" + asked + ") -> " + std::to_string(status);
    if (status == StatusGood && describeValue(*spec, value) != asked)
        line += " as " + describeValue(*spec, value);
    note(line);
    return status;
}

int32_t Scanner::convertImage(ConvertRecord* record) {
    std::optional<int32_t> configured = model_.statuses().take("convertImage");
    // A configured status stands in for the conversion, so no file is converted then. A null
    // record is invalid unless a status is configured.
    const int32_t status = configured ? *configured : (record ? convertImageFile(*record) : StatusInvalid);
    std::string line = "convertImage(";
    if (record) {
        // Null paths are shown as empty text, since a std::string must not be built from a null
        // pointer.
        line += "format=" + std::to_string(record->fileFormat) +
                ", quality=" + std::to_string(record->jpegQuality) +
                ", compression=" + std::to_string(record->compression) + ", source=\"" +
                std::string(record->sourcePath ? record->sourcePath : "") + "\", target=\"" +
                std::string(record->targetPath ? record->targetPath : "") + "\"";
    }
    note(line + ") -> " + std::to_string(status));
    return status;
}

// Returns true once a window is shown or the automatic answer has taken its place; the user's
// decision comes later as an event. The window is started without the model lock, so the
// generation has to be checked again afterwards.
bool Scanner::showSettingsUi(void*, bool mayScan, bool indicators) {
    const std::optional<int32_t> configured = model_.statuses().take("showSettingsUi");
    SettingsRequest request;
    uint64_t generation = 0;
    {
        const auto locked = model_.lock();
        const SettingsUiSpec& ui = device_->spec.settingsUi;
        const bool shown = (!configured || *configured == StatusGood) && ui.show && device_->online;
        note(std::string("showSettingsUi(mayScan=") + (mayScan ? "true" : "false") +
             ", indicators=" + (indicators ? "true" : "false") + ") -> " + (shown ? "true" : "false"));
        if (!shown) return false;
        // From here on, answers of an earlier showing are out of date and are dropped when they
        // arrive.
        generation = ++uiGeneration_;
        if (!ui.window || !SettingsWindow::displayAvailable()) {
            postAutomaticAnswer(locked, generation, mayScan);
            return true;
        }
        request = settingsRequest(locked, mayScan);
    }
    closeWindow(); // a window shown before goes first
    // The scanner owns the window and the window owns this handler, so a strong pointer here would
    // keep both alive for good. The handler just posts the answer, which answerSettings then
    // handles on the driver's thread.
    std::weak_ptr<Scanner> weak = weak_from_this();
    std::unique_ptr<SettingsWindow> window =
        SettingsWindow::open(SettingsWindow::programPath(), request,
                             [weak, generation, mayScan, offered = request](const SettingsAnswer& answer) {
                                 if (std::shared_ptr<Scanner> self = weak.lock())
                                     self->model_.post([self, generation, mayScan, offered, answer] {
                                         self->answerSettings(generation, mayScan, offered, answer);
                                     });
                             });
    if (window) {
        // Kept only while it is still the one asked for: a closeUi (or another showing) that came
        // while it started has already counted it closed, and nobody would end it later.
        std::unique_ptr<SettingsWindow> late;
        {
            // Held across the check and the store. closeUi raises the generation before
            // closeWindow takes this mutex, so either the check sees the new generation or
            // closeWindow finds the stored window. The order is this mutex first, then the model
            // lock; taking them the other way round could deadlock.
            const std::lock_guard<std::mutex> guard(windowMutex_);
            bool current = false;
            {
                const auto locked = model_.lock();
                current = generation == uiGeneration_;
            }
            if (current)
                window_.swap(window);
            else
                late = std::move(window);
        }
        note(late ? "settings window closed while it started" : "settings window shown");
        late.reset(); // with no lock held, as closeWindow does
        window.reset();
        return true;
    }
    // No window program beside the driver, or it cannot start: the automatic answer stands in.
    note("settings window unavailable");
    const auto locked = model_.lock();
    // If closeUi or another showing came during the failed start, no answer is due for this one.
    if (generation == uiGeneration_) postAutomaticAnswer(locked, generation, mayScan);
    return true;
}

void Scanner::postAutomaticAnswer(const Model::Locked& locked, uint64_t generation, bool mayScan) {
    const SettingsUiSpec& ui = device_->spec.settingsUi;
    // With "none" no event follows; the interface counts as open until closeUi.
    if (ui.action == "none") return;
    // "scan" without permission to scan is answered as a plain close, as answerSettings does for
    // the window.
    const int32_t event = ui.action == "scan" && mayScan ? EventSettingsScan : EventSettingsClosed;
    std::shared_ptr<Scanner> self = shared_from_this();
    locked.post(
        [self, generation, event] {
            {
                // Checked when the delay is over, as closeUi may have come meanwhile. The inner
                // block releases the lock before the event is fired.
                const auto locked = self->model_.lock();
                if (generation != self->uiGeneration_) return;
            }
            self->fire(event);
        },
        ui.delayMs);
}

// Collects under the lock everything the window needs, so it can run without touching the device.
// A setting is left out if the device lacks it, if it is read-only or if its type offers no
// choice.
SettingsRequest Scanner::settingsRequest(const Model::Locked&, bool mayScan) {
    SettingsRequest request;
    request.device = device_->spec.name;
    request.language = SettingsWindow::chooseLanguage(device_->hostLanguage);
    request.mayScan = mayScan;
    for (const char* key : {SettingColorMode, SettingResolution, SettingDuplex, SettingPaperSize}) {
        const int32_t id = device_->featureId(key);
        const OptionSpec* spec = id ? device_->option(id) : nullptr;
        if (!spec || !spec->writable) continue;
        SettingsChoice choice;
        choice.key = key;
        choice.current = spec->current.i;
        if (spec->type == ValueBool) {
            choice.kind = SettingsChoice::Bool;
        } else if (spec->type == ValueInt32 && spec->constraint == ConstraintList && !spec->items.empty()) {
            choice.kind = SettingsChoice::List;
            for (const OptionValue& item : spec->items)
                choice.items.push_back(item.i);
        } else if (spec->type == ValueInt32 && spec->constraint == ConstraintRange &&
                   spec->minimum.i <= spec->maximum.i) {
            choice.kind = SettingsChoice::Range;
            // A range is passed as minimum, maximum and step. The step is at least 1: 100 to 600
            // with step 0 becomes 100, 600, 1.
            choice.items = {spec->minimum.i, spec->maximum.i, std::max(1, spec->step.i)};
        } else {
            continue; // nothing the window can offer
        }
        request.choices.push_back(std::move(choice));
    }
    return request;
}

// Accept and Scan both write the chosen values, Cancel writes none. Only Scan with mayScan set
// leads to the scan event; every other outcome is reported as closed.
void Scanner::answerSettings(uint64_t generation, bool mayScan, const SettingsRequest& offered,
                             const SettingsAnswer& answer) {
    int32_t event = EventSettingsClosed;
    {
        const auto locked = model_.lock();
        if (generation != uiGeneration_) return; // closed or shown anew meanwhile
        if (answer.action != SettingsAnswer::Cancel) {
            std::vector<std::string> refused;
            // The answer is filtered against what was offered, and whatever is turned down ends up
            // in the refused list for the journal.
            for (const auto& [key, value] : offeredValues(offered, answer, &refused)) {
                const int32_t id = device_->featureId(key);
                OptionSpec* spec = id ? device_->option(id) : nullptr;
                // Written in the representation of the option's own type; the window offers only
                // bool and integer options, and one that is neither now is not written.
                int32_t status = StatusUnsupported;
                if (spec && spec->type == ValueBool) {
                    uint8_t byte = value != 0 ? 1 : 0;
                    status = writeValue(*spec, &byte);
                } else if (spec && spec->type == ValueInt32) {
                    int32_t number = value;
                    status = writeValue(*spec, &number);
                }
                note("settings window: " + key + " = " + std::to_string(value) + " -> " +
                     std::to_string(status));
            }
            for (const std::string& line : refused)
                note("settings window: " + line + ", not taken");
        }
        if (answer.action == SettingsAnswer::Scan && mayScan) event = EventSettingsScan;
        note(std::string("settings window: ") + (answer.action == SettingsAnswer::Scan     ? "scan"
                                                 : answer.action == SettingsAnswer::Accept ? "accept"
                                                                                           : "cancel"));
    }
    fire(event);
}

void Scanner::closeWindow() {
    std::unique_ptr<SettingsWindow> window;
    {
        const std::lock_guard<std::mutex> guard(windowMutex_);
        // Moved out under the mutex, so of two concurrent callers one ends the window and the
        // other finds nothing to do.
        window = std::move(window_);
    }
    // Ends the program and waits for its thread, with no lock held: an answer on its way takes the
    // model's lock to queue itself.
    window.reset();
}

void Scanner::prepareScan(void*, bool indicators) {
    note(std::string("prepareScan(indicators=") + (indicators ? "true" : "false") + ")");
}

void Scanner::closeUi() {
    {
        const auto locked = model_.lock();
        // Raised before the window is closed, so an answer sent while it shuts down is dropped by
        // answerSettings. Closing this way fires no event.
        ++uiGeneration_;
        note("closeUi()");
    }
    closeWindow();
}

bool Scanner::hasIndicators() {
    const auto locked = model_.lock();
    return device_->spec.indicators;
}

void Scanner::setXferMech(uint16_t mechanism) {
    const auto locked = model_.lock();
    xferMech_ = mechanism;
    note("setXferMech(mechanism=" + std::to_string(mechanism) + ")");
}

// Takes effect with the next takeImage or imageParams, also for pages already queued; an Image
// handed out earlier keeps the setting it was created with.
void Scanner::setCompression(uint16_t compression, int32_t) {
    const auto locked = model_.lock();
    compression_ = compression;
    note("setCompression(compression=" + std::to_string(compression) + ")");
}

// Meant to be called twice: a null or short buffer yields the needed length, and a second call
// with enough room gets the data. With 120 bytes stored and *length 100, *length becomes 120 and
// StatusCustomDataTooSmall is returned. With nothing stored, length 0 is a success even without a
// buffer. A configured status leaves data and length untouched.
int32_t Scanner::getCustomData(void* data, uint32_t* length) {
    if (std::optional<int32_t> configured = model_.statuses().take("getCustomData")) return *configured;
    const auto locked = model_.lock();
    if (!length) return StatusInvalid;
    const uint32_t needed = static_cast<uint32_t>(device_->customData.size());
    int32_t status = StatusGood;
    if (needed == 0)
        *length = 0;
    else if (!data || *length < needed) {
        *length = needed;
        status = StatusCustomDataTooSmall;
    } else {
        std::memcpy(data, device_->customData.data(), needed);
        *length = needed;
    }
    note("getCustomData(buffer=" + std::string(data ? "set" : "null") + ") -> " + std::to_string(status) +
         " length " + std::to_string(*length));
    return status;
}

int32_t Scanner::setCustomData(const void* data, uint32_t length) {
    if (std::optional<int32_t> configured = model_.statuses().take("setCustomData")) return *configured;
    const auto locked = model_.lock();
    // Null with length 0 is allowed and clears the stored data, as the new bytes replace the old
    // ones completely.
    if (!data && length > 0) return StatusInvalid;
    const auto* bytes = static_cast<const uint8_t*>(data);
    device_->customData.assign(bytes, bytes + length);
    note("setCustomData(length=" + std::to_string(length) + ") -> 0");
    return StatusGood;
}

} // namespace vlsane
