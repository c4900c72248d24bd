// Both faces open a device through one block: the same device, in the same state, opens or is
// refused alike through the data source's face and the maintenance tool's, each answering its own
// status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "sane_backend.h"
#include "sane_driver.h"
#include "test_support.h"

namespace vlsane::test {
namespace {

// Runs one table of device states against both ways of opening a device and compares the status
// that comes back. Face puts start, open, close and stop in front of each set of calls and carries
// the statuses those calls answer with, so one test body serves both. A hold by a child process or
// by the other face is set up before the tested face starts, and unplugging comes after it. Where
// the device was there, the case ends by opening R700 once more, to show that nothing kept hold of
// it.
constexpr const char* R700 = "VORLASCAN R700";
constexpr const char* R600 = "VORLASCAN R600"; // configured offline
constexpr const char* R900 = "VORLASCAN R900"; // not configured
constexpr uint32_t DeviceIdR600 = 0x6B1E0600u;
constexpr uint32_t DeviceIdR900 = 0x6B1E0900u;

const char* const TwoDevices = R"({"devices": [
    {"name": "VORLASCAN R700", "deviceId": "0x6B1E0700", "serial": "R7O1", "pages": {"count": 1}},
    {"name": "VORLASCAN R600", "deviceId": "0x6B1E0600", "serial": "R6O1", "online": false,
     "pages": {"count": 1}}]})";

// The data source opens by number while the cases name devices. A name that is neither R700 nor
// R600 gets the id of R900, which the configuration does not list, so it cannot be taken for a
// device that is there.
uint32_t idOf(const std::string& name) {
    if (name == R700) return DeviceIdR700;
    return name == R600 ? DeviceIdR600 : DeviceIdR900;
}

// One face: started, a device opened and closed, stopped; and the statuses it answers.
class Face {
public:
    virtual ~Face() = default;
    virtual int start() = 0;
    virtual int open(const std::string& device) = 0; // holds what it opened until close
    virtual void close() = 0;
    virtual void stop() = 0;
    // Each derived constructor overwrites these three with its own constants. The cases speak in
    // Expect values, and the test turns those into one of these for the face it has in hand.
    int good = 0;
    int notThere = 0;
    int heldElsewhere = 0;
};

class DataSourceFace : public Face {
public:
    DataSourceFace() {
        good = StatusGood;
        notThere = StatusNotReady;
        heldElsewhere = StatusDeviceBusy;
    }
    int start() override { return initialize(0); }
    int open(const std::string& device) override { return open_scanner(idOf(device), &scanner_, false); }
    // After a refused open there is nothing to release, hence the check. Setting the pointer to
    // null lets the same object open again later, which the test does once the device is free.
    void close() override {
        if (scanner_) scanner_->release();
        scanner_ = nullptr;
    }
    void stop() override { uninitialize(0); }

private:
    ScannerInterface* scanner_ = nullptr;
};

class MaintenanceFace : public Face {
public:
    MaintenanceFace() {
        good = VLSANE_STATUS_GOOD;
        notThere = VLSANE_STATUS_INVALID;
        heldElsewhere = VLSANE_STATUS_OPENED_BY_OTHER;
    }
    int start() override { return sane_vlsane_init_ex(nullptr, nullptr, nullptr); }
    int open(const std::string& device) override { return sane_vlsane_open(device.c_str(), &handle_); }
    void close() override {
        if (handle_) sane_vlsane_close(handle_);
        handle_ = nullptr;
    }
    void stop() override { sane_vlsane_exit(); }

private:
    vlsane_handle handle_ = nullptr;
};

// A child process that holds R700 through the maintenance face until destroyed.
class HeldInAnotherProcess {
public:
    // Two pipes keep the processes in step. The child writes a byte to ready once it has tried to
    // open, so the constructor returns with the outcome known, and then blocks on release_ until
    // the destructor writes. It takes a real second process, because one process may hold the
    // device through both faces.
    HeldInAnotherProcess() {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            vlsane_handle handle = nullptr;
            char byte =
                sane_vlsane_init_ex(nullptr, nullptr, nullptr) == 0 && sane_vlsane_open(R700, &handle) == 0
                    ? 'y'
                    : 'n';
            (void)!write(ready[1], &byte, 1);
            (void)!read(release_[0], &byte, 1);
            // Leaves without the exit handlers and static destructors inherited from the test
            // process, which are the parent's to run.
            _exit(0);
        }
        char byte = 0;
        held_ = child_ > 0 && read(ready[0], &byte, 1) == 1 && byte == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~HeldInAnotherProcess() {
        if (child_ <= 0) return;
        const char byte = 'x';
        (void)!write(release_[1], &byte, 1);
        int status = 0;
        // Waiting for the child to end, not just telling it to go, means its hold is gone when the
        // destructor returns. The test opens R700 right after that.
        waitpid(child_, &status, 0);
        ::close(release_[0]);
        ::close(release_[1]);
    }
    bool held() const { return held_; }

private:
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool held_ = false;
};

enum class Expect { Good, NotThere, HeldElsewhere };

struct OpenCase {
    const char* label;
    const char* device;
    Expect expect;
    bool unplugged = false;         // unplugged after the face started
    bool otherProcessHolds = false; // another process holds the device
    bool otherFaceHolds = false;    // this process holds it through the other face
};

class DeviceOpen : public FreshState, public testing::WithParamInterface<bool> {
protected:
    // The face under test (the data source's for false), or the other one.
    std::unique_ptr<Face> face(bool other) {
        const bool dataSource = GetParam() != other;
        if (dataSource) return std::make_unique<DataSourceFace>();
        return std::make_unique<MaintenanceFace>();
    }
};

TEST_P(DeviceOpen, TheSameDeviceStatesGiveEachFaceItsOwnAnswer) {
    const OpenCase cases[] = {
        {"a device that is there", R700, Expect::Good},
        {"an unknown device", R900, Expect::NotThere},
        {"a device configured offline", R600, Expect::NotThere},
        {"a device unplugged after the start", R700, Expect::NotThere, true},
        {"a device another process holds", R700, Expect::HeldElsewhere, false, true},
        {"a device this process holds through the other face", R700, Expect::Good, false, false, true},
    };
    useConfigText(TwoDevices);
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The child is forked before either face starts in this process, so it does not inherit a
        // started driver.
        std::unique_ptr<HeldInAnotherProcess> elsewhere;
        if (c.otherProcessHolds) {
            elsewhere = std::make_unique<HeldInAnotherProcess>();
            ASSERT_TRUE(elsewhere->held());
        }
        std::unique_ptr<Face> other;
        if (c.otherFaceHolds) {
            // This is the face that is not under test. It has to hold the device for certain, so a
            // failure here ends the test instead of letting the case pass without a holder.
            other = face(true);
            ASSERT_EQ(other->start(), 0);
            ASSERT_EQ(other->open(c.device), other->good);
        }
        const std::unique_ptr<Face> tested = face(false);
        ASSERT_EQ(tested->start(), 0);
        // Unplugging after the start makes the refusal depend on the device's state at the open,
        // not on what the start found.
        if (c.unplugged) {
            ASSERT_EQ(vlsane_test_unplug(c.device), 0);
        }
        const int expected = c.expect == Expect::Good       ? tested->good
                             : c.expect == Expect::NotThere ? tested->notThere
                                                            : tested->heldElsewhere;
        EXPECT_EQ(tested->open(c.device), expected);
        tested->close();
        // Later cases name R700 again and need it present.
        if (c.unplugged) {
            ASSERT_EQ(vlsane_test_plug(c.device), 0);
        }
        if (other) {
            other->close();
            other->stop();
        }
        tested->stop();
        // Once closed, the device is free again: a face opens it afresh.
        if (c.expect != Expect::NotThere) {
            // The child has to be gone before R700 can open here. In cases without a child this
            // does nothing.
            elsewhere.reset();
            ASSERT_EQ(tested->start(), 0);
            EXPECT_EQ(tested->open(R700), tested->good);
            tested->close();
            tested->stop();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, DeviceOpen, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("MaintenanceFace")
                                               : std::string("DataSourceFace");
                         });

} // namespace
} // namespace vlsane::test
