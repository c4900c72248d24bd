#include "DataSourceManager.h"

#include "DsmMemory.h"
#include "SourceFolder.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace vl::dsm {

namespace {

constexpr bool isNotification(TW_UINT16 msg) {
    return msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK;
}

bool sameText(const TW_STR32& a, const TW_STR32& b) {
    return std::strncmp(a, b, sizeof(TW_STR32)) == 0;
}

} // namespace

namespace {

std::atomic<DataSourceManager*> g_manager{nullptr};

} // namespace

DataSourceManager& DataSourceManager::instance() {
    DataSourceManager* manager = g_manager.load(std::memory_order_acquire);
    if (manager) return *manager;
    std::unique_ptr<DataSourceManager> fresh(new DataSourceManager);
    if (g_manager.compare_exchange_strong(manager, fresh.get(), std::memory_order_acq_rel))
        return *fresh.release();
    return *manager;
}

// When the library is unloaded (the client unloads it after MSG_CLOSEDSM) the manager goes with it,
// so that loading and unloading the manager again and again leaks nothing. While an application still
// has it open (a process ending without closing it) its sources may still call in from their
// threads, so it stays.
void DataSourceManager::releaseWhenIdle() {
    DataSourceManager* manager = g_manager.load(std::memory_order_acquire);
    if (!manager) return;
    {
        std::lock_guard<std::mutex> lock(manager->mutex_);
        if (!manager->applications_.empty()) return;
    }
    if (g_manager.compare_exchange_strong(manager, nullptr, std::memory_order_acq_rel)) delete manager;
}

namespace {

__attribute__((destructor)) void releaseManagerAtUnload() {
    DataSourceManager::releaseWhenIdle();
}

} // namespace

TW_UINT16 DataSourceManager::entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup,
                                   TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (!origin) {
        setCondition(nullptr, TWCC_BADPROTOCOL);
        return TWRC_FAILURE;
    }
    const bool control = dataGroup == DG_CONTROL;
    // A source's notification: origin is the source, destination its application.
    if (control && dat == DAT_NULL && destination) return notify(origin, destination, msg).returnCode;

    Answer answer{TWRC_FAILURE, TWCC_BADPROTOCOL};
    if (control && dat == DAT_PARENT) {
        if (msg == MSG_OPENDSM) answer = openManager(origin, data);
        if (msg == MSG_CLOSEDSM) answer = closeManager(origin);
    } else if (control && dat == DAT_IDENTITY) {
        answer = identityOperation(origin, msg, static_cast<TW_IDENTITY*>(data));
    } else if (control && dat == DAT_STATUS && !destination) {
        answer = msg == MSG_GET ? status(origin, static_cast<TW_STATUS*>(data)) : answer;
    } else if (destination) {
        return route(origin, destination, dataGroup, dat, msg, data);
    }
    setCondition(origin, answer.condition);
    return answer.returnCode;
}

void DataSourceManager::setCondition(const TW_IDENTITY* origin, TW_UINT16 condition) {
    std::lock_guard<std::mutex> lock(mutex_);
    remember(origin, condition);
}

void DataSourceManager::remember(const TW_IDENTITY* origin, TW_UINT16 condition) {
    if (Application* application = findApplication(origin))
        application->condition = condition;
    else
        unknownOriginCondition_ = condition;
}

TW_UINT32 DataSourceManager::newId() {
    if (++lastId_ == 0) ++lastId_;
    return lastId_;
}

DataSourceManager::Application* DataSourceManager::findApplication(const TW_IDENTITY* identity) {
    if (!identity || identity->Id == 0) return nullptr;
    auto found = applications_.find(identity->Id);
    return found == applications_.end() ? nullptr : &found->second;
}

// DG_CONTROL / DAT_PARENT / MSG_OPENDSM: data points at the application's window handle.
DataSourceManager::Answer DataSourceManager::openManager(TW_IDENTITY* origin, TW_MEMREF data) {
    VLWindow* window = data ? *static_cast<VLWindow**>(data) : nullptr;
    if (!window) return {TWRC_FAILURE, TWCC_BADVALUE};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (findApplication(origin)) return {TWRC_FAILURE, TWCC_SEQERROR};
    }
    std::vector<SourcePtr> sources = discoverSources();
    std::lock_guard<std::mutex> lock(mutex_);
    Application application;
    application.identity = *origin;
    application.identity.Id = newId();
    application.window = window;
    application.sources = std::move(sources);
    origin->Id = application.identity.Id;
    applications_.emplace(origin->Id, std::move(application));
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// DG_CONTROL / DAT_PARENT / MSG_CLOSEDSM: refused while the application has a source open.
DataSourceManager::Answer DataSourceManager::closeManager(TW_IDENTITY* origin) {
    std::vector<SourcePtr> released; // unloaded after the lock is let go
    std::lock_guard<std::mutex> lock(mutex_);
    Application* application = findApplication(origin);
    if (!application || !application->open.empty()) return {TWRC_FAILURE, TWCC_SEQERROR};
    released.swap(application->sources);
    applications_.erase(origin->Id);
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

std::vector<DataSourceManager::SourcePtr> DataSourceManager::discoverSources() {
    std::lock_guard<std::mutex> discovery(discoveryMutex_);
    std::vector<SourcePtr> found;
    for (const std::string& path : findSourceFiles(sourceFolder())) {
        SourcePtr source;
        TW_UINT32 id = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            source = loaded_[path].lock();
            if (!source) id = newId();
        }
        if (!source) {
            source = LoadedSource::load(path, id);
            if (!source) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            loaded_[path] = source;
        }
        found.push_back(std::move(source));
    }
    return found;
}

DataSourceManager::Answer DataSourceManager::identityOperation(TW_IDENTITY* origin, TW_UINT16 msg,
                                                               TW_IDENTITY* data) {
    switch (msg) {
    case MSG_GETFIRST:
    case MSG_GETNEXT:
    case MSG_GETDEFAULT:
    case MSG_USERSELECT:
        return listSource(origin, msg, data);
    case MSG_OPENDS:
        return openSource(origin, data);
    case MSG_CLOSEDS:
        return closeSource(origin, data);
    default:
        return {TWRC_FAILURE, TWCC_BADPROTOCOL};
    }
}

// MSG_GETFIRST / MSG_GETNEXT walk the listing; MSG_GETDEFAULT and MSG_USERSELECT (no dialog here)
// answer the default source, the first listed.
DataSourceManager::Answer DataSourceManager::listSource(TW_IDENTITY* origin, TW_UINT16 msg,
                                                        TW_IDENTITY* data) {
    if (!data) return {TWRC_FAILURE, TWCC_BADVALUE};
    std::lock_guard<std::mutex> lock(mutex_);
    Application* application = findApplication(origin);
    if (!application) return {TWRC_FAILURE, TWCC_SEQERROR};
    const auto& sources = application->sources;
    std::size_t index = 0;
    if (msg == MSG_GETNEXT) {
        index = application->nextIndex;
        if (index >= sources.size()) return {TWRC_ENDOFLIST, TWCC_SUCCESS};
    }
    if (sources.empty()) return {msg == MSG_GETFIRST ? TWRC_ENDOFLIST : TWRC_FAILURE, TWCC_NODS};
    if (msg == MSG_GETFIRST || msg == MSG_GETNEXT) application->nextIndex = index + 1;
    *data = sources[index]->identity();
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// The listed source that `wanted` names: by Id when it has one, else by ProductName, else the default.
DataSourceManager::SourcePtr DataSourceManager::findListed(const Application& application,
                                                           const TW_IDENTITY& wanted) const {
    for (const SourcePtr& source : application.sources) {
        if (wanted.Id != 0 && source->id() == wanted.Id) return source;
        if (wanted.Id == 0 && wanted.ProductName[0] &&
            sameText(source->identity().ProductName, wanted.ProductName))
            return source;
    }
    if (wanted.Id == 0 && !wanted.ProductName[0] && !application.sources.empty())
        return application.sources.front();
    return nullptr;
}

// DG_CONTROL / DAT_IDENTITY / MSG_OPENDS: DAT_ENTRYPOINT first, then the open; on success the
// application's record receives the source's identity with its Id.
DataSourceManager::Answer DataSourceManager::openSource(TW_IDENTITY* origin, TW_IDENTITY* data) {
    if (!data) return {TWRC_FAILURE, TWCC_BADVALUE};
    SourcePtr source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Application* application = findApplication(origin);
        if (!application) return {TWRC_FAILURE, TWCC_SEQERROR};
        source = findListed(*application, *data);
        if (!source) return {TWRC_FAILURE, TWCC_NODS};
        if (application->open.count(source->id())) return {TWRC_FAILURE, TWCC_SEQERROR};
        application->open[source->id()].source = source;
    }
    TW_ENTRYPOINT entryPoint = entryPointRecord();
    TW_UINT16 result = source->call(origin, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entryPoint);
    TW_IDENTITY identity = source->identity();
    if (result == TWRC_SUCCESS)
        result = source->call(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Application* application = findApplication(origin);
        if (application && result == TWRC_SUCCESS) {
            application->open[source->id()].opening = false;
            *data = source->identity();
            return {TWRC_SUCCESS, TWCC_SUCCESS};
        }
        if (application) application->open.erase(source->id());
    }
    // The source keeps the reason of a refused open as its status for an application without instance.
    TW_STATUS status{};
    if (source->call(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS)
        status.ConditionCode = TWCC_BUMMER;
    return {TWRC_FAILURE, status.ConditionCode};
}

// DG_CONTROL / DAT_IDENTITY / MSG_CLOSEDS: the source leaves the open table (and its undelivered
// notifications are dropped) only when it has closed.
DataSourceManager::Answer DataSourceManager::closeSource(TW_IDENTITY* origin, TW_IDENTITY* data) {
    if (!data) return {TWRC_FAILURE, TWCC_BADVALUE};
    SourcePtr source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Application* application = findApplication(origin);
        if (!application) return {TWRC_FAILURE, TWCC_SEQERROR};
        auto open = application->open.find(data->Id);
        if (open == application->open.end() || open->second.opening) return {TWRC_FAILURE, TWCC_NODS};
        source = open->second.source;
    }
    TW_IDENTITY identity = source->identity();
    const TW_UINT16 result = source->call(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity);
    if (result != TWRC_SUCCESS) return {result, TWCC_BUMMER};
    std::lock_guard<std::mutex> lock(mutex_);
    if (Application* application = findApplication(origin)) application->open.erase(source->id());
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// DG_CONTROL / DAT_STATUS / MSG_GET to the manager: the condition of the application's last call.
DataSourceManager::Answer DataSourceManager::status(TW_IDENTITY* origin, TW_STATUS* data) {
    if (!data) return {TWRC_FAILURE, TWCC_BADVALUE};
    std::lock_guard<std::mutex> lock(mutex_);
    const Application* application = findApplication(origin);
    data->ConditionCode = application ? application->condition : unknownOriginCondition_;
    data->Data = 0;
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// A notification of an open source to its application, from any thread: queued for the source and
// announced to the application's window, which answers with MSG_PROCESSEVENT.
DataSourceManager::Answer DataSourceManager::notify(TW_IDENTITY* source, TW_IDENTITY* application,
                                                    TW_UINT16 msg) {
    if (!isNotification(msg)) return {TWRC_FAILURE, TWCC_BADPROTOCOL};
    VLWindow* window = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Application* target = findApplication(application);
        if (!target) return {TWRC_FAILURE, TWCC_BADDEST};
        auto open = target->open.find(source->Id);
        if (open == target->open.end()) return {TWRC_FAILURE, TWCC_BADDEST};
        open->second.pending.push_back(msg);
        window = target->window;
    }
    window->post(VLWM_NULL);
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

TW_UINT16 DataSourceManager::route(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup,
                                   TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    SourcePtr source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Application* application = findApplication(origin);
        if (!application) {
            remember(origin, TWCC_SEQERROR);
            return TWRC_FAILURE;
        }
        auto open = application->open.find(destination->Id);
        if (open == application->open.end() || open->second.opening) {
            remember(origin, TWCC_BADDEST);
            return TWRC_FAILURE;
        }
        source = open->second.source;
    }
    if (dataGroup == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT)
        return processEvent(origin, source, static_cast<TW_EVENT*>(data));
    return source->call(origin, dataGroup, dat, msg, data);
}

// DG_CONTROL / DAT_EVENT / MSG_PROCESSEVENT: the source sees the window message first; when it does
// not claim it, a queued notification is handed out as the event.
TW_UINT16 DataSourceManager::processEvent(TW_IDENTITY* origin, const SourcePtr& source, TW_EVENT* event) {
    TW_UINT16 result = source->call(origin, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, event);
    if (!event) return result;
    VLWindow* repostTo = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Application* application = findApplication(origin);
        if (!application) return result;
        auto open = application->open.find(source->id());
        if (open == application->open.end() || open->second.pending.empty()) return result;
        auto& pending = open->second.pending;
        if (result == TWRC_DSEVENT) {
            // The source used this message for an event of its own: another one carries the queue.
            repostTo = application->window;
        } else {
            event->TWMessage = pending.front();
            pending.pop_front();
            result = TWRC_DSEVENT;
        }
    }
    if (repostTo) repostTo->post(VLWM_NULL);
    return result;
}

} // namespace vl::dsm
