// Shared set-up of the client tests: scriptable sources copied into a folder of the test's own (the
// manager lists them in file-name order), a window whose queue the test pumps, and a recorder of
// the callbacks.
#pragma once

#include "VLQueueWindow.h"
#include "VLTwainUser.h"
#include "fake_source.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One copy of the fake source, with its controls.
class FakeSource {
public:
    explicit FakeSource(const std::string& path);
    FakeSource(const FakeSource&) = delete;
    FakeSource& operator=(const FakeSource&) = delete;
    ~FakeSource();

    void configure(const FakeSourceSetup& setup) { configure_(&setup); }
    void setInteger(TW_UINT16 cap, TW_UINT16 itemType, std::int32_t value) {
        setInteger_(cap, itemType, value);
    }
    void setText(TW_UINT16 cap, const std::string& text) { setText_(cap, text.data(), text.size()); }
    std::vector<FakeSourceRequest> requests() const;
    // The requests of one data argument type (and, for capabilities, one capability).
    std::vector<FakeSourceRequest> requests(TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 cap = 0) const;
    std::int32_t currentCount() const { return currentCount_(); }
    void notify(TW_UINT16 message) { notify_(message); }
    void joinNotifier() { joinNotifier_(); }

private:
    void* library_ = nullptr;
    FakeSourceConfigureFn configure_ = nullptr;
    FakeSourceSetIntegerFn setInteger_ = nullptr;
    FakeSourceSetTextFn setText_ = nullptr;
    FakeSourceRequestCountFn requestCount_ = nullptr;
    FakeSourceRequestAtFn requestAt_ = nullptr;
    FakeSourceCurrentCountFn currentCount_ = nullptr;
    FakeSourceNotifyFn notify_ = nullptr;
    FakeSourceJoinNotifierFn joinNotifier_ = nullptr;
};

// What the callbacks saw, in order, from the transfer thread.
class CallbackRecorder {
public:
    struct Entry {
        enum Kind { Working, Finish, Image, PageLost, Stopped } kind;
        unsigned int event = 0; // of the events
        int pageNumber = 0;     // first pixel byte of the page
        VLImageInfo info{};
        std::uint32_t xDpi = 0;
        std::thread::id thread;
    };

    CallbackRecorder() = default;
    CallbackRecorder(const CallbackRecorder&) = delete;
    CallbackRecorder& operator=(const CallbackRecorder&) = delete;
    ~CallbackRecorder();

    static void onEvent(VLTwainDS ds, unsigned int event, void* param);
    static void onImage(VLTwainDS ds, VLImage image, void* param);

    // Waits (bounded) until `count` entries are there; answers whether they are.
    bool waitFor(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(20));
    std::vector<Entry> entries() const;
    // Called on the transfer thread after an event has been recorded.
    std::function<void(VLTwainDS, unsigned int)> afterEvent;
    // Keeps a copy of every page (the lent image goes when the callback returns).
    bool keepImages = false;
    std::vector<VLImage> keptImages() const;

private:
    void add(const Entry& entry);
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> entries_;
    std::vector<VLImage> kept_;
};

// How often each window's former procedure saw a message.
class FormerProcedureCounter {
public:
    static std::intptr_t procedure(VLWindow* window, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam);
    static int count(VLWindow* window);
    static void reset();
};

// Every test runs in private user folders, temporary folder and registry file.
class ClientTest : public PrivateFoldersTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the fake source into the test's source folder under the next file name and sets it up.
    FakeSource& addSource(const FakeSourceSetup& setup);
    FakeSource& addSource(const char* productName, TW_UINT16 majorVersion = 4);
    // A connection on the test's window; fails the test when it cannot be made.
    VLTwainDSM connect();
    // Pumps the window until the predicate holds or a bounded time has passed.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20));
    std::string configFile() const;
    // Writes [twain] source as an earlier run would have.
    void rememberSource(const char* productName);

    std::string sourceFolder_;
    std::vector<std::unique_ptr<FakeSource>> sources_;
    std::unique_ptr<VLQueueWindow> window_;
    VLTwainDSM dsm_ = nullptr;
    std::vector<VLTwainDS> opened_; // closed by TearDown when a test left them open
};

// Tests of the whole chain: this library, the manager, the maker's data source (linked into the
// test's source folder, skipped when it is not built) and the simulated scanner beside it.
class RealChainTest : public ClientTest {
protected:
    void SetUp() override;
};
