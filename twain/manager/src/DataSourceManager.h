// The manager's tables and the handling of each call of DSM_Entry.
//
// One lock guards the tables (applications, their listed and open sources, the notification
// queues). It is never held while a source or a window is called: a source may call back into the
// manager from the call itself (MSG_XFERREADY within MSG_ENABLEDS) or from a thread that its close
// joins. A loaded source is kept alive by the shared pointer a call holds, so a source is not
// unloaded while it is being called.
#pragma once

#include "LoadedSource.h"
#include "VLWindow.h"
#include "twain_protocol.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vl::dsm {

class DataSourceManager {
public:
    static DataSourceManager& instance();
    // Frees the manager unless an application still has it open; run when the library is unloaded.
    static void releaseWhenIdle();

    TW_UINT16 entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup, TW_UINT16 dat,
                    TW_UINT16 msg, TW_MEMREF data);

    // Remembers the condition of a failure that ended a call by an exception.
    void setCondition(const TW_IDENTITY* origin, TW_UINT16 condition);

private:
    using SourcePtr = std::shared_ptr<LoadedSource>;

    struct OpenSource {
        SourcePtr source;
        bool opening = true;           // MSG_OPENDS has not answered yet
        std::deque<TW_UINT16> pending; // notifications not yet handed out by MSG_PROCESSEVENT
    };

    struct Application {
        TW_IDENTITY identity{};
        VLWindow* window = nullptr;
        std::vector<SourcePtr> sources; // in listing order
        std::size_t nextIndex = 0;      // of MSG_GETNEXT
        std::map<TW_UINT32, OpenSource> open;
        TW_UINT16 condition = TWCC_SUCCESS;
    };

    // Answers of the manager's own operations.
    struct Answer {
        TW_UINT16 returnCode;
        TW_UINT16 condition;
    };

    Answer openManager(TW_IDENTITY* origin, TW_MEMREF data);
    Answer closeManager(TW_IDENTITY* origin);
    Answer identityOperation(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* data);
    Answer listSource(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* data);
    Answer openSource(TW_IDENTITY* origin, TW_IDENTITY* data);
    Answer closeSource(TW_IDENTITY* origin, TW_IDENTITY* data);
    Answer status(TW_IDENTITY* origin, TW_STATUS* data);
    Answer notify(TW_IDENTITY* source, TW_IDENTITY* application, TW_UINT16 msg);
    TW_UINT16 route(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup, TW_UINT16 dat,
                    TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 processEvent(TW_IDENTITY* origin, const SourcePtr& source, TW_EVENT* event);

    // With the lock held.
    Application* findApplication(const TW_IDENTITY* identity);
    SourcePtr findListed(const Application& application, const TW_IDENTITY& wanted) const;
    std::vector<SourcePtr> discoverSources();
    void remember(const TW_IDENTITY* origin, TW_UINT16 condition);

    TW_UINT32 newId();

    std::mutex discoveryMutex_; // one discovery at a time; never taken by the calls of a source
    std::mutex mutex_;
    std::map<TW_UINT32, Application> applications_;
    std::map<std::string, std::weak_ptr<LoadedSource>> loaded_; // by path, shared by applications
    TW_UINT32 lastId_ = 0;                                      // of applications and sources alike
    TW_UINT16 unknownOriginCondition_ = TWCC_SUCCESS;           // condition of calls from no open application
};

} // namespace vl::dsm
